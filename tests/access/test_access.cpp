/*
 * Drives the login check, the login dialog at program start and the Set Password dialog against
 * real library files, and reads the login table back from disk to see what was kept. A typical
 * case makes a library, shapes its info table with setInfo, lets the form under test run, and
 * compares the outcome with storedLogin after the library is closed. Dialogs that block their
 * caller are operated from timers queued beforehand: driveLogin for the login, single shots for
 * Set Password. Verification of a hash happens in the background, so tests call settle before they
 * read a result. The hash of "secret" made in initTestCase is shared by several tests and must
 * exist before their rows are built.
 */
#include "access/Login.h"
#include "access/LoginCheck.h"
#include "access/PasswordHash.h"
#include "access/SetPassword.h"
#include "common/Fixtures.h"
#include "common/LibraryFixture.h"
#include "common/MainFormProbe.h"
#include "common/ScriptedPrompts.h"
#include "common/Unprivileged.h"
#include "shell/Commands.h"
#include "shell/Main.h"
#include "store/DocumentStore.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDirIterator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <sodium.h>

using fixtures::Doc;

namespace {

const QList<Doc> kDocs = {{"C", "Files", "Open a file", "fopen"}};
// Milliseconds that settle() waits at most. It is a ceiling and not a delay: the wait ends as soon
// as the check is no longer pending, so a generous value costs nothing on a fast machine.
constexpr int kVerifyTimeout = 20000;

// Shapes of the login table a library can have.
enum class Info { Row, Empty, NoCodeColumn, Missing, Unreadable };

// Rewrites the info table of the library at path directly through SQLite. Call it while no store
// or form has that library open, so that the shape is in place before the code under test reads
// it. The name and code count for Info::Row alone; the other shapes ignore them.
void setInfo(const QString& path, Info shape, const QString& username = QString(), const QString& usercode = QString())
{
    sqlite::Database db;
    db.open(path, sqlite::Database::Mode::ReadWrite);
    switch (shape) {
    case Info::Row: {
        // An UPDATE without a WHERE clause changes the rows that exist and adds none, so this
        // shape relies on the new library already having its login row. Bound parameters keep
        // apostrophes and percent signs in the test data as they are.
        auto update = db.prepare("UPDATE info SET username = ?1, usercode = ?2");
        update.bind(1, username).bind(2, usercode);
        update.run();
        break;
    }
    case Info::Empty:
        db.exec("DELETE FROM info");
        break;
    case Info::NoCodeColumn:
        db.exec("DROP TABLE info; CREATE TABLE info(username TEXT); INSERT INTO info VALUES('bob')");
        break;
    case Info::Missing:
        db.exec("DROP TABLE info");
        break;
    case Info::Unreadable: // a view over a table that is gone: the file is sound, the login cannot be read
        db.exec("DROP TABLE info; CREATE TABLE gone(username TEXT, usercode TEXT); "
                "CREATE VIEW info AS SELECT username, usercode FROM gone; DROP TABLE gone");
        break;
    }
    db.close();
}

// What the info table holds on disk: the values of its first row and the number of rows. With no
// rows the count stays 0 and both strings stay null.
struct Stored
{
    QString username;
    QString usercode;
    int rows = 0;
};

// Reads the login through a connection of its own, opened read-only, so the result is what reached
// the file and not what a form remembers. The table needs both columns; the shapes NoCodeColumn,
// Missing and Unreadable cannot be read this way.
Stored storedLogin(const QString& path)
{
    sqlite::Database db;
    db.open(path, sqlite::Database::Mode::ReadOnly);
    Stored stored;
    auto rows = db.prepare("SELECT username, usercode FROM info");
    while (rows.step()) {
        // Further rows are counted but their values dropped, so a test can notice a login that was
        // inserted a second time instead of updated.
        if (stored.rows++ == 0) {
            stored.username = rows.text(0);
            stored.usercode = rows.text(1);
        }
    }
    return stored;
}

// An Argon2id hash of password made with these limits (passes, memory in KiB), as libsodium writes it.
QString hashWithLimits(const QString& password, unsigned long long passes, size_t kib)
{
    const QByteArray bytes = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    // libsodium takes the memory limit in bytes, hence the factor: 8192 KiB become 8388608 bytes.
    // The output is a zero-terminated ASCII string that fits crypto_pwhash_STRBYTES, so it can be
    // read back as Latin-1 without a length.
    if (crypto_pwhash_str(out, bytes.constData(), static_cast<unsigned long long>(bytes.size()), passes, kib * 1024) !=
        0)
        return QString();
    return QString::fromLatin1(out);
}

// "hash:text" stands for a hash of text made now, "cheap:text" for one with fewer passes and less memory
// than ours; anything else is stored as it is.
QString storedFormOf(const QString& code)
{
    if (code.startsWith(QStringLiteral("cheap:")))
        return hashWithLimits(code.mid(6), 1, 8192);
    return code.startsWith(QStringLiteral("hash:")) ? passwordhash::storedForm(code.mid(5)) : code;
}

// Runs the event loop until the check has its result, and returns false if the time runs out. With
// nothing pending it returns true at once, so it can also follow an entry that was decided
// immediately. Since events are handled meanwhile, timers and signals of the test may fire inside
// it.
bool settle(LoginCheck& check)
{
    return QTest::qWaitFor([&check] { return !check.isPending(); }, kVerifyTimeout);
}

// What the login dialog showed while a test drove it.
struct LoginSeen
{
    bool shown = false;
    bool mainHidden = false;
    bool stayedHidden = false;
    Qt::WindowFlags flags;
    QString title;
    bool okAtFirst = true;
    bool okAfterEntry = false;
    bool okAfterChange = true;
    bool okAfterRevert = false;
};

// Once the login dialog is up: tries to show the main window as the tray and the hot key would, types
// the entry, and where OK is enabled then, checks that a change disables it and its undoing enables it
// again, and presses OK; otherwise Exit.
QTimer* driveLogin(TMainForm& form, const QString& name, const QString& password, LoginSeen& seen)
{
    auto* timer = new QTimer(&form);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, &form, [&form, &seen, timer, name, password] {
        TLoginForm* login = probe(form).LoginForm();
        // Polled every 10 ms, because the moment at which the dialog comes up is not known to the
        // test.
        if (!login->isVisible())
            return;
        // Stopped before anything else: settle() below runs the event loop, and a timer still
        // ticking would enter this function again in the middle of the entry.
        timer->stop();
        seen.shown = true;
        seen.mainHidden = !form.isVisible();
        probe(form).ToggleShowHide();
        form.RestoreFromTray();
        seen.stayedHidden = !form.isVisible();
        seen.flags = login->windowFlags();
        seen.title = login->windowTitle();
        seen.okAtFirst = login->SnButton1->isEnabled();
        login->SnEdit1->setText(name);
        login->SnEdit2->setText(password);
        settle(login->check());
        seen.okAfterEntry = login->SnButton1->isEnabled();
        // The change is tried just where the entry was right. With "secret" typed, the field goes
        // to "secretx" and back to "secret", so OK should go off and come on again.
        if (seen.okAfterEntry) {
            login->SnEdit2->insert(QStringLiteral("x"));
            // Read twice, at once and after the new verification. OK counts as enabled after the
            // change if it was on at either moment, so a button that stays on while the check is
            // still running is caught too.
            seen.okAfterChange = login->SnButton1->isEnabled();
            settle(login->check());
            seen.okAfterChange = seen.okAfterChange || login->SnButton1->isEnabled();
            login->SnEdit2->backspace();
            settle(login->check());
            seen.okAfterRevert = login->SnButton1->isEnabled();
        }
        (seen.okAfterEntry ? login->SnButton1 : login->SnButton2)->click();
    });
    timer->start();
    return timer;
}

