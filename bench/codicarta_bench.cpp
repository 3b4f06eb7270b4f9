// Benchmarks of Codicarta on generated libraries of 29 x 29 x K documents. Prints one line per figure.
//
//   codicarta_bench [--smoke] [--k 1,12,99] [--libs DIR]
//
// --smoke runs once on the smallest library only (CI keeps the benchmark building and working).

#include "editor/CodeEditor.h"
#include "language/Prompts.h"
#include "shell/DocumentView.h"
#include "shell/Main.h"
#include "store/CatalogueEditor.h"
#include "store/CatalogueTree.h"
#include "store/LibrarySeeder.h"
#include "store/Sqlite.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTreeWidget>
#include <algorithm>
#include <cstdio>
#include <sys/resource.h>
#include <vector>

namespace {

class SilentPrompts : public Prompts
{
public:
    void showError(const QString& text) override { std::fprintf(stderr, "error: %s\n", qPrintable(text)); }
    QString getOpenFileName(const QString&) override { return QString(); }
    QString getSaveFileName(const QString&, const QString&, const QString&) override { return QString(); }
    bool showPrintDialog(QPrinter&) override { return false; }

protected:
    Answer ask(UiLanguage, const QString& english, const QString&, MessageLayout) override
    {
        std::fprintf(stderr, "message: %s\n", qPrintable(english));
        return Answer::No;
    }
};

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double ms(const QElapsedTimer& timer)
{
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

long peakRssMb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

QString ensureLibrary(const QString& libs, int k)
{
    const QString dir = QDir(libs).filePath(QStringLiteral("K%1").arg(k));
    if (!QFileInfo::exists(dir + QStringLiteral("/codicarta.dat"))) {
        QDir().mkpath(dir);
        if (QProcess::execute(QStringLiteral(MAKE_LIBRARY_PATH), {dir, QString::number(k)}) != 0)
            qFatal("make_library failed");
    }
    return dir;
}

// A library with one document of about 5 MB, beside a few small ones.
QString ensureBigLibrary(const QString& libs)
{
    const QString dir = QDir(libs).filePath(QStringLiteral("big"));
    if (QFileInfo::exists(dir + QStringLiteral("/codicarta.dat")))
        return dir;
    QDir().mkpath(dir);
    if (QProcess::execute(QStringLiteral(MAKE_LIBRARY_PATH), {dir, QStringLiteral("1")}) != 0)
        qFatal("make_library failed");
    QString content;
    const QString line = QStringLiteral("    result = compute_value(index, \"some text\") + offset * 42  # comment\n");
    while (content.size() < 5 * 1024 * 1024)
        content += line;
    sqlite::Database db;
    db.open(dir + QStringLiteral("/codicarta.dat"), sqlite::Database::Mode::ReadWrite);
    {
        auto update = db.prepare("UPDATE data SET content = ?1 WHERE id = 1");
        update.bind(1, content);
        update.run();
    }
    db.close();
    return dir;
}

struct Session
{
    explicit Session(const QString& dir)
    {
        QDir::setCurrent(dir);
        form = std::make_unique<TMainForm>(prompts);
    }
    ~Session()
    {
        form->session().setDocumentChanged(false);
        form->close();
    }
    SilentPrompts prompts;
    std::unique_ptr<TMainForm> form;
};

std::vector<QTreeWidgetItem*> documentNodes(QTreeWidget* tree)
{
    std::vector<QTreeWidgetItem*> nodes;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* language = tree->topLevelItem(i);
        for (int j = 0; j < language->childCount(); ++j) {
            QTreeWidgetItem* category = language->child(j);
            for (int k = 0; k < category->childCount(); ++k)
                nodes.push_back(category->child(k));
        }
    }
    return nodes;
}

void benchStart(const QString& dir, int k, int runs)
{
    std::vector<double> open, build, total, verified;
    int documents = 0;
    for (int run = 0; run < runs; ++run) {
        Session session(dir);
        TMainForm& form = *session.form;
        // The order of start-up: the catalogue is read before the store opens.
        form.catalogue().read(QStringLiteral("Syntax.ini"));
        QElapsedTimer timer;
        timer.start();
        form.session().open(QStringLiteral("codicarta.dat"));
        open.push_back(ms(timer));
        QElapsedTimer buildTimer;
        buildTimer.start();
        form.catalogueTree().BuildCatalogueTree();
        build.push_back(ms(buildTimer));
        total.push_back(ms(timer));
        form.session().verify();
        verified.push_back(ms(timer));
        documents = form.session().documents().recordCount();
    }
    std::printf("open-store+build-tree K=%d (%d documents): median %.1f ms (open %.1f ms, tree %.1f ms); "
                "with the full file check awaited %.1f ms; %d runs\n",
                k, documents, median(total), median(open), median(build), median(verified), runs);
}

void benchSelect(const QString& dir, int k, int samples)
{
    Session session(dir);
    TMainForm& form = *session.form;
    form.FormCreate();
    std::vector<QTreeWidgetItem*> nodes = documentNodes(form.TreeView1());
    QRandomGenerator random(12345);
    std::vector<double> times;
    for (int i = 0; i < samples && !nodes.empty(); ++i) {
        QTreeWidgetItem* node = nodes[random.bounded(static_cast<quint32>(nodes.size()))];
        QElapsedTimer timer;
        timer.start();
        form.documentView().OpenTreeNode(node);
        times.push_back(ms(timer));
    }
    std::printf("select document K=%d: median %.2f ms over %d documents\n", k, median(times), samples);
}

void benchBigDocument(const QString& dir, int runs)
{
    Session session(dir);
    TMainForm& form = *session.form;
    form.FormCreate();
    std::vector<QTreeWidgetItem*> nodes = documentNodes(form.TreeView1());
    QTreeWidgetItem* big = nullptr;
    QTreeWidgetItem* small = nullptr;
    for (QTreeWidgetItem* node : nodes) {
        if (CatalogueTree::documentIdOf(node) == 1)
            big = node;
        else if (!small)
            small = node;
    }
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        form.documentView().OpenTreeNode(small);
        QElapsedTimer timer;
        timer.start();
        form.documentView().OpenTreeNode(big);
        QApplication::processEvents();
        times.push_back(ms(timer));
    }
    std::printf("open 5 MB document: median %.1f ms (%lld characters), %d runs\n", median(times),
                static_cast<long long>(form.SynEdit1()->text().size()), runs);
}

