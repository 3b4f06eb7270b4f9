// Benchmarks of Codicarta on generated libraries of 29 x 29 x K documents. Prints one line per figure.
//
//   codicarta_bench [--smoke] [--k 1,12,99] [--libs DIR]
//                   [--only
//                   start|select|search|content|quickfind|editing|memory|save|language|big|typing|hugeline|optimize|databases|password|convert]
//
// --smoke runs once on the smallest library only (CI keeps the benchmark building and working).
// --libs keeps the generated libraries in DIR (made there when missing); --only runs one group of figures.

#include "access/LoginCheck.h"
#include "access/PasswordHash.h"
#include "common/MainFormProbe.h"
#include "editor/CodeEditor.h"
#include "exchange/DatabaseFiles.h"
#include "exchange/JetReader.h"
#include "exchange/OldLibraries.h"
#include "language/Prompts.h"
#include "search/QuickFind.h"
#include "search/SearchTab.h"
#include "settings/Settings.h"
#include "shell/DocumentView.h"
#include "shell/Main.h"
#include "store/CatalogueEditor.h"
#include "store/CatalogueTree.h"
#include "store/ContentIndex.h"
#include "store/LibrarySeeder.h"
#include "store/Sqlite.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QRandomGenerator>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QTreeWidget>
#include <Qsci/qscilexercpp.h>
#include <Qsci/qsciscintilla.h>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <sys/resource.h>
#include <utility>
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
    Answer ask(UiLanguage, const QString& english, const QString&, MessageLayout, MessageKind) override
    {
        std::fprintf(stderr, "message: %s\n", qPrintable(english));
        return Answer::No;
    }
};

// Answers the file dialogs with a name given beforehand.
class FilePrompts : public SilentPrompts
{
public:
    QString file;
    QString getOpenFileName(const QString&) override { return file; }
};

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double percentile(std::vector<double> values, double fraction)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<size_t>(fraction * static_cast<double>(values.size())))];
}

