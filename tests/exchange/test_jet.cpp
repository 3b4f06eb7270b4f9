/*
 * Checks JetReader against Jet files that jetwriter builds in a temporary folder. Sound files are
 * cross-checked with mdbtools and read back value by value; spoilt ones must end in a JetError or
 * in a count of skipped rows. JetReader gets its data from a separate program whose path is shared
 * by all readers, so a test that swaps it for a missing file or a fake script has to put the real
 * one back. A read calls select() first, then next() until it returns false or throws, with
 * value() and isNull() for the current row.
 */
#include "JetCheck.h"
#include "JetDamage.h"
#include "JetWriter.h"
#include "common/Fixtures.h"
#include "exchange/JetReader.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <sys/resource.h>

using jetwriter::Column;

namespace {

// Runs one of mdbtools' own programs on a file and returns what it printed.
QString mdbTool(const QString& tool, const QStringList& arguments)
{
    // A tool that is missing, takes over a minute or exits with an error yields a text in angle
    // brackets, so the caller's comparison fails and shows the reason.
    QProcess process;
    process.start(tool, arguments);
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return QStringLiteral("<%1 failed: %2>").arg(tool, QString::fromUtf8(process.readAllStandardError()));
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Built once at start-up. Whole lines are added until there are at least 9000 characters, and each
// brings double quotes, an apostrophe, CR LF and Chinese characters, so the memo also tests
// quoting and encoding.
const QString kLongMemo = [] {
    QString text;
    for (int i = 0; text.size() < 9000; ++i)
        text += QStringLiteral("第 %1 行: printf(\"it's %1\");\r\n").arg(i);
    return text;
}();

// Chinese names, a memo over two pages, one on a page of its own, nulls beside empty texts.
jetwriter::Table sampleTable()
{
    // The leading number is the column that kColumns leaves out. QVariant() gives a null and
    // QStringLiteral("") an empty text, mixed so that a reader confusing the two is caught. Titles
    // must stay distinct, as damagedRowsAreSkippedAndCounted looks rows up by them.
    jetwriter::Table table = jetwriter::oldVersionTable();
    table.rows = {
        {1, QStringLiteral("标题 one"), QStringLiteral("key's"), QStringLiteral("C/C++"), QStringLiteral("分类"),
         kLongMemo},
        {2, QStringLiteral("Two"), QString(), QVariant(), QStringLiteral(""), QString(1500, u'x')},
        {3, QVariant(), QStringLiteral("k"), QStringLiteral("SQL"), QStringLiteral("Files"), QVariant()},
        {4, QStringLiteral("Four"), QStringLiteral(""), QStringLiteral("SQL"), QStringLiteral("Files"),
         QStringLiteral("short\r\nmemo")},
    };
    return table;
}

// A number as the reader writes it, spelt as printf escapes for a shell script.
QString escaped32(quint32 value)
{
    // Lowest byte first: 1000 is 0x3E8 and becomes \xe8\x03\x00\x00. Two digits are written for
    // each byte, so a letter that follows, as in R%2a, is not drawn into the escape.
    QString text;
    for (int i = 0; i < 4; ++i)
        text += QStringLiteral("\\x%1").arg((value >> (8 * i)) & 0xFF, 2, 16, QChar(u'0'));
    return text;
}

// A stand-in for the reader program: a shell script with this body.
QString fakeReader(const QString& folder, const QString& body)
{
    // Bash is named outright because POSIX does not promise \x escapes in printf.
    const QString path = folder + QStringLiteral("/fake-reader");
    fixtures::writeAll(path, QByteArrayLiteral("#!/bin/bash\n") + body.toUtf8() + '\n');
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

// Entry c here belongs to value c + 1 of a sampleTable() row.
const QStringList kColumns{QStringLiteral("标题"), QStringLiteral("关键字"), QStringLiteral("环境"),
                           QStringLiteral("分类"), QStringLiteral("内容")};

} // namespace

class TestJet : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before the first test, so the tests start out with the real reader.
    void initTestCase() { JetReader::setProgram(QStringLiteral(JETREADER_PROGRAM)); }

    void writtenFilesAreJetFilesForMdbtools();
    void readsEveryValueAsWritten();
    void badFilesGiveAClearError_data();
    void badFilesGiveAClearError();
    void aKilledReaderIsAnError();
    void aMissingReaderIsAnError();
    void readsAHundredThousandRows();
    void damagedRowsAreSkippedAndCounted_data();
    void damagedRowsAreSkippedAndCounted();
    void aReaderBeyondTheFileIsEnded_data();
    void aReaderBeyondTheFileIsEnded();
};

void TestJet::writtenFilesAreJetFilesForMdbtools()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("folianta.mdb"));
    jetwriter::write(path, {sampleTable(), jetwriter::windowsInfoTable(QStringLiteral("ann"), QStringLiteral("pw"))});

    QCOMPARE(mdbTool(QStringLiteral("mdb-ver"), {path}).trimmed(), QStringLiteral("JET4"));
    QCOMPARE(mdbTool(QStringLiteral("mdb-tables"), {QStringLiteral("-1"), path}).split(u'\n', Qt::SkipEmptyParts),
             (QStringList{QStringLiteral("数据"), QStringLiteral("info")}));
    const QString exported = mdbTool(QStringLiteral("mdb-export"), {path, QStringLiteral("数据")});
    QVERIFY2(exported.startsWith(QStringLiteral("编号,标题,关键字,环境,分类,内容\n")), qPrintable(exported.left(200)));
    // mdb-export doubles quotes inside quoted text and leaves nulls and empty texts alike empty.
    QString quotedMemo = kLongMemo;
    quotedMemo.replace(u'"', QStringLiteral("\"\""));
    QVERIFY(exported.contains(QStringLiteral("1,\"标题 one\",\"key's\",\"C/C++\",\"分类\",\"") + quotedMemo + u'"'));
    // The three cells between Two and the memo are null or empty and all come out as nothing
    // between commas. Telling them apart is left to readsEveryValueAsWritten.
    QVERIFY(exported.contains(QStringLiteral("2,\"Two\",,,,\"") + QString(1500, u'x') + u'"'));
    QVERIFY(exported.contains(QStringLiteral("3,,\"k\",\"SQL\",\"Files\",\n")));
    QCOMPARE(mdbTool(QStringLiteral("mdb-export"), {path, QStringLiteral("info")}),
             QStringLiteral("username,usercode\n\"ann\",\"pw\"\n"));
}

