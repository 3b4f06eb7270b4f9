// make_library <folder> <K>
//
// Writes a benchmark library into <folder>: codicarta.dat with 29 languages x 29 categories x K
// documents of about 2 KB each, a Syntax.ini that names those languages and categories, and a
// Codicarta.ini with the factory settings that points at codicarta.dat. The output depends only on
// K: every document is generated from a fixed seed. The files are made by the program's own store,
// catalogue and settings code, so a generated library is exactly what the program would write.

#include "settings/Settings.h"
#include "store/Catalogue.h"
#include "store/DocumentStore.h"
#include "store/Sqlite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The languages cycle through the sixteen syntaxes by modulo, so with 29 of them indexes 16 to 28
// reuse syntaxes 0 to 12, and only the last three in the table (Cobol, CSS and Text) serve a
// single language.
constexpr int kLanguages = 29;
// categoryName() indexes kCategoryTopics directly with numbers below this value, so it must not
// exceed the 29 topics in that array. Raising it means adding topics first.
constexpr int kCategories = 29;
// The upper limit that main() accepts for K. At this limit the library holds 29 x 29 x 99 = 83259
// documents.
constexpr int kMaxDocuments = 99;
// About 2 KB of text, kept under 2000 bytes so that two documents share a 4 KB database page.
constexpr std::size_t kContentSize = 1990;
// One generator started from this seed supplies the random choices of the whole run, so another
// value changes the documents throughout the library.
constexpr std::uint64_t kSeed = 0xC0D1CA97A2024ULL;

// ---------------------------------------------------------------------------------------------
// Deterministic random numbers (splitmix64), independent of the standard library's distributions.

class Random
{
public:
    // The seed is the entire starting state, so two generators built with the same seed return the
    // same sequence.
    explicit Random(std::uint64_t seed) : state_(seed) {}

    // Advances the state by a fixed odd step and returns a scrambled copy of it. The state itself
    // never receives the scrambled value, so it passes through all 2^64 values before repeating.
    std::uint64_t next()
    {
        // The arithmetic has to stay in unsigned 64-bit integers: the addition and the
        // multiplications below overflow on purpose, and unsigned wrap-around is well defined
        // where signed overflow would not be.
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }

    // A number in [0, n).
    std::size_t below(std::size_t n) { return static_cast<std::size_t>(next() % n); }

    // A number in [lo, hi].
    int between(int lo, int hi) { return lo + static_cast<int>(below(static_cast<std::size_t>(hi - lo + 1))); }

    // Takes one draw and returns a reference into the array, not a copy. The array size is
    // deduced, so adding an entry to a list widens the choice without another edit here, but it
    // also changes which entry a given draw selects.
    template <typename T, std::size_t N> const T& pick(const std::array<T, N>& items) { return items[below(N)]; }

private:
    // Every call to next() changes this, so adding or removing a single draw anywhere shifts the
    // results of all the draws that follow it.
    std::uint64_t state_;
};

// ---------------------------------------------------------------------------------------------
// The sixteen syntaxes and their code templates.

enum class Style { Snake, Camel, Pascal, Cobol };

// Ties together what one syntax needs: its stored name, its readable name, the spelling of its
// identifiers and the code blocks to fill. The templates are views, which works because they refer
// to string literals that live as long as the program.
struct Syntax
{
    // documentContent() also compares this text to choose the comment marks for the title. A name
    // changed here and not there drops to the default "// " form.
    const char* name;    // the syntax name stored in Syntax.ini
    const char* display; // the readable part of the language name
    Style style;         // how identifiers are spelt
    std::vector<std::string_view> templates;
};