// Every file below folder holding text, in UTF-8 or UTF-16.
QStringList filesHolding(const QString& folder, const QString& text)
{
    QStringList found;
    const QByteArray utf8 = text.toUtf8();
    // UTF-16 in the byte order of this machine, two bytes for each code unit. The array copies the
    // bytes, so it does not depend on text staying unchanged.
    const QByteArray utf16(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QByteArray bytes = fixtures::readAll(path);
        if (bytes.contains(utf8) || bytes.contains(utf16))
            found << path;
    }
    return found;
}

} // namespace

// Qt Test runs a slot once for each row of the slot with the same name and "_data" added, and
// fetches the row's columns by name. A new column must therefore be added in both, with the same
// type.
class TestAccess : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // A closed main window leaves its start folder current, which its test then deletes.
    void cleanup() { QDir::setCurrent(QDir::tempPath()); }

    void storedFormVerifiesOnlyItsPassword_data();
    void storedFormVerifiesOnlyItsPassword();
    void storedValuesThatNeverVerify_data();
    void storedValuesThatNeverVerify();
    void hashesOfOtherLimitsVerifyAndAreRenewed_data();
    void hashesOfOtherLimitsVerifyAndAreRenewed();
    void everyEntryRunsOneVerification_data();
    void everyEntryRunsOneVerification();
    void checkingKeepsTheWindowFreeAndTellsTheLatestEntry();

    void loginAtStart_data();
    void loginAtStart();
    void switchingLibrariesAsksNoLogin();

    void setPassword_data();
    void setPassword();
    void librariesThatCannotHoldALogin_data();
    void librariesThatCannotHoldALogin();
    void setThroughTheMenuHoldsAtTheNextStartsAndLeavesNoTrace();

private:
    QString hashOfSecret_; // a hash of "secret"
};

// Qt Test calls this once, before any of the row functions. Those and the tests read hashOfSecret_
// without changing it, which spares them one slow hashing each.
void TestAccess::initTestCase()
{
    hashOfSecret_ = passwordhash::storedForm(QStringLiteral("secret"));
}

void TestAccess::storedFormVerifiesOnlyItsPassword_data()
{
    QTest::addColumn<QString>("password");
    QTest::newRow("plain") << "secret";
    QTest::newRow("apostrophe and quotes") << "it's \"quoted\"";
    QTest::newRow("percent, underscore, backslash") << "100%_\\";
    QTest::newRow("Chinese") << "密码Mima";
    // The last character differs from all before it, and the variant shortened by one loses just
    // that one. A comparison that stopped before the end of a long password would show here.
    QTest::newRow("200 characters") << QString(199, u'p') + u'Q';
    QTest::newRow("only blanks") << "   ";
}

// Covers both forms a stored password can have. The password is first hashed and verified against
// its hash, then used as the stored value itself, where it has to match as plain text.
void TestAccess::storedFormVerifiesOnlyItsPassword()
{
    QFETCH(QString, password);
    const QString hash = passwordhash::storedForm(password);
    QVERIFY(hash.startsWith(QStringLiteral("$argon2id$")));
    QVERIFY(!hash.contains(password));
    // 128 is the room libsodium reserves for such a string, its closing zero included, so the text
    // itself has to be shorter.
    QVERIFY(hash.size() < 128);
    QVERIFY(passwordhash::isHashForm(hash));
    // A value of an earlier library, kept as typed, is the plain form.
    QVERIFY(!passwordhash::isHashForm(password));
    QVERIFY(passwordhash::verify(password, hash));
    QVERIFY(!passwordhash::verify(password + u'x', hash));
    // Each hash has its own salt.
    QVERIFY(passwordhash::storedForm(password) != hash);
    // The plain form matches exactly the same text, letter case included.
    QVERIFY(passwordhash::verify(password, password));
    // Some variants are equal to the password itself: three blanks or "100%_\" do not change in
    // upper case. Those would rightly verify, so they are skipped. The null string stands for an
    // empty entry against a plain password.
    for (const QString& other : {password + u'x', password.chopped(1), password.toUpper(), QString()}) {
        if (other != password)
            QVERIFY2(!passwordhash::verify(other, password), qPrintable(other));
    }
    // An empty password is not hashed. Its stored form is the empty string, which means that the
    // library has no password.
    QCOMPARE(passwordhash::storedForm(QString()), QString());
}

