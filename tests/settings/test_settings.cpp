/*
 * Checks how the settings file is written and read, where each of the 61 lines is known by its
 * position and not by its key. The helpers give one set of unusual settings twice, as a Settings
 * value and as hand-written bytes, so that writing and reading are held against something the
 * tested code did not produce. Table-driven tests go from splitting bytes into lines and cutting a
 * value off its key up to whole files with odd numbers, lengths, encodings and line counts. The
 * remaining tests cover the shipped defaults, files that cannot be read and leftover temporary
 * copies.
 */
#include "common/Fixtures.h"
#include "common/Unprivileged.h"
#include "language/TextLines.h"
#include "settings/Settings.h"
#include "settings/SettingsFiles.h"
#include "store/Catalogue.h"

#include <QDateTime>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <map>
#include <unistd.h>

// Qt Test keeps table values through Qt's meta-type system, so both types must be declared to it
// before addColumn and QFETCH can use them.
Q_DECLARE_METATYPE(Settings)
Q_DECLARE_METATYPE(textlines::FileStatus)

namespace {

// A library path longer than any line the file format allows.
QString longDatabasePath()
{
    // The folder has 20 characters and the extension 4, so 200 - 20 - 4 = 176 letters bring the
    // path to exactly 200. The blank in the folder name shows that a path does not end at a space.
    const QString folder = QStringLiteral("/home/me/My Library/");
    return folder + QString(200 - folder.size() - 4, u'n') + QStringLiteral(".dat");
}

// Every value differs from its default, and values of the same kind differ from each other.
Settings changedSettings()
{
    // A field added to Settings needs a value here and a line in changedFile().
    // writesEveryValueOnItsLine() fails on a value line that equals its default.
    Settings s;
    s.language = QStringLiteral("Chinese");
    s.skin = QStringLiteral("BlueGlass");
    s.readOnly = true;
    s.wordWrap = false;
    s.splitterLeft = -15;
    s.popWindowTop = -40;
    s.popWindowLeft = 1920;
    s.database = longDatabasePath();
    s.selectLanguage = QStringLiteral("C/C++");
    s.autoOptimize = true;
    s.autoSave = true;
    s.saveMinute = 5;
    s.document = 1;
    s.position = -1;
    s.place = 42;
    s.xy = 1234;
    s.toolBar = false;
    s.statusBar = false;
    s.titleView = false;
    s.popWindow = true;
    s.lineNumbers = false;
    s.recently = false;
    // The initializers follow the order of the file: back colour, font colour, size, name, then
    // bold, italic, underline and strike-out.
    s.views[Settings::TitleViewStyle] = {-2147483643, 255, 12, QStringLiteral("文泉驿 微米黑"), true, true, true, true};
    s.views[Settings::GutterStyle] = {0, -16777216, 10, QStringLiteral("DejaVu Sans Mono"), true, true, true, true};
    // The blanks around this font name belong to the value; trimming it on either way would fail
    // the round trip.
    s.views[Settings::EditorStyle] = {12632256, 8388608, 14,   QStringLiteral(" Liberation Mono "),
                                      true,     true,    true, true};
    // arg() fills both %1 marks with the same number, so i = 0 gives "&1 /数据/库 1.dat", which the
    // file holds on its "1=" line.
    for (int i = 0; i < Settings::RecentCount; ++i)
        s.recent[static_cast<size_t>(i)] = QStringLiteral("&%1 /数据/库 %1.dat").arg(i + 1);
    return s;
}

// changedSettings() as the file holds it, written out by hand.
QByteArray changedFile()
{
    QByteArray text = "[Option]\n[Main]\nLanguage=Chinese\nSkin=BlueGlass\nReadOnly=1\nWordWrap=0\n"
                      "SplitterLeft=-15\nPopWindowTop=-40\nPopWindowLeft=1920\n[Database]\n"
                      "Database=" +
                      longDatabasePath().toUtf8() +
                      "\nSelectLanguage=C/C++\nAutoOptimize=1\nAutoSave=1\nsaveMinute=5\nDocument=1\n"
                      "Position=-1\nPlace=42\nXy=1234\n[Show]\nToolBar=0\nStatusBar=0\nTitleView=0\nPopWindow=1\n"
                      "LineNumbers=0\nRecently=0\n[View]\n"
                      "BackColor=-2147483643\nFontColor=255\nFontSize=12\nFontName=文泉驿 微米黑\n"
                      "Bold=1\nItalic=1\nUnderline=1\nStrikeOut=1\n"
                      "BackColor=0\nFontColor=-16777216\nFontSize=10\nFontName=DejaVu Sans Mono\n"
                      "Bold=1\nItalic=1\nUnderline=1\nStrikeOut=1\n"
                      "BackColor=12632256\nFontColor=8388608\nFontSize=14\nFontName= Liberation Mono \n"
                      "Bold=1\nItalic=1\nUnderline=1\nStrikeOut=1\n[Recently]\n";
    for (int i = 1; i <= 9; ++i)
        text += QByteArray::number(i) + "=&" + QByteArray::number(i) + " /数据/库 " + QByteArray::number(i) + ".dat\n";
    return text;
}

// The default file with some lines (numbered from 1) replaced.
QByteArray defaultFileWith(const std::map<int, QByteArray>& replaced)
{
    // The file ends in a line end, so split() yields an empty piece after the 61 lines. It is
    // dropped here and the line end is put back after the join, which keeps the line count
    // unchanged.
    QList<QByteArray> lines = settingsfile::serialize(Settings()).split('\n');
    lines.removeLast();
    // Numbers must lie between 1 and 61, as they index the list directly: 5 replaces lines[4], the
    // ReadOnly line.
    for (const auto& [number, text] : replaced)
        lines[number - 1] = text;
    return lines.join('\n') + '\n';
}

// Gives the first count lines, each with its line end. The count may not exceed the lines in the
// file: the empty piece after the last line end would then be joined in as a line of its own.
QByteArray firstLines(const QByteArray& file, int count)
{
    return file.split('\n').mid(0, count).join('\n') + '\n';
}

} // namespace