// Placeholders in the templates, each the same within one block:
//   @F@ @G@ function names, @V@ @W@ variable names, @T@ a type name, @C@ a constant name,
//   @N@ a number 1..999, @M@ a number 2..16, @S@ a lower-case word.
const std::vector<Syntax>& syntaxes()
{
    // Built once, on the first call, and constant afterwards, so references to its entries stay
    // valid for the rest of the run. The order matters: a language takes entry i % 16, so
    // inserting or moving an entry changes the syntax of other languages. The blocks are raw
    // strings, so a sequence such as '\0' or \n reaches the document as written and not as a
    // control character.
    static const std::vector<Syntax> table = {
        {"C/C++",
         "C/C++",
         Style::Snake,
         {
             R"~(// @F@: walk the @S@ table and return the number of matching entries.
static int @F@(const struct @T@ *items, int count, int key)
{
    int found = 0;
    for (int @V@ = 0; @V@ < count; ++@V@) {
        if (items[@V@].key == key && items[@V@].size > @M@)
            ++found;
    }
    return found;
}
)~",
             R"~(#include <string>
#include <vector>

class @T@ {
public:
    explicit @T@(std::size_t capacity) : @W@_(capacity) {}
    void @F@(const std::string &@V@)
    {
        if (@V@.size() > @N@u)
            return;
        @W@_.push_back(@V@);
    }
    std::size_t @G@() const { return @W@_.size(); }
private:
    std::vector<std::string> @W@_;
};
)~",
             R"~(#define @C@ @N@

/* Copy at most @C@ bytes of @S@ data and terminate the result. */
size_t @F@(char *dst, const char *src, size_t dst_size)
{
    size_t @V@ = 0;
    if (dst_size == 0)
        return 0;
    while (@V@ + 1 < dst_size && @V@ < @C@ && src[@V@] != '\0') {
        dst[@V@] = src[@V@];
        @V@++;
    }
    dst[@V@] = '\0';
    return @V@;
}
)~"}},
        {"Basic",
         "Visual Basic",
         Style::Pascal,
         {
             R"~(' @F@ returns how many @S@ items are above the limit.
Public Function @F@(ByRef @V@() As Long, ByVal limit As Long) As Long
    Dim i As Long
    Dim @W@ As Long
    @W@ = 0
    For i = LBound(@V@) To UBound(@V@)
        If @V@(i) > limit Then
            @W@ = @W@ + 1
        End If
    Next i
    @F@ = @W@
End Function
)~",
             R"~(Private Sub @F@_Click()
    Dim @V@ As String
    Dim @W@ As Integer
    @V@ = Trim$(Text1.Text)
    If Len(@V@) = 0 Then
        MsgBox "Please enter a @S@.", vbExclamation, "@T@"
        Exit Sub
    End If
    For @W@ = 1 To @M@
        List1.AddItem @V@ & " #" & CStr(@W@)
    Next @W@
End Sub
)~",
             R"~(Const @C@ As Integer = @N@

Public Sub @F@(ByVal path As String)
    Dim fileNo As Integer
    Dim @V@ As String
    fileNo = FreeFile
    Open path For Input As #fileNo
    Do While Not EOF(fileNo)
        Line Input #fileNo, @V@
        If Left$(@V@, 1) <> "#" Then Debug.Print @G@(@V@)
    Loop
    Close #fileNo
End Sub
)~"}},
        {"C#",
         "C#",
         Style::Pascal,
         {
             R"~(public sealed class @T@
{
    private readonly List<string> @V@ = new();

    public int Count => @V@.Count;

    public void @F@(string @W@)
    {
        if (string.IsNullOrWhiteSpace(@W@))
            throw new ArgumentException("empty @S@", nameof(@W@));
        @V@.Add(@W@.Trim());
    }

    public IEnumerable<string> @G@(int limit = @N@) =>
        @V@.Where(x => x.Length <= limit).OrderBy(x => x);
}
)~",
             R"~(public static async Task<int> @F@Async(string path, CancellationToken token)
{
    int @V@ = 0;
    using var reader = new StreamReader(path);
    string? @W@;
    while ((@W@ = await reader.ReadLineAsync()) != null)
    {
        token.ThrowIfCancellationRequested();
        if (@W@.Contains("@S@"))
            @V@ += @M@;
    }
    return @V@;
}
)~",
             R"~(// @F@: sum of the @S@ values per key.
public static Dictionary<string, decimal> @F@(IEnumerable<@T@> items)
{
    var @V@ = new Dictionary<string, decimal>();
    foreach (var item in items)
    {
        @V@.TryGetValue(item.Key, out var @W@);
        @V@[item.Key] = @W@ + item.Amount * @M@;
    }
    return @V@;
}
)~"}},
        {"Java",
         "Java",
         Style::Camel,
         {
             R"~(public final class @T@ {
    private static final int @C@ = @N@;
    private final Map<String, Integer> @V@ = new HashMap<>();

    public void @F@(String @W@) {
        if (@W@ == null || @W@.length() > @C@) {
            throw new IllegalArgumentException("bad @S@: " + @W@);
        }
        @V@.merge(@W@, 1, Integer::sum);
    }

    public int @G@(String key) {
        return @V@.getOrDefault(key, 0);
    }
}
)~",
             R"~(    /** Reads the @S@ file and returns its non-empty lines. */
    static List<String> @F@(Path path) throws IOException {
        List<String> @V@ = new ArrayList<>();
        try (BufferedReader reader = Files.newBufferedReader(path)) {
            String @W@;
            while ((@W@ = reader.readLine()) != null) {
                if (!@W@.isBlank()) {
                    @V@.add(@W@.strip());
                }
            }
        }
        return @V@;
    }
)~",
             R"~(    @Override
    public int compareTo(@T@ other) {
        int @V@ = Integer.compare(this.@W@, other.@W@);
        if (@V@ != 0) {
            return @V@;
        }
        return this.@F@().compareTo(other.@F@());
    }
)~"}},
        {"Pascal",
         "Pascal",
         Style::Pascal,
         {
             R"~(function @F@(const @V@: array of Integer; Limit: Integer): Integer;
var
  I: Integer;
begin
  Result := 0;
  for I := Low(@V@) to High(@V@) do
    if @V@[I] > Limit then
      Inc(Result, @M@);
end;
)~",
             R"~(procedure T@T@.@F@(const @V@: string);
var
  @W@: TStringList;
begin
  @W@ := TStringList.Create;
  try
    @W@.Delimiter := ';';
    @W@.DelimitedText := @V@;
    if @W@.Count > @N@ then
      raise Exception.Create('too many @S@ items');
    FItems.AddStrings(@W@);
  finally
    @W@.Free;
  end;
end;
)~",
             R"~(const
  @C@ = @N@;