double ms(const QElapsedTimer& timer)
{
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

// CPU time of the calling thread, which other busy programs on the machine do not inflate.
double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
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

// A library in libs/name whose first document is piece repeated to at least size characters, beside a few
// small ones (made once, kept for later runs).
QString ensureLibraryWithOneLargeDocument(const QString& libs, const QString& name, const QString& piece,
                                          qsizetype size)
{
    const QString dir = QDir(libs).filePath(name);
    if (QFileInfo::exists(dir + QStringLiteral("/codicarta.dat")))
        return dir;
    QDir().mkpath(dir);
    if (QProcess::execute(QStringLiteral(MAKE_LIBRARY_PATH), {dir, QStringLiteral("1")}) != 0)
        qFatal("make_library failed");
    QString content;
    content.reserve(size + piece.size());
    while (content.size() < size)
        content += piece;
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

// A library with one document of about 5 MB.
QString ensureBigLibrary(const QString& libs)
{
    return ensureLibraryWithOneLargeDocument(
        libs, QStringLiteral("big"),
        QStringLiteral("    result = compute_value(index, \"some text\") + offset * 42  # comment\n"), 5 * 1024 * 1024);
}

struct Session
{
    explicit Session(const QString& dir)
    {
        QDir::setCurrent(dir);
        form = std::make_unique<TMainForm>(prompts, dir);
    }
    ~Session()
    {
        probe(*form).session().setDocumentChanged(false);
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

// The node of the large document (id 1) of a library made by ensureLibraryWithOneLargeDocument, and the node
// of another, small one.
std::pair<QTreeWidgetItem*, QTreeWidgetItem*> largeAndSmallNodes(TMainForm& form)
{
    QTreeWidgetItem* large = nullptr;
    QTreeWidgetItem* small = nullptr;
    for (QTreeWidgetItem* node : documentNodes(probe(form).TreeView1())) {
        if (CatalogueTree::documentIdOf(node) == 1)
            large = node;
        else if (!small)
            small = node;
    }
    return {large, small};
}

// The number of documents in a library file.
qint64 documentCount(const QString& file)
{
    sqlite::Database db;
    db.open(file, sqlite::Database::Mode::ReadOnly);
    auto count = db.prepare("SELECT count(*) FROM data");
    return count.step() ? count.integer(0) : 0;
}

void benchStart(const QString& dir, int k, int runs)
{
    std::vector<double> open, build, total, verified, backedUp;
    int documents = 0;
    for (int run = 0; run < runs; ++run) {
        Session session(dir);
        TMainForm& form = *session.form;
        // The order of start-up: the catalogue is read before the store opens.
        probe(form).catalogue().read(QStringLiteral("Syntax.ini"));
        QElapsedTimer timer;
        timer.start();
        probe(form).session().open(QStringLiteral("codicarta.dat"));
        open.push_back(ms(timer));
        QElapsedTimer buildTimer;
        buildTimer.start();
        probe(form).catalogueTree().BuildCatalogueTree();
        build.push_back(ms(buildTimer));
        total.push_back(ms(timer));
        probe(form).session().verify();
        verified.push_back(ms(timer));
        // The backup of the library as opened is written beside it meanwhile; the first change waits for it.
        probe(form).session().store().hasValidBackup();
        backedUp.push_back(ms(timer));
        documents = probe(form).session().documents().recordCount();
    }
    std::printf("open-store+build-tree K=%d (%d documents): median %.1f ms (open %.1f ms, tree %.1f ms); "
                "with the full file check awaited %.1f ms; backup written after %.1f ms; %d runs\n",
                k, documents, median(total), median(open), median(build), median(verified), median(backedUp), runs);
}

// What the bare window copies from the main window: its size, its menus and the texts of its tree.
struct WindowShape
{
    QSize size;
    std::vector<std::pair<QString, QStringList>> menus;
    std::vector<QStringList> treePaths; // language, category and document of each node, as far as it goes
};

WindowShape shapeOf(TMainForm& form)
{
    WindowShape shape;
    shape.size = form.size();
    for (QAction* action : form.menuBar()->actions()) {
        QStringList entries;
        if (QMenu* menu = action->menu()) {
            for (QAction* entry : menu->actions())
                entries << entry->text();
        }
        shape.menus.emplace_back(action->text(), entries);
    }
    QTreeWidget* tree = probe(form).TreeView1();
    std::vector<std::pair<QTreeWidgetItem*, QStringList>> pending;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        pending.emplace_back(tree->topLevelItem(i), QStringList());
    while (!pending.empty()) {
        auto [item, path] = pending.back();
        pending.pop_back();
        path << item->text(0);
        shape.treePaths.push_back(path);
        for (int i = item->childCount() - 1; i >= 0; --i)
            pending.emplace_back(item->child(i), path);
    }
    return shape;
}

// Shows a window and waits until the tree's area has been painted; the time is taken when the event
// handling that painted it (and flushed the frame) returns.
void showUntilPainted(QWidget* window, QWidget* treeViewport)
{
    struct PaintWatch : QObject
    {
        bool painted = false;
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::Paint)
                painted = true;
            return false;
        }
    } watch;
    treeViewport->installEventFilter(&watch);
    window->show();
    QElapsedTimer limit;
    limit.start();
    while (!watch.painted && limit.elapsed() < 10000)
        QApplication::processEvents();
    treeViewport->removeEventFilter(&watch);
    if (!watch.painted)
        std::fprintf(stderr, "the tree was not painted within 10 s\n");
}

// A plain Qt window of the main window's shape, made and shown as the program's is: menus, a tree holding
// the same nodes, a code editor and a status bar.
__attribute__((noinline)) double bareWindowMs(const WindowShape& shape)
{
    QElapsedTimer timer;
    timer.start();
    QMainWindow window;
    for (const auto& [title, entries] : shape.menus) {
        QMenu* menu = window.menuBar()->addMenu(title);
        for (const QString& entry : entries)
            menu->addAction(entry);
    }
    auto* splitter = new QSplitter(&window);
    auto* tree = new QTreeWidget(splitter);
    tree->setHeaderHidden(true);
    std::vector<QTreeWidgetItem*> parents;
    for (const QStringList& path : shape.treePaths) {
        parents.resize(static_cast<size_t>(path.size() - 1));
        auto* item = parents.empty() ? new QTreeWidgetItem(tree) : new QTreeWidgetItem(parents.back());
        item->setText(0, path.last());
        parents.push_back(item);
    }
    auto* editor = new QsciScintilla(splitter);
    editor->setMarginLineNumbers(0, true);
    splitter->setSizes({220, shape.size.width() - 220});
    window.setCentralWidget(splitter);
    window.statusBar()->showMessage(QStringLiteral("Ready"));
    window.resize(shape.size);
    showUntilPainted(&window, tree->viewport());
    return ms(timer);
}

// The start of the main window in this process, from making it to its tree painted (the window made, the
// settings, catalogue and library read, the tree built, the window shown), against a bare Qt window of the
// same shape made and shown in the same run.
void benchStartWindow(const QString& dir, int k, int runs)
{
    std::vector<double> program, made, created, shown, bare, programCpu, bareCpu;
    WindowShape shape;
    for (int run = 0; run < runs; ++run) {
        {
            QElapsedTimer timer;
            timer.start();
            const double cpuBefore = threadCpuMs();
            Session session(dir);
            made.push_back(ms(timer));
            session.form->FormCreate();
            created.push_back(ms(timer));
            showUntilPainted(session.form.get(), probe(*session.form).TreeView1()->viewport());
            program.push_back(ms(timer));
            programCpu.push_back(threadCpuMs() - cpuBefore);
            shown.push_back(program.back() - created.back());
            created.back() -= made.back();
            if (run == 0)
                shape = shapeOf(*session.form);
        }
        QApplication::processEvents();
        const double cpuBefore = threadCpuMs();
        bare.push_back(bareWindowMs(shape));
        bareCpu.push_back(threadCpuMs() - cpuBefore);
        QApplication::processEvents();
    }
    const double ratio = median(bare) > 0 ? median(program) / median(bare) : 0;
    std::printf("start K=%d: main window made to a painted tree in median %.1f ms (made %.1f, FormCreate %.1f, "
                "shown to painted %.1f); a bare Qt window of the same shape (%zu tree nodes) %.1f ms: %.2f x; "
                "first run %.1f / %.1f ms; main-thread CPU %.1f / %.1f ms: %.2f x; %d runs\n",
                k, median(program), median(made), median(created), median(shown), shape.treePaths.size(), median(bare),
                ratio, program.front(), bare.front(), median(programCpu), median(bareCpu),
                median(bareCpu) > 0 ? median(programCpu) / median(bareCpu) : 0, runs);
}

void benchSelect(const QString& dir, int k, int samples)
{
    Session session(dir);
    TMainForm& form = *session.form;
    form.FormCreate();
    std::vector<QTreeWidgetItem*> nodes = documentNodes(probe(form).TreeView1());
    QRandomGenerator random(12345);
    std::vector<double> times;
    for (int i = 0; i < samples && !nodes.empty(); ++i) {
        QTreeWidgetItem* node = nodes[random.bounded(static_cast<quint32>(nodes.size()))];
        QElapsedTimer timer;
        timer.start();
        probe(form).documentView().OpenTreeNode(node);
        times.push_back(ms(timer));
    }
    std::printf("select document K=%d: median %.2f ms over %d documents\n", k, median(times), samples);
}

// One user action on the Search tab: the time until its handler returned (the grid's model updated, the
// first result bound and loaded into the editor), and until the window had drawn it too.
struct Timed
{
    std::vector<double> handled;
    std::vector<double> drawn;
    template <class Action> void time(Action&& action)
    {
        QElapsedTimer timer;
        timer.start();
        action();
        handled.push_back(ms(timer));
        QApplication::processEvents();
        drawn.push_back(ms(timer));
    }
    void print(const char* what, int k, int rows) const
    {
        if (handled.empty()) {
            std::printf("search %s K=%d: no samples (nothing to choose)\n", what, k);
            return;
        }
        std::printf("search %s K=%d: median %.1f ms, 90th percentile %.1f ms, max %.1f ms (drawn: median %.1f ms); "
                    "%zu samples, last list %d rows\n",
                    what, k, median(handled), percentile(handled, 0.9),
                    *std::max_element(handled.begin(), handled.end()), median(drawn), handled.size(), rows);
    }
};

void benchSearch(const QString& dir, int k, bool smoke)
{
    Session session(dir);
    TMainForm& form = *session.form;
    form.FormCreate();
    form.show();
    probe(form).suiPageControl1()->setCurrentIndex(1);
    QApplication::processEvents();
    SearchTab& tab = probe(form).searchTab();
    QLineEdit* keywords = tab.SnEdit1();
    const auto rows = [&] { return tab.suiDBGrid1()->model()->rowCount(); };

    // The first keystroke after opening also folds the letter case of every title and keyword once.
    Timed first;
    first.time([&] { keywords->insert(QStringLiteral("d")); });
    first.print("first keystroke after opening (\"d\", every document passes)", k, rows());

    const QStringList words = smoke ? QStringList{QStringLiteral("json")}
                                    : QStringList{QStringLiteral("binary search"), QStringLiteral("json"),
                                                  QStringLiteral("Read a file"),   QStringLiteral("doc 0123"),
                                                  QStringLiteral("thread pool"),   QStringLiteral("ÄÖü"),
                                                  QStringLiteral("config map"),    QStringLiteral("zzz")};
    Timed keys;
    for (const QString& word : words) {
        keywords->clear(); // an empty box leaves the filter as it is
        for (const QChar c : word)
            keys.time([&] { keywords->insert(QString(c)); });
    }
    keys.print("keyword keystroke", k, rows());

    QComboBox* languages = tab.ComboBox1();
    QComboBox* categories = tab.ComboBox2();
    const auto pick = [](QComboBox* box, int item) {
        box->setCurrentIndex(item);
        emit box->textActivated(box->itemText(item));
    };
    Timed languageChoices;
    Timed categoryChoices;
    const int languageCount = languages->count();
    for (int i = 1; i < languageCount; i += smoke ? languageCount : 1) {
        languageChoices.time([&] { pick(languages, i); });
        for (int j = 1; j < categories->count(); j += smoke ? categories->count() : 7)
            categoryChoices.time([&] { pick(categories, j); });
    }
    languageChoices.print("language choice", k, rows());
    categoryChoices.print("category choice (language and category)", k, rows());

    // Under "All" the category list holds "All" alone: the user types the category.
    Timed allCategory;
    pick(languages, 0);
    const Catalogue& catalogue = probe(form).catalogue();
    for (int j = 0; j < catalogue.categoryCount(0); j += smoke ? catalogue.categoryCount(0) : 3) {
        const QString name = catalogue.categoryName(0, j);
        allCategory.time([&] {
            categories->lineEdit()->setText(name);
            emit categories->lineEdit()->textEdited(name);
        });
    }
    allCategory.print("category typed under language \"All\" (every language)", k, rows());
    Timed everything;
    everything.time([&] { pick(categories, 0); });
    everything.print("both boxes \"All\" (every document)", k, rows());
}

// Content search: the index built from nothing, then searches of the documents' text from the Search tab.
void benchContent(const QString& dir, int k, bool smoke)
{
    const QString database = QDir(dir).filePath(QStringLiteral("codicarta.dat"));
    const QString index = ContentIndex::indexPathFor(database);
    QFile::remove(index);
    {
        Session session(dir);
        TMainForm& form = *session.form;
        ContentIndex& content = probe(form).session().contentIndex();
        int notes = 0;
        QString lastNote;
        QObject::connect(&content, &ContentIndex::note, [&](const QString& note) {
            ++notes;
            lastNote = note;
        });
        form.FormCreate();
        QElapsedTimer timer;
        timer.start();
        if (!content.waitUntilSettled(600000) || content.status() != ContentIndex::Status::Ready)
            std::printf("content index K=%d: not built: %s\n", k, qPrintable(lastNote));
        const double built = ms(timer);
        const double indexMb = static_cast<double>(QFileInfo(index).size()) / 1e6;
        const double databaseMb = static_cast<double>(QFileInfo(database).size()) / 1e6;
        std::printf("content index K=%d: built from nothing in %.1f s (%d progress notes); %.0f MB beside a %.0f MB "
                    "library (%.2f x)\n",
                    k, built / 1000, notes, indexMb, databaseMb, indexMb / databaseMb);

        form.show();
        probe(form).suiPageControl1()->setCurrentIndex(1);
        QApplication::processEvents();
        SearchTab& tab = probe(form).searchTab();
        tab.SnCheckBox10()->setChecked(true);
        QLineEdit* keywords = tab.SnEdit1();
        const auto rows = [&] { return tab.suiDBGrid1()->model()->rowCount(); };
        const auto search = [&](const char* what, const QStringList& terms) {
            Timed timed;
            QStringList counts;
            for (int round = 0; round < (smoke ? 1 : 3); ++round) {
                for (const QString& term : terms) {
                    keywords->setText(QStringLiteral("#")); // a keyword of its own between two searches
                    timed.time([&] { keywords->setText(term); });
                    if (round == 0)
                        counts << QStringLiteral("%1: %2").arg(term).arg(rows());
                }
            }
            timed.print(what, k, rows());
            std::printf("    rows: %s\n", qPrintable(counts.join(QStringLiteral(", "))));
        };
        search("content, 3 or more characters",
               smoke ? QStringList{QStringLiteral("header")}
                     : QStringList{QStringLiteral("linked list"), QStringLiteral("SortNode"), QStringLiteral("header"),
                                   QStringLiteral("VALUE_REPORT"), QStringLiteral("mod 16"),
                                   QStringLiteral("Limit: Integer"), QStringLiteral("end;"), QStringLiteral("doc 4242"),
                                   QStringLiteral("ÄÖü"), QStringLiteral("中文"), QStringLiteral("packetsocket"),
                                   QStringLiteral("zzzq")});
        search("content, 1 character", {QStringLiteral("q"), QStringLiteral("Z"), QStringLiteral("中")});
        search("content, 2 characters", {QStringLiteral("zq"), QStringLiteral("If"), QStringLiteral("é!")});

        // Within one language; then while the index is not in step, when searches read the documents.
        tab.ComboBox1()->setCurrentIndex(-1);
        tab.ComboBox1()->setEditText(probe(form).catalogue().languageName(3));
        search("content within one language", {QStringLiteral("header"), QStringLiteral("q")});
        tab.ComboBox1()->setEditText(QString());
        content.release();
        search("content without the index (reading every document)",
               {QStringLiteral("header"), QStringLiteral("SortNode"), QStringLiteral("q")});
    }
    // The next start finds the index in step: it is checked in the background before it is used.
    Session session(dir);
    session.form->FormCreate();
    QElapsedTimer timer;
    timer.start();
    ContentIndex& content = probe(*session.form).session().contentIndex();
    content.waitUntilSettled(600000);
    std::printf("content index K=%d at the next start: checked and in use after %.1f s (%s)\n", k, ms(timer) / 1000,
                content.status() == ContentIndex::Status::Ready ? "ready" : "not ready");
}

// Calls back at every paint of the window it watches.
class PaintWatch : public QObject
{
public:
    explicit PaintWatch(std::function<void()> painted) : painted_(std::move(painted)) {}
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            painted_();
        return false;
    }

private:
    std::function<void()> painted_;
};

// Quick Find: the window appearing, then the list following each key typed, on every document of the library.
void benchQuickFind(const QString& dir, int k, bool smoke)
{
    Session session(dir);
    TMainForm& form = *session.form;
    form.FormCreate();
    probe(form).session().contentIndex().waitUntilSettled(600000);
    const bool indexReady = probe(form).session().contentIndex().status() == ContentIndex::Status::Ready;
    probe(form).FirstPaintTasks();
    QuickFindWindow& window = *probe(form).QuickFindForm();
    QLineEdit* edit = window.edit();

    // From the request (the key, the tray, a later start) to the window drawn: at the first opening, with
    // nothing typed yet (the library's titles are read ahead just after); then the first key; then later
    // openings, whose list is made anew for the words kept.
    QElapsedTimer timer;
    double painted = 0; // when the window was first painted after the request
    PaintWatch watch([&] {
        if (painted == 0)
            painted = ms(timer);
    });
    window.installEventFilter(&watch);
    timer.start();
    form.openQuickFind();
    QApplication::processEvents();
    const double first = painted;
    // The user's first key comes a moment later, when what the look-up reads ahead is ready.
    QApplication::processEvents();
    timer.restart();
    edit->setText(QStringLiteral("h"));
    QApplication::processEvents();
    const double firstKey = ms(timer);
    edit->setText(QStringLiteral("header"));
    std::vector<double> later;
    for (int run = 0; run < (smoke ? 1 : 7); ++run) {
        window.hide();
        QApplication::processEvents();
        painted = 0;
        timer.restart();
        form.openQuickFind();
        QApplication::processEvents();
        later.push_back(painted);
    }
    window.removeEventFilter(&watch);
    std::printf("quickfind window K=%d: painted %.1f ms after the request at the first opening; the first key %.1f ms; "
                "later openings median %.1f ms, max %.1f ms (a list of %d rows)\n",
                k, first, firstKey, median(later), *std::max_element(later.begin(), later.end()),
                window.list()->model()->rowCount());

    // Each key of a word typed letter by letter: the list made anew for the text so far.
    const QStringList words =
        smoke
            ? QStringList{QStringLiteral("header")}
            : QStringList{QStringLiteral("linked list"),  QStringLiteral("SortNode"), QStringLiteral("header"),
                          QStringLiteral("VALUE_REPORT"), QStringLiteral("mod 16"),   QStringLiteral("Limit: Integer"),
                          QStringLiteral("doc 4242"),     QStringLiteral("ÄÖü"),      QStringLiteral("中文"),
                          QStringLiteral("packetsocket"), QStringLiteral("zzzq")};
    Timed timed;
    QStringList counts;
    for (const QString& word : words) {
        edit->clear();
        QApplication::processEvents();
        for (qsizetype length = 1; length <= word.size(); ++length)
            timed.time([&] { edit->setText(word.left(length)); });
        counts << QStringLiteral("%1: %2").arg(word).arg(window.list()->model()->rowCount());
    }
    window.hide();
    std::printf("quickfind K=%d: per keystroke median %.1f ms, 90th percentile %.1f ms, max %.1f ms (drawn: median "
                "%.1f ms); %zu keystrokes over %lld words, content index %s\n",
                k, median(timed.handled), percentile(timed.handled, 0.9),
                *std::max_element(timed.handled.begin(), timed.handled.end()), median(timed.drawn),
                timed.handled.size(), static_cast<long long>(words.size()), indexReady ? "ready" : "not ready");
    std::printf("    rows: %s\n", qPrintable(counts.join(QStringLiteral(", "))));
}

void benchBigDocument(const QString& dir, int runs)
{
    Session session(dir);
    TMainForm& form = *session.form;
    form.FormCreate();
    const auto [big, small] = largeAndSmallNodes(form);
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        probe(form).documentView().OpenTreeNode(small);
        QElapsedTimer timer;
        timer.start();
        probe(form).documentView().OpenTreeNode(big);
        QApplication::processEvents();
        times.push_back(ms(timer));
    }
    std::printf("open 5 MB document: median %.1f ms (%lld characters), %d runs\n", median(times),
                static_cast<long long>(probe(form).SynEdit1()->text().size()), runs);
}

