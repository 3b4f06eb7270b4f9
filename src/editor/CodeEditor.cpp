#include "editor/CodeEditor.h"

#include "editor/EditorAccessible.h"
#include "editor/SynColorValue.h"
#include "language/TextCodec.h"

#include <Qsci/qscicommand.h>
#include <Qsci/qscicommandset.h>
#include <Qsci/qscilexer.h>

#include <QAccessible>
#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QMenu>
#include <QTimer>

#include <algorithm>

namespace {

// Scintilla sizes fonts in points; a font given in pixels is converted at the 96 dpi the sizes were chosen for.
double pointSize(const QFont& font)
{
    if (font.pointSizeF() > 0) {
        return font.pointSizeF();
    }
    return font.pixelSize() * 72.0 / 96.0;
}

QFont monospaced(const QString& family, double points)
{
    QFont font(family);
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    font.setPointSizeF(points);
    return font;
}

QFont courierNew(double points)
{
    return monospaced(QStringLiteral("Courier New"), points);
}

} // namespace

CodeEditor::CodeEditor(QWidget* parent) : QsciScintilla(parent), font_(defaultFont()), gutterFont_(defaultGutterFont())
{
    setObjectName(QStringLiteral("SynEdit1"));
    setUtf8(true);
    // Keeps the UTF-16 offsets of every line so that character positions are cheap to compute.
    send(SCI_ALLOCATELINECHARACTERINDEX, SC_LINECHARACTERINDEX_UTF16);

    // New lines end in LF; text that arrives with CR LF keeps its line ends.
    setEolMode(EolUnix);
    setWrapMode(WrapWord);

    setIndentationsUseTabs(false);
    setAutoIndent(true);
    setTabIndents(true);
    setBackspaceUnindents(true);
    setEdgeMode(EdgeNone);

    // Three pixels between lines, a few between the line numbers and the text.
    setLineSpacing(extraLineSpacing);
    send(SCI_SETMARGINLEFT, 0, textGap);

    // Scintilla keeps every undo step (there is no depth to set) and merges consecutive typing into one.
    send(SCI_SETUNDOCOLLECTION, 1);
    // Drag-and-drop editing is Scintilla's default and stays on.

    setMarginType(0, NumberMargin);
    setMarginLineNumbers(0, true);
    for (int margin = 1; margin < 5; ++margin) {
        setMarginWidth(margin, 0);
    }

    QsciScintilla::setFont(font_);
    applyGutter();
    send(SCI_SETSCROLLWIDTHTRACKING, 1);
    updateScrollWidth();

    layoutTimer_ = new QTimer(this);
    layoutTimer_->setSingleShot(true);
    layoutTimer_->setInterval(0);
    connect(layoutTimer_, &QTimer::timeout, this, &CodeEditor::finishLayout);

    connect(this, &QsciScintillaBase::SCN_MODIFIED, this,
            [this](int, int modificationType) { textModified(modificationType); });
    watchChanges();
    EditorAccessible::install();
    connect(this, &QsciScintilla::cursorPositionChanged, this, [this] {
        if (QAccessible::isActive()) {
            QAccessibleTextCursorEvent moved(this, caretOffset());
            QAccessible::updateAccessibility(&moved);
        }
    });
}

void CodeEditor::watchChanges()
{
    // Changes are followed by the notices Scintilla sends before them. The notices after an insertion or
    // deletion make QScintilla's accessibility layer count the characters from the start of the text up to
    // the change: tens of milliseconds per key in a document of megabytes. A notice passes when any of its
    // flags is in the mask, so the flags telling who made the change (which those notices carry too) stay
    // out of it as well.
    constexpr int afterChange = SC_MOD_INSERTTEXT | SC_MOD_DELETETEXT | SC_PERFORMED_USER | SC_PERFORMED_UNDO |
                                SC_PERFORMED_REDO | SC_MULTISTEPUNDOREDO | SC_LASTSTEPINUNDOREDO | SC_STARTACTION |
                                SC_MULTILINEUNDOREDO;
    send(SCI_SETMODEVENTMASK, int(SC_MODEVENTMASKALL) & ~afterChange);
}

