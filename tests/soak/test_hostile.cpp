// Hostile text and names: SQL and LIKE metacharacters, every script, megabyte values, NUL and control
// characters go through the store (saved, closed, opened again), the searches, an export and import, and the
// catalogue file, in a folder and files whose names hold blanks, quotes and non-ASCII characters. Each comes
// back as it went in, and a search finds exactly the document that holds it.

#include "common/Fixtures.h"
#include "common/ScriptedPrompts.h"
#include "exchange/TextFiles.h"
#include "store/Catalogue.h"
#include "store/DocumentSession.h"

#include <QTemporaryDir>
#include <QTest>

class TestHostile : public QObject
{
    Q_OBJECT

private slots:
    void textComesBackAndIsFoundExactly_data();
    void textComesBackAndIsFoundExactly();
    void invalidUtf8InAFileIsImportedWithoutLoss();
};

void TestHostile::textComesBackAndIsFoundExactly_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("SQL quotes") << QStringLiteral("O'Brien'); DROP TABLE data; --");
    QTest::newRow("double quotes and comments") << QStringLiteral("say \"hi\" -- /* */ ;");
    QTest::newRow("LIKE wildcards") << QStringLiteral("100%_off");
    QTest::newRow("LIKE escapes") << QStringLiteral("a\\%b\\_c\\\\");
    QTest::newRow("percent alone") << QStringLiteral("%");
    QTest::newRow("underscore alone") << QStringLiteral("_");
    QTest::newRow("glob and brackets") << QStringLiteral("[abc]^*?{}");
    QTest::newRow("Arabic") << QStringLiteral("مرحبا بالعالم");
    QTest::newRow("Hebrew") << QStringLiteral("שלום עולם");
    QTest::newRow("CJK") << QStringLiteral("代码片段ライブラリ코드");
    QTest::newRow("Devanagari") << QStringLiteral("नमस्ते दुनिया");
    QTest::newRow("Thai") << QStringLiteral("สวัสดีชาวโลก");
    QTest::newRow("emoji and joiners") << QStringLiteral("😀👍🏽 family 👨‍👩‍👧");
    QTest::newRow("combining marks") << QStringLiteral("e\u0301 a\u0308 n\u0303");
    QTest::newRow("case folding") << QStringLiteral("ΣΊΣΥΦΟΣ İstanbul STRASSE");
    QTest::newRow("NUL inside") << QString::fromUtf8("a\0b", 3);
    QTest::newRow("control characters") << QString::fromUtf8("\x01\x02\t\x7f\x1b[0m", 8);
    QTest::newRow("one megabyte") << QString(1 << 20, u'x') + QStringLiteral("end");
}

void TestHostile::textComesBackAndIsFoundExactly()
{
    QFETCH(QString, text);
    QTemporaryDir root;
    const QString folder = root.filePath(QStringLiteral("my 'library' \"q\" ü 中文"));
    QVERIFY(QDir().mkpath(folder));
    const QString db = QDir(folder).filePath(QStringLiteral("lib 'ü' \"x\".dat"));
    // Documents that a search reading its term as a pattern, or ignoring part of it, would find as well.
    fixtures::makeStore(db, {{"C", "Files", "abc", "plain text"},
                             {"C", "Files", "100 percent off", "nothing here"},
                             {"C", "Files", "ab", "a b c x"}});

    const QString content = QStringLiteral("before ") + text + QStringLiteral(" after");
    qint64 id = 0;
    {
        DocumentSession session;
        QVERIFY(session.open(db) && session.verify());
        id = session.addDocument(QStringLiteral("C"), QStringLiteral("Files"));
        session.setField({id}, DocumentSession::Field::Title, text);
        {
            auto keywords = session.store().database().prepare("UPDATE data SET keywords = ?1 WHERE id = ?2");
            keywords.bind(1, text).bind(2, id);
            keywords.run();
        }
        session.resetDocuments();
        QVERIFY(session.bind(id));
        session.documents().setPendingContent(content);
        const Outcome saved = session.save(0);
        QVERIFY2(saved, qPrintable(saved.systemReason));
        QVERIFY(session.close());
    }

    DocumentSession session;
    QVERIFY(session.open(db) && session.verify());
    {
        auto row = session.store().database().prepare("SELECT title, keywords, content FROM data WHERE id = ?1");
        row.bind(1, id);
        QVERIFY(row.step());
        QVERIFY(row.text(0) == text);
        QVERIFY(row.text(1) == text);
        QVERIFY(row.text(2) == content);
    }
    DocumentDataSet& documents = session.documents();
    const auto found = [&](const DocumentDataSet::Filter& filter) {
        documents.setFilter(filter);
        QList<qint64> ids;
        for (int i = 0; i < documents.recordCount(); ++i)
            ids << documents.row(i).id;
        return ids;
    };
    QCOMPARE(found(DocumentDataSet::Filter::byKeyword(text)), QList<qint64>{id});
    QCOMPARE(found(DocumentDataSet::Filter::byContent(text, QString(), QString())), QList<qint64>{id});
    QCOMPARE(found(DocumentDataSet::Filter::byContent(text, QStringLiteral("C"), QStringLiteral("Files"))),
             QList<qint64>{id});
    QVERIFY(session.close());

    // Out to a file and back in.
    const QString exported = QDir(folder).filePath(QStringLiteral("export 'ü' \"x\" 中.txt"));
    textfiles::writeExport(exported, textfiles::exportBytes(content), textfiles::ExportMode::Replace);
    QVERIFY(textfiles::importText(fixtures::readAll(exported)) == content);

    // The catalogue file keeps names as long as a name may be, one per line.
    const QString name = text.left(Catalogue::MaxNameLength);
    Catalogue catalogue;
    QVERIFY(catalogue.insertLanguage(0, name, QStringLiteral("C/C++")));
    QVERIFY(catalogue.insertCategory(0, 0, name));
    const QString file = QDir(folder).filePath(QStringLiteral("Syntax 'ü'.ini"));
    catalogue.write(file);
    Catalogue read;
    QCOMPARE(read.read(file), Catalogue::ReadStatus::Read);
    QCOMPARE(read.languageCount(), 1);
    QVERIFY2(read.languageName(0) == name, qPrintable(read.languageName(0)));
    QVERIFY(read.categoryName(0, 0) == name);
}

void TestHostile::invalidUtf8InAFileIsImportedWithoutLoss()
{
    // Bytes that are no UTF-8: every byte still comes back as a character, none dropped.
    const QByteArray bytes("abc\xff\xfe\x80 def \xc3( \xed\xa0\x80 end");
    const QString text = textfiles::importText(bytes);
    QVERIFY(text.startsWith(QStringLiteral("abc")));
    QVERIFY(text.endsWith(QStringLiteral("end")));
    QVERIFY(!text.contains(QChar::ReplacementCharacter));
}

QTEST_GUILESS_MAIN(TestHostile)
#include "test_hostile.moc"