// Qt Test runs each private slot as a test, and a slot whose name ends in _data first, to fill the
// table for its namesake, which then runs once per row.
class TestSettings : public QObject
{
    Q_OBJECT

private slots:
    void splitsLines_data();
    void splitsLines();
    void valueAfterKey_data();
    void valueAfterKey();

    void writesEveryValueOnItsLine();
    void shippedFileHoldsTheDefaults();
    void readsByLinePosition_data();
    void readsByLinePosition();
    void fileThatCannotBeReadKeepsTheDefaults_data();
    void fileThatCannotBeReadKeepsTheDefaults();
    void temporaryCopiesOfAKilledRunAreRemovedAtStart();

private:
    // Shared by the tests of this object and deleted with it, so tests that must not see each
    // other's files need different names or a folder of their own.
    QTemporaryDir dir_;
    QString path(const QString& name) const { return dir_.filePath(name); }
};

void TestSettings::splitsLines_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("lines");

    QTest::newRow("empty") << QByteArray() << QStringList();
    // A line end closes a line and does not open another: "\n" is one empty line, while no bytes
    // at all are no line.
    QTest::newRow("one line end") << QByteArray("\n") << QStringList{""};
    QTest::newRow("no final line end") << QByteArray("a\nb") << QStringList{"a", "b"};
    QTest::newRow("final line end") << QByteArray("a\nb\n") << QStringList{"a", "b"};
    QTest::newRow("empty lines kept") << QByteArray("a\n\n\nb\n\n") << QStringList{"a", "", "", "b", ""};
    QTest::newRow("CR LF") << QByteArray("a\r\nb\r\n") << QStringList{"a", "b"};
    // A CR is dropped before an LF and also at the very end of the bytes, where the LF is absent.
    // Elsewhere it stays part of the line, as the next row shows.
    QTest::newRow("CR at the end") << QByteArray("a\r\nb\r") << QStringList{"a", "b"};
    QTest::newRow("CR inside a line") << QByteArray("a\rb\r\n\r\n") << QStringList{"a\rb", ""};
    QTest::newRow("blanks kept") << QByteArray(" a \t\n") << QStringList{" a \t"};
    QTest::newRow("UTF-8 with mark") << QByteArray("\xEF\xBB\xBF中文\n") << QStringList{"中文"};
    // The bytes after the key are not valid UTF-8, so the text is taken as GB18030. The row above
    // has UTF-8, and its byte order mark must not become part of the first line.
    QTest::newRow("GB18030") << QByteArray("Language=\xD6\xD0\xCE\xC4\r\n") << QStringList{"Language=中文"};
}