// The main thread's time for each key of a line typed again and again into an editor: until the key is drawn
// (at once, as a screen's next frame would), until the work it posted is done too, and its CPU time.
struct KeyTimes
{
    std::vector<double> times, cpu, drawn;
};

KeyTimes typeKeys(QsciScintilla* editor, int keys)
{
    KeyTimes result;
    const QString word = QStringLiteral("value = 42;\n");
    for (int i = 0; i < keys; ++i) {
        const QChar c = word[i % word.size()];
        const int key = c == u'\n' ? int(Qt::Key_Return) : int(c.toUpper().unicode());
        QElapsedTimer timer;
        timer.start();
        const double cpuBefore = threadCpuMs();
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, c == u'\n' ? QStringLiteral("\r") : QString(c));
        QApplication::sendEvent(editor, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
        QApplication::sendEvent(editor, &release);
        editor->viewport()->repaint();
        result.drawn.push_back(ms(timer));
        QApplication::processEvents();
        result.times.push_back(ms(timer));
        result.cpu.push_back(threadCpuMs() - cpuBefore);
    }
    return result;
}

// Scintilla lays out (wraps) the lines of a document just opened in slices of idle time, which a key typed
// meanwhile waits behind; an editor is settled once a quarter of a second passes with under a tenth of it
// busy (the caret's blinking goes on). At most a minute; gives the time it took.
double settleEditor()
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 60000) {
        const double cpuBefore = threadCpuMs();
        QEventLoop window;
        QTimer::singleShot(250, &window, &QEventLoop::quit);
        window.exec();
        if (threadCpuMs() - cpuBefore < 25.0)
            return ms(timer) - 250.0;
    }
    return ms(timer);
}