void TestJet::readsEveryValueAsWritten()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("folianta.mdb"));
    const jetwriter::Table table = sampleTable();
    QCOMPARE(jetcheck::write(path, {table}), QString());
    const QByteArray before = fixtures::readAll(path);

    QCOMPARE(JetReader::kindOf(path), JetReader::Kind::Jet);
    JetReader reader(path);
    const auto tables = reader.tables();
    QCOMPARE(tables.size(), 1);
    QCOMPARE(tables.first().name, QStringLiteral("数据"));
    QCOMPARE(tables.first().rows, 4);

    // Column names are found whatever their ASCII letter case; the columns come in the order asked for.
    reader.select(QStringLiteral("数据"), kColumns);
    QCOMPARE(reader.expectedRows(), 4);
    int row = 0;
    while (reader.next()) {
        const QVariantList& expected = table.rows.at(row);
        for (int c = 0; c < kColumns.size(); ++c) {
            const QVariant want = expected.at(c + 1);
            // A null and an empty text both give an empty value(), so only isNull() tells them
            // apart.
            QCOMPARE(reader.isNull(c), want.isNull());
            QCOMPARE(reader.value(c), want.toString());
        }
        ++row;
    }
    QCOMPARE(row, 4);
    QVERIFY(!reader.next());
    QCOMPARE(fixtures::readAll(path), before);
}

// The first column picks the way the file is spoilt, the second is a part of the message expected.
// An empty message accepts either an error or a partial read.
void TestJet::badFilesGiveAClearError_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QString>("message");
    QTest::newRow("zero bytes") << "empty"
                                << "not a Microsoft Jet or Access database";
    QTest::newRow("a text file") << "text"
                                 << "not a Microsoft Jet or Access database";
    QTest::newRow("a SQLite library") << "sqlite"
                                      << "not a Microsoft Jet or Access database";
    QTest::newRow("cut after two pages") << "truncated"
                                         << "cut off";
    QTest::newRow("cut at a page in the middle") << "halved"
                                                 << "the file is damaged";
    QTest::newRow("no such table") << "no table"
                                   << "has no table 数据";
    QTest::newRow("a column missing") << "no column"
                                      << "has no column 内容";
    QTest::newRow("Access 2007 encryption") << "encrypted"
                                            << "encryption of Access 2007";
    QTest::newRow("flipped bytes") << "flipped"
                                   << "";
}