// Two kinds of bad values are told apart by the runs column: those that cost a full verification
// before they fail, and those that must be turned down before any is started. The second kind
// matters because the limits come from the library file, and a huge value would otherwise take the
// program's memory or time.
void TestAccess::storedValuesThatNeverVerify_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<bool>("runs"); // an Argon2id run is spent on it: its limits are within the most allowed
    const QString hash = hashOfSecret_;
    const qsizetype last = hash.size() - 1;
    // Edits the limits inside a good hash as text. It counts on our hashes carrying v=19, m=65536,
    // t=2 and p=1. If those change, the replacement finds nothing, the hash stays valid, and the
    // rows for "secret" fail, so the texts here must follow.
    const auto limits = [&hash](const char* ours, const char* theirs) {
        return QString(hash).replace(QLatin1StringView(ours), QLatin1StringView(theirs));
    };
    // The last character is swapped for one that surely differs: "A" becomes "B", and anything
    // else becomes "A".
    QTest::newRow("damaged tail") << QString(hash).replace(last, 1, hash[last] == u'A' ? u'B' : u'A') << "secret"
                                  << true;
    QTest::newRow("cut short") << hash.chopped(6) << "secret" << true;
    QTest::newRow("4 GiB of memory") << limits("m=65536", "m=4194304") << "secret" << false;
    // Passes are lowered to 1 here so that the product of passes and memory stays low, at 262145,
    // and the memory alone is too much. The row with 13 passes does the reverse: 65536 KiB is our
    // own value, but the product is 851968.
    QTest::newRow("memory just over the most") << limits("m=65536,t=2", "m=262145,t=1") << "secret" << false;
    QTest::newRow("four million passes") << limits("t=2", "t=4000000") << "secret" << false;
    QTest::newRow("passes times memory over the most") << limits("t=2", "t=13") << "secret" << false;
    QTest::newRow("64 lanes") << limits("p=1", "p=64") << "secret" << false;
    QTest::newRow("unknown version") << limits("v=19", "v=99") << "secret" << false;
    QTest::newRow("marker alone") << "$argon2id$"
                                  << "" << false;
    // The added character lies outside Latin-1. Were it dropped or replaced in a conversion, the
    // rest could be taken for the good hash.
    QTest::newRow("non-Latin tail") << hash + QStringLiteral("密") << "secret" << false;
    QTest::newRow("empty entry against a hash") << hash << "" << true;
    QTest::newRow("password against no password") << ""
                                                  << "secret" << false;
}

void TestAccess::storedValuesThatNeverVerify()
{
    QFETCH(QString, stored);
    QFETCH(QString, entry);
    QFETCH(bool, runs);
    const quint64 before = passwordhash::hashVerifications();
    QVERIFY(!passwordhash::verify(entry, stored));
    // The counter keeps running from test to test, so the difference over this one call is
    // compared. It shows whether the refusal came before or after the costly part, which the
    // result false alone cannot tell.
    QCOMPARE(passwordhash::hashVerifications() - before, runs ? 1u : 0u);
}

void TestAccess::hashesOfOtherLimitsVerifyAndAreRenewed_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("renew");
    QTest::newRow("ours") << passwordhash::storedForm(QStringLiteral("secret")) << false;
    QTest::newRow("one pass over 8 MiB") << hashWithLimits(QStringLiteral("secret"), 1, 8192) << true;
    // More passes than ours but less memory: 3 times 32768 KiB against 2 times 65536. Such a hash
    // still verifies, yet counts as one to renew.
    QTest::newRow("three passes over 32 MiB") << hashWithLimits(QStringLiteral("secret"), 3, 32768) << true;
    QTest::newRow("the password as typed") << "secret" << true;
}

// A password stored in an older way must keep working and be recognized as due for a new hash. An
// empty stored value is no password, so there is nothing to renew.
void TestAccess::hashesOfOtherLimitsVerifyAndAreRenewed()
{
    QFETCH(QString, stored);
    QFETCH(bool, renew);
    // Tells a hash that could not be made for the row from one that fails to verify.
    QVERIFY(!stored.isEmpty());
    QVERIFY(passwordhash::verify(QStringLiteral("secret"), stored));
    QVERIFY(!passwordhash::verify(QStringLiteral("Secret"), stored));
    QCOMPARE(passwordhash::needsRenewal(stored), renew);
    QVERIFY(!passwordhash::needsRenewal(QString()));
}

void TestAccess::everyEntryRunsOneVerification_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("matches");
    QTest::newRow("right name, right password") << "bob"
                                                << "secret" << true;
    QTest::newRow("right name, wrong password") << "bob"
                                                << "secreT" << false;
    QTest::newRow("wrong name, right password") << "ann"
                                                << "secret" << false;
    QTest::newRow("name in other letter case") << "Bob"
                                               << "secret" << false;
    QTest::newRow("nothing typed") << ""
                                   << "" << false;
}