void TestSettings::splitsLines()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, lines);
    QCOMPARE(textlines::split(bytes), lines);
}

void TestSettings::valueAfterKey_data()
{
    QTest::addColumn<QString>("line");
    // The key length counts the equals sign, so "Skin=" is 5. A maxLength of -1 means that the
    // value is not cut.
    QTest::addColumn<int>("keyLength");
    QTest::addColumn<int>("maxLength");
    QTest::addColumn<QString>("value");

    QTest::newRow("rest of line") << "FontName=Courier New " << 9 << 89 << "Courier New ";
    // The limit counts characters of the value alone: 100 letters go in and 93 come out.
    QTest::newRow("cut at the limit") << "Skin=" + QString(100, u's') << 5 << 93 << QString(93, u's');
    QTest::newRow("no limit") << "Database=" + QString(150, u'd') << 9 << -1 << QString(150, u'd');
    QTest::newRow("key only") << "Database=" << 9 << -1 << "";
    QTest::newRow("shorter than the key") << "Data" << 9 << 89 << "";
    // "Sprache=" has 8 characters but 9 are skipped, so the D is lost too. The key is measured,
    // never looked at.
    QTest::newRow("key text not compared") << "Sprache=Deutsch" << 9 << 89 << "eutsch";
    // CRs are taken off only at the end of the value, however many there are.
    QTest::newRow("CRs that end the value are dropped, one inside stays") << "Skin=a\rb\r\r" << 5 << 93 << "a\rb";
    QTest::newRow("CRs alone are no value") << "Skin=\r\r\r" << 5 << 93 << "";
}

void TestSettings::valueAfterKey()
{
    QFETCH(QString, line);
    QFETCH(int, keyLength);
    QFETCH(int, maxLength);
    QFETCH(QString, value);
    QCOMPARE(textlines::valueAfter(line, keyLength, maxLength), value);
}

void TestSettings::writesEveryValueOnItsLine()
{
    // Compares in two steps, bytes in memory and then a real file, so that a failure shows whether
    // the text or the file handling is at fault.
    const Settings changed = changedSettings();
    const QList<QByteArray> written = settingsfile::serialize(changed).split('\n');
    const QList<QByteArray> expected = changedFile().split('\n');
    // The extra piece is the empty one after the final line end.
    QCOMPARE(written.size(), settingsfile::LineCount + 1);
    QCOMPARE(written.last(), QByteArray());
    for (int i = 0; i < expected.size(); ++i)
        QCOMPARE(written.at(i), expected.at(i));

    // Every value line differs from the default file, so a value read into the wrong place shows.
    const QList<QByteArray> defaults = settingsfile::serialize(Settings()).split('\n');
    // Section headings are the same in both files and are let through by their bracket; a value
    // line has to differ.
    for (int i = 0; i < settingsfile::LineCount; ++i)
        QVERIFY2(written.at(i) != defaults.at(i) || written.at(i).startsWith('['), written.at(i).constData());

    const QString file = path(QStringLiteral("Codicarta.ini"));
    // The defaults go to the same file first, so the second write has to replace an existing file
    // completely.
    settingsfile::write(file, Settings());
    settingsfile::write(file, changed);
    QCOMPARE(fixtures::readAll(file), changedFile());
    const settingsfile::ReadResult read = settingsfile::read(file);
    QCOMPARE(read.status, textlines::FileStatus::Read);
    QCOMPARE(read.linesRead, settingsfile::LineCount);
    QVERIFY(read.error.isEmpty());
    QVERIFY(read.settings == changed);
    // These two read a single value straight from the file and must agree with the full read. The
    // path comes back with all its 200 characters.
    QCOMPARE(settingsfile::readDatabasePath(file), longDatabasePath());
    QCOMPARE(settingsfile::readSyntaxSelection(file), QStringLiteral("C/C++"));
}