type
  T@T@ = record
    @V@: Integer;
    @W@: string[40];
  end;

procedure @F@(var R: T@T@);
begin
  R.@V@ := @C@ mod @M@;
  R.@W@ := '@S@';
end;
)~"}},
        {"ASP",
         "ASP",
         Style::Pascal,
         {
             R"~(<%
Dim @V@, @W@
@V@ = Trim(Request.Form("@S@"))
If Len(@V@) = 0 Then
    Response.Write "<p>Please fill in the @S@ field.</p>"
Else
    For @W@ = 1 To @M@
        Response.Write "<li>" & Server.HTMLEncode(@V@) & " " & @W@ & "</li>"
    Next
End If
%>
)~",
             R"~(<%
Function @F@(conn, key)
    Dim cmd, rs
    Set cmd = Server.CreateObject("ADODB.Command")
    Set cmd.ActiveConnection = conn
    cmd.CommandText = "SELECT @W@ FROM @T@ WHERE id = ?"
    cmd.Parameters.Append cmd.CreateParameter("id", 3, 1, , key)
    Set rs = cmd.Execute
    If Not rs.EOF Then @F@ = rs("@W@") Else @F@ = ""
    rs.Close
End Function
%>
)~",
             R"~(<%
Const @C@ = @N@
If IsEmpty(Session("@V@")) Then Session("@V@") = 0
Session("@V@") = Session("@V@") + 1
If Session("@V@") > @C@ Then
    Response.Redirect "@G@.asp"
End If
%>
<p>Visits of this @S@ page: <%= Session("@V@") %></p>
)~"}},
        {"PHP",
         "PHP",
         Style::Camel,
         {
             R"~(<?php
function @F@(array $@V@, int $limit = @N@): array
{
    $@W@ = [];
    foreach ($@V@ as $key => $value) {
        if (strlen((string) $value) <= $limit) {
            $@W@[$key] = trim((string) $value);
        }
    }
    ksort($@W@);
    return $@W@;
}
)~",
             R"~(<?php
$@V@ = $pdo->prepare('SELECT id, @W@ FROM @T@ WHERE @W@ LIKE ? LIMIT @M@');
$@V@->execute(['%' . ($_GET['@S@'] ?? '') . '%']);
foreach ($@V@->fetchAll(PDO::FETCH_ASSOC) as $row) {
    printf("<li>%d: %s</li>\n", $row['id'], htmlspecialchars($row['@W@']));
}
)~",
             R"~(<?php
class @T@
{
    private array $@V@ = [];

    public function @F@(string $@W@): void
    {
        $this->@V@[] = strtolower($@W@);
    }

    public function @G@(): string
    {
        return implode(', ', array_unique($this->@V@));
    }
}
)~"}},
        {"Jsp",
         "JavaScript",
         Style::Camel,
         {
             R"~(function @F@(@V@, limit = @N@) {
  const @W@ = new Map();
  for (const item of @V@) {
    if (item.@S@ > limit) continue;
    const key = String(item.@S@);
    @W@.set(key, (@W@.get(key) || 0) + 1);
  }
  return [...@W@.entries()].sort((a, b) => b[1] - a[1]);
}
)~",
             R"~(document.querySelector('#@V@').addEventListener('click', async (event) => {
  event.preventDefault();
  const @W@ = await fetch('/api/@S@?limit=@M@');
  if (!@W@.ok) {
    console.error('@F@ failed', @W@.status);
    return;
  }
  const rows = await @W@.json();
  document.querySelector('#@G@').textContent = rows.length + ' rows';
});
)~",
             R"~(class @T@ {
  constructor(@V@) {
    this.@V@ = @V@;
    this.@W@ = [];
  }

  @F@(value) {
    if (this.@W@.length >= @N@) this.@W@.shift();
    this.@W@.push(value);
    return this;
  }

  @G@() {
    return this.@W@.reduce((sum, v) => sum + v, 0) / (this.@W@.length || 1);
  }
}
)~"}},
        {"HTML",
         "HTML",
         Style::Camel,
         {
             R"~(<section id="@V@" class="@S@">
  <h2>@T@</h2>
  <p>The @S@ list shows at most @N@ entries.</p>
  <ul>
    <li><a href="#@W@">@F@</a></li>
    <li><a href="#@G@">@G@</a></li>
  </ul>
</section>
)~",
             R"~(<form action="/@S@" method="post">
  <label for="@V@">@T@</label>
  <input id="@V@" name="@V@" type="text" maxlength="@N@" required>
  <label for="@W@">Count</label>
  <input id="@W@" name="@W@" type="number" min="1" max="@M@">
  <button type="submit">@F@</button>
</form>
)~",
             R"~(<table class="@S@">
  <thead>
    <tr><th>@T@</th><th>@V@</th><th>@W@</th></tr>
  </thead>
  <tbody>
    <tr><td>@F@</td><td>@N@</td><td>@M@</td></tr>
    <tr><td>@G@</td><td>@M@</td><td>@N@</td></tr>
  </tbody>