void CodeEditor::textModified(int modificationType)
{
    if (!(modificationType & (SC_MOD_BEFOREINSERT | SC_MOD_BEFOREDELETE)))
        return;
    emit edited();
    // Scintilla keeps one range of lines still to be wrapped, from the first of them to the end of the text.
    // A change in a part already wrapped moves the start of that range back to the changed line, and the
    // next slice of idle time styles and wraps everything from there again: while the layout of a text just
    // opened goes on, every key would cost a slice, and with keys coming quickly the layout would get no
    // further than a few thousand lines after the caret. The rest is laid out once instead, after the change
    // is drawn.
    if (wrapMode() != WrapNone && !layoutTimer_->isActive())
        layoutTimer_->start();
    // The gutter follows the number of lines once the change is in.
    if (!gutterCheckQueued_) {
        gutterCheckQueued_ = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                gutterCheckQueued_ = false;
                updateGutterWidth();
            },
            Qt::QueuedConnection);
    }
}

QFont CodeEditor::defaultFont()
{
    static const QFont chosen = [] {
        const QFont wanted = courierNew(9);
        if (facesAlign(wanted))
            return wanted;
        for (const char* family : {"Liberation Mono", "DejaVu Sans Mono", "Noto Sans Mono"}) {
            const QFont other = monospaced(QString::fromLatin1(family), 9);
            if (facesAlign(other))
                return other;
        }
        return wanted;
    }();
    return chosen;
}

bool CodeEditor::facesAlign(const QFont& font)
{
    const QString sample = QStringLiteral("Mi0W_ {}(),.;:ilmw");
    const qreal regular = QFontMetricsF(font).horizontalAdvance(sample);
    for (const auto& [bold, italic] : {std::pair{true, false}, std::pair{false, true}, std::pair{true, true}}) {
        QFont styled(font);
        styled.setBold(bold);
        styled.setItalic(italic);
        if (!qFuzzyCompare(QFontMetricsF(styled).horizontalAdvance(sample), regular))
            return false;
    }
    return true;
}

QFont CodeEditor::defaultGutterFont()
{
    return courierNew(11 * 72.0 / 96.0);
}

long CodeEditor::send(unsigned int message, long wParam, long lParam) const
{
    return SendScintilla(message, static_cast<unsigned long>(wParam), lParam);
}

void CodeEditor::setWrapMode(WrapMode mode)
{
    QsciScintilla::setWrapMode(mode);
    send(SCI_SETLAYOUTCACHE, SC_CACHE_PAGE);
}

void CodeEditor::finishLayout()
{
    if (wrapMode() == WrapNone || !isVisible() || send(SCI_GETLENGTH) > maxLayoutAtOnceBytes)
        return;
    // Scintilla wraps all the lines still waiting when a line at or after the first of them is to be shown.
    // No line is ever hidden here, so that nothing else changes.
    send(SCI_ENSUREVISIBLE, send(SCI_GETLINECOUNT) - 1);
}

void CodeEditor::setHighlighter(QsciLexer* lexer)
{
    setLexer(lexer);
    // QsciScintilla turns the lexer's folding on. The editor shows no fold margin, and working out the fold
    // levels of every line styled costs about a tenth of the time that styling and wrapping take.
    if (lexer)
        SendScintilla(SCI_SETPROPERTY, "fold", "0");
    applyStyleFonts();
    applyGutter();
    updateScrollWidth();
}

void CodeEditor::loadText(const QString& text)
{
    loadWith(textcodec::utf8Size(text), [&] {
        // A piece at a time: a large text needs no UTF-8 copy of its own.
        textcodec::forEachUtf8Piece(text, [this](QByteArrayView piece) {
            SendScintilla(SCI_APPENDTEXT, uintptr_t(piece.size()), piece.data());
        });
    });
}

void CodeEditor::loadText(QByteArrayView utf8)
{
    loadWith(utf8.size(), [&] { SendScintilla(SCI_APPENDTEXT, uintptr_t(utf8.size()), utf8.data()); });
}