// Typing into a document: the main thread's time from a key press until the window has drawn it, in the
// 5 MB document (id 1) and in a small one; then the same keys into a bare QsciScintilla.
void benchTyping(const QString& dir, int keys)
{
    Session session(dir);
    TMainForm& form = *session.form;
    form.FormCreate();
    form.resize(1000, 700);
    form.show();
    probe(form).session().contentIndex().waitUntilSettled(600000);
    const auto [big, small] = largeAndSmallNodes(form);
    CodeEditor* editor = probe(form).SynEdit1();
    QString bigText;
    const auto type = [&](QTreeWidgetItem* node, const char* what, bool settled) {
        // Freshly loaded each time: another document first.
        probe(form).documentView().OpenTreeNode(node == big ? small : big);
        QApplication::processEvents();
        probe(form).documentView().OpenTreeNode(node);
        editor->setFocus();
        const QString text = editor->text();
        if (bigText.isEmpty() && node == big)
            bigText = text;
        // In the middle of the document, as a user editing it would be.
        editor->setCaretOffset(int(text.size() / 2));
        QApplication::processEvents();
        QString laidOut;
        if (settled)
            laidOut = QStringLiteral(", after the editor laid out the text in %1 ms").arg(settleEditor(), 0, 'f', 0);
        const KeyTimes t = typeKeys(editor, keys);
        // The key on screen, then the work it posted and the editor's idle work that the loop ran before the next.
        std::printf("typing %s%s: main-thread time per typed key, until drawn: median %.2f ms, 90th percentile %.2f ms "
                    "(main-thread CPU: median %.2f ms, 90th percentile %.2f ms; %lld characters, %d keys%s); "
                    "the key itself drawn after median %.2f ms, 90th percentile %.2f ms; the slowest key %.1f ms\n",
                    what, settled ? " settled" : "", median(t.times), percentile(t.times, 0.9), median(t.cpu),
                    percentile(t.cpu, 0.9), static_cast<long long>(text.size()), keys, qPrintable(laidOut),
                    median(t.drawn), percentile(t.drawn, 0.9), *std::max_element(t.times.begin(), t.times.end()));
        probe(form).session().setDocumentChanged(false);
    };
    // Right after opening (the layout of the text still going on between the keys), and once it is done.
    type(big, "5MB", false);
    type(big, "5MB", true);
    type(small, "2KB", false);

    // What QScintilla and Qt alone take: a bare QsciScintilla of the editor's size, font, line spacing and
    // gutter, wrapping words, with QScintilla's C/C++ lexer and its other defaults, given the text of the first
    // line above and the caret at the same place, laid out before the keys. Only what the editor leaves out
    // because it counts the characters from the start of the text at every key (some 30 ms a key in this text)
    // is left out here too: QScintilla's accessible interface and the notices after a change.
    QAccessible::installFactory([](const QString& className, QObject* object) -> QAccessibleInterface* {
        if (className == QLatin1String("QsciScintilla") && object && object->isWidgetType())
            return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::EditableText);
        return nullptr;
    });
    QsciScintilla bare;
    bare.setUtf8(true);
    using Base = QsciScintillaBase;
    bare.SendScintilla(Base::SCI_SETMODEVENTMASK,
                       ulong(Base::SC_MODEVENTMASKALL &
                             ~(Base::SC_MOD_INSERTTEXT | Base::SC_MOD_DELETETEXT | Base::SC_PERFORMED_USER |
                               Base::SC_PERFORMED_UNDO | Base::SC_PERFORMED_REDO | Base::SC_MULTISTEPUNDOREDO |
                               Base::SC_LASTSTEPINUNDOREDO | Base::SC_STARTACTION | Base::SC_MULTILINEUNDOREDO)));
    QsciLexerCPP lexer;
    lexer.setDefaultFont(editor->editorFont());
    lexer.setFont(editor->editorFont());
    bare.setLexer(&lexer);
    bare.setWrapMode(QsciScintilla::WrapWord);
    bare.setExtraAscent(editor->extraAscent());
    bare.setExtraDescent(editor->extraDescent());
    bare.setMarginLineNumbers(0, true);
    bare.setMarginsFont(editor->gutterFont());
    bare.setMarginWidth(0, editor->marginWidth(0));
    bare.resize(editor->size());
    bare.setText(bigText);
    bare.SendScintilla(QsciScintillaBase::SCI_GOTOPOS, ulong(bigText.left(bigText.size() / 2).toUtf8().size()));
    bare.show();
    bare.setFocus();
    QApplication::processEvents();
    const double laidOut = settleEditor();
    const KeyTimes t = typeKeys(&bare, keys);
    std::printf("typing 5MB bare QsciScintilla: main-thread time per typed key, until drawn: median %.2f ms, 90th "
                "percentile %.2f ms (main-thread CPU: median %.2f ms; laid out in %.0f ms); the key itself drawn after "
                "median %.2f ms, 90th percentile %.2f ms\n",
                median(t.times), percentile(t.times, 0.9), median(t.cpu), laidOut, median(t.drawn),
                percentile(t.drawn, 0.9));
}