</table>
)~"}},
        {"XML",
         "XML",
         Style::Camel,
         {
             R"~(<@V@ id="@N@" kind="@S@">
  <name>@T@</name>
  <@W@ count="@M@">
    <entry key="@F@">@S@</entry>
    <entry key="@G@">@N@</entry>
  </@W@>
</@V@>
)~",
             R"~(<xs:element name="@V@">
  <xs:complexType>
    <xs:sequence>
      <xs:element name="@W@" type="xs:string" maxOccurs="@M@"/>
      <xs:element name="@F@" type="xs:int" minOccurs="0"/>
    </xs:sequence>
    <xs:attribute name="@S@" type="xs:string" use="required"/>
  </xs:complexType>
</xs:element>
)~",
             R"~(<xsl:template match="@V@">
  <div class="@S@">
    <xsl:for-each select="@W@[position() &lt;= @M@]">
      <span><xsl:value-of select="@F@"/></span>
    </xsl:for-each>
  </div>
</xsl:template>
)~"}},
        {"ASM",
         "Assembler",
         Style::Snake,
         {
             R"~(; @F@: sum @M@-byte @S@ records, rdi = base, rsi = count
        global  @F@
@F@:
        xor     eax, eax
        test    rsi, rsi
        jz      .@V@_done
.@V@_loop:
        add     rax, [rdi]
        add     rdi, @M@
        dec     rsi
        jnz     .@V@_loop
.@V@_done:
        ret
)~",
             R"~(        section .data
@V@:    db      "@S@ @T@", 10
@W@:    equ     $ - @V@

        section .text
@F@:
        mov     rax, 1
        mov     rdi, 1
        lea     rsi, [rel @V@]
        mov     rdx, @W@
        syscall
        ret
)~",
             R"~(; @F@: copy rcx bytes from rsi to rdi, at most @N@
@F@:
        cmp     rcx, @N@
        jbe     .@W@_ok
        mov     rcx, @N@
.@W@_ok:
        cld
        rep     movsb
        mov     rax, rcx
        ret
)~"}},
        {"SQL",
         "SQL",
         Style::Snake,
         {
             R"~(-- @F@: the @S@ rows of each @W@
SELECT t.id, t.@V@, w.name AS @W@_name
FROM @T@ AS t
INNER JOIN @W@ AS w ON w.id = t.@W@_id
WHERE t.@V@ > @N@
ORDER BY w.name, t.@V@ DESC;
)~",
             R"~(CREATE TABLE @T@ (
    id        INTEGER PRIMARY KEY,
    @V@       VARCHAR(@N@) NOT NULL,
    @W@       INTEGER DEFAULT @M@,
    created   DATE NOT NULL
);
CREATE INDEX idx_@T@_@V@ ON @T@ (@V@);
)~",
             R"~(UPDATE @T@
SET @V@ = @V@ + @M@
WHERE @W@ IN (SELECT id FROM @S@ WHERE active = 1);

SELECT @W@, COUNT(*) AS n, SUM(@V@) AS total
FROM @T@
GROUP BY @W@
HAVING COUNT(*) > @M@;
)~"}},
        {"Python",
         "Python",
         Style::Snake,
         {
             R"~(def @F@(@V@, limit=@N@):
    """Return the @S@ entries of @V@ that are shorter than limit."""
    @W@ = []
    for item in @V@:
        if len(item) < limit:
            @W@.append(item.strip())
    return sorted(@W@)
)~",
             R"~(class @T@:
    """Keeps the last @M@ @S@ values."""

    def __init__(self):
        self.@V@ = []

    def @F@(self, value):
        self.@V@.append(value)
        del self.@V@[:-@M@]

    def @G@(self):
        return sum(self.@V@) / max(len(self.@V@), 1)
)~",
             R"~(def @F@(path):
    @V@ = {}
    with open(path, encoding="utf-8") as f:
        for @W@ in f:
            key, _, value = @W@.partition("=")
            if key.strip() and not key.startswith("#"):
                @V@[key.strip()] = value.strip() or "@S@"
    return @V@
)~"}},
        {"Cobol",
         "COBOL",
         Style::Cobol,
         {
             R"~(       01  @T@-REC.
           05  @V@            PIC X(@M@).
           05  @W@            PIC 9(5)V99.
           05  @F@-FLAG       PIC X VALUE "N".
               88  @F@-DONE   VALUE "Y".
)~",
             R"~(       @F@-PARA.
           MOVE 0 TO @W@
           PERFORM VARYING @V@ FROM 1 BY 1 UNTIL @V@ > @M@
               ADD @V@ TO @W@
           END-PERFORM
           IF @W@ > @N@
               DISPLAY "@S@ LIMIT REACHED"
           END-IF.
)~",
             R"~(       @F@-READ.
           READ @T@-FILE
               AT END
                   SET @F@-DONE TO TRUE
               NOT AT END
                   ADD 1 TO @W@
                   MOVE @V@ TO @G@-OUT
           END-READ.
)~"}},
        {"CSS",
         "CSS",
         Style::Snake,
         {
             R"~(.@V@ {
  display: grid;
  grid-template-columns: repeat(@M@, 1fr);
  gap: 1rem;
  padding: @M@px;
}
.@V@ > .@W@ {
  border: 1px solid #ccc;
  border-radius: 4px;
}
)~",
             R"~(.@S@-@V@ {
  font-size: 1.@M@rem;
  line-height: 1.5;
  color: #333;
  max-width: @N@px;
}
.@S@-@V@:hover,
.@S@-@V@:focus {
  color: #0b6bcb;
  text-decoration: underline;
}
)~",
             R"~(@media (max-width: @N@px) {
  .@V@ {
    display: block;
    margin: 0 auto;
  }
  .@W@ {
    display: none;
  }
}
)~"}},
        {"Text",
         "Notes",
         Style::Snake,
         {
             R"~(Note on @S@ handling
--------------------
The @V@ step runs before @W@ and must finish within @N@ ms.
Keep at most @M@ entries in the @T@ cache; older ones are dropped.
)~",
             R"~(To do:
  [ ] rename @F@ to @G@ in the @S@ module
  [ ] measure @V@ with @N@ items
  [x] write down why @W@ needs @M@ retries
)~",
             R"~(Reference: @T@
  @F@    reads the @S@ input
  @G@    writes the result, @M@ columns wide
  limit  @N@ lines per page
)~"}},
    };
    // Returned by reference because callers index the table repeatedly and writeLibrary() keeps a
    // reference to an entry while it fills all the categories of a language.
    return table;
}