template <class Append> void CodeEditor::loadWith(qsizetype bytes, Append&& append)
{
    const WrapMode wrap = wrapMode();
    if (wrap != WrapNone)
        setWrapMode(WrapNone);
    // Set by length: a record may hold NUL, and setText() would end the text there.
    const bool readOnly = isReadOnly();
    if (readOnly)
        setReadOnly(false);
    send(SCI_CLEARALL);
    // Into room made for all of it and some typing, kept out of the undo history (which would copy it).
    // Scintilla grows a buffer whose free part is not larger than what comes, to twice its size at first.
    send(SCI_SETUNDOCOLLECTION, 0);
    send(SCI_ALLOCATE, long(bytes + std::max<qsizetype>(bytes / 16, 1 << 16)));
    append();
    send(SCI_SETUNDOCOLLECTION, 1);
    send(SCI_EMPTYUNDOBUFFER);
    updateGutterWidth();
    send(SCI_GOTOPOS, 0);
    if (readOnly)
        setReadOnly(true);
    if (wrap != WrapNone)
        setWrapMode(wrap);
    // The new text is laid out in idle time; a change to the text before this one does not hurry it.
    layoutTimer_->stop();
}

void CodeEditor::insertText(const QString& text)
{
    if (isReadOnly())
        return;
    const QByteArray bytes = text.toUtf8();
    const long caret = send(SCI_GETCURRENTPOS);
    send(SCI_SETTARGETRANGE, caret, caret);
    SendScintilla(SCI_REPLACETARGET, uintptr_t(bytes.size()), bytes.constData());
}

void CodeEditor::replaceSelection(const QString& text)
{
    if (isReadOnly())
        return;
    const QByteArray bytes = text.toUtf8();
    send(SCI_TARGETFROMSELECTION);
    SendScintilla(SCI_REPLACETARGET, uintptr_t(bytes.size()), bytes.constData());
    send(SCI_GOTOPOS, send(SCI_GETTARGETEND));
}

void CodeEditor::setEditorFont(const QFont& font)
{
    font_ = font;
    applyStyleFonts();
    applyGutter();
    updateScrollWidth();
}

void CodeEditor::setLineSpacing(int pixels)
{
    setExtraAscent(pixels / 3);
    setExtraDescent(pixels - pixels / 3);
}

void CodeEditor::setGutterFont(const QFont& font)
{
    gutterFont_ = font;
    applyGutter();
}

void CodeEditor::setLineNumbersVisible(bool visible)
{
    lineNumbersVisible_ = visible;
    updateGutterWidth();
}

void CodeEditor::applyStyleFonts()
{
    QsciLexer* attached = lexer();
    if (!attached) {
        QsciScintilla::setFont(font_);
        return;
    }
    // Family and size only: weight, slant and underline stay as the highlighter set them. Every style
    // takes them, also those the lexer does not describe: the tallest font of any style sets the line
    // height, so one style left in another family would make this highlighter's lines taller.
    const QByteArray family = font_.family().toUtf8();
    const auto size = long(pointSize(font_) * int(SC_FONT_SIZE_MULTIPLIER));
    for (int style = 0; style <= STYLE_MAX; ++style) {
        if (style == STYLE_LINENUMBER)
            continue;
        SendScintilla(SCI_STYLESETFONT, uintptr_t(style), family.constData());
        send(SCI_STYLESETSIZEFRACTIONAL, style, size);
    }
}

void CodeEditor::applyGutter()
{
    setMarginsFont(gutterFont_);
    setMarginsForegroundColor(syncolor::toQColor(syncolor::system(syncolor::HotLight), palette()));
    updateGutterWidth();
}

void CodeEditor::updateGutterWidth()
{
    if (!lineNumbersVisible_) {
        setMarginWidth(0, 0);
        return;
    }
    const int digits = std::max<int>(gutterDigits, int(QString::number(lines()).size()));
    const QByteArray sample(digits, '9');
    const long textWidth = SendScintilla(SCI_TEXTWIDTH, uintptr_t(STYLE_LINENUMBER), sample.constData());
    setMarginWidth(0, std::max(minimumGutterWidth, int(textWidth) + 8));
}

void CodeEditor::updateScrollWidth()
{
    const long charWidth = SendScintilla(SCI_TEXTWIDTH, uintptr_t(STYLE_DEFAULT), "M");
    send(SCI_SETSCROLLWIDTH, std::max(1L, charWidth * maxScrollColumns));
}