// Goes through LoginCheck and not through passwordhash alone, since the rule concerns the name and
// the password together. Each row has to leave the counter exactly one higher, the row with
// nothing typed included.
void TestAccess::everyEntryRunsOneVerification()
{
    QFETCH(QString, name);
    QFETCH(QString, password);
    QFETCH(bool, matches);
    // A wrong name is not refused at once: the password is verified all the same, so that the time the check
    // takes tells nothing about the name. (codicarta_bench prints both times.)
    LoginCheck check;
    check.setRecord(QStringLiteral("bob"), hashOfSecret_);
    const quint64 before = passwordhash::hashVerifications();
    check.check(name, password);
    QVERIFY(check.isPending());
    QVERIFY(settle(check));
    QCOMPARE(check.matches(), matches);
    QCOMPARE(passwordhash::hashVerifications() - before, 1u);
}

// Follows one LoginCheck through a series of entries, with the number of told results as the
// running measure: 1 after the first pair, 2 after the wrong name, 3 after the cleared entry and
// its successor. The steps build on each other, so their order matters.
void TestAccess::checkingKeepsTheWindowFreeAndTellsTheLatestEntry()
{
    LoginCheck check;
    QSignalSpy told(&check, &LoginCheck::result);
    check.setRecord(QStringLiteral("bob"), hashOfSecret_);

    // A hash is verified away from the caller: nothing is known when check() returns.
    check.check(QStringLiteral("bob"), QStringLiteral("secre"));
    check.check(QStringLiteral("bob"), QStringLiteral("secret"));
    QVERIFY(check.isPending());
    QVERIFY(!check.matches());
    // The event loop has not run since the two calls, so no result can have been delivered yet.
    // matches() answers false as long as the check is pending, so a caller that asks too early
    // lets nobody in.
    QCOMPARE(told.size(), 0);
    QVERIFY(settle(check));
    // Only the latest entry's result is told; the earlier, wrong one is dropped.
    QTRY_COMPARE(told.size(), 1);
    QCOMPARE(told.last().first().toBool(), true);
    QVERIFY(check.matches());

    // Another name waits for its verification as well, and never matches.
    check.check(QStringLiteral("Bob"), QStringLiteral("secret"));
    QVERIFY(check.isPending());
    QVERIFY(settle(check));
    QTRY_COMPARE(told.size(), 2);
    QCOMPARE(told.last().first().toBool(), false);

    // A cleared entry's result never comes: only the next entry's does.
    check.check(QStringLiteral("bob"), QStringLiteral("secret"));
    check.clear();
    QVERIFY(!check.isPending());
    check.check(QStringLiteral("bob"), QStringLiteral("wrong"));
    QVERIFY(settle(check));
    QCOMPARE(told.size(), 3);
    QCOMPARE(told.last().first().toBool(), false);

    // No password and a plain one are decided at once.
    check.setRecord(QString(), QString());
    // With no name and no password recorded, an empty entry matches. No event loop runs between
    // these calls and the answers, so a result that came later would fail here.
    check.check(QString(), QString());
    QVERIFY(check.matches());
    check.setRecord(QStringLiteral("bob"), QStringLiteral("Plain"));
    check.check(QStringLiteral("bob"), QStringLiteral("plain"));
    QVERIFY(!check.isPending());
    QVERIFY(!check.matches());
}

// The column asked says whether the dialog comes up, and passes whether the main window is shown
// in the end. They are separate because a start can fail without a dialog: the table that cannot
// be read has false for both.
void TestAccess::loginAtStart_data()
{
    QTest::addColumn<int>("shape");
    QTest::addColumn<QString>("username");
    QTest::addColumn<QString>("usercode");
    QTest::addColumn<QByteArray>("language");
    QTest::addColumn<QString>("typedName");
    QTest::addColumn<QString>("typedPassword");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("passes");
    QTest::addColumn<bool>("renewed"); // after the login the password is stored anew, as our hash

    const auto row = [](const char* tag, Info shape, const QString& name, const QString& code, const QString& typedName,
                        const QString& typedPassword, bool asked, bool passes, const QByteArray& language = "English",
                        bool renewed = false) {
        // The shape travels as an int to match its column, and the test casts it back to Info.
        QTest::newRow(tag) << int(shape) << name << code << language << typedName << typedPassword << asked << passes
                           << renewed;
    };
    const QString bob = QStringLiteral("bob");
    const QString none;
    row("no password, whatever the name", Info::Row, bob, none, none, none, false, true);
    row("empty login table", Info::Empty, none, none, none, none, false, true);
    row("login table without usercode", Info::NoCodeColumn, none, none, none, none, false, true);
    row("no login table", Info::Missing, none, none, none, none, false, true);
    row("right name and password", Info::Row, bob, "hash:secret", bob, "secret", true, true);
    row("name differs in letter case", Info::Row, bob, "hash:secret", "Bob", "secret", true, false);
    row("wrong password: Exit", Info::Row, bob, "hash:secret", bob, "Secret", true, false);
    row("damaged hash never verifies", Info::Row, bob, "$argon2id$v=19$m=65536,t=2,p=1$AAAA$BBBB", bob, "secret", true,
        false);
    row("login table that cannot be read: closes", Info::Unreadable, none, none, none, none, false, false);
    row("plain password of an earlier library, then hashed", Info::Row, bob, "O'Neil%", bob, "O'Neil%", true, true,
        "English", true);
    row("hash of other limits, then ours", Info::Row, bob, "cheap:secret", bob, "secret", true, true, "English", true);
    row("plain password, wrong entry: kept", Info::Row, bob, "O'Neil%", bob, "O'Neil", true, false);
    row("plain password, letter case differs", Info::Row, bob, "O'Neil%", bob, "o'neil%", true, false);
    row("Chinese name and password, Chinese dialog", Info::Row, "用户", "hash:密码 '\"%", "用户", "密码 '\"%", true,
        true, "Chinese");
    // Three blanks are a password like any other. If they were trimmed, the library would seem to
    // have no password, or the entry would not match.
    row("password of blanks", Info::Row, bob, "hash:   ", bob, "   ", true, true);
}