// ---------------------------------------------------------------------------------------------
// Names and words.

constexpr std::array<const char*, 20> kVerbs = {"load",   "parse",  "build",  "read",  "write",  "find",  "count",
                                                "merge",  "split",  "sort",   "check", "format", "scan",  "update",
                                                "render", "encode", "decode", "fetch", "store",  "filter"};
// This list and kWords have no entry in common. Variable names in fill() combine one word from
// each, in opposite order for @V@ and @W@.
constexpr std::array<const char*, 20> kNouns = {"buffer", "record", "token",  "line",  "header", "index", "node",
                                                "entry",  "column", "packet", "value", "item",   "table", "field",
                                                "key",    "block",  "frame",  "path",  "queue",  "cache"};
constexpr std::array<const char*, 24> kWords = {"order",  "customer", "invoice", "sensor", "message", "user",
                                                "config", "session",  "report",  "image",  "account", "product",
                                                "event",  "device",   "price",   "stock",  "ticket",  "log",
                                                "vector", "matrix",   "string",  "date",   "file",    "socket"};
// The position in this list is the category number, so the order decides the names: entry 5 gives
// "Cat05 Sorting".
constexpr std::array<const char*, 29> kCategoryTopics = {
    "Basics",     "Strings",    "Files",    "Collections", "Algorithms",  "Sorting", "Searching", "Math",
    "Dates",      "Networking", "Database", "Threads",     "Memory",      "Errors",  "Testing",   "Parsing",
    "Formatting", "Graphics",   "Events",   "Security",    "Compression", "Regex",   "Config",    "Logging",
    "Templates",  "Patterns",   "Interop",  "Tools",       "Misc"};
// Topics may repeat freely between documents, since the running number in front of the topic is
// what makes a title unique.
constexpr std::array<const char*, 32> kTitleTopics = {
    "binary search",   "read a file",    "split a string",  "sort records",    "parse a date",    "hash table",
    "linked list",     "open a socket",  "query a table",   "format a number", "trim whitespace", "walk a folder",
    "reverse a list",  "count words",    "merge two lists", "escape html",     "retry a request", "cache results",
    "validate input",  "write a log",    "parse csv",       "to json",         "compare strings", "round money",
    "thread pool",     "timer callback", "load settings",   "draw a chart",    "zip a folder",    "check a checksum",
    "find duplicates", "page a result"};
// keywordsFor() picks up to four different entries and retries on a repeat, so the list must keep
// at least four distinct words or that loop could not end.
constexpr std::array<const char*, 40> kKeywords = {
    "array", "string", "file",  "sort",   "search", "list",   "map",    "tree",  "hash",   "io",
    "regex", "date",   "time",  "json",   "xml",    "csv",    "socket", "http",  "thread", "lock",
    "query", "join",   "index", "form",   "event",  "window", "font",   "color", "math",   "random",
    "error", "test",   "log",   "config", "cache",  "buffer", "stream", "parse", "format", "unicode"};

// Changes only an ASCII letter a to z, without consulting the locale. An empty word, or one that
// starts with anything else, comes back as it was.
std::string capitalised(std::string word)
{
    if (!word.empty() && word[0] >= 'a' && word[0] <= 'z')
        word[0] = static_cast<char>(word[0] - 'a' + 'A');
    return word;
}

// Works on its own copy and converts only a to z, so the underscore in a constant name passes
// through: "buffer_order" becomes "BUFFER_ORDER".
std::string upper(std::string word)
{
    for (char& c : word) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    return word;
}