// Libraries whose first document is very large: one line of 50 MB (over the editor's line limit), one line
// just under that limit, and 50 MB in lines of ordinary length.
QString ensureHugeLineLibrary(const QString& libs)
{
    return ensureLibraryWithOneLargeDocument(libs, QStringLiteral("huge-line"),
                                             QStringLiteral("{\"key\":\"value\",\"n\":42,\"list\":[1,2,3]},"),
                                             50 * 1024 * 1024);
}

QString ensureLongLineLibrary(const QString& libs)
{
    const QString piece = QStringLiteral("{\"key\":\"value\",\"n\":42,\"list\":[1,2,3]},");
    return ensureLibraryWithOneLargeDocument(libs, QStringLiteral("long-line"), piece,
                                             CodeEditor::maxLineBytes - piece.size());
}

QString ensureHugeLinesLibrary(const QString& libs)
{
    return ensureLibraryWithOneLargeDocument(
        libs, QStringLiteral("huge-lines"),
        QStringLiteral("    result = compute_value(index, \"some text\") + offset * 42  # comment\n"),
        50 * 1024 * 1024);
}

// Open, save and close of the large document (id 1) of the library in dir, in a window of its own, so that
// closing (which returns the library to its saved state) is timed too; printed as one line named what. Run
// in a process of its own, so that the peak memory is this document's.
int hugeProbe(const QString& dir, const QString& what)
{
    double open = 0, save = 0, close = 0;
    qsizetype characters = 0;
    bool refused = false;
    {
        Session session(dir);
        TMainForm& form = *session.form;
        form.FormCreate();
        form.show();
        probe(form).session().contentIndex().waitUntilSettled(600000);
        const auto [huge, small] = largeAndSmallNodes(form);
        probe(form).documentView().OpenTreeNode(small);
        QApplication::processEvents();
        const long before = peakRssMb();
        QElapsedTimer timer;
        timer.start();
        probe(form).documentView().OpenTreeNode(huge);
        QApplication::processEvents();
        open = ms(timer);
        // Counted without a copy of the text, which would add to the peak measured.
        {
            auto length =
                probe(form).session().store().database().prepare("SELECT length(content) FROM data WHERE id = ?1");
            length.bind(1, probe(form).session().boundId());
            characters = length.step() ? length.integer(0) : 0;
        }
        refused = probe(form).SynEdit1()->length() == 0;

        probe(form).SynEdit1()->insertText(QStringLiteral("x"));
        probe(form).session().setDocumentChanged(true);
        timer.start();
        probe(form).documentView().SaveDocuments();
        save = ms(timer);

        // An edit not saved: closing drops it and returns the library to the save.
        probe(form).SynEdit1()->insertText(QStringLiteral("y"));
        probe(form).session().setDocumentChanged(true);
        timer.start();
        form.close();
        close = ms(timer);
        std::printf("%s: %s %.0f ms, save %.0f ms, close (unsaved edit dropped) %.0f ms (%lld characters); peak "
                    "memory %ld MB (%ld MB before opening it)\n",
                    qPrintable(what), refused ? "refused with a message in" : "open", open, save, close,
                    static_cast<long long>(characters), peakRssMb(), before);
    }
    return 0;
}