// Goes through a whole start and closing for each row. The settings and the login table are
// written before the form is made, because the start reads both; the login is read back at the
// end, when the form has let go of the library.
void TestAccess::loginAtStart()
{
    QFETCH(int, shape);
    QFETCH(QString, username);
    QFETCH(QString, usercode);
    QFETCH(QByteArray, language);
    QFETCH(QString, typedName);
    QFETCH(QString, typedPassword);
    QFETCH(bool, asked);
    QFETCH(bool, passes);
    QFETCH(bool, renewed);

    Library lib(kDocs);
    QByteArray settings = settingsFile("lib.dat");
    settings.replace("Language=English", "Language=" + language);
    fixtures::writeAll(lib.dir.filePath(QStringLiteral("Codicarta.ini")), settings);
    // Kept for the comparison at the end. The salt makes each hash different, so a second call
    // could not tell whether the file was left alone.
    const QString stored = storedFormOf(usercode);
    setInfo(lib.dbPath(), static_cast<Info>(shape), username, stored);

    LoginSeen seen;
    std::unique_ptr<TMainForm>& form = lib.form;
    const QString previous = QDir::currentPath();
    QDir::setCurrent(lib.dir.path());
    form = std::make_unique<TMainForm>(lib.prompts, lib.dir.path());
    QSignalSpy closed(form.get(), &TMainForm::closed);
    form->FormCreate();
    // Started before the window is shown and the first tasks run, as the dialog would otherwise
    // wait for a user. Where no login is expected the driver runs too, so a dialog that appears
    // needlessly is noticed and closed instead of blocking the test.
    QTimer* driver = driveLogin(*form, typedName, typedPassword, seen);
    form->show();
    probe(*form).FirstPaintTasks();
    delete driver;
    QDir::setCurrent(previous);

    QCOMPARE(seen.shown, asked);
    // A login record that cannot be read may hold a login: the library is guarded all the same.
    QCOMPARE(probe(*form).loginRequired(), asked || static_cast<Info>(shape) == Info::Unreadable);
    if (asked) {
        QVERIFY(seen.mainHidden);
        QVERIFY2(seen.stayedHidden, "neither the tray nor the hot key shows the window during the login");
        QVERIFY(!(seen.flags & Qt::WindowCloseButtonHint));
        QVERIFY(seen.flags & Qt::WindowStaysOnTopHint);
        QCOMPARE(seen.title, language == "Chinese" ? QStringLiteral("登录") : QStringLiteral("Login"));
        QVERIFY(!seen.okAtFirst);
        // For a wrong entry OK stays disabled and the driver presses Exit, so the rows with passes
        // false test the way out as well.
        QCOMPARE(seen.okAfterEntry, passes);
    }
    if (asked && passes) {
        QVERIFY2(!seen.okAfterChange, "a change after the right entry disables OK");
        QVERIFY(seen.okAfterRevert);
    }
    QCOMPARE(form->isVisible(), passes);
    QCOMPARE(closed.size(), passes ? 0 : 1);
    if (static_cast<Info>(shape) == Info::Unreadable) {
        // Not shown without its login: the user is told why, and the program ends.
        QCOMPARE(lib.prompts.asked.size(), 1);
        QVERIFY2(lib.prompts.asked[0].english.contains(QStringLiteral("login record")) &&
                     lib.prompts.asked[0].english.contains(QStringLiteral("cannot be read")),
                 qPrintable(lib.prompts.asked[0].english));
        QVERIFY(!lib.prompts.asked[0].chinese.isEmpty());
        QCOMPARE(lib.prompts.asked[0].layout, MessageLayout::Ok);
        // Emptied once it has been examined, so that the check below can demand for all rows alike
        // that nothing else was asked.
        lib.prompts.asked.clear();
    }
    QVERIFY(lib.prompts.asked.isEmpty());
    QVERIFY(lib.prompts.errors.isEmpty());
    if (!passes) {
        // Exit ends the program through the ordinary closing: the library is closed and its backup gone,
        // and the settings are written as they were read.
        QVERIFY(!probe(*form).session().isOpen());
        QVERIFY(!QFileInfo::exists(DocumentStore::backupPathFor(lib.dbPath())));
        QCOMPARE(fixtures::readAll(lib.dir.filePath(QStringLiteral("Codicarta.ini"))), settings);
    } else {
        QCOMPARE(probe(*form).uiLanguage(), language == "Chinese" ? UiLanguage::Chinese : UiLanguage::English);
        lib.prompts.answers = {Answer::No};
        QVERIFY(lib.close());
    }
    // The new form holds after closing without saving; no other case writes the login.
    if (static_cast<Info>(shape) != Info::Row)
        return;
    // The shapes left out above have no readable login, or no row at all. From here on the row
    // exists, and it is read after the closing on both paths.
    const Stored after = storedLogin(lib.dbPath());
    if (renewed) {
        QVERIFY2(after.usercode.startsWith(QStringLiteral("$argon2id$")), qPrintable(after.usercode));
        // The renewed hash must not be due for renewal itself, or the login would be written again
        // at each start.
        QVERIFY(!passwordhash::needsRenewal(after.usercode));
        QVERIFY(passwordhash::verify(typedPassword, after.usercode));
        QCOMPARE(after.username, username);
    } else {
        // Compared as text and not by verifying it: a wrong entry must leave a plain password as
        // it was, and a right one must not replace a hash that already has our limits.
        QCOMPARE(after.usercode, stored);
    }
}

