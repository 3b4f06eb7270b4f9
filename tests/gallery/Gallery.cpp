// Writes a picture of every window of the two programs in each of the five skins (English), and of each
// window once in Chinese, into the folder given as the first argument. The windows are the real ones, on a
// small library made in a temporary folder; scripts/gallery.sh builds and runs this.

#include "access/Login.h"
#include "access/SetPassword.h"
#include "common/LibraryFixture.h"
#include "common/MainFormProbe.h"
#include "editor/EditorCommands.h"
#include "editor/FontSelect.h"
#include "editor/ReplaceText.h"
#include "editor/SearchText.h"
#include "editor/SynColor.h"
#include "importer/ImporterForm.h"
#include "language/QtPrompts.h"
#include "search/QuickFind.h"
#include "search/SearchTab.h"
#include "settings/Option.h"
#include "settings/Skins.h"
#include "shell/About.h"
#include "shell/Commands.h"
#include "shell/Logo.h"
#include "shell/PopBtn.h"
#include "shell/SettingsDialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QTabWidget>
#include <QTest>
#include <QTextStream>
#include <QTimer>
#include <QTreeWidget>

#include <cstdio>

namespace {

// The entries other code here leans on: everyWindow opens the first document under C and Files,
// types "j" in the Search tab, which two of the join titles contain, and types "e" in Quick Find.
// The long title shows how a list copes with one.
const QList<Doc> kDocs = {
    {"C", "Files", "hello.c",
     "#include <stdio.h>\n\n/* Says hello. */\nint main(void)\n{\n    printf(\"hello\\n\");\n    return 0;\n}\n"},
    {"C", "Files", "list.c", "struct node { struct node* next; int value; };\n"},
    {"C", "Misc", "bits.c", "unsigned popcount(unsigned x) { return __builtin_popcount(x); }\n"},
    {"Query", "Joins", "inner join.sql", "SELECT a.id, b.name\nFROM a\nJOIN b ON b.id = a.b_id;\n"},
    {"Query", "Joins", "left join with a long title.sql", "SELECT 1;\n"},
    {"Notes", "Other", "readme", "Plain notes.\n"}};

// Holds the target folder and the running number of pictures. Both shot and menu bring a widget
// into a presentable state and then hand it to save, where the picture is made.
class Gallery
{
public:
    // mkpath also makes missing parent folders and accepts a folder that exists already.
    explicit Gallery(const QString& folder) : folder_(folder) { QDir().mkpath(folder); }

    // Renders the widget in the state it has now, so the caller sets tab, text and size first. A
    // picture of the same name from an earlier run is overwritten.
    void save(QWidget* window, const QString& name)
    {
        // Applies style sheet and font now; a menu that was never shown would otherwise be
        // measured without them.
        window->ensurePolished();
        // Carries out a pending layout at once, so the controls stand at their final places. A
        // window without a top-level layout is left as it is.
        if (window->layout())
            window->layout()->activate();
        QApplication::processEvents();
        const QImage image = window->grab().toImage();
        const QString path = QDir(folder_).filePath(name + QStringLiteral(".png"));
        // For PNG, quality 0 asks Qt for the strongest compression; the format is lossless, so the
        // picture loses nothing.
        if (!image.save(path, "PNG", 0))
            std::fprintf(stderr, "could not write %s\n", qPrintable(path));
        ++written_;
    }

    // Shows a window for its picture and hides it again.
    void shot(QWidget* window, const QString& name)
    {
        // Uses show, not exec, so no modal loop starts and the run goes on without a person
        // closing the window.
        window->show();
        QApplication::processEvents();
        save(window, name);
        window->hide();
    }

    // The menu is painted without being popped up. It therefore has to be given its size here, and
    // its first entry is made active so that the picture includes the highlight of the skin.
    void menu(QMenu* menu, const QString& name)
    {
        menu->ensurePolished();
        menu->adjustSize();
        if (!menu->actions().isEmpty())
            menu->setActiveAction(menu->actions().first());
        save(menu, name);
    }