void TestJet::badFilesGiveAClearError()
{
    QFETCH(QString, damage);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bad.mdb"));
    jetwriter::Table table = sampleTable();
    if (damage == QStringLiteral("empty")) {
        fixtures::writeAll(path, QByteArray());
    } else if (damage == QStringLiteral("text")) {
        fixtures::writeAll(path, "[Option]\r\nLanguage=English\r\n");
    } else if (damage == QStringLiteral("sqlite")) {
        fixtures::makeStore(path, {{"C", "Files", "One", "x"}});
    } else if (damage == QStringLiteral("no table")) {
        table.name = QStringLiteral("其他");
        jetwriter::write(path, {table});
    } else if (damage == QStringLiteral("no column")) {
        table.columns.removeLast();
        for (QVariantList& row : table.rows)
            row.removeLast();
        jetwriter::write(path, {table});
    } else if (damage == QStringLiteral("encrypted")) {
        jetwriter::write(path, {table}, jetwriter::Engine::Ace2007Encrypted);
        QCOMPARE(JetReader::kindOf(path), JetReader::Kind::EncryptedAce);
    } else {
        jetwriter::write(path, {table});
        QByteArray bytes = fixtures::readAll(path);
        if (damage == QStringLiteral("truncated")) {
            bytes.truncate(2 * 4096);
        } else if (damage == QStringLiteral("halved")) {
            // Integer division rounds down to whole pages: of 11 pages, 11 / 2 = 5 stay, which is
            // 20480 bytes.
            bytes.truncate(bytes.size() / 4096 / 2 * 4096);
        } else { // every page after the header, scribbled over at random places
            // A fixed seed gives the same sequence of places and masks in every run, so a failure
            // can be repeated.
            QRandomGenerator random(17);
            for (int i = 0; i < 400; ++i) {
                // bounded(n) gives 0 to n - 1, so the places run from 4096 to the last byte and
                // the first page stays whole.
                const int at = 4096 + int(random.bounded(bytes.size() - 4096));
                // The mask is 1 to 255 and never 0, so no hit leaves its byte as it found it.
                bytes[at] = char(bytes[at] ^ char(1 + random.bounded(255)));
            }
        }
        fixtures::writeAll(path, bytes);
    }
    const QByteArray before = fixtures::readAll(path);

    // Made outside the try: a bad file has to be reported by select() or next(), as an exception
    // from the constructor would end the test.
    JetReader reader(path);
    QString error;
    int rows = 0;
    try {
        reader.select(QStringLiteral("数据"), kColumns);
        while (reader.next())
            ++rows;
    } catch (const JetError& e) {
        error = e.message();
    }
    if (message.isEmpty()) {
        // Damage anywhere: the reader may end or read what it can, but this process goes on with an answer.
        QVERIFY(!error.isEmpty() || rows <= 4);
    } else {
        QVERIFY2(error.contains(message), qPrintable(error));
        QVERIFY(error.contains(QDir::toNativeSeparators(path)));
    }
    QCOMPARE(fixtures::readAll(path), before);
}

void TestJet::aKilledReaderIsAnError()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.dat"));
    jetwriter::Table table = jetwriter::windowsDataTable();
    // 30000 rows of 300 characters come to 9 million, far more than a pipe holds, so the reader
    // still has rows to send when it is killed after the first.
    for (int i = 0; i < 30000; ++i)
        table.rows.append(QVariantList{i, QString(), QStringLiteral("C"), QStringLiteral("Files"),
                                       QStringLiteral("Doc %1").arg(i), QString(300, u'z')});
    jetwriter::write(path, {table});

    JetReader reader(path);
    reader.select(QStringLiteral("data"), {QStringLiteral("title"), QStringLiteral("content")});
    QVERIFY(reader.next());
    // The id has to be checked first: kill() with 0 would signal the whole process group, this
    // test included.
    QVERIFY(reader.processId() > 0);
    ::kill(pid_t(reader.processId()), SIGKILL);
    QString error;
    try {
        // Rows received before the kill may still be handed out, but then next() must throw. If it
        // returned false, error would stay empty and the check below would fail.
        while (reader.next()) {
        }
    } catch (const JetError& e) {
        error = e.message();
    }
    QVERIFY2(error.contains(QStringLiteral("ended before it had read everything")), qPrintable(error));
}