// Both directions start from the line's entry in the UTF-16 index, so that only the part of one line is
// counted, never the text before it.
int CodeEditor::offsetFromPosition(int position) const
{
    const long line = send(SCI_LINEFROMPOSITION, position);
    const long lineStart = send(SCI_POSITIONFROMLINE, line);
    return int(send(SCI_INDEXPOSITIONFROMLINE, line, SC_LINECHARACTERINDEX_UTF16) +
               send(SCI_COUNTCODEUNITS, lineStart, position));
}

int CodeEditor::positionFromOffset(int offset) const
{
    if (offset <= 0) {
        return 0;
    }
    const long line = send(SCI_LINEFROMINDEXPOSITION, offset, SC_LINECHARACTERINDEX_UTF16);
    const long lineStart = send(SCI_POSITIONFROMLINE, line);
    const long within = offset - send(SCI_INDEXPOSITIONFROMLINE, line, SC_LINECHARACTERINDEX_UTF16);
    if (within <= 0)
        return int(lineStart);
    const long position = send(SCI_POSITIONRELATIVECODEUNITS, lineStart, within);
    // Scintilla answers 0 for an offset past the end.
    return position > 0 ? int(position) : int(send(SCI_GETLENGTH));
}

int CodeEditor::selectionStartOffset() const
{
    return offsetFromPosition(int(send(SCI_GETSELECTIONSTART)));
}

int CodeEditor::selectionEndOffset() const
{
    return offsetFromPosition(int(send(SCI_GETSELECTIONEND)));
}

void CodeEditor::selectOffsets(int offset, int length)
{
    send(SCI_SETSEL, positionFromOffset(offset), positionFromOffset(offset + length));
}

void CodeEditor::replaceOffsets(int from, int to, const QString& text)
{
    if (isReadOnly())
        return;
    const QByteArray bytes = text.toUtf8();
    send(SCI_BEGINUNDOACTION);
    send(SCI_SETTARGETRANGE, positionFromOffset(from), positionFromOffset(to));
    SendScintilla(SCI_REPLACETARGET, uintptr_t(bytes.size()), bytes.constData());
    send(SCI_ENDUNDOACTION);
}

void CodeEditor::releaseKeys(const QList<QKeySequence>& keys)
{
    for (const QKeySequence& key : keys) {
        if (key.isEmpty())
            continue;
        const int code = key[0].toCombined();
        for (QsciCommand* command : standardCommands()->commands()) {
            if (command->key() == code)
                command->setKey(0);
            if (command->alternateKey() == code)
                command->setAlternateKey(0);
        }
    }
}

void CodeEditor::contextMenuEvent(QContextMenuEvent* event)
{
    if (!contextMenu_) {
        QsciScintilla::contextMenuEvent(event);
        return;
    }
    contextMenu_->exec(event->globalPos());
}

int CodeEditor::caretLine() const
{
    return int(send(SCI_LINEFROMPOSITION, send(SCI_GETCURRENTPOS))) + 1;
}

int CodeEditor::caretColumn() const
{
    const long position = send(SCI_GETCURRENTPOS);
    const long lineStart = send(SCI_POSITIONFROMLINE, send(SCI_LINEFROMPOSITION, position));
    return int(send(SCI_COUNTCODEUNITS, lineStart, position)) + 1;
}

bool CodeEditor::lineTooLong(QByteArrayView utf8)
{
    if (utf8.size() <= maxLineBytes)
        return false;
    qsizetype start = 0;
    while (start < utf8.size()) {
        qsizetype end = start;
        while (end < utf8.size() && utf8[end] != '\n' && utf8[end] != '\r')
            ++end;
        if (end - start > maxLineBytes)
            return true;
        start = end + 1;
    }
    return false;
}

bool CodeEditor::lineTooLong(const QString& text)
{
    if (text.size() <= maxLineBytes / 3)
        return false;
    qsizetype start = 0;
    const qsizetype size = text.size();
    while (start < size) {
        qsizetype end = start;
        while (end < size && text[end] != u'\n' && text[end] != u'\r')
            ++end;
        const qsizetype units = end - start;
        // UTF-8 takes one to three bytes for each UTF-16 unit: counted exactly only in between.
        if (units > maxLineBytes)
            return true;
        if (units * 3 > maxLineBytes && QStringView(text).mid(start, units).toUtf8().size() > maxLineBytes)
            return true;
        start = end + 1;
    }
    return false;
}