double copyAndSync(const QString& dir)
{
    QElapsedTimer timer;
    timer.start();
    QProcess::execute(QStringLiteral("sh"),
                      {QStringLiteral("-c"), QStringLiteral("cp codicarta.dat cp-test.tmp && sync")});
    const double elapsed = ms(timer);
    QFile::remove(QDir(dir).filePath(QStringLiteral("cp-test.tmp")));
    return elapsed;
}

void benchSave(const QString& dir, int k, int runs)
{
    std::vector<double> saves, copies;
    {
        Session session(dir);
        TMainForm& form = *session.form;
        form.FormCreate();
        std::vector<QTreeWidgetItem*> nodes = documentNodes(form.TreeView1());
        for (int i = 0; i < runs; ++i) {
            form.documentView().OpenTreeNode(nodes[static_cast<size_t>(i) % nodes.size()]);
            form.SynEdit1()->insert(QStringLiteral("x"));
            QProcess::execute(QStringLiteral("sync"), {});
            QElapsedTimer timer;
            timer.start();
            form.documentView().SaveDocuments();
            saves.push_back(ms(timer));
        }
    }
    for (int i = 0; i < runs; ++i) {
        QProcess::execute(QStringLiteral("sync"), {});
        copies.push_back(copyAndSync(dir));
    }
    const qint64 size = QFileInfo(QDir(dir).filePath(QStringLiteral("codicarta.dat"))).size();
    std::printf("save K=%d (%.0f MB): median %.1f ms; cp+sync of the same file: median %.1f ms; ratio %.2f\n", k,
                static_cast<double>(size) / 1e6, median(saves), median(copies), median(saves) / median(copies));
}