// Joins two lower-case words in the spelling of the syntax. For "load" and "buffer" the results
// are load_buffer for Snake, loadBuffer for Camel, LoadBuffer for Pascal and LOAD-BUFFER for
// Cobol.
std::string identifier(Style style, const std::string& first, const std::string& second)
{
    switch (style) {
    case Style::Snake:
        return first + "_" + second;
    case Style::Camel:
        return first + capitalised(second);
    case Style::Pascal:
        return capitalised(first) + capitalised(second);
    case Style::Cobol:
        return upper(first) + "-" + upper(second);
    }
    // The switch returns for each of the four styles, so this line serves only a value outside the
    // enumeration and gives the function a result on every path.
    return first + second;
}

// Fills one template; every placeholder gets one value for the whole block.
std::string fill(std::string_view text, Style style, Random& random)
{
    // All the values are made before the text is scanned, whether or not the template uses them.
    // That is how a name can appear several times in a block and stay the same, for example a
    // variable that is declared, changed and returned.
    const std::string f = identifier(style, random.pick(kVerbs), random.pick(kNouns));
    std::string g = identifier(style, random.pick(kVerbs), random.pick(kNouns));
    // Two equal function names would make a block define or call the same thing twice. The
    // replacement starts with "to", which is not in kVerbs, so it cannot match the first name
    // again.
    if (g == f)
        g = identifier(style, "to", random.pick(kWords));
    const std::string v = identifier(style, random.pick(kNouns), random.pick(kWords));
    std::string w = identifier(style, random.pick(kWords), random.pick(kNouns));
    // The same guard for the variable names: "all" is in neither kNouns nor kWords, so the
    // replacement differs from @V@.
    if (w == v)
        w = identifier(style, "all", random.pick(kNouns));
    // A COBOL type name is a single upper-case word because the templates add their own suffix, as
    // in ORDER-REC or ORDER-FILE. The other styles join two capitalised words, as in OrderBuffer,
    // even where their other identifiers use underscores.
    const std::string t = style == Style::Cobol ? upper(random.pick(kWords))
                                                : capitalised(random.pick(kWords)) + capitalised(random.pick(kNouns));
    // The explicit std::string makes the additions join text; adding to the bare pointer that
    // pick() yields would not concatenate.
    const std::string c = upper(std::string(random.pick(kNouns)) + "_" + random.pick(kWords));
    const std::string n = std::to_string(random.between(1, 999));
    const std::string m = std::to_string(random.between(2, 16));
    const std::string s = random.pick(kWords);

    std::string out;
    // The extra 64 bytes only spare reallocations while names replace three-character
    // placeholders. The string still grows if the names need more.
    out.reserve(text.size() + 64);
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A placeholder is exactly three characters, and the length test keeps the look-ahead
        // inside the text near its end. An @ that belongs to the code, as in "@Override" or
        // "@media", has no second @ two places on and is copied as it is.
        if (text[i] == '@' && i + 2 < text.size() && text[i + 2] == '@') {
            const char key = text[i + 1];
            // Stays null for a letter that is not a placeholder, in which case the @ is copied
            // like ordinary text and scanning goes on with the next character.
            const std::string* value = nullptr;
            switch (key) {
            case 'F':
                value = &f;
                break;
            case 'G':
                value = &g;
                break;
            case 'V':
                value = &v;
                break;
            case 'W':
                value = &w;
                break;
            case 'T':
                value = &t;
                break;
            case 'C':
                value = &c;
                break;
            case 'N':
                value = &n;
                break;
            case 'M':
                value = &m;
                break;
            case 'S':
                value = &s;
                break;
            default:
                break;
            }
            if (value) {
                out += *value;
                // Together with the loop's own increment this steps over all three characters.
                // Consuming the closing @ matters in text such as "@S@-@V@", where it would
                // otherwise begin a false match on "@-@". Inserted values are not scanned again.
                i += 2;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

// Builds one document as a title line followed by filled blocks with a blank line before each. The
// result is at most kContentSize bytes, provided the title line itself is shorter than that, as it
// is for the titles made here.
std::string documentContent(const Syntax& syntax, const std::string& title, Random& random)
{
    // The title as a comment in the syntax of the document.
    const std::string_view name(syntax.name);
    std::string out;
    // Six spaces put the comment mark in column 7, the indicator column of fixed-format COBOL, in
    // line with the indented templates. The PHP title further down closes its tag because each PHP
    // block opens its own. C/C++, C#, Java and Jsp share the final default.
    if (name == "Cobol")
        out = "      *> " + title + "\n";
    else if (name == "Basic" || name == "ASP")
        out = "' " + title + "\n";
    else if (name == "Pascal")
        out = "{ " + title + " }\n";
    else if (name == "SQL")
        out = "-- " + title + "\n";
    else if (name == "Python")
        out = "# " + title + "\n";
    else if (name == "ASM")
        out = "; " + title + "\n";
    else if (name == "HTML" || name == "XML")
        out = "<!-- " + title + " -->\n";
    else if (name == "CSS")
        out = "/* " + title + " */\n";
    else if (name == "PHP")
        out = "<?php // " + title + " ?>\n";
    else if (name == "Text")
        out = title + "\n";
    else
        out = "// " + title + "\n";

    // Add whole blocks while they fit; a few tries with other templates before giving up.
    for (int misses = 0; misses < 6;) {
        // The block is filled before its size is known, because the names decide its length. A
        // block that is then rejected has still used up draws, so the fit test influences
        // everything generated later.
        const std::string block = fill(syntax.templates[random.below(syntax.templates.size())], syntax.style, random);
        // The 1 is the blank line's newline. With 1700 bytes written, a block of 289 just fits
        // (1700 + 1 + 289 = 1990) and one of 290 counts as a miss.
        if (out.size() + 1 + block.size() > kContentSize) {
            // Misses add up over the whole document and are not reset by a block that fits. Since
            // accepted blocks make the text longer and six misses end the loop, it must finish.
            ++misses;
            continue;
        }
        out += '\n';
        out += block;
    }
    return out;
}

// Returns two to four different words from kKeywords separated by single spaces, such as "sort
// json cache".
std::string keywordsFor(Random& random)
{
    const int count = random.between(2, 4);
    std::vector<const char*> chosen;
    // The loop counts accepted words, not attempts, so a repeated word costs another draw but
    // never shortens the list.
    while (static_cast<int>(chosen.size()) < count) {
        const char* word = random.pick(kKeywords);
        bool seen = false;
        // Compares the text rather than the pointers, so a word entered twice in the list would
        // still count as a repeat.
        for (const char* c : chosen)
            seen = seen || std::strcmp(c, word) == 0;
        if (!seen)
            chosen.push_back(word);
    }
    std::string out;
    for (const char* word : chosen) {
        if (!out.empty())
            out += ' ';
        out += word;
    }
    return out;
}

// The number keeps names distinct where syntaxes repeat: 1 gives "Lang01 Visual Basic" and 17
// gives "Lang17 Visual Basic", since 17 % 16 = 1. Both the catalogue and the documents take their
// language names from here, so the two agree letter for letter.
std::string languageName(int i)
{
    char buffer[64];
    // Two digits with a leading zero make the names sort as text in numeric order for indexes up
    // to 99. snprintf would cut an overlong name instead of writing past the buffer.
    std::snprintf(buffer, sizeof buffer, "Lang%02d %s", i,
                  syntaxes()[static_cast<std::size_t>(i) % syntaxes().size()].display);
    return buffer;
}

// Expects 0 <= j < 29 and, unlike languageName(), does not wrap around. Every language uses the
// same set of category names.
std::string categoryName(int j)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "Cat%02d %s", j, kCategoryTopics[static_cast<std::size_t>(j)]);
    return buffer;
}

// ---------------------------------------------------------------------------------------------
// Files.

QString qt(const std::string& text)
{
    return QString::fromStdString(text);
}

// Builds the whole catalogue in memory and writes it at the end, so an insertion that is refused
// throws before anything is written to the path.
void writeCatalogue(const QString& path)
{
    Catalogue catalogue;
    // Here k counts languages and i categories, while writeLibrary() uses i for languages, j for
    // categories and k for documents. Both start at 0 and rise by one, so each new entry goes
    // directly after the previous one.
    for (int k = 0; k < kLanguages; ++k) {
        // This is the syntax's stored name, not its display name: language 1 is shown as "Lang01
        // Visual Basic" but carries "Basic".
        const char* synColor = syntaxes()[static_cast<std::size_t>(k) % syntaxes().size()].name;
        if (!catalogue.insertLanguage(k, qt(languageName(k)), QString::fromLatin1(synColor)))
            throw std::runtime_error("the catalogue takes no more languages");
        // The categories are addressed by language index, so they can be added only after the
        // language at k has been inserted.
        for (int i = 0; i < kCategories; ++i) {
            if (!catalogue.insertCategory(k, i, qt(categoryName(i))))
                throw std::runtime_error("the catalogue takes no more categories");
        }
    }
    catalogue.write(path);
}

// Sets only the database and the language selection; the other fields keep the values a new
// Settings object starts with. main() passes the bare file name, so the path of the output folder
// does not end up in the settings file.
void writeSettings(const QString& path, const QString& database)
{
    Settings settings;
    settings.database = database;
    settings.selectLanguage = QStringLiteral("Auto Select");
    settingsfile::write(path, settings);
}

// ---------------------------------------------------------------------------------------------
// The database.

long long writeLibrary(const QString& file, int perCategory)
{
    // Clears what an earlier run may have left. The journal must go as well: SQLite treats a
    // leftover rollback journal beside a database of the same name as unfinished work and may play
    // it back into the new file. A file that exists but cannot be removed stops the run.
    for (const QString& old : {file, DocumentStore::backupPathFor(file), file + QStringLiteral("-journal")}) {
        if (QFileInfo::exists(old) && !QFile::remove(old))
            throw std::runtime_error("cannot remove " + old.toStdString());
    }
    // The empty database has to exist before it is opened below, because the INSERT relies on the
    // data table already being there.
    DocumentStore::createEmpty(file);

    sqlite::Database db;
    db.open(file, sqlite::Database::Mode::ReadWrite);
    // Declared outside the inner block because it is both the running document number and the
    // return value, which is 29 x 29 x K: 841 for K = 1.
    long long count = 0;
    {
        // All rows go into one transaction. Without it SQLite would commit after every insert,
        // which is far slower for tens of thousands of rows. The surrounding block also ends the
        // lifetime of the statement and the transaction before the database is closed.
        sqlite::Transaction transaction(db);
        // Prepared once and run for each document. The syntax column receives the full language
        // name, such as "Lang00 C/C++", and kind receives the category name.
        sqlite::Statement insert =
            db.prepare("INSERT INTO data(keywords, syntax, kind, title, content) VALUES(?1, ?2, ?3, ?4, ?5)");
        // Created once, outside the loops. Creating it per language or per category would restart
        // the sequence and repeat the same titles and keywords.
        Random random(kSeed);
        for (int i = 0; i < kLanguages; ++i) {
            const Syntax& syntax = syntaxes()[static_cast<std::size_t>(i) % syntaxes().size()];
            const QString language = qt(languageName(i));
            for (int j = 0; j < kCategories; ++j) {
                const QString category = qt(categoryName(j));
                for (int k = 0; k < perCategory; ++k) {
                    // Raised before use, so numbering starts at 1 and runs on across categories
                    // and languages. With K = 10, the fourth document of category 2 in language 1
                    // is (29 + 2) x 10 + 4 = 314, titled "Doc 0314".
                    ++count;
                    char title[96];
                    // The four digits are a minimum width, so numbers above 9999 simply take five.
                    // The longest title is well below the 96 bytes of the buffer.
                    std::snprintf(title, sizeof title, "Doc %04lld %s", count, random.pick(kTitleTopics));
                    const std::string titleText = title;
                    const std::string keywords = keywordsFor(random);
                    const std::string content = documentContent(syntax, titleText, random);
                    // The indexes match ?1 to ?5 in the INSERT. All five are bound again for every
                    // row, so no value carries over from the previous document.
                    insert.bind(1, qt(keywords)).bind(2, language).bind(3, category);
                    insert.bind(4, qt(titleText)).bind(5, qt(content));
                    insert.run();
                    // SQLite accepts new bindings only after a statement that has run is reset, so
                    // this must come before the next round of bind calls.
                    insert.reset();
                }
            }
        }
        // Reached only when every insert has succeeded; an exception in the loops leaves the block
        // without committing.
        transaction.commit();
    }
    // The result is checked because a failed close means the file cannot be reported as complete.
    // The exception then keeps main() from writing the two ini files.
    if (!db.close())
        throw std::runtime_error("cannot finish " + file.toStdString());
    return count;
}

// Prints to the error stream and returns 2 as the exit code, so a script can tell wrong arguments
// from a run that failed, which ends with 1.
int usage()
{
    std::fprintf(stderr, "usage: make_library <folder> <K>   (K documents per category, 1 to %d)\n", kMaxDocuments);
    return 2;
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc != 3)
        return usage();
    char* end = nullptr;
    // strtol sets errno when the number is out of range but does not clear it on success, so an
    // older value would otherwise look like a failure.
    errno = 0;
    const long perCategory = std::strtol(argv[2], &end, 10);
    // Rejects text without digits (end has not moved), trailing characters as in "10x", and values
    // outside 1 to 99. The range is tested while the number is still a long, so the later cast to
    // int cannot lose anything.
    if (errno != 0 || end == argv[2] || *end != '\0' || perCategory < 1 || perCategory > kMaxDocuments)
        return usage();

    try {
        const QDir folder(QFile::decodeName(argv[1]));
        // Creates the folder itself with any missing parents. It also succeeds when the folder is
        // already there, so a library can be generated again in place.
        if (!folder.mkpath(QStringLiteral(".")))
            throw std::runtime_error(std::string("cannot make the folder ") + argv[1]);
        const QString databaseName = QStringLiteral("codicarta.dat");
        const QString database = folder.filePath(databaseName);
        // The database comes first because it is the longest step and the likeliest to fail. It is
        // closed again when this returns, so the size printed at the end is that of the finished
        // file.
        const long long documents = writeLibrary(database, static_cast<int>(perCategory));
        writeCatalogue(folder.filePath(QStringLiteral("Syntax.ini")));
        writeSettings(folder.filePath(QStringLiteral("Codicarta.ini")), databaseName);
        std::printf("%lld documents, %lld bytes in %s\n", documents, static_cast<long long>(QFileInfo(database).size()),
                    QFile::encodeName(QDir::toNativeSeparators(database)).constData());
    } catch (const std::exception& e) {
        // Errors thrown by the steps above all end here as a single message with exit code 1.
        // Files written before the error stay in the folder, since nothing is removed at this
        // point.
        std::fprintf(stderr, "make_library: %s\n", e.what());
        return 1;
    }
    return 0;
}