// The login guards the start of the program. A library opened later, from the running program, is
// opened without it even if it has a name and a password.
void TestAccess::switchingLibrariesAsksNoLogin()
{
    Library lib(kDocs);
    TMainForm& form = lib.start();
    const QString other = lib.dir.filePath(QStringLiteral("other.dat"));
    fixtures::makeStore(other, kDocs);
    setInfo(other, Info::Row, QStringLiteral("bob"), hashOfSecret_);
    LoginSeen seen;
    QTimer* driver = driveLogin(form, QStringLiteral("bob"), QStringLiteral("secret"), seen);
    QVERIFY(probe(form).session().open(other));
    // The driver looks every 10 ms, so this leaves time for about ten looks in which a dialog
    // would be found.
    QTest::qWait(100);
    delete driver;
    QVERIFY(!seen.shown);
    QVERIFY(!probe(form).loginRequired());
    QVERIFY(lib.prompts.asked.isEmpty());
    // The login belongs to the library now open: Set Password asks for it.
    TSetPasswordForm& dialog = *probe(form).SetPasswordForm();
    dialog.FormShow();
    QVERIFY(settle(dialog.check()));
    QVERIFY(!dialog.isUnlocked());
    QVERIFY(lib.close());
}

// The new name, password and confirmation are used where unlocks is true. In the rows that stay
// locked they are empty, and Cancel is the button pressed.
void TestAccess::setPassword_data()
{
    QTest::addColumn<int>("shape");
    QTest::addColumn<QString>("oldName");
    QTest::addColumn<QString>("oldCode");
    QTest::addColumn<QString>("typedOldName");
    QTest::addColumn<QString>("typedOldPassword");
    QTest::addColumn<bool>("unlocks");
    QTest::addColumn<QString>("newName");
    QTest::addColumn<QString>("newPassword");
    QTest::addColumn<QString>("confirmation");
    QTest::addColumn<QString>("button"); // OK, Remove or Cancel
    QTest::addColumn<QString>("storedName");
    QTest::addColumn<QString>("storedPassword"); // the password the stored value verifies; "(same)": unchanged

    const QString bob = QStringLiteral("bob");
    const QString none;
    const QString same = QStringLiteral("(same)");
    const auto row = [](const char* tag, Info shape, const QString& oldName, const QString& oldCode,
                        const QString& typedOldName, const QString& typedOldPassword, bool unlocks,
                        const QString& newName, const QString& newPassword, const QString& confirmation,
                        const char* button, const QString& storedName, const QString& storedPassword) {
        QTest::newRow(tag) << int(shape) << oldName << oldCode << typedOldName << typedOldPassword << unlocks << newName
                           << newPassword << confirmation << QString::fromLatin1(button) << storedName
                           << storedPassword;
    };
    row("no login: unlocked at once", Info::Row, none, none, none, none, true, "ann", "pa'ss", "pa'ss", "OK", "ann",
        "pa'ss");
    row("empty login table gets its row", Info::Empty, none, none, none, none, true, "ann", "pw", "pw", "OK", "ann",
        "pw");
    row("right old entry unlocks, name kept", Info::Row, bob, "hash:old", bob, "old", true, bob, "new", "new", "OK",
        bob, "new");
    row("wrong old password stays locked", Info::Row, bob, "hash:old", bob, "Old", false, none, none, none, "Cancel",
        bob, same);
    row("old name in other letter case stays locked", Info::Row, bob, "hash:old", "BOB", "old", false, none, none, none,
        "Cancel", bob, same);
    row("plain password is replaced by a hash", Info::Row, bob, "plain", bob, "plain", true, bob, "plain", "plain",
        "OK", bob, "plain");
    // An empty password beside a name is allowed. The name is kept and the code stored empty, a
    // state in which the next start asks for no login.
    row("new name with an empty password", Info::Row, bob, "hash:old", bob, "old", true, "carl", none, none, "OK",
        "carl", none);
    row("Remove clears both", Info::Row, bob, "hash:old", bob, "old", true, none, none, none, "Remove", none, none);
    row("Cancel changes nothing", Info::Row, bob, "hash:old", bob, "old", true, "carl", "x", "x", "Cancel", bob, same);
    row("confirmation differs: OK stays off", Info::Row, bob, "hash:old", bob, "old", true, bob, "new", "neW", "OK",
        bob, same);
    row("apostrophe, quotes, percent, Chinese as typed", Info::Row, none, none, none, none, true, "O'Brien \"x\" 100%",
        "密'码\"%_", "密'码\"%_", "OK", "O'Brien \"x\" 100%", "密'码\"%_");
    row("200 characters", Info::Row, none, none, none, none, true, QString(200, u'n'), QString(200, u'p'),
        QString(200, u'p'), "OK", QString(200, u'n'), QString(200, u'p'));
    row("blanks are a name and a password", Info::Row, none, none, none, none, true, "  ", "  ", "  ", "OK", "  ",
        "  ");
}