// Catalogue editing on the whole tree: each operation complete, tree updated.
void benchEditing(const QString& dir, int k, int runs)
{
    Session session(dir);
    TMainForm& form = *session.form;
    form.FormCreate();
    CatalogueEditor& editor = form.catalogueEditor();
    QTreeWidget* tree = form.TreeView1();
    std::vector<double> add, rename, remove, move, drag;
    for (int i = 0; i < runs; ++i) {
        QTreeWidgetItem* language = tree->topLevelItem(i + 1);
        QTreeWidgetItem* category = language->child(1);
        QElapsedTimer timer;

        form.documentView().OpenTreeNode(category);
        timer.start();
        editor.addDocument();
        add.push_back(ms(timer));

        QTreeWidgetItem* document = category->child(1);
        form.documentView().OpenTreeNode(document);
        editor.rename();
        timer.start();
        document->setText(0, QStringLiteral("Renamed %1").arg(i));
        rename.push_back(ms(timer));

        form.documentView().OpenTreeNode(language);
        timer.start();
        editor.moveDown();
        move.push_back(ms(timer));

        form.documentView().OpenTreeNode(category->child(2));
        timer.start();
        editor.dropOn(language->child(0));
        drag.push_back(ms(timer));

        form.documentView().OpenTreeNode(category);
        timer.start();
        editor.deleteSelected();
        remove.push_back(ms(timer));
    }
    std::printf("catalogue editing K=%d: add document %.1f ms, rename %.1f ms, move language %.1f ms, "
                "drag document %.1f ms, delete category of %d documents %.1f ms (medians of %d)\n",
                k, median(add), median(rename), median(move), median(drag), k, median(remove), runs);
}

// Switching the interface language: every window's language file read and laid over it.
void benchLanguage(const QString& dir, int runs)
{
    const QString data = libraryseeder::findDataDir(QCoreApplication::applicationDirPath() + QStringLiteral("/.."));
    const int files = static_cast<int>(libraryseeder::addMissingFiles(dir, data, QStringLiteral("lng")).size() +
                                       QDir(dir + QStringLiteral("/lng")).entryList(QDir::Files).size());
    Session session(dir);
    TMainForm& form = *session.form;
    form.FormCreate();
    std::vector<double> chinese, english;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        form.ApplyUiLanguage(UiLanguage::Chinese);
        chinese.push_back(ms(timer));
        timer.restart();
        form.ApplyUiLanguage(UiLanguage::English);
        english.push_back(ms(timer));
    }
    std::printf("switch language (lng files found: %s): Chinese median %.2f ms, English median %.2f ms, %d runs\n",
                files > 0 ? "yes" : "no", median(chinese), median(english), runs);
}

int memoryProbe(const QString& dir)
{
    Session session(dir);
    session.form->FormCreate();
    session.form->show();
    QApplication::processEvents();
    std::vector<QTreeWidgetItem*> nodes = documentNodes(session.form->TreeView1());
    for (size_t i = 0; i < nodes.size(); i += std::max<size_t>(1, nodes.size() / 50))
        session.form->documentView().OpenTreeNode(nodes[i]);
    std::printf("%ld\n", peakRssMb());
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStringList args = app.arguments();
    args.removeFirst();

    if (args.size() == 2 && args[0] == QStringLiteral("--memory-probe"))
        return memoryProbe(args[1]);

    bool smoke = false;
    QList<int> ks{1, 12, 99};
    QString libs = QDir::temp().filePath(QStringLiteral("codicarta-bench"));
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == QStringLiteral("--smoke")) {
            smoke = true;
            ks = {1};
        } else if (args[i] == QStringLiteral("--k") && i + 1 < args.size()) {
            ks.clear();
            for (const QString& k : args[++i].split(u','))
                ks << k.toInt();
        } else if (args[i] == QStringLiteral("--libs") && i + 1 < args.size()) {
            libs = args[++i];
        } else {
            std::fprintf(stderr, "usage: codicarta_bench [--smoke] [--k 1,12,99] [--libs DIR]\n");
            return 2;
        }
    }
    if (smoke)
        libs =
            QDir::temp().filePath(QStringLiteral("codicarta-bench-smoke-%1").arg(QCoreApplication::applicationPid()));

    const int runs = smoke ? 1 : 7;
    for (const int k : ks) {
        const QString dir = ensureLibrary(libs, k);
        benchStart(dir, k, runs);
        benchSelect(dir, k, smoke ? 10 : 200);
        benchEditing(dir, k, smoke ? 1 : 7);
        QProcess probe;
        probe.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--memory-probe"), dir});
        probe.waitForFinished(600000);
        std::printf("peak memory K=%d with the library open: %s MB\n", k,
                    probe.readAllStandardOutput().trimmed().constData());
        if (!smoke || k == ks.last())
            benchSave(dir, k, smoke ? 1 : 3);
    }
    benchLanguage(ensureLibrary(libs, ks.first()), smoke ? 1 : 20);
    benchBigDocument(ensureBigLibrary(libs), smoke ? 1 : 5);
    if (smoke)
        QDir(libs).removeRecursively();
    return 0;
}