void TestSettings::shippedFileHoldsTheDefaults()
{
    const QString shipped = QStringLiteral(SHIPPED_DATA_DIR "/Codicarta.ini");
    // Apart from the syntax selection, the shipped file has to match a default-constructed
    // Settings, so changing a default means changing that file as well.
    Settings expected;
    expected.selectLanguage = QStringLiteral("Auto Select");

    const settingsfile::ReadResult read = settingsfile::read(shipped);
    QCOMPARE(read.status, textlines::FileStatus::Read);
    QCOMPARE(read.linesRead, settingsfile::LineCount);
    QVERIFY(read.settings == expected);
    // Compared as bytes too, since settings that read back equal do not prove that the file is
    // written the same way.
    QCOMPARE(settingsfile::serialize(expected), fixtures::readAll(shipped));
}

void TestSettings::readsByLinePosition_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("linesRead");
    QTest::addColumn<Settings>("settings");

    const Settings changed = changedSettings();
    QByteArray crlf = changedFile();
    crlf.replace("\n", "\r\n");
    QTest::newRow("LF") << changedFile() << 61 << changed;
    QTest::newRow("CR LF") << crlf << 61 << changed;

    // A short file is no error: values whose lines are absent keep their defaults, and linesRead
    // tells how far the file went.
    Settings expected;
    expected.language = QStringLiteral("Chinese");
    QTest::newRow("3 lines") << QByteArray("[Option]\n[Main]\nLanguage=Chinese\n") << 3 << expected;

    expected = Settings();
    expected.language = changed.language;
    expected.skin = changed.skin;
    expected.readOnly = changed.readOnly;
    expected.wordWrap = changed.wordWrap;
    expected.splitterLeft = changed.splitterLeft;
    expected.popWindowTop = changed.popWindowTop;
    expected.popWindowLeft = changed.popWindowLeft;
    expected.database = changed.database;
    QTest::newRow("11 lines") << firstLines(changedFile(), 11) << 11 << expected;
    QTest::newRow("11 lines, no final line end") << firstLines(changedFile(), 11).chopped(1) << 11 << expected;
    QTest::newRow("10 lines") << firstLines(changedFile(), 10) << 10 << [&] {
        Settings s = expected;
        s.database = Settings().database;
        return s;
    }();
    QTest::newRow("empty") << QByteArray() << 0 << Settings();
    QTest::newRow("lines after the last ignored")
        << changedFile() + "[More]\nLanguage=English\n" + QByteArray(500, 'x') + "\n"
        << 61 << changed;

    // A number must fill its value completely, apart from blanks around it, and fit an int;
    // otherwise the default stays. So "12px", "8.5", "-" and an empty value change nothing, and
    // 2147483648 is one too large. For a flag any number but 0 means on, as 5 and -1 show.
    expected = Settings();
    expected.readOnly = true;
    expected.popWindowTop = -12;
    // Written as a subtraction because 2147483648 does not fit an int, so the negated literal
    // would have a wider type.
    expected.views[0].backColor = -2147483647 - 1;
    expected.views[1].backColor = 2147483647;
    expected.toolBar = false;
    expected.popWindow = true;
    QTest::newRow("numbers") << defaultFileWith({{5, "ReadOnly=5"},
                                                 {7, "SplitterLeft=abc"},
                                                 {8, "PopWindowTop=   -12 "},
                                                 {9, "PopWindowLeft=12px"},
                                                 {15, "saveMinute=-"},
                                                 {18, "Place="},
                                                 {19, "Xy=99999999999"},
                                                 {21, "ToolBar=0"},
                                                 {24, "PopWindow=-1"},
                                                 {28, "BackColor=-2147483648"},
                                                 {29, "FontColor=2147483648"},
                                                 {30, "FontSize=8.5"},
                                                 {36, "BackColor=2147483647"}})
                             << 61 << expected;

    // Hand-typed values beyond what the dialogs offer are held to their range.
    expected = Settings();
    expected.saveMinute = Settings::MaxSaveMinutes;
    expected.views[0].fontSize = ViewStyle::MaxFontSize;
    expected.views[1].fontSize = ViewStyle::MinFontSize;
    expected.views[2].fontSize = ViewStyle::MaxFontSize;
    QTest::newRow("out of range") << defaultFileWith({{15, "saveMinute=71583"},
                                                      {30, "FontSize=999999999"},
                                                      {38, "FontSize=-3"},
                                                      {46, "FontSize=97"}})
                                  << 61 << expected;
    expected = Settings();
    QTest::newRow("interval too large for the timer") << defaultFileWith({{15, "saveMinute=999999999"}}) << 61 << [] {
        Settings s;
        s.saveMinute = Settings::MaxSaveMinutes;
        return s;
    }();
    // A negative interval ends up as the default number of minutes.
    QTest::newRow("negative interval") << defaultFileWith({{15, "saveMinute=-5"}}) << 61 << Settings();

    expected = Settings();
    expected.autoOptimize = true;
    expected.toolBar = false;
    expected.titleView = false;
    expected.popWindow = true;
    expected.lineNumbers = false;
    expected.views[0].bold = expected.views[0].underline = true;
    expected.views[1].italic = expected.views[1].strikeOut = true;
    expected.views[2].bold = expected.views[2].italic = true;
    QTest::newRow("neighbouring flags") << defaultFileWith({{13, "AutoOptimize=1"},
                                                            {21, "ToolBar=0"},
                                                            {23, "TitleView=0"},
                                                            {24, "PopWindow=1"},
                                                            {25, "LineNumbers=0"},
                                                            {32, "Bold=1"},
                                                            {34, "Underline=1"},
                                                            {41, "Italic=1"},
                                                            {43, "StrikeOut=1"},
                                                            {48, "Bold=1"},
                                                            {49, "Italic=1"}})
                                        << 61 << expected;

    expected = Settings();
    expected.language = QStringLiteral("Chinese");
    expected.readOnly = true;
    // Text and numbers differ here: a line too short for its key makes the text empty, where an
    // empty number would keep its default.
    expected.skin = QString();
    // "Sprache: " is 9 characters long, just like "Language=", so the value is still "Chinese".
    QTest::newRow("keys not compared") << defaultFileWith({{3, "Sprache: Chinese"}, {4, "Skin"}, {5, "ReadOnly:1"}})
                                       << 61 << expected;

    // A text line is cut at 98 characters including its key, which leaves 98 - 9 = 89 for Language
    // and FontName, 98 - 15 = 83 for SelectLanguage and 98 - 2 = 96 for a recent entry. The
    // library path is exempt and keeps all its 12 + 288 = 300 characters.
    expected = Settings();
    expected.language = QString(89, u'l');
    expected.database = QStringLiteral("/my library/") + QString(288, u'd');
    expected.selectLanguage = QString(83, u's');
    expected.views[2].fontName = QString(89, u'f');
    expected.recent[8] = QString(96, u'r');
    QTest::newRow("long text") << defaultFileWith({{3, "Language=" + QByteArray(120, 'l')},
                                                   {11, "Database=/my library/" + QByteArray(288, 'd')},
                                                   {12, "SelectLanguage=" + QByteArray(100, 's')},
                                                   {47, "FontName=" + QByteArray(100, 'f')},
                                                   {61, "9=" + QByteArray(100, 'r')}})
                               << 61 << expected;

    expected = Settings();
    expected.language = QStringLiteral("中文");
    expected.database = QStringLiteral("数据.dat");
    QTest::newRow("GB18030") << defaultFileWith(
                                    {{3, "Language=\xD6\xD0\xCE\xC4"}, {11, "Database=\xCA\xFD\xBE\xDD.dat"}})
                             << 61 << expected;
}