void TestJet::aMissingReaderIsAnError()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("old.mdb"));
    jetwriter::write(path, {sampleTable()});
    JetReader::setProgram(dir.filePath(QStringLiteral("no-such-reader")));
    QString error;
    try {
        JetReader(path).tables();
    } catch (const JetError& e) {
        error = e.message();
    }
    // Restored before the check, because a failing QVERIFY2 returns at once and would leave the
    // later tests without a reader.
    JetReader::setProgram(QStringLiteral(JETREADER_PROGRAM));
    QVERIFY2(error.contains(QStringLiteral("could not be started")), qPrintable(error));
}

void TestJet::readsAHundredThousandRows()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("large.mdb"));
    jetwriter::Table table = jetwriter::oldVersionTable();
    for (int i = 0; i < 100000; ++i)
        table.rows.append(QVariantList{i, QStringLiteral("标题 %1").arg(i), QString(), QStringLiteral("C"),
                                       QStringLiteral("Files"), QStringLiteral("body %1").arg(i)});
    jetwriter::write(path, {table});
    JetReader reader(path);
    reader.select(QStringLiteral("数据"), {QStringLiteral("标题"), QStringLiteral("内容")});
    int rows = 0;
    // One flag gathers the result of all rows, so order and content are judged by a single check
    // after the loop. The running count also gives the number expected in the next title.
    bool inOrder = true;
    while (reader.next()) {
        inOrder = inOrder && reader.value(0) == QStringLiteral("标题 %1").arg(rows) &&
                  reader.value(1) == QStringLiteral("body %1").arg(rows);
        ++rows;
    }
    QCOMPARE(rows, 100000);
    QVERIFY(inOrder);
}

void TestJet::damagedRowsAreSkippedAndCounted_data()
{
    QTest::addColumn<QString>("row"); // the title of the row damaged
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("damaged");
    using jetdamage::Kind;
    // The last row on its page: the slot of a row also bounds the row after it.
    QTest::newRow("a slot behind the row ahead of it") << "Four" << int(Kind::SlotOutsidePage) << 1;
    QTest::newRow("a memo pointing past the file") << "Two" << int(Kind::MemoPastFile) << 1;
    QTest::newRow("a memo chain shorter than its length") << "标题 one" << int(Kind::MemoLengthOff) << 1;
    QTest::newRow("a memo in the row shorter than its length") << "Four" << int(Kind::MemoLengthOff) << 1;
    // All four sample rows lie on this page, so disowning it costs every one of them, although
    // only Four is named.
    QTest::newRow("the page of rows owned by another table") << "Four" << int(Kind::PageOfAnotherTable) << 4;
}

void TestJet::damagedRowsAreSkippedAndCounted()
{
    QFETCH(QString, row);
    QFETCH(int, kind);
    QFETCH(int, damaged);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("folianta.mdb"));
    const jetwriter::Table table = sampleTable();
    jetwriter::write(path, {table});
    QByteArray bytes = fixtures::readAll(path);
    // Were nothing damaged, the file would stay sound and the counts below would be compared for
    // the wrong reason.
    QVERIFY(jetdamage::damage(bytes, row, static_cast<jetdamage::Kind>(kind)));
    fixtures::writeAll(path, bytes);

    // Every row that is read is read whole and as written; the others are counted, not sent half read.
    QMap<QString, QStringList> written;
    // Files the texts of each row under its title, leaving out the number. The marker <null> keeps
    // a null apart from an empty text, and row 3, whose title is null, is filed under that marker.
    for (const QVariantList& values : table.rows) {
        QStringList texts;
        for (int c = 1; c < values.size(); ++c)
            texts << (values.at(c).isNull() ? QStringLiteral("<null>") : values.at(c).toString());
        written.insert(texts.first(), texts);
    }
    JetReader reader(path);
    reader.select(QStringLiteral("数据"), kColumns);
    QStringList titles;
    while (reader.next()) {
        QStringList texts;
        for (int c = 0; c < kColumns.size(); ++c)
            texts << (reader.isNull(c) ? QStringLiteral("<null>") : reader.value(c));
        // A title garbled by the damage finds no entry, so value() returns an empty list and the
        // comparison fails.
        QCOMPARE(texts, written.value(texts.first()));
        titles << texts.first();
    }
    QCOMPARE(reader.damagedRows(), damaged);
    // One damaged row leaves 4 - 1 = 3 titles, a lost page 4 - 4 = 0.
    QCOMPARE(titles.size(), table.rows.size() - damaged);
    QVERIFY(!titles.contains(row));
}