void benchHuge(const QString& dir, const char* what)
{
    QProcess probe;
    probe.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    probe.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--huge-probe"), dir, QString::fromLatin1(what)});
    probe.waitForFinished(-1);
    std::fputs(probe.readAllStandardOutput().constData(), stdout);
    std::fflush(stdout);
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

// A copy of a generated library in a folder of its own, made once.
QString copyOfLibrary(const QString& libs, const QString& from, const QString& name)
{
    const QString dir = QDir(libs).filePath(name);
    if (QFileInfo::exists(dir + QStringLiteral("/codicarta.dat")))
        return dir;
    QDir().mkpath(dir);
    for (const char* file : {"codicarta.dat", "Syntax.ini", "Codicarta.ini"})
        QFile::copy(QDir(from).filePath(QLatin1String(file)), QDir(dir).filePath(QLatin1String(file)));
    return dir;
}

// Compaction of the largest library against cp + sync of the same file; then closing with Auto Optimize.
void benchOptimize(const QString& libs, int big, int runs)
{
    const QString target = copyOfLibrary(libs, ensureLibrary(libs, big), QStringLiteral("databases-target"));
    settingsfile::write(QDir(target).filePath(QStringLiteral("Codicarta.ini")), Settings());
    const double megabytes = static_cast<double>(QFileInfo(target + QStringLiteral("/codicarta.dat")).size()) / 1e6;
    std::vector<double> compactions, copies;
    for (int run = 0; run < runs; ++run) {
        Session session(target);
        session.form->FormCreate();
        // The full check of the file and the backup that start-up run in the background are over long before a
        // user can ask for a compaction: they are awaited here, outside the figure.
        probe(*session.form).session().verify();
        probe(*session.form).session().store().hasValidBackup();
        QProcess::execute(QStringLiteral("sync"), {});
        QElapsedTimer timer;
        timer.start();
        probe(*session.form).databaseFiles().OptimizeDatabase();
        compactions.push_back(ms(timer));
    }
    for (int run = 0; run < runs; ++run) {
        QProcess::execute(QStringLiteral("sync"), {});
        copies.push_back(copyAndSync(target));
    }
    std::printf("optimize K=%d (%lld documents, %.0f MB): median %.0f ms; cp+sync of the same file: median %.0f ms; "
                "ratio %.2f (limit 2.5); %d runs\n",
                big, static_cast<long long>(documentCount(target + QStringLiteral("/codicarta.dat"))), megabytes,
                median(compactions), median(copies), median(compactions) / median(copies), runs);
}

// Whole library files on the largest library: a merge of
// another library (K = 12) whose titles are all new, and opening another library against start-up.
void benchDatabases(const QString& libs, int big, int sourceK, int runs)
{
    const QString target = copyOfLibrary(libs, ensureLibrary(libs, big), QStringLiteral("databases-target"));
    const QString other = copyOfLibrary(libs, ensureLibrary(libs, big), QStringLiteral("databases-other"));
    const QString small = ensureLibrary(libs, 1);
    const QString source = QDir(libs).filePath(QStringLiteral("databases-source"));
    if (!QFileInfo::exists(source + QStringLiteral("/codicarta.dat"))) {
        copyOfLibrary(libs, ensureLibrary(libs, sourceK), QStringLiteral("databases-source"));
        sqlite::Database db;
        db.open(source + QStringLiteral("/codicarta.dat"), sqlite::Database::Mode::ReadWrite);
        db.exec("UPDATE data SET title = 'Merged ' || title");
        db.close();
    }
    const QString sourceFile = source + QStringLiteral("/codicarta.dat");
    const QString otherFile = other + QStringLiteral("/codicarta.dat");

    // Every start in these folders opens their own library, whatever a switch recorded before.
    for (const QString& dir : {target, other, small})
        settingsfile::write(QDir(dir).filePath(QStringLiteral("Codicarta.ini")), Settings());

    std::vector<double> merges;
    for (int run = 0; run < runs; ++run) {
        FilePrompts prompts;
        QDir::setCurrent(target);
        TMainForm form(prompts, QDir::currentPath());
        form.FormCreate();
        // The backup written at open is in place long before a user can ask for a merge.
        probe(form).session().store().hasValidBackup();
        prompts.file = sourceFile;
        QElapsedTimer timer;
        timer.start();
        probe(form).databaseFiles().ImportFromDatabase();
        merges.push_back(ms(timer));
        probe(form).session().setDocumentChanged(false);
        form.close(); // the merge is dropped: the library returns to its saved state
    }
    std::printf("import from database: %lld new documents into K=%d: median %.0f ms with the tree rebuilt "
                "(limit 3000 ms); %d runs\n",
                static_cast<long long>(documentCount(sourceFile)), big, median(merges), runs);

    // Start-up's way of opening a library, then the switch to it from the same large library and from a small one.
    std::vector<double> startUps, fromBig, fromSmall;
    for (int run = 0; run < runs; ++run) {
        {
            Session session(other);
            probe(*session.form).catalogue().read(QStringLiteral("Syntax.ini"));
            QElapsedTimer timer;
            timer.start();
            probe(*session.form).session().open(QStringLiteral("codicarta.dat"));
            probe(*session.form).catalogueTree().BuildCatalogueTree();
            probe(*session.form).session().verify();
            startUps.push_back(ms(timer));
        }
        for (const QString& from : {target, small}) {
            FilePrompts prompts;
            QDir::setCurrent(from);
            TMainForm form(prompts, QDir::currentPath());
            form.FormCreate();
            prompts.file = otherFile;
            QElapsedTimer timer;
            timer.start();
            probe(form).databaseFiles().OpenOtherDatabase();
            (from == small ? fromSmall : fromBig).push_back(ms(timer));
            form.close();
            settingsfile::write(QDir(from).filePath(QStringLiteral("Codicarta.ini")), Settings());
        }
    }
    std::printf("open another library K=%d: start-up opens it (open, tree, full check) in median %.0f ms; switching to "
                "it takes median %.0f ms from another unchanged library of K=%d and %.0f ms from K=1; %d runs\n",
                big, median(startUps), median(fromBig), big, median(fromSmall), runs);
}

void benchSave(const QString& dir, int k, int runs)
{
    std::vector<double> saves, copies;
    {
        Session session(dir);
        TMainForm& form = *session.form;
        form.FormCreate();
        // Saving with the index of the documents' text in step, as it is once the window has started.
        probe(form).session().contentIndex().waitUntilSettled(600000);
        std::vector<QTreeWidgetItem*> nodes = documentNodes(probe(form).TreeView1());
        for (int i = 0; i < runs; ++i) {
            probe(form).documentView().OpenTreeNode(nodes[static_cast<size_t>(i) % nodes.size()]);
            probe(form).SynEdit1()->insert(QStringLiteral("x"));
            QProcess::execute(QStringLiteral("sync"), {});
            QElapsedTimer timer;
            timer.start();
            probe(form).documentView().SaveDocuments();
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
    probe(form).session().contentIndex().waitUntilSettled(600000);
    CatalogueEditor& editor = probe(form).catalogueEditor();
    QTreeWidget* tree = probe(form).TreeView1();
    std::vector<double> add, rename, remove, move, drag;
    for (int i = 0; i < runs; ++i) {
        QTreeWidgetItem* language = tree->topLevelItem(i + 1);
        QTreeWidgetItem* category = language->child(1);
        QElapsedTimer timer;

        probe(form).documentView().OpenTreeNode(category);
        timer.start();
        editor.addDocument();
        add.push_back(ms(timer));

        QTreeWidgetItem* document = category->child(1);
        probe(form).documentView().OpenTreeNode(document);
        editor.rename();
        timer.start();
        document->setText(0, QStringLiteral("Renamed %1").arg(i));
        rename.push_back(ms(timer));

        probe(form).documentView().OpenTreeNode(language);
        timer.start();
        editor.moveDown();
        move.push_back(ms(timer));

        probe(form).documentView().OpenTreeNode(category->child(2));
        timer.start();
        editor.dropOn(language->child(0));
        drag.push_back(ms(timer));

        probe(form).documentView().OpenTreeNode(category);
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
        probe(form).ApplyUiLanguage(UiLanguage::Chinese);
        chinese.push_back(ms(timer));
        timer.restart();
        probe(form).ApplyUiLanguage(UiLanguage::English);
        english.push_back(ms(timer));
    }
    std::printf("switch language (lng files found: %s): Chinese median %.2f ms, English median %.2f ms, %d runs\n",
                files > 0 ? "yes" : "no", median(chinese), median(english), runs);
}

// The login's password: making its hash, verifying an entry against it, and what a keystroke in the
// login dialog costs the window (the verification itself runs on a worker thread).
void benchPassword(int runs)
{
    std::vector<double> hash, verify, keystroke;
    const QString password = QStringLiteral("correct horse");
    QString stored;
    LoginCheck check;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        stored = passwordhash::storedForm(password);
        hash.push_back(ms(timer));
        timer.restart();
        passwordhash::verify(password, stored);
        verify.push_back(ms(timer));
        check.setRecord(QStringLiteral("user"), stored);
        timer.restart();
        check.check(QStringLiteral("user"), password);
        keystroke.push_back(ms(timer));
        while (check.isPending())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    std::printf("password (Argon2id, interactive limits): hash %.1f ms, verify %.1f ms, a keystroke's check returns "
                "in %.3f ms (medians of %d)\n",
                median(hash), median(verify), median(keystroke), runs);
}

// How long the login's check of an entry takes until its answer, with the right user name and with a wrong
// one: the two must not differ by more than noise, or the time would tell whether a name is right.
void benchLoginNames(int runs)
{
    const QString password = QStringLiteral("correct horse");
    LoginCheck check;
    check.setRecord(QStringLiteral("user"), passwordhash::storedForm(password));
    std::vector<double> right, wrong;
    for (int i = 0; i < 2 * runs; ++i) {
        const bool rightName = i % 2 == 0;
        QElapsedTimer timer;
        timer.start();
        check.check(rightName ? QStringLiteral("user") : QStringLiteral("someone"), QStringLiteral("wrong guess"));
        while (check.isPending())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        (rightName ? right : wrong).push_back(ms(timer));
    }
    std::printf("login check until its answer: right user name median %.1f ms, wrong user name median %.1f ms, "
                "ratio %.2f (%d each)\n",
                median(right), median(wrong), median(wrong) / std::max(median(right), 0.001), runs);
}

// Converting a library of the Windows program (a Jet file) of the given size into a library of this version.
void benchConvert(const QString& libs, int documents, int runs)
{
    JetReader::setProgram(QStringLiteral(JETREADER_PROGRAM));
    QDir().mkpath(libs);
    const QString source = QDir(libs).filePath(QStringLiteral("windows-%1.jet").arg(documents));
    if (!QFileInfo::exists(source)) {
        QProcess make;
        make.start(QStringLiteral(MAKE_OLD_LIBRARY_PATH),
                   {source, QString::number(documents), QStringLiteral("--windows")});
        if (!make.waitForFinished(600000) || make.exitCode() != 0) {
            std::fprintf(stderr, "make_old_library failed: %s\n", make.readAllStandardError().constData());
            return;
        }
    }
    std::vector<double> times;
    qint64 steps = 0;
    for (int run = 0; run < runs; ++run) {
        const QString path = QDir(libs).filePath(QStringLiteral("convert-%1.dat").arg(documents));
        for (const QString& old : QDir(libs).entryList({QStringLiteral("convert-*")}))
            QFile::remove(QDir(libs).filePath(old));
        QFile::copy(source, path);
        steps = 0;
        QElapsedTimer timer;
        timer.start();
        try {
            oldlibraries::convertWindowsLibrary(path, [&steps](qint64, qint64) {
                ++steps;
                return true;
            });
        } catch (const ModelError& error) {
            std::fprintf(stderr, "conversion failed: %s\n", qPrintable(error.message()));
            return;
        }
        times.push_back(ms(timer));
    }
    std::printf("convert a Windows-era library of %d documents (%.1f MB Jet): median %.0f ms over %d runs, read twice "
                "(copy, then check of every value); progress reported %lld times\n",
                documents, double(QFileInfo(source).size()) / (1 << 20), median(times), runs, steps);
}

int memoryProbe(const QString& dir)
{
    Session session(dir);
    session.form->FormCreate();
    session.form->show();
    QApplication::processEvents();
    std::printf("%ld\n", peakRssMb());
    // Then a few documents opened across the tree.
    std::vector<QTreeWidgetItem*> nodes = documentNodes(probe(*session.form).TreeView1());
    for (size_t i = 0; i < nodes.size(); i += std::max<size_t>(1, nodes.size() / 50))
        probe(*session.form).documentView().OpenTreeNode(nodes[i]);
    std::printf("%ld\n", peakRssMb());
    // Then a search that lists every document and folds the letter case of all titles and keywords.
    probe(*session.form).suiPageControl1()->setCurrentIndex(1);
    probe(*session.form).searchTab().SnEdit1()->setText(QStringLiteral("d"));
    QApplication::processEvents();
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
    if (args.size() == 3 && args[0] == QStringLiteral("--huge-probe"))
        return hugeProbe(args[1], args[2]);

    bool smoke = false;
    QString only;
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
        } else if (args[i] == QStringLiteral("--only") && i + 1 < args.size()) {
            only = args[++i];
        } else {
            std::fprintf(stderr,
                         "usage: codicarta_bench [--smoke] [--k 1,12,99] [--libs DIR] "
                         "[--only "
                         "start|select|search|content|quickfind|editing|memory|save|language|big|typing|hugeline|"
                         "optimize|databases|password|convert]\n");
            return 2;
        }
    }
    if (smoke)
        libs =
            QDir::temp().filePath(QStringLiteral("codicarta-bench-smoke-%1").arg(QCoreApplication::applicationPid()));

    const int runs = smoke ? 1 : 7;
    const auto wanted = [&only](const char* figure) { return only.isEmpty() || only == QLatin1String(figure); };
    for (const int k : ks) {
        const QString dir = ensureLibrary(libs, k);
        if (wanted("start")) {
            benchStart(dir, k, runs);
            benchStartWindow(dir, k, runs);
        }
        if (wanted("select"))
            benchSelect(dir, k, smoke ? 10 : 200);
        if (wanted("search"))
            benchSearch(dir, k, smoke);
        if (wanted("content") && (!smoke || k == ks.first()))
            benchContent(dir, k, smoke);
        if (wanted("quickfind"))
            benchQuickFind(dir, k, smoke);
        if (wanted("editing"))
            benchEditing(dir, k, smoke ? 1 : 7);
        if (wanted("memory")) {
            QProcess probe;
            probe.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--memory-probe"), dir});
            probe.waitForFinished(600000);
            const QList<QByteArray> peaks = probe.readAllStandardOutput().trimmed().split('\n');
            std::printf(
                "memory K=%d: peak RSS after start and tree %s MB; with some 50 documents opened %s MB; after a "
                "search listing every document %s MB\n",
                k, peaks.value(0).constData(), peaks.value(1).constData(), peaks.value(2).constData());
        }
        if (wanted("save") && (!smoke || k == ks.last()))
            benchSave(dir, k, smoke ? 1 : 3);
    }
    if (wanted("language"))
        benchLanguage(ensureLibrary(libs, ks.first()), smoke ? 1 : 20);
    if (wanted("big"))
        benchBigDocument(ensureBigLibrary(libs), smoke ? 1 : 5);
    if (wanted("typing"))
        benchTyping(ensureBigLibrary(libs), smoke ? 20 : 300);
    // Minutes per run: only when asked for by name.
    if (only == QLatin1String("hugeline")) {
        benchHuge(ensureLongLineLibrary(libs), "open 1MB line");
        benchHuge(ensureHugeLineLibrary(libs), "open 50MB line");
        benchHuge(ensureHugeLinesLibrary(libs), "open 50MB lines");
    }
    if (wanted("optimize") || wanted("databases"))
        benchOptimize(libs, ks.last(), smoke ? 1 : 3);
    if (wanted("databases"))
        benchDatabases(libs, ks.last(), smoke ? 1 : 12, smoke ? 1 : 3);
    if (wanted("password")) {
        benchPassword(smoke ? 1 : 9);
        benchLoginNames(smoke ? 1 : 9);
    }
    if (wanted("convert"))
        benchConvert(libs, smoke ? 300 : 10092, smoke ? 1 : 3);
    if (smoke)
        QDir(libs).removeRecursively();
    return 0;
}