QVariant CodeEditor::inputMethodQuery(Qt::InputMethodQuery query) const
{
    if (query != Qt::ImCursorPosition && query != Qt::ImAnchorPosition && query != Qt::ImSurroundingText &&
        query != Qt::ImTextBeforeCursor && query != Qt::ImTextAfterCursor)
        return QsciScintilla::inputMethodQuery(query);
    const long caret = send(SCI_GETCURRENTPOS);
    const long line = send(SCI_LINEFROMPOSITION, caret);
    const long lineStart = send(SCI_POSITIONFROMLINE, line);
    const long lineEnd = send(SCI_GETLINEENDPOSITION, line);
    // Scintilla answers 0 for a position moved outside the text.
    const long back = send(SCI_POSITIONRELATIVE, caret, -surroundingReach);
    const long ahead = send(SCI_POSITIONRELATIVE, caret, surroundingReach);
    const long start = std::max(lineStart, back);
    const long end = ahead > caret ? std::min(lineEnd, ahead) : lineEnd;
    const auto units = [this](long from, long to) { return int(send(SCI_COUNTCODEUNITS, from, to)); };
    switch (query) {
    case Qt::ImCursorPosition:
        return units(start, caret);
    case Qt::ImAnchorPosition: {
        const long anchor = std::clamp(long(send(SCI_GETANCHOR)), start, end);
        return units(start, anchor);
    }
    case Qt::ImSurroundingText:
        return text(int(start), int(end));
    case Qt::ImTextBeforeCursor:
        return text(int(start), int(caret));
    default:
        return text(int(caret), int(end));
    }
}

int CodeEditor::caretOffset() const
{
    return offsetFromPosition(int(send(SCI_GETCURRENTPOS)));
}

void CodeEditor::setCaretOffset(int offset)
{
    send(SCI_GOTOPOS, positionFromOffset(offset));
}

QString CodeEditor::textTrimmed() const
{
    return QString::fromUtf8(textTrimmedUtf8());
}

QByteArray CodeEditor::textTrimmedUtf8() const
{
    // The editor's own bytes (it is always in UTF-8), without a copy of them in between.
    const auto* bytes = reinterpret_cast<const char*>(send(SCI_GETCHARACTERPOINTER));
    const auto length = static_cast<qsizetype>(send(SCI_GETLENGTH));
    return bytes ? trimTrailingBlanks(QByteArrayView(bytes, length)) : trimTrailingBlanks(text()).toUtf8();
}

namespace {

// The parts between the runs of blanks that end a line, copied whole; the text itself (whole) when it has
// no such run. Blanks and line ends are single bytes in UTF-8, never part of another character's bytes.
template <class Text, class Char, class Whole> Text withoutTrailingBlanks(const Char* data, qsizetype size, Whole whole)
{
    const auto blank = [data](qsizetype i) { return data[i] == Char(u' ') || data[i] == Char(u'\t'); };
    Text result;
    bool trimmed = false;
    qsizetype kept = 0; // data[kept..] is not yet in result
    for (qsizetype i = 0; i < size;) {
        if (!blank(i)) {
            ++i;
            continue;
        }
        qsizetype end = i + 1;
        while (end < size && blank(end))
            ++end;
        if (end == size || data[end] == Char(u'\n') || data[end] == Char(u'\r')) {
            if (!trimmed) {
                result.reserve(size);
                trimmed = true;
            }
            result.append(data + kept, i - kept);
            kept = end;
        }
        i = end;
    }
    if (!trimmed)
        return whole();
    result.append(data + kept, size - kept);
    return result;
}

} // namespace

QString CodeEditor::trimTrailingBlanks(const QString& text)
{
    return withoutTrailingBlanks<QString>(text.constData(), text.size(), [&text] { return text; });
}

QByteArray CodeEditor::trimTrailingBlanks(QByteArrayView utf8)
{
    return withoutTrailingBlanks<QByteArray>(utf8.data(), utf8.size(), [utf8] { return utf8.toByteArray(); });
}