// Runs the dialog without showing it: FormShow is called by hand to load the login, and then the
// fields are filled and the buttons clicked as a user would. The store stays open meanwhile, and
// the result is judged from the file after it is closed.
void TestAccess::setPassword()
{
    QFETCH(int, shape);
    QFETCH(QString, oldName);
    QFETCH(QString, oldCode);
    QFETCH(QString, typedOldName);
    QFETCH(QString, typedOldPassword);
    QFETCH(bool, unlocks);
    QFETCH(QString, newName);
    QFETCH(QString, newPassword);
    QFETCH(QString, confirmation);
    QFETCH(QString, button);
    QFETCH(QString, storedName);
    QFETCH(QString, storedPassword);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("lib.dat"));
    fixtures::makeStore(path, kDocs);
    // One call, kept for "(same)". Hashing oldCode again would give another salt and so another
    // text.
    const QString oldStored = storedFormOf(oldCode);
    setInfo(path, static_cast<Info>(shape), oldName, oldStored);
    ScriptedPrompts prompts;
    DocumentStore store;
    QCOMPARE(store.open(path), DocumentStore::OpenResult::Opened);
    TSetPasswordForm form(store, prompts);

    form.FormShow();
    QVERIFY(!form.SnButton1->isEnabled());
    QVERIFY(form.SnButton2->isEnabled());
    form.SnEdit1->setText(typedOldName);
    form.SnEdit2->setText(typedOldPassword);
    QVERIFY(settle(form.check()));
    QCOMPARE(form.isUnlocked(), unlocks);
    // The new fields and Remove open together when the old entry is right, while the old fields
    // close. At any time just one of the two groups can be used.
    for (QWidget* fresh : QList<QWidget*>{form.SnEdit3, form.SnEdit4, form.SnEdit5, form.Label3, form.SnButton3})
        QCOMPARE(fresh->isEnabled(), unlocks);
    QCOMPARE(form.SnEdit1->isEnabled(), !unlocks);
    QCOMPARE(form.SnEdit2->isEnabled(), !unlocks);
    if (unlocks) {
        // The new name starts as the old one, so a user who wants another password alone need not
        // type the name again.
        QCOMPARE(form.SnEdit3->text(), typedOldName);
        form.SnEdit3->setText(newName);
        // Typed and deleted where empty: the confirmation test runs on changes only.
        form.SnEdit4->setText(newPassword.isEmpty() ? QStringLiteral("x") : newPassword);
        form.SnEdit5->setText(confirmation.isEmpty() ? QStringLiteral("x") : confirmation);
        form.SnEdit4->setText(newPassword);
        form.SnEdit5->setText(confirmation);
        QCOMPARE(form.SnButton1->isEnabled(), newPassword == confirmation);
    }
    QPushButton* pressed = button == u"OK" ? form.SnButton1 : button == u"Remove" ? form.SnButton3 : form.SnButton2;
    // A click on a disabled button does nothing. That is the point of the row whose confirmation
    // differs: OK is pressed there, and the login must stay as it was.
    QTest::mouseClick(pressed, Qt::LeftButton);
    QVERIFY(prompts.asked.isEmpty());

    // What was written holds after closing without saving, which returns the file to its backup.
    QVERIFY(store.closeAndRestore());
    const Stored stored = storedLogin(path);
    // One row in all cases: the empty table has gained its row, and a table that had one has not
    // gained a second.
    QCOMPARE(stored.rows, 1);
    QCOMPARE(stored.username, storedName);
    if (storedPassword == u"(same)") {
        QCOMPARE(stored.usercode, oldStored);
    } else if (storedPassword.isEmpty()) {
        QCOMPARE(stored.usercode, QString());
    } else {
        QVERIFY2(stored.usercode.startsWith(QStringLiteral("$argon2id$")), qPrintable(stored.usercode));
        QVERIFY(passwordhash::verify(storedPassword, stored.usercode));
    }
}

// The reason is a part of the English message and is searched for in it, so the message may be
// worded differently around it.
void TestAccess::librariesThatCannotHoldALogin_data()
{
    QTest::addColumn<QString>("library"); // how the library is
    QTest::addColumn<QString>("reason");
    QTest::newRow("no library open") << "none"
                                     << "No database is open";
    QTest::newRow("no usercode column") << "column"
                                        << "has no login table";
    QTest::newRow("no login table") << "table"
                                    << "has no login table";
    QTest::newRow("read-only file") << "read-only"
                                    << "is read-only";
}

void TestAccess::librariesThatCannotHoldALogin()
{
    // A privileged user can write to a read-only file, so under such an account the last row would
    // prove nothing.
    RUN_UNPRIVILEGED();
    QFETCH(QString, library);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("lib.dat"));
    fixtures::makeStore(path, kDocs);
    if (library == u"column")
        setInfo(path, Info::NoCodeColumn);
    if (library == u"table")
        setInfo(path, Info::Missing);
    // Declared after dir and before the store. Destruction runs the other way round, so the store
    // is gone before this object, and this object before the folder is removed.
    std::unique_ptr<fixtures::ReadOnlyFile> readOnly;
    if (library == u"read-only") {
        readOnly = std::make_unique<fixtures::ReadOnlyFile>(path);
        QVERIFY(readOnly->applied());
    }
    ScriptedPrompts prompts;
    DocumentStore store;
    if (library != u"none")
        QVERIFY(store.open(path) != DocumentStore::OpenResult::NotFound);
    TSetPasswordForm form(store, prompts);
    // Should the dialog open after all, this closes it from within its own event loop. The test
    // then fails at the count of messages instead of waiting for ever.
    QTimer::singleShot(0, &form, [&form] { form.done(QDialog::Accepted); });
    form.SetPassword1Click();
    QCOMPARE(prompts.asked.size(), 1);
    QVERIFY2(prompts.asked[0].english.contains(reason), qPrintable(prompts.asked[0].english));
    QVERIFY(!prompts.asked[0].chinese.isEmpty());
    QCOMPARE(prompts.asked[0].layout, MessageLayout::Ok);
    // A read-only library may well have its login table, so canHoldLogin is not required to be
    // false for it; what stops the login there is the file.
    QVERIFY(!store.loginRecord().canHoldLogin || library == u"read-only");
    // The store refuses as well, and the file keeps its login as it was.
    QVERIFY_THROWS_EXCEPTION(sqlite::StoreError, store.writeLogin(QStringLiteral("bob"), QStringLiteral("x")));
}