void TestJet::aReaderBeyondTheFileIsEnded_data()
{
    // The scripts imitate the reader's output: H with a 32-bit count of rows; R with, for the one
    // column selected, a length and that many bytes; X with a length and an error message.
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("message");
    // The file read is the sample, about five pages: its limits follow from its size.
    QTest::newRow("rows beyond the table's count, for ever")
        << QStringLiteral("printf 'H%1'; while :; do printf 'R%2a'; done").arg(escaped32(2), escaped32(1))
        << "more rows than the table holds (2)";
    // 0xFFFFFFF0 announces 4294967280 rows, and their empty values add no text. Neither the count
    // nor the amount of text would stop them soon, so the limit has to come from the file's size.
    QTest::newRow("a count no file of this size can hold")
        << QStringLiteral("printf 'H%1'; while :; do printf 'R%2'; done").arg(escaped32(0xFFFFFFF0u), escaped32(0))
        << "more rows than the table holds";
    // The length 0x3FFFFFFF claims 1073741823 bytes and must be refused as such, not after that
    // much has arrived.
    QTest::newRow("a value longer than the file, sent for ever")
        << QStringLiteral("printf 'H%1R%2'; while :; do printf 'xxxxxxxxxxxxxxxx'; done")
               .arg(escaped32(1), escaped32(0x3FFFFFFF))
        << "a value longer than any the file can hold";
    // {value} and {size}: a length of three times the file's size, as escapes and as a number.
    QTest::newRow("values that together outgrow the file")
        << QStringLiteral("printf 'H%1'; while :; do printf 'R{value}'; head -c {size} /dev/zero; done")
               .arg(escaped32(1000))
        << "more than the file can hold";
    // The script sends its own limits as an error message, so they come back in the JetError. The
    // length is one byte followed by three zero bytes, so the text must stay below 256 characters:
    // 24 of them give \x18\x00\x00\x00.
    QTest::newRow("the reader's limits, told back")
        << QStringLiteral("msg=\"core=$(ulimit -c) cpu=$(ulimit -t) as=$(ulimit -v)\"; "
                          "printf \"X\\x$(printf %02x ${#msg})\\x00\\x00\\x00%s\" \"$msg\"")
        << "limits";
}

void TestJet::aReaderBeyondTheFileIsEnded()
{
    QFETCH(QString, script);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("folianta.mdb"));
    jetwriter::write(path, {sampleTable()});
    const JetReader::Limits limits = JetReader::limitsFor(QFileInfo(path).size());
    // The word limits is a placeholder for numbers known only once the file exists. ulimit -v
    // counts in units of 1024 bytes, hence the division, and an address space of 0 is expected to
    // show as unlimited.
    if (message == u"limits") {
        // The process runs with no core file, and within the processor time and memory set for this file.
        message = QStringLiteral("core=0 cpu=%1 as=%2")
                      .arg(limits.cpuSeconds)
                      .arg(limits.addressSpace > 0 ? QString::number(limits.addressSpace / 1024)
                                                   : QStringLiteral("unlimited"));
    }
    // One value of three times the file's size has to pass, since the message expected speaks of
    // the total and not of a single value. Only the sum over the rows goes too far.
    const qint64 value = 3 * QFileInfo(path).size();
    script.replace(QStringLiteral("{value}"), escaped32(quint32(value)));
    script.replace(QStringLiteral("{size}"), QString::number(value));
    JetReader::setProgram(fakeReader(dir.path(), script));
    QString error;
    QElapsedTimer clock;
    clock.start();
    try {
        JetReader reader(path);
        reader.select(QStringLiteral("数据"), {QStringLiteral("标题")});
        while (reader.next()) {
        }
    } catch (const JetError& e) {
        error = e.message();
    }
    // Put back ahead of the checks, which leave the function when they fail.
    JetReader::setProgram(QStringLiteral(JETREADER_PROGRAM));
    QVERIFY2(error.contains(message), qPrintable(error));
    QVERIFY2(clock.elapsed() < 30000, "stopped by the limits, not by the silence");
}

// No window is involved, so a QCoreApplication is enough and the tests run without a display.
QTEST_GUILESS_MAIN(TestJet)
#include "test_jet.moc"