void TestSettings::readsByLinePosition()
{
    QFETCH(QByteArray, file);
    QFETCH(int, linesRead);
    QFETCH(Settings, settings);

    // Each row writes this same file anew, so nothing carries over from the row before.
    const QString ini = path(QStringLiteral("position.ini"));
    fixtures::writeAll(ini, file);
    const settingsfile::ReadResult read = settingsfile::read(ini);
    QCOMPARE(read.status, textlines::FileStatus::Read);
    QCOMPARE(read.linesRead, linesRead);
    // Settings are compared through their serialized lines so that the message shows the first
    // line that differs. QFAIL catches a difference that the lines do not show.
    if (!(read.settings == settings)) {
        const QList<QByteArray> got = settingsfile::serialize(read.settings).split('\n');
        const QList<QByteArray> want = settingsfile::serialize(settings).split('\n');
        for (int i = 0; i < settingsfile::LineCount; ++i)
            QCOMPARE(got.at(i), want.at(i));
        QFAIL("settings differ");
    }
    QCOMPARE(settingsfile::readDatabasePath(ini), settings.database);
}

void TestSettings::fileThatCannotBeReadKeepsTheDefaults_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<textlines::FileStatus>("status");

    QDir(dir_.path()).mkdir(QStringLiteral("folder.ini"));
    // The file holds changed values, so if it were read after all, the comparison with the
    // defaults would fail.
    fixtures::writeAll(path(QStringLiteral("secret.ini")), changedFile());
    QFile::setPermissions(path(QStringLiteral("secret.ini")), QFileDevice::WriteOwner);

    QTest::newRow("missing") << "missing.ini" << textlines::FileStatus::Missing;
    QTest::newRow("folder") << "folder.ini" << textlines::FileStatus::Unreadable;
    QTest::newRow("no read permission") << "secret.ini" << textlines::FileStatus::Unreadable;
}

