// Fault injection in the Importer: its backup of the target and the import into it (FaultHarness.h says what each
// run must show).

#include "FaultHarness.h"
#include "common/ScriptedPrompts.h"
#include "importer/ImporterForm.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QTemporaryDir>

using namespace faultharness;

namespace {

// The Importer, with its backup of the target.
class Importer : public Scenario
{
public:
    // The watched file decides which of the two writes is hit, the backup or the import, and with
    // it what is compared. The preparation is the same for both.
    explicit Importer(QString watched) : watched_(std::move(watched)) {}
    QStringList files() const override { return {watched_}; }
    void prepare() override
    {
        fixtures::makeStore(target(), someDocuments());
        sqlite::Database db;
        db.open(dir.filePath(QStringLiteral("folianta.mdb")), sqlite::Database::Mode::Create);
        // The source is an SQLite file despite its .mdb ending, with the table and column names
        // the Importer is to read.
        db.exec("CREATE TABLE \"数据\"(\"编号\" INTEGER, \"标题\" TEXT, \"关键字\" TEXT, \"环境\" TEXT, \"分类\" TEXT, "
                "\"内容\" TEXT)");
        for (int i = 0; i < 20; ++i) {
            // All 20 rows carry the number 1, so the source numbers can't serve as keys in the
            // target. The count returns in reportedSuccess() as "Import 20".
            auto insert = db.prepare("INSERT INTO \"数据\" VALUES(1, ?1, 'k', 'C/C++', 'Files', ?2)");
            insert.bind(1, QStringLiteral("Old %1").arg(i)).bind(2, QString(1500, QChar(u'a' + i)));
            insert.run();
        }
        // Closed before the form exists, so the Importer finds the source complete and not held by
        // this connection.
        db.close();
        form = std::make_unique<importer::TImporterForm>(dir.path(), prompts);
        // Runs before the fields are filled; anything it puts into them is replaced by the paths
        // of this run.
        form->FormCreate();
        form->SnEdit1->setText(dir.filePath(QStringLiteral("folianta.mdb")));
        form->SnEdit2->setText(target());
        form->SnCheckBox1->setChecked(true);
        // Taken last, when the target is complete and nothing has been imported. sound() needs it
        // to see whether the import touched the library.
        targetBefore_ = libraryState(target());
    }
    void run() override { form->SnButton1Click(); }
    QStringList said() override
    {
        QStringList all = prompts.errors;
        for (const ScriptedPrompts::Asked& asked : prompts.asked)
            all << asked.english;
        return all;
    }
    QStringList failureTexts() const override
    {
        return {QStringLiteral("could not be written, so nothing has been imported"),
                QStringLiteral("Nothing has been imported")};
    }
    bool reportedSuccess() override
    {
        // last() must not be called on an empty list, so that is tested first. The message has to
        // be the final one: a later one would mean the run didn't end with the import.
        return !prompts.asked.isEmpty() && prompts.asked.last().english.startsWith(QStringLiteral("Import 20"));
    }
    State targets() override
    {
        // The library is compared by its documents, the backup by its bytes.
        if (watched_ == QStringLiteral("codicarta.dat"))
            return {{"codicarta.dat", libraryState(target())}};
        return {{"backup", fileState(dir.filePath(QStringLiteral("codicarta.import.bak")))}};
    }
    // When the backup is watched, its own state is not enough. Either it is complete, or the
    // documents of the target must equal those before the run, so an old or absent backup beside
    // an imported library fails.
    bool sound(const State& before, const State& after, const State& complete) override
    {
        // Without its backup nothing is imported.
        return Scenario::sound(before, after, complete) &&
               (watched_ == QStringLiteral("codicarta.dat") || after == complete ||
                libraryState(target()) == targetBefore_);
    }
    QString folder() const override { return dir.path(); }
    QString damage() override { return libraryDamage(target()); }
    QString target() const { return dir.filePath(QStringLiteral("codicarta.dat")); }

    QTemporaryDir dir;
    ScriptedPrompts prompts;
    std::unique_ptr<importer::TImporterForm> form;

private:
    QString watched_;
    QByteArray targetBefore_;
};

} // namespace

class TestFaultsImporter : public QObject
{
    Q_OBJECT

private slots:
    // Has to come before the first library is opened, as prepare() already uses SQLite.
    void initTestCase() { filefaults::installSqliteShim(); }
    void failureIsSaidAndLeavesNoHalfFile_data();
    void failureIsSaidAndLeavesNoHalfFile();
};

void TestFaultsImporter::failureIsSaidAndLeavesNoHalfFile_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("step");
    // These names are more than labels: the test compares them to choose the file. Any name other
    // than "importer backup" watches the library.
    addRows("importer backup", everyStep);
    addRows("importer import", everyStep);
}

void TestFaultsImporter::failureIsSaidAndLeavesNoHalfFile()
{
    QFETCH(QString, path);
    QFETCH(int, step);
    const QString watched = path == QStringLiteral("importer backup") ? QStringLiteral("codicarta.import.bak")
                                                                      : QStringLiteral("codicarta.dat");
    // The scenario is made anew inside the lambda for each call, with its own folder and form.
    failEveryTime([&] { return std::make_unique<Importer>(watched); }, static_cast<Step>(step));
}

QTEST_MAIN(TestFaultsImporter)
#include "test_faults_importer.moc"