    int written() const { return written_; }

private:
    QString folder_;
    int written_ = 0;
};

// The settings file the Importer reads, with this skin and language.
void writeImporterSettings(const QString& folder, const QString& skin, const QString& language)
{
    // Truncate drops the settings of the previous skin. If the file cannot be opened, the function
    // returns and the earlier settings stay in place.
    QFile file(QDir(folder).filePath(QStringLiteral("Codicarta.ini")));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    // Declared after the file, so it is destroyed before it and flushes its buffer while the file
    // is still open.
    QTextStream out(&file);
    out << "[Option]\n[Main]\nLanguage=" << language << "\nSkin=" << skin
        << "\nReadOnly=0\nWordWrap=1\nSplitterLeft=220\nPopWindowTop=205\nPopWindowLeft=666\n[Database]\n"
        << "Database=" << QDir(folder).filePath(QStringLiteral("lib.dat")) << "\n";
}

// Makes one box for each of four message kinds. The boxes are prepared directly instead of through
// the prompts, which supply just the style sheet of the current skin.
void messageBoxes(Gallery& gallery, Prompts& prompts, QWidget* parent, UiLanguage language, const QString& suffix)
{
    struct Box
    {
        const char* name;
        Message message;
    };
    // Long on purpose, so that the warning shows what the box does with a path of this length.
    const QString path = QStringLiteral("/home/user/Documents/Codicarta libraries/2026/projects/codicarta.dat");
    const Box boxes[] = {{"message-question", Message(Text::SaveChanges)},
                         {"message-information", Message(Text::ImportedInAll, {12})},
                         {"message-warning", Message(Text::FileNotFound, {path})},
                         {"message-error", Message(Text::ErrorOccurred, {QStringLiteral("disk I/O error")})}};
    for (const Box& box : boxes) {
        BilingualMessageBox dialog(parent);
        dialog.setStyleSheet(prompts.messageStyleSheet());
        // Both texts are handed over; the language argument decides which one the box shows.
        dialog.prepare(language, box.message.in(UiLanguage::English), box.message.in(UiLanguage::Chinese),
                       box.message.layout(), box.message.kind());
        gallery.shot(&dialog, QString::fromLatin1(box.name) + suffix);
    }
}

// Expects the skin and the language to be applied to the form already; the two arguments name the
// pictures and feed the settings of the Importer. The form is hidden again at the end.
void everyWindow(Gallery& gallery, Library& lib, TMainForm& form, const QString& skinName, UiLanguage language)
{
    // With the skin name WinXP and Chinese the suffix is "-winxp-chinese", giving
    // "main-winxp-chinese.png". The language part keeps the English picture of the same skin from
    // being overwritten.
    const QString suffix = QStringLiteral("-") + skinName.toLower() +
                           (language == UiLanguage::Chinese ? QStringLiteral("-chinese") : QString());
    MainFormProbe p = probe(form);

    // The main window with a document open, then with the Search tab.
    form.setWindowState(Qt::WindowNoState);
    // A fixed size makes the pictures of the skins comparable; the window state is set to normal
    // first so that this size holds.
    form.resize(900, 600);
    form.show();
    p.suiPageControl1()->setCurrentIndex(0);
    lib.open(lib.node(QStringLiteral("C"), QStringLiteral("Files"), 0));
    p.TreeView1()->expandAll();
    p.TreeView1()->setCurrentItem(lib.node(QStringLiteral("C"), QStringLiteral("Files"), 0));
    QApplication::processEvents();
    gallery.save(&form, QStringLiteral("main") + suffix);
    p.suiPageControl1()->setCurrentIndex(1);
    p.searchTab().SnEdit1()->setText(QStringLiteral("j"));
    // Called directly, so the results do not depend on what the edit field starts by itself.
    p.searchTab().SnEdit1Change();
    QApplication::processEvents();
    gallery.save(&form, QStringLiteral("search") + suffix);
    p.suiPageControl1()->setCurrentIndex(0);

    gallery.menu(p.commands().menu(Place::NewDropDown), QStringLiteral("new-dropdown") + suffix);
    gallery.menu(p.commands().menu(Place::OpenDropDown), QStringLiteral("open-dropdown") + suffix);
    gallery.menu(p.commands().menu(Place::Search), QStringLiteral("search-menu") + suffix);
    gallery.menu(p.commands().menu(Place::EditorMenu), QStringLiteral("editor-menu") + suffix);

    gallery.shot(p.dialogs().OptionForm(), QStringLiteral("options") + suffix);
    TSynColorForm* colours = p.dialogs().SynColorForm();
    colours->show();
    QApplication::processEvents();
    gallery.save(colours, QStringLiteral("syntax-color") + suffix);
    // The open list of a combo box is a window of its own and would be missing from a picture of
    // the dialog. It is grabbed separately while the dialog is visible; with no active popup this
    // picture is left out.
    colours->ComboBox3->showPopup();
    QApplication::processEvents();
    if (QWidget* popup = QApplication::activePopupWidget())
        gallery.save(popup, QStringLiteral("syntax-color-classes") + suffix);
    colours->ComboBox3->hidePopup();
    colours->hide();
    gallery.shot(p.dialogs().FontForm(), QStringLiteral("font") + suffix);
    gallery.shot(p.editing().SearchForm(), QStringLiteral("find-text") + suffix);
    gallery.shot(p.editing().ReplaceForm(), QStringLiteral("replace-text") + suffix);
    gallery.shot(p.AboutForm(), QStringLiteral("about") + suffix);
    gallery.shot(p.LoginForm(), QStringLiteral("login") + suffix);
    gallery.shot(p.SetPasswordForm(), QStringLiteral("set-password") + suffix);
    gallery.shot(p.PopForm(), QStringLiteral("drop-window") + suffix);
    // Quick Find with a letter typed and the documents it finds, the first one chosen.
    QuickFindWindow* quickFind = p.QuickFindForm();
    // Quick Find has its own way to open, so shot is not used. The text is set after opening, and
    // the events are processed before the picture is taken.
    quickFind->open();
    quickFind->edit()->setText(QStringLiteral("e"));
    QApplication::processEvents();
    gallery.save(quickFind, QStringLiteral("quick-find") + suffix);
    quickFind->hide();
    messageBoxes(gallery, lib.prompts, &form, language, suffix);

    // The Importer, a program of its own that reads the skin and language from the settings file.
    writeImporterSettings(lib.dir.path(), skinName,
                          language == UiLanguage::Chinese ? QStringLiteral("Chinese") : QStringLiteral("English"));
    QtPrompts importerPrompts;
    // Made after the settings file is written, since the skin and the language reach this window
    // through that file.
    importer::TImporterForm importer(lib.dir.path(), importerPrompts);
    importer.FormCreate();
    // The same words in every run, not the temporary folder's name.
    for (QLineEdit* edit : importer.findChildren<QLineEdit*>()) {
        if (edit->text().startsWith(lib.dir.path()))
            edit->setText(QStringLiteral("/home/user/Codicarta/lib.dat"));
    }
    gallery.shot(&importer, QStringLiteral("importer") + suffix);
    form.hide();
}

} // namespace