void TestSettings::fileThatCannotBeReadKeepsTheDefaults()
{
    // Permission bits do not stop root from reading, so with root's rights the secret.ini row
    // would not come out as Unreadable.
    RUN_UNPRIVILEGED();
    QFETCH(QString, name);
    QFETCH(textlines::FileStatus, status);

    const settingsfile::ReadResult read = settingsfile::read(path(name));
    QCOMPARE(read.status, status);
    // A missing file carries no error text, while one that exists but cannot be read has to come
    // with a reason.
    QCOMPARE(read.error.isEmpty(), status == textlines::FileStatus::Missing);
    QCOMPARE(read.linesRead, 0);
    QVERIFY(read.settings == Settings());
    QCOMPARE(settingsfile::readDatabasePath(path(name)), QStringLiteral("codicarta.dat"));
}

// A run killed while writing a settings file leaves its temporary copy; the next start removes it, unless it is
// so young that a write may still be under way.
void TestSettings::temporaryCopiesOfAKilledRunAreRemovedAtStart()
{
    QTemporaryDir folder;
    // The current folder belongs to the whole process, so it is remembered here and put back
    // before the final checks, where a failure leaves the method at once.
    const QString previous = QDir::currentPath();
    QDir::setCurrent(folder.path());
    const QStringList old = {QStringLiteral("Codicarta.ini.tmp-aB3dE6"), QStringLiteral("Syntax.ini.tmp-123456"),
                             QStringLiteral("SynColor.ini.tmp-zZzZzZ")};
    // Both keep the time of their creation, unlike the old ones, which are set back an hour.
    const QStringList kept = {QStringLiteral("Codicarta.ini.tmp-young1"),
                              QStringLiteral("Codicarta.ini.tmp-notes.txt")};
    for (const QString& name : old + kept) {
        fixtures::writeAll(name, "half");
        if (old.contains(name)) {
            QFile file(name);
            QVERIFY(file.open(QIODevice::ReadWrite));
            // The time can only be set on an open file; ReadWrite opens it without emptying it.
            QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
        }
    }
    Catalogue catalogue;
    SettingsFiles files(catalogue, QDir::currentPath());
    Settings settings;
    // By the time this returns, the old copies must be gone.
    files.readSettings(settings);
    QDir::setCurrent(previous);
    // The current folder has been restored by now, so the names need the folder's full path.
    for (const QString& name : old)
        QVERIFY2(!QFileInfo::exists(folder.filePath(name)), qPrintable(name));
    for (const QString& name : kept)
        QVERIFY2(QFileInfo::exists(folder.filePath(name)), qPrintable(name));
}

// Runs on a QCoreApplication, so these tests need no display.
QTEST_GUILESS_MAIN(TestSettings)
#include "test_settings.moc"