// Follows one login through its life: set from the menu, asked for at the next start, asked for
// again by the dialog, and removed. The password mixes a quote, blanks, Chinese and double quotes,
// and is unusual enough that finding it in a file means it was written there.
void TestAccess::setThroughTheMenuHoldsAtTheNextStartsAndLeavesNoTrace()
{
    const QString name = QStringLiteral("ann");
    const QString password = QStringLiteral("Zq'7 密码 \"pw\"");
    Library lib(kDocs);
    {
        TMainForm& form = lib.start();
        bool shown = false;
        Qt::WindowFlags flags;
        QString copied;
        // Queued before the menu command is triggered, because that call returns only when the
        // dialog is closed. The outcome is noted in local variables and checked afterwards,
        // outside the dialog's event loop.
        QTimer::singleShot(0, &form, [&] {
            TSetPasswordForm& dialog = *probe(form).SetPasswordForm();
            shown = dialog.isVisible();
            flags = dialog.windowFlags();
            // A library without a login opens the dialog unlocked, with an empty new name.
            settle(dialog.check());
            // In an unexpected state the dialog is cancelled and the values noted so far are
            // judged outside; going on to type would serve nothing.
            if (!dialog.isUnlocked() || !dialog.SnEdit3->text().isEmpty())
                return dialog.SnButton2->click();
            dialog.SnEdit3->setText(name);
            dialog.SnEdit4->setText(password);
            dialog.SnEdit5->setText(password);
            // The password does not leave its field through the clipboard.
            QApplication::clipboard()->setText(QStringLiteral("before"));
            dialog.SnEdit4->selectAll();
            // The clipboard was given a known text first. If the copy had worked, the password
            // would stand there instead of "before".
            QTest::keyClick(dialog.SnEdit4, Qt::Key_C, Qt::ControlModifier);
            copied = QApplication::clipboard()->text();
            // OK is expected to close the dialog. If it does not, the reject below does, so that
            // the menu command returns and the checks after it can report.
            dialog.SnButton1->click();
            if (dialog.isVisible())
                dialog.reject();
        });
        probe(form).commands().action(Command::SetPassword)->trigger();
        QVERIFY(shown);
        QVERIFY(flags & Qt::WindowCloseButtonHint);
        QVERIFY(flags & Qt::WindowMinimizeButtonHint);
        QVERIFY(flags & Qt::WindowMaximizeButtonHint);
        QVERIFY(flags & Qt::WindowStaysOnTopHint);
        QCOMPARE(copied, QStringLiteral("before"));
        QVERIFY(lib.prompts.errors.isEmpty());
        // Nothing is asked at closing: the login is no document change.
        QVERIFY(lib.close());
        QVERIFY(lib.prompts.asked.isEmpty());
    }
    QVERIFY(storedLogin(lib.dbPath()).usercode.startsWith(QStringLiteral("$argon2id$")));
    QCOMPARE(filesHolding(lib.dir.path(), password), QStringList());

    // The next start asks for it; the dialog asks for the present login again, each time it opens.
    LoginSeen seen;
    // The first form is destroyed before the second is made, so that the two do not hold the same
    // library. The start is then done step by step, which lets the driver run before
    // FirstPaintTasks brings up the login.
    lib.form.reset();
    const QString previous = QDir::currentPath();
    QDir::setCurrent(lib.dir.path());
    lib.form = std::make_unique<TMainForm>(lib.prompts, lib.dir.path());
    TMainForm& form = *lib.form;
    form.FormCreate();
    QTimer* driver = driveLogin(form, name, password, seen);
    probe(form).FirstPaintTasks();
    delete driver;
    QDir::setCurrent(previous);
    QVERIFY(seen.shown);
    QVERIFY(seen.okAfterEntry);
    QVERIFY(form.isVisible());
    // The dialog object outlives the login, so its password field has to be emptied and not merely
    // hidden.
    QCOMPARE(probe(form).LoginForm()->SnEdit2->text(), QString());

    TSetPasswordForm& dialog = *probe(form).SetPasswordForm();
    // Cancel comes first and Remove second. The first round has to leave the login in place, or
    // the second would find the dialog unlocked from the start.
    for (const bool remove : {false, true}) {
        bool lockedAtFirst = false;
        bool unlocked = false;
        QTimer::singleShot(0, &form, [&] {
            settle(dialog.check());
            // Noted before anything is typed. The same dialog object is used in both rounds, so
            // this also shows that the old name of the first round is not left in its field.
            lockedAtFirst = !dialog.isUnlocked() && dialog.SnEdit1->text().isEmpty();
            dialog.SnEdit1->setText(name);
            dialog.SnEdit2->setText(password);
            settle(dialog.check());
            unlocked = dialog.isUnlocked() && dialog.SnEdit3->text() == name;
            (remove ? dialog.SnButton3 : dialog.SnButton2)->click();
        });
        probe(form).commands().action(Command::SetPassword)->trigger();
        QVERIFY(lockedAtFirst);
        QVERIFY(unlocked);
        QCOMPARE(dialog.SnEdit2->text(), QString());
    }
    QVERIFY(lib.close());
    const Stored removed = storedLogin(lib.dbPath());
    QCOMPARE(removed.username, QString());
    QCOMPARE(removed.usercode, QString());
    // Searched once more at the end, since the password has been typed several times since the
    // first search and the library was written again when the login was removed.
    QCOMPARE(filesHolding(lib.dir.path(), password), QStringList());
}

// QTEST_MAIN makes the application object that widgets and the event loop need, and runs the
// slots. The class with Q_OBJECT is defined in a source file, so its generated code has to be
// included below it.
QTEST_MAIN(TestAccess)
#include "test_access.moc"