// Takes the pictures in English skin by skin, then the splash once, then the Chinese set in one
// skin. Without a folder argument it prints the usage and returns 2.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: codicarta_gallery <folder for the pictures>\n");
        return 2;
    }
    Gallery gallery(QString::fromLocal8Bit(argv[1]));
    Library lib(kDocs);
    TMainForm& form = lib.start();
    // Counts through the skin constants as consecutive numbers, so a skin outside the range from
    // MacOS to BlueGlass gets no picture.
    for (int skin = skins::MacOS; skin <= skins::BlueGlass; ++skin) {
        probe(form).skins().ApplySkin(skin);
        everyWindow(gallery, lib, form, skins::name(skin), UiLanguage::English);
    }
    // The start-up picture has one look and one language.
    TLogoForm splash;
    // Stopped before the window is shown, so that nothing tied to the timer happens while its
    // picture is taken.
    splash.timer()->stop();
    gallery.shot(&splash, QStringLiteral("splash"));

    probe(form).skins().ApplySkin(skins::WinXP);
    probe(form).ApplyUiLanguage(UiLanguage::Chinese);
    everyWindow(gallery, lib, form, skins::name(skins::WinXP), UiLanguage::Chinese);
    probe(form).ApplyUiLanguage(UiLanguage::English);
    // Puts an answer ready, so that a question on closing would not wait for a person.
    lib.prompts.answers = {Answer::No};
    lib.close();
    std::printf("%d pictures\n", gallery.written());
    return 0;
}
