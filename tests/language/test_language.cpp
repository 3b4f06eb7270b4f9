/*
 * Checks the two-language interface from single message boxes up to the whole program. The first
 * tests look at boxes, texts and outcomes, with QtPrompts for real boxes and ScriptedPrompts for
 * recorded ones. The middle ones write a language file, apply it with TMultiLanguages to a
 * TestForm and compare a snapshot of its texts before and after; TGenLangFile goes the other way
 * and writes such files. The last ones start the main window on a temporary library and switch the
 * language there. Language files find a control by its object name, so these names are part of
 * what is tested.
 */
#include "common/Fixtures.h"
#include "common/LanguageChecks.h"
#include "common/MainFormProbe.h"
#include "common/ScriptedPrompts.h"
#include "editor/FontSelect.h"
#include "language/IniFile.h"
#include "language/Mldesignutil.h"
#include "language/Multilanguages.h"
#include "language/QtPrompts.h"
#include "language/QtPropertyAccess.h"
#include "language/QtTranslations.h"
#include "language/TextCodec.h"
#include "language/Texts.h"
#include "language/UiLanguageSwitch.h"
#include "settings/Option.h"
#include "shell/About.h"
#include "shell/Commands.h"
#include "shell/Main.h"
#include "shell/SettingsDialogs.h"
#include "shell/StatusPanels.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFontDatabase>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <Qsci/qsciscintilla.h>
#include <memory>

namespace {

// A window with one control of each kind that language files reach, and a dialog it owns, which is a
// window of its own.
struct TestForm
{
    // Gives each control an object name and a design text. Tests compare against these texts, so
    // changing one here means changing the expectations too.
    TestForm()
    {
        window.setObjectName(QStringLiteral("TestForm"));
        window.setWindowTitle(QStringLiteral("Test"));
        auto* bar = new QMenuBar(&window);
        menu = bar->addMenu(QStringLiteral("&File"));
        menu->setObjectName(QStringLiteral("File1"));
        option = menu->addAction(QStringLiteral("&Option..."));
        option->setObjectName(QStringLiteral("Option2"));
        // A separator has no caption worth translating; it is named so that a test can check that
        // it is left out of a saved file.
        menu->addSeparator()->setObjectName(QStringLiteral("N1"));
        toolButton = named<QToolButton>("ToolButton4");
        toolButton->setToolTip(QStringLiteral("Save document"));
        button = named<QPushButton>("Button1");
        button->setText(QStringLiteral("OK"));
        label = named<QLabel>("Label1");
        label->setText(QStringLiteral("Name"));
        group = named<QGroupBox>("GroupBox1");
        group->setTitle(QStringLiteral("Drag text to"));
        edit = named<QLineEdit>("SnEdit1");
        edit->setText(QStringLiteral("keyword"));
        labeledEdit = named<QLineEdit>("LabeledEdit1");
        editLabel = named<QLabel>("EditCaption");
        editLabel->setText(QStringLiteral("User:"));
        // The buddy link ties the label to its edit field, so a key such as
        // LabeledEdit1.EditLabel.Caption can reach it. SnEdit1 has no such label and serves as the
        // counterexample.
        editLabel->setBuddy(labeledEdit);
        list = named<QListWidget>("ListBox1");
        list->addItems({QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three"), QStringLiteral("four"),
                        QStringLiteral("five")});
        combo = named<QComboBox>("ComboBox1");
        combo->addItems({QStringLiteral("Current"), QStringLiteral("New")});
        memo = named<QPlainTextEdit>("Memo1");
        memo->setPlainText(QStringLiteral("first\nsecond"));
        status = named<QStatusBar>("StatusBar1");
        for (const char* text : {"Ready", "Syntax", "Line 1"})
            new QLabel(QString::fromLatin1(text), status);
        tabs = named<QTabWidget>("suiPageControl1");
        // TabSheet1 gets the caption "Page 1", so object name and visible text differ and cannot
        // be mistaken for each other.
        for (const char* name : {"TabSheet1", "TabSheet2"}) {
            auto* page = new QWidget;
            page->setObjectName(QString::fromLatin1(name));
            tabs->addTab(page, QString::fromLatin1(name).replace(QStringLiteral("TabSheet"), QStringLiteral("Page ")));
        }
        editor = named<QsciScintilla>("SynEdit1");
        editor->setText(QStringLiteral("the document"));
        // Has the window as its parent but is a window itself, so its button must stay out of
        // reach of a file for TestForm.
        child = new QDialog(&window);
        child->setObjectName(QStringLiteral("ChildForm"));
        child->setWindowTitle(QStringLiteral("Child"));
        childButton = new QPushButton(QStringLiteral("Close"), child);
        childButton->setObjectName(QStringLiteral("Button2"));
    }

    // The window becomes the parent and owns the control; the returned pointer is for access. The
    // controls are not laid out, as these tests read texts and not positions.
    template <class W> W* named(const char* name)
    {
        auto* widget = new W(&window);
        widget->setObjectName(QString::fromLatin1(name));
        return widget;
    }

    // Every text a language file could change, by a short name.
    QMap<QString, QString> texts() const
    {
        // The keys are the names that the path tests use in their second column. Lists, combo box
        // and panels give one entry per line, so a text that lands at the wrong index is noticed.
        QMap<QString, QString> t;
        t[QStringLiteral("window")] = window.windowTitle();
        t[QStringLiteral("window hint")] = window.toolTip();
        t[QStringLiteral("menu")] = menu->title();
        t[QStringLiteral("action")] = option->text();
        t[QStringLiteral("tool hint")] = toolButton->toolTip();
        t[QStringLiteral("button")] = button->text();
        t[QStringLiteral("button hint")] = button->toolTip();
        t[QStringLiteral("label")] = label->text();
        t[QStringLiteral("group")] = group->title();
        t[QStringLiteral("edit")] = edit->text();
        t[QStringLiteral("edit label")] = editLabel->text();
        for (int i = 0; i < list->count(); ++i)
            t[QStringLiteral("list %1").arg(i)] = list->item(i)->text();
        for (int i = 0; i < combo->count(); ++i)
            t[QStringLiteral("combo %1").arg(i)] = combo->itemText(i);
        t[QStringLiteral("memo")] = memo->toPlainText();
        const QList<QLabel*> panels = status->findChildren<QLabel*>(Qt::FindDirectChildrenOnly);
        for (int i = 0; i < panels.size(); ++i)
            t[QStringLiteral("panel %1").arg(i)] = panels.at(i)->text();
        // A dynamic property, because QStatusBar has none of this name. Until it is set it reads
        // as an empty string.
        t[QStringLiteral("simple text")] = status->property("SimpleText").toString();
        t[QStringLiteral("tab 0")] = tabs->tabText(0);
        t[QStringLiteral("tab 1")] = tabs->tabText(1);
        t[QStringLiteral("editor")] = editor->text();
        t[QStringLiteral("child")] = child->windowTitle();
        t[QStringLiteral("child button")] = childButton->text();
        return t;
    }

    // Owns the controls the pointers below refer to, directly or through a parent in between, so
    // these must not be deleted separately.
    QWidget window;
    QMenu* menu;
    QAction* option;
    QToolButton* toolButton;
    QPushButton* button;
    QLabel* label;
    QGroupBox* group;
    QLineEdit* edit;
    QLineEdit* labeledEdit;
    QLabel* editLabel;
    QListWidget* list;
    QComboBox* combo;
    QPlainTextEdit* memo;
    QStatusBar* status;
    QTabWidget* tabs;
    QsciScintilla* editor;
    QDialog* child;
    QPushButton* childButton;
};

// The font a TMultiLanguages starts with. Its name still being there afterwards tells a test that
// no file was read.
const LanguageFont kDesignFont{QStringLiteral("Microsoft Sans Serif"), 9, 0};

// A start folder with settings naming the language, an empty catalogue and a one-document library, and
// the main window on it. The shipped language files reach it the way they reach any library.
class MainWindowLibrary
{
public:
    // Writes the files but does not start the window, so a test can add or change files in
    // between. The language goes into the settings as given; a word such as "none" leaves the
    // windows with their built texts.
    explicit MainWindowLibrary(const QByteArray& language = "English")
    {
        fixtures::writeAll(dir.filePath(QStringLiteral("Codicarta.ini")),
                           "[Option]\n[Main]\nLanguage=" + language +
                               "\nSkin=WinXP\nReadOnly=0\nWordWrap=1\nSplitterLeft=220\nPopWindowTop=205\n"
                               "PopWindowLeft=666\n[Database]\nDatabase=lib.dat\nSelectLanguage=Auto Select\n");
        fixtures::writeAll(dir.filePath(QStringLiteral("Syntax.ini")),
                           "[Syntax]\nLanguage[ 0]=C\nSynColor[ 0]=C/C++\n");
        // The path in the settings is relative, so the library has to lie in this same folder.
        fixtures::makeStore(dir.filePath(QStringLiteral("lib.dat")), {{"C", "Files", "Open a file", "fopen"}});
    }

    TMainForm& start()
    {
        // The library's folder is the working directory just while the window starts, and the old
        // one comes back afterwards. FirstPaintTasks is called by hand after FormCreate, because
        // the window is not shown here.
        const QString previous = QDir::currentPath();
        QDir::setCurrent(dir.path());
        form = std::make_unique<TMainForm>(prompts, dir.path());
        form->FormCreate();
        probe(*form).FirstPaintTasks();
        QDir::setCurrent(previous);
        return *form;
    }

    // With an empty name this is the lng folder itself, which some tests pass on or remove.
    QString lng(const QString& name) const { return dir.filePath(QStringLiteral("lng/") + name); }

    // The members are destroyed in reverse order: the form goes first, while the prompts it was
    // given and the folder still exist.
    QTemporaryDir dir;
    ScriptedPrompts prompts;
    std::unique_ptr<TMainForm> form;
};

// The text at a key "Component.Property" of a window, read the way the language files write it.
QString textAt(QtPropertyAccess& access, QWidget* window, const QString& key)
{
    // Splits at the first dot, so "StatusBar1.Panels.Panels[5].Text" gives the control StatusBar1
    // and the property "Panels.Panels[5].Text". The key must contain a dot.
    const qsizetype dot = key.indexOf(u'.');
    const QString name = key.left(dot);
    const QString property = key.mid(dot + 1);
    // A key may name the window itself, so this is tried before its components.
    if (name == window->objectName())
        return access.text(PropertyNode{window}, property);
    for (QObject* component : access.components(window)) {
        if (component->objectName() == name)
            return access.text(PropertyNode{component}, property);
    }
    // Returned in place of a text so that the comparison fails and prints which control was
    // missing.
    return QStringLiteral("<no control %1>").arg(name);
}

QStringList keysOf(const QList<IniFile::Entry>& entries)
{
    // Keeps the order of the file, so comparing two such lists compares the order of the entries
    // as well.
    QStringList keys;
    for (const IniFile::Entry& entry : entries)
        keys << entry.key;
    return keys;
}

} // namespace

class TestLanguage : public QObject
{
    Q_OBJECT

private slots:
    void messageBoxLayouts_data();
    void messageBoxLayouts();
    void buttonsAnswerByPositionAndClosingIsCancel_data();
    void buttonsAnswerByPositionAndClosingIsCancel();
    void everyKindOfBoxHasItsOwnIcon();
    void pathsStayWholeInTheBox();
    void languageIsReadWhenTheMessageIsShown();
    void errorBoxIsTheProgramsBox();
    void legacyTextIsDecoded();
    void everyTextHasBothLanguagesWithTheSameValues();
    void valuesAreFilledInEachLanguage();
    void outcomesAreToldAsTheyCame();

    void pathForms_data();
    void pathForms();
    void fileForms_data();
    void fileForms();
    void encodingIsDecidedForTheWholeFile_data();
    void encodingIsDecidedForTheWholeFile();
    void charsetLookup_data();
    void charsetLookup();
    void fontOfTheFile_data();
    void fontOfTheFile();
    void sameFileTwiceReadsOnce();
    void savedFileReadsBack();
    void savingKeepsOtherEntries();

    void chineseThenEnglishFollowTheFiles();
    void chineseLeavesNoEnglishCaption();
    void qtDialogsFollowTheLanguage();
    void shippedFilesMatchTheWindows_data();
    void shippedFilesMatchTheWindows();
    void storedLanguageIsAppliedAtStart_data();
    void storedLanguageIsAppliedAtStart();
    void withoutLanguageFilesOnlyMessagesChange();
    void aLibrarysOwnFilesAreKept();
    void developerCommandWritesTheFiles_data();
    void developerCommandWritesTheFiles();
};

// The buttons are listed from left to right. The first one is expected to be the default button
// and to have the focus.
void TestLanguage::messageBoxLayouts_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<int>("layout");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("buttons");

    const int en = int(UiLanguage::English), zh = int(UiLanguage::Chinese);
    QTest::newRow("OK en") << en << int(MessageLayout::Ok) << "Information"
                           << "Hello" << QStringList{"OK"};
    QTest::newRow("OK zh") << zh << int(MessageLayout::Ok) << "信息"
                           << "你好" << QStringList{"确定"};
    QTest::newRow("YesNo en") << en << int(MessageLayout::YesNo) << "Information"
                              << "Hello" << QStringList{"&Yes", "&No"};
    QTest::newRow("YesNo zh") << zh << int(MessageLayout::YesNo) << "信息"
                              << "你好" << QStringList{"是(&Y)", "否(&N)"};
    QTest::newRow("YesNoCancel en") << en << int(MessageLayout::YesNoCancel) << "Information"
                                    << "Hello" << QStringList{"&Yes", "&No", "&Cancel"};
    QTest::newRow("YesNoCancel zh") << zh << int(MessageLayout::YesNoCancel) << "信息"
                                    << "你好" << QStringList{"是(&Y)", "否(&N)", "取消(&C)"};
}

void TestLanguage::messageBoxLayouts()
{
    QFETCH(int, language);
    QFETCH(int, layout);
    QFETCH(QString, caption);
    QFETCH(QString, text);
    QFETCH(QStringList, buttons);

    BilingualMessageBox box;
    // A previous message with more buttons must not leave any behind.
    box.prepare(UiLanguage::English, QStringLiteral("before"), QStringLiteral("之前"), MessageLayout::YesNoCancel);
    box.prepare(UiLanguage(language), QStringLiteral("Hello"), QStringLiteral("你好"), MessageLayout(layout));
    QCOMPARE(box.windowTitle(), caption);
    QCOMPARE(box.text(), text);
    QStringList captions;
    const QList<QPushButton*> visible = box.visibleButtons();
    for (QPushButton* button : visible)
        captions << button->text();
    QCOMPARE(captions, buttons);
    QVERIFY(visible.first()->isDefault());

    box.show();
    // The focus is settled once the window is on the screen, so the check has to wait for that.
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QCOMPARE(QApplication::focusWidget(), visible.first());
    // Left to right: Button 1, 2, 3.
    for (qsizetype i = 1; i < visible.size(); ++i)
        QVERIFY(visible[i - 1]->geometry().right() < visible[i]->geometry().left());
}

// Below -1 the press column stands for keys: -2 Return, -3 N, -4 Y, -5 Alt+N, -6 C, and -7 Q
// followed by Y. Closing counts as Cancel even where the box has no Cancel button.
void TestLanguage::buttonsAnswerByPositionAndClosingIsCancel_data()
{
    QTest::addColumn<int>("layout");
    QTest::addColumn<int>("press"); // 0..2 a button, -1 closes the box
    QTest::addColumn<int>("answer");
    QTest::newRow("OK answers Yes") << int(MessageLayout::Ok) << 0 << int(Answer::Yes);
    QTest::newRow("YesNo No") << int(MessageLayout::YesNo) << 1 << int(Answer::No);
    QTest::newRow("YesNoCancel Cancel") << int(MessageLayout::YesNoCancel) << 2 << int(Answer::Cancel);
    QTest::newRow("closing YesNo") << int(MessageLayout::YesNo) << -1 << int(Answer::Cancel);
    QTest::newRow("closing OK") << int(MessageLayout::Ok) << -1 << int(Answer::Cancel);
    QTest::newRow("Enter takes button 1") << int(MessageLayout::YesNoCancel) << -2 << int(Answer::Yes);
    // The underlined letters answer alone, with or without Alt.
    QTest::newRow("N answers No") << int(MessageLayout::YesNoCancel) << -3 << int(Answer::No);
    QTest::newRow("Y answers Yes") << int(MessageLayout::YesNo) << -4 << int(Answer::Yes);
    QTest::newRow("Alt+N answers No") << int(MessageLayout::YesNo) << -5 << int(Answer::No);
    QTest::newRow("C answers Cancel") << int(MessageLayout::YesNoCancel) << -6 << int(Answer::Cancel);
    QTest::newRow("other letters do nothing, then Y") << int(MessageLayout::YesNoCancel) << -7 << int(Answer::Yes);
}

void TestLanguage::everyKindOfBoxHasItsOwnIcon()
{
    // Questions are every Yes/No box; failures and refusals say so by their icon.
    for (int t = 0; t < int(Text::Count); ++t) {
        // Runs up to the end marker Count, so a text added before it is checked without a change
        // here.
        const Text text = static_cast<Text>(t);
        const MessageKind kind = texts::kindOf(text);
        // ByLayout means that the kind is still to be derived from the buttons. kindOf has to
        // settle that, and the next check demands a question exactly where the layout is not a
        // lone OK.
        QVERIFY(kind != MessageKind::ByLayout);
        QCOMPARE(kind == MessageKind::Question, texts::entry(text).layout != MessageLayout::Ok);
    }
    QCOMPARE(texts::kindOf(Text::ErrorOccurred), MessageKind::Error);
    QCOMPARE(texts::kindOf(Text::FileNotFound), MessageKind::Warning);
    QCOMPARE(texts::kindOf(Text::Optimized), MessageKind::Information);

    // The second pair leaves the kind to the layout, and Yes/No makes it a question. The four
    // boxes therefore stand for information, question, warning and error.
    const std::pair<MessageLayout, MessageKind> boxes[] = {{MessageLayout::Ok, MessageKind::Information},
                                                           {MessageLayout::YesNo, MessageKind::ByLayout},
                                                           {MessageLayout::Ok, MessageKind::Warning},
                                                           {MessageLayout::Ok, MessageKind::Error}};
    QList<QImage> icons;
    for (const auto& [layout, kind] : boxes) {
        BilingualMessageBox box;
        box.prepare(UiLanguage::English, QStringLiteral("Text"), QStringLiteral("Text"), layout, kind);
        const QImage icon = box.icon()->pixmap().toImage();
        QVERIFY(!icon.isNull());
        QVERIFY(icon.width() >= 16);
        // Compares whole images, so each new icon must differ from the ones gathered before it.
        QVERIFY2(!icons.contains(icon), "two kinds share an icon");
        icons << icon;
        QCOMPARE(box.windowTitle(), QStringLiteral("Information"));
    }
}

void TestLanguage::pathsStayWholeInTheBox()
{
    const QFontMetrics metrics(QApplication::font());
    // Sixty repeated letters make the folder far wider than the 300 pixels allowed below, whatever
    // font the system uses.
    const QString folder = QStringLiteral("/home/user/Projects/") + QString(60, QLatin1Char('d'));
    const QString path = folder + QStringLiteral("/library.dat");
    // Takes its own copy of the text and removes the word joiners (U+2060), which are invisible
    // and would upset a comparison with plain text.
    const auto plain = [](QString shown) { return shown.remove(QChar(0x2060)); };

    // A short path is kept as it is, joined so that the line cannot break inside it.
    const QString shortShown =
        BilingualMessageBox::keepPathsWhole(QStringLiteral("File /tmp/a b.dat not found."), metrics, 400);
    // The path contains a blank, "/tmp/a b.dat", and still has to come through unchanged, as there
    // is room for it in 400 pixels.
    QCOMPARE(plain(shortShown), QStringLiteral("File /tmp/a b.dat not found."));
    QVERIFY(shortShown.contains(QStringLiteral("/\u2060t\u2060m\u2060p")));
    // A long one loses its middle and keeps its start and its file name.
    const QString longShown = plain(BilingualMessageBox::keepPathsWhole(
        QStringLiteral("File ") + path + QStringLiteral(" not found."), metrics, 300));
    // The start and the file name tell the reader most, so these two must survive the shortening;
    // the ellipsis U+2026 marks the gap.
    QVERIFY2(longShown.startsWith(QStringLiteral("File /home/")), qPrintable(longShown));
    QVERIFY2(longShown.endsWith(QStringLiteral("library.dat not found.")), qPrintable(longShown));
    QVERIFY(longShown.contains(QChar(0x2026)));
    // Section 1 between blanks is the shortened path alone, since this path has no blanks. Just
    // the path has to fit into 300 pixels, not the sentence around it.
    QVERIFY(metrics.horizontalAdvance(longShown.section(QLatin1Char(' '), 1, 1)) <= 300);

    // The box keeps the whole text for whoever reads it.
    BilingualMessageBox box;
    box.prepare(UiLanguage::English, QStringLiteral("File ") + path + QStringLiteral(" not found."), QString(),
                MessageLayout::Ok);
    // Shortening belongs to the display. text() still returns the message with its full path.
    QCOMPARE(box.text(), QStringLiteral("File ") + path + QStringLiteral(" not found."));
    box.show();
    // The extra 200 pixels leave room for what stands beside the text, such as the icon and the
    // margins.
    QVERIFY(box.width() <= BilingualMessageBox::MaximumTextWidth + 200);
}

void TestLanguage::buttonsAnswerByPositionAndClosingIsCancel()
{
    QFETCH(int, layout);
    QFETCH(int, press);
    QFETCH(int, answer);

    QtPrompts prompts;
    const QString look = QStringLiteral("QPushButton { color: #123456; }");
    prompts.setMessageStyleSheet(look);
    // Armed before the box is opened, because ShowBilingualMessage does not return until the box
    // is answered. The timer fires inside the modal loop and finds the box as the active modal
    // widget.
    QTimer::singleShot(0, [press, look] {
        auto* box = qobject_cast<BilingualMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(box);
        // Shows that the style sheet given to the prompts reaches the box they create.
        QCOMPARE(box->styleSheet(), look);
        // Numbers from 0 click the button at that position; the negative ones close the box or
        // press a key. The row's layout decides which buttons there are.
        if (press >= 0)
            box->visibleButtons().at(press)->click();
        else if (press == -1)
            box->close();
        else if (press == -2)
            QTest::keyClick(box, Qt::Key_Return);
        else if (press == -3)
            QTest::keyClick(box, Qt::Key_N);
        else if (press == -4)
            QTest::keyClick(box, Qt::Key_Y);
        else if (press == -5)
            QTest::keyClick(box, Qt::Key_N, Qt::AltModifier);
        else if (press == -6)
            QTest::keyClick(box, Qt::Key_C);
        else {
            // Q belongs to none of the buttons, so the box must still be visible afterwards. The Y
            // that follows ends the modal call.
            QTest::keyClick(box, Qt::Key_Q);
            QVERIFY(box->isVisible());
            QTest::keyClick(box, Qt::Key_Y);
        }
    });
    // Blocks until the timer above has answered the box, then returns that answer.
    QCOMPARE(int(prompts.ShowBilingualMessage(QStringLiteral("Q"), QStringLiteral("问"), MessageLayout(layout))),
             answer);
}

// The first message comes before a language source is set and is in English. The source reads a
// variable by reference, so changing that variable is enough for the next message to be Chinese.
void TestLanguage::languageIsReadWhenTheMessageIsShown()
{
    ScriptedPrompts prompts;
    UiLanguage current = UiLanguage::English;
    prompts.ShowBilingualMessage(QStringLiteral("a"), QStringLiteral("甲"), MessageLayout::Ok);
    prompts.setLanguageSource([&current] { return current; });
    current = UiLanguage::Chinese;
    prompts.ShowBilingualMessage(QStringLiteral("b"), QStringLiteral("乙"), MessageLayout::Ok);
    QCOMPARE(prompts.asked.at(0).language, UiLanguage::English);
    QCOMPARE(prompts.asked.at(1).language, UiLanguage::Chinese);
}

void TestLanguage::errorBoxIsTheProgramsBox()
{
    // An error no handler dealt with: the box's caption, its fixed words and its button in the interface
    // language, then the error's own text.
    QtPrompts prompts;
    prompts.setLanguageSource([] { return UiLanguage::Chinese; });
    QStringList seen;
    // showError blocks like the other boxes, so the timer reads the box from inside its loop and
    // clicks the button to let the call return. What it saw is compared afterwards.
    QTimer::singleShot(0, [&seen] {
        auto* box = qobject_cast<BilingualMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(box);
        seen << box->windowTitle() << box->text();
        for (QPushButton* button : box->visibleButtons())
            seen << button->text();
        box->visibleButtons().first()->click();
    });
    prompts.showError(QStringLiteral("disk I/O error"));
    QCOMPARE(seen, (QStringList{"信息", "出现错误，程序继续运行。\n\ndisk I/O error", "确定"}));
}

void TestLanguage::everyTextHasBothLanguagesWithTheSameValues()
{
    // The range holds the common Chinese characters. English texts must have none of them and
    // Chinese texts at least one, which exposes a text entered in the wrong language.
    const QRegularExpression cjk(QStringLiteral("[\\x{4e00}-\\x{9fff}]"));
    for (int i = 0; i < int(Text::Count); ++i) {
        const QString english = texts::in(UiLanguage::English, Text(i));
        const QString chinese = texts::in(UiLanguage::Chinese, Text(i));
        // The number and the English words go into the failure message, since the loop would
        // otherwise not say which text is at fault.
        const QByteArray which = QByteArray::number(i) + ": " + english.toUtf8();
        QVERIFY2(!english.trimmed().isEmpty() && !chinese.trimmed().isEmpty(), which.constData());
        QVERIFY2(!cjk.match(english).hasMatch(), which.constData());
        QVERIFY2(cjk.match(chinese).hasMatch(), which.constData()); // not an English text copied over
        // The list has to come back in ascending order, as the Chinese text may use the values in
        // another order than the English one. For three values it is 1, 2, 3 in both.
        const QList<int> values = texts::placeholders(english);
        QCOMPARE(texts::placeholders(chinese), values);
        for (int n = 0; n < values.size(); ++n) // %1 … %n, none left out
            QCOMPARE(values.at(n), n + 1);
    }
}

// Filling has to happen in one pass. The typed value is "%2 %1": if %1 were replaced first and the
// result searched again, the inserted "%2" would turn into the name of the setting.
void TestLanguage::valuesAreFilledInEachLanguage()
{
    ScriptedPrompts prompts;
    // A value that looks like a placeholder stays as typed; a text as a value follows the message's language;
    // numbers are written out.
    prompts.show(Text::NotWholeNumber, QStringLiteral("%2 %1"), Text::FontSize, 1, qint64(1638));
    // The values sit in another order in the Chinese text.
    prompts.show(Text::NotMadeFromTemplate, QStringLiteral("new.dat"), QStringLiteral("tpl.dll"), QStringLiteral("r"));
    QCOMPARE(prompts.asked.size(), 2);
    QCOMPARE(prompts.asked.at(0).english,
             QStringLiteral("\"%2 %1\" is not a valid font size: type a whole number from 1 to 1638."));
    QCOMPARE(prompts.asked.at(0).chinese, QStringLiteral("“%2 %1”不是有效的字号：请输入 1 到 1638 之间的整数。"));
    QCOMPARE(prompts.asked.at(1).english,
             QStringLiteral("The new database new.dat could not be made from the template tpl.dll.\n\nr"));
    QCOMPARE(prompts.asked.at(1).chinese, QStringLiteral("无法用模板 tpl.dll 建立新数据库 new.dat。\n\nr"));
    QCOMPARE(prompts.asked.at(1).layout, MessageLayout::Ok);
    // With a single value just %1 is replaced, giving "a%3 %2". Placeholders that have no value
    // stay as written.
    QCOMPARE(texts::fill(QStringLiteral("%1%3 %2"), {QStringLiteral("a")}), QStringLiteral("a%3 %2"));
}

// report returns true for a done outcome and false for a refused or failed one, whether or not
// there is something to tell. An outcome without message or reason stays silent.
void TestLanguage::outcomesAreToldAsTheyCame()
{
    ScriptedPrompts prompts;
    QVERIFY(prompts.report(Outcome::done()));
    QVERIFY(!prompts.report(Outcome::refused()));
    QVERIFY(prompts.asked.isEmpty() && prompts.errors.isEmpty());

    // A failure's message takes the system's reason as its last value; without a message the reason goes to the
    // error box alone.
    QVERIFY(!prompts.report(
        Outcome::failed(Message(Text::FileNotRead, {QStringLiteral("a.txt")}), QStringLiteral("Permission denied"))));
    QVERIFY(!prompts.report(Outcome::failed(QStringLiteral("disk I/O error"))));
    QVERIFY(prompts.report(Outcome::done(Message(Text::Optimized))));
    QVERIFY(!prompts.report(Outcome::refused(Message(Text::NoLibraryOpen))));
    // The messages are the unreadable file, the optimized database and the missing library, in
    // that order. The failure that had a reason but no message went to the errors instead.
    QCOMPARE(prompts.asked.size(), 3);
    QCOMPARE(prompts.asked.at(0).english, QStringLiteral("The file a.txt could not be read.\n\nPermission denied"));
    QCOMPARE(prompts.asked.at(0).chinese, QStringLiteral("无法读取文件 a.txt。\n\nPermission denied"));
    QCOMPARE(prompts.asked.at(1).english, QStringLiteral("The database has been optimized."));
    QCOMPARE(prompts.asked.at(2).english, QStringLiteral("No database is open."));
    QCOMPARE(prompts.errors, QStringList{QStringLiteral("disk I/O error")});
}

// Plain ASCII comes through as it is, a UTF-8 byte-order mark is recognised and dropped, and the
// last bytes, which are not valid UTF-8, are read as GBK.
void TestLanguage::legacyTextIsDecoded()
{
    QCOMPARE(textcodec::decode("plain"), QStringLiteral("plain"));
    QCOMPARE(textcodec::decode("\xEF\xBB\xBF\xE4\xB8\xAD"), QStringLiteral("中"));
    QCOMPARE(textcodec::decode("\xD6\xD0\xCE\xC4"), QStringLiteral("中文"));
}

// An empty second column means that the entry must be ignored without a trace. The accepted forms
// come first, followed by the malformed or unreachable ones.
void TestLanguage::pathForms_data()
{
    QTest::addColumn<QByteArray>("entry");
    QTest::addColumn<QString>("changed"); // the text that changes, or none
    QTest::addColumn<QString>("value");

    // The key names are ASCII, while the expected values contain Chinese and are read as UTF-8.
    const auto row = [](const char* name, const char* entry, const char* changed, const char* value) {
        QTest::newRow(name) << QByteArray(entry) << QString::fromLatin1(changed) << QString::fromUtf8(value);
    };
    row("window caption", "TestForm.Caption=测试", "window", "测试");
    row("menu caption", "File1.Caption=文件(&F)", "menu", "文件(&F)");
    row("action caption", "Option2.Caption=选项(&O)...", "action", "选项(&O)...");
    row("tool button hint", "ToolButton4.Hint=保存文档", "tool hint", "保存文档");
    row("button caption", "Button1.Caption=确定", "button", "确定");
    row("label caption", "Label1.Caption=名称", "label", "名称");
    row("group box caption", "GroupBox1.Caption=拖放到", "group", "拖放到");
    row("edit text", "SnEdit1.Text=关键字", "edit", "关键字");
    row("tab page caption", "TabSheet2.Caption=搜索", "tab 1", "搜索");
    // A path of three steps: the edit field, the label attached to it, and the label's caption.
    row("object property", "LabeledEdit1.EditLabel.Caption=用户:", "edit label", "用户:");
    row("list line", "ListBox1.Items.Strings[3]=四", "list 3", "四");
    // The word before the index is not checked; the index alone picks the line.
    row("list line, any word", "ListBox1.Items.Whatever[0]=一", "list 0", "一");
    row("combo box line", "ComboBox1.Items.Strings[1]=新建", "combo 1", "新建");
    // The memo is one text, so its second line is replaced while "first" stays in front of it.
    row("memo line", "Memo1.Lines.String[1]=第二", "memo", "first\n第二");
    // Index 2 is the third of the three panels; a later row uses 3, one past the end.
    row("collection item", "StatusBar1.Panels.Panels[2].Text=第 1 行", "panel 2", "第 1 行");
    row("status bar simple text", "StatusBar1.SimpleText=就绪", "simple text", "就绪");
    row("keys in any letter case", "toolbutton4.HINT=保存", "tool hint", "保存");
    row("value trimmed", "Button1.Caption=   好   ", "button", "好");

    // The list has five lines, so the valid indexes run from 0 to 4.
    row("list index beyond the list", "ListBox1.Items.Strings[7]=x", "", "");
    row("list index below 0", "ListBox1.Items.Strings[-1]=x", "", "");
    row("list index not a number", "ListBox1.Items.Strings[x]=x", "", "");
    row("list without index", "ListBox1.Items.Strings=x", "", "");
    row("collection index beyond", "StatusBar1.Panels.Panels[3].Text=x", "", "");
    row("collection item property unknown", "StatusBar1.Panels.Panels[0].Colour=x", "", "");
    row("unknown component", "Nobody.Caption=x", "", "");
    row("unknown property", "Button1.Colour=x", "", "");
    row("property of a property that is text", "Button1.Caption.Text=x", "", "");
    // The caption of a window can be set from a file, but its hint cannot.
    row("window property other than Caption", "TestForm.Hint=x", "", "");
    row("empty value", "Button1.Caption=", "", "");
    row("key without a path", "Button1=x", "", "");
    // Button2 exists, but in the child dialog, which would need a section and a file of its own.
    row("control of another window", "Button2.Caption=x", "", "");
    // The editor holds the user's document, so a language file must not be able to overwrite it.
    row("the document is never replaced", "SynEdit1.Text=x", "", "");
    row("edit without a label", "SnEdit1.EditLabel.Caption=x", "", "");
}

void TestLanguage::pathForms()
{
    QFETCH(QByteArray, entry);
    QFETCH(QString, changed);
    QFETCH(QString, value);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("TestFormChn.lng"));
    fixtures::writeAll(path, "[TestForm]\n" + entry + "\n");
    TestForm form;
    // Snapshot of the design texts. The expected change is made in this copy and the whole map is
    // compared, so an entry that also touches a second control fails the test.
    QMap<QString, QString> expected = form.texts();
    if (!changed.isEmpty()) {
        // Guards against a misspelt name in the data, for which the assignment below would quietly
        // add a new entry.
        QVERIFY(expected.contains(changed));
        expected[changed] = value;
    }
    QtPropertyAccess access;
    TMultiLanguages languages(&form.window, access, kDesignFont);
    languages.SetLanguageFile(path);
    QCOMPARE(form.texts(), expected);
}

// The font name shows how far reading got: the design font means that no file was read, and the
// default 新宋体 means that a file was read but named no font.
void TestLanguage::fileForms_data()
{
    QTest::addColumn<QByteArray>("bytes"); // "missing" and "folder" make no file
    QTest::addColumn<QString>("button");   // Button1's caption afterwards
    QTest::addColumn<QString>("fontName"); // the component's font name afterwards

    const QString design = QStringLiteral("OK");
    const QString designFont = kDesignFont.name;
    const QString defaultFont = QStringLiteral("新宋体");
    QTest::newRow("no file") << QByteArray("missing") << design << designFont;
    QTest::newRow("a folder of that name") << QByteArray("folder") << design << designFont;
    QTest::newRow("empty file") << QByteArray() << design << defaultFont;
    // The font comes from the General section and applies even if the file says nothing about this
    // window.
    QTest::newRow("no section of the window")
        << QByteArray("[General]\nFontName=Arial\n[OtherForm]\nButton1.Caption=x\n") << design
        << QStringLiteral("Arial");
    QTest::newRow("empty section") << QByteArray("[TestForm]\n[Next]\nButton1.Caption=x\n") << design << defaultFont;
    QTest::newRow("section name in any case")
        << QByteArray("[testform]\nButton1.Caption=好\n") << QStringLiteral("好") << defaultFont;
    QTest::newRow("legacy GBK bytes") << QByteArray("[TestForm]\r\nButton1.Caption=\xD6\xD0\xCE\xC4\r\n")
                                      << QStringLiteral("中文") << defaultFont;
    QTest::newRow("UTF-8 with byte-order mark")
        << QByteArray("\xEF\xBB\xBF[TestForm]\nButton1.Caption=\xE5\xA5\xBD\n") << QStringLiteral("好") << defaultFont;
    // Keys are compared without regard to letter case, so the two lines are the same key and the
    // later one is ignored.
    QTest::newRow("duplicated key: the first counts")
        << QByteArray("[TestForm]\nButton1.Caption=first\nbutton1.caption=second\n") << QStringLiteral("first")
        << defaultFont;
    QTest::newRow("duplicated section: the first counts")
        << QByteArray("[TestForm]\nButton1.Caption=first\n[TestForm]\nButton1.Caption=second\n")
        << QStringLiteral("first") << defaultFont;
    // The header lacks its closing bracket and still opens the section. The comment line and the
    // line with an empty key are skipped, and the value is split at the first equals sign, so
    // "a=b" stays whole.
    QTest::newRow("comments and stray lines")
        << QByteArray("junk\n[TestForm\n;Button1.Caption=comment\n=x\nButton1.Caption=a=b\n") << QStringLiteral("a=b")
        << defaultFont;

    // The entry that matters stands at the start; the filler names controls that do not exist. The
    // growing size serves as a number, so the filler keys differ from one another.
    QByteArray large = "[General]\nFontName=Arial\n[TestForm]\nButton1.Caption=大\n";
    while (large.size() < 1024 * 1024)
        large += "Nobody" + QByteArray::number(large.size()) + ".Caption=something that is not there\n";
    QTest::newRow("1 MB file") << large << QStringLiteral("大") << QStringLiteral("Arial");
    QByteArray binary(256 * 1024, Qt::Uninitialized);
    // A fixed seed gives the same bytes in each run, so a failure can be repeated. Noise without a
    // section for this window must leave the caption alone.
    QRandomGenerator random(42);
    for (char& byte : binary)
        byte = static_cast<char>(random.bounded(256));
    QTest::newRow("binary file") << binary << design << defaultFont;
}

void TestLanguage::fileForms()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, button);
    QFETCH(QString, fontName);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("TestFormChn.lng"));
    // Two words in the bytes column are instructions and not content: "folder" makes a folder of
    // the file's name, and "missing" makes nothing.
    if (bytes == "folder")
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("TestFormChn.lng")));
    else if (bytes != "missing")
        fixtures::writeAll(path, bytes);
    TestForm form;
    QMap<QString, QString> expected = form.texts();
    expected[QStringLiteral("button")] = button;

    QtPropertyAccess access;
    TMultiLanguages languages(&form.window, access, kDesignFont);
    languages.SetLanguageFile(path);
    // The path is remembered even if there was no file to read.
    QCOMPARE(languages.LanguageFile(), path);
    QCOMPARE(form.texts(), expected);
    QCOMPARE(languages.FontName(), fontName);
}

// One undecodable value must not tip the decision for the whole file. Label and group stand beside
// the button to show that their text is still read in the right encoding.
void TestLanguage::encodingIsDecidedForTheWholeFile_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("texts"); // the label, the button and the group afterwards

    // The same three entries in each encoding: 名称, 确定 and 拖放到.
    const auto file = [](const char* label, const char* button, const char* group) {
        // The button is written last, so that cutting the end of the file hits its value and
        // leaves the other two intact.
        return "[TestForm]\r\nLabel1.Caption=" + QByteArray(label) + "\r\nGroupBox1.Caption=" + QByteArray(group) +
               "\r\nButton1.Caption=" + QByteArray(button) + "\r\n";
    };
    const char* utf8Label = "\xE5\x90\x8D\xE7\xA7\xB0";
    const char* utf8Group = "\xE6\x8B\x96\xE6\x94\xBE\xE5\x88\xB0";
    const char* gbkLabel = "\xC3\xFB\xB3\xC6";
    const char* gbkGroup = "\xCD\xCF\xB7\xC5\xB5\xBD";
    const QStringList all{"名称", "确定", "拖放到"};
    // A value that cannot be decoded is skipped: the button keeps its caption, the others are read.
    const QStringList withoutButton{"名称", "OK", "拖放到"};

    QTest::newRow("UTF-8") << file(utf8Label, "\xE7\xA1\xAE\xE5\xAE\x9A", utf8Group) << all;
    // The byte FF does not occur in UTF-8. The rest of the file is still taken as UTF-8, and just
    // this caption is dropped.
    QTest::newRow("UTF-8 with one bad byte")
        << file(utf8Label, "\xE7\xA1\xAE\xFF\xE5\xAE\x9A", utf8Group) << withoutButton;
    // The file ends inside the button's second character.
    QTest::newRow("UTF-8 cut inside a character")
        << file(utf8Label, "\xE7\xA1\xAE\xE5\xAE", utf8Group).chopped(2) << withoutButton;
    QTest::newRow("UTF-8 with byte-order mark")
        << "\xEF\xBB\xBF" + file(utf8Label, "\xE7\xA1\xAE\xE5\xAE\x9A", utf8Group) << all;
    QTest::newRow("GBK") << file(gbkLabel, "\xC8\xB7\xB6\xA8", gbkGroup) << all;
    // FF cannot be the second byte of a GBK character, so the button's value is skipped in this
    // encoding too.
    QTest::newRow("GBK with one bad byte") << file(gbkLabel, "\xC8\xB7\xB6\xFF", gbkGroup) << withoutButton;
    QTest::newRow("GB18030 four-byte character")
        << file(gbkLabel, "\x95\x32\x82\x36", gbkGroup) << QStringList{"名称", "\U00020000", "拖放到"};
    // A lone byte above ASCII makes its own value unreadable; the plain English values around it
    // are unaffected.
    QTest::newRow("English with a stray byte")
        << QByteArray("[TestForm]\nLabel1.Caption=Name\nButton1.Caption=Caf\xE9\nGroupBox1.Caption=Group\n")
        << QStringList{"Name", "OK", "Group"};
}

void TestLanguage::encodingIsDecidedForTheWholeFile()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, texts);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("TestFormChn.lng"));
    fixtures::writeAll(path, bytes);
    TestForm form;
    QtPropertyAccess access;
    TMultiLanguages languages(&form.window, access, kDesignFont);
    languages.SetLanguageFile(path);
    QCOMPARE((QStringList{form.label->text(), form.button->text(), form.group->title()}), texts);
}

// A name or a number from 0 to 255 is accepted, in capital or small letters. The rest, including
// an empty string, 256 and digits with a sign, gives 1.
void TestLanguage::charsetLookup_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("code");
    QTest::newRow("name") << "GB2312_CHARSET" << 134;
    QTest::newRow("name in small letters") << "gb2312_charset" << 134;
    QTest::newRow("named set in digits") << "134" << 134;
    QTest::newRow("first") << "ANSI_CHARSET" << 0;
    QTest::newRow("last") << "oem_charset" << 255;
    QTest::newRow("number without a name") << "7" << 7;
    QTest::newRow("unknown name") << "KLINGON_CHARSET" << 1;
    QTest::newRow("empty") << "" << 1;
    QTest::newRow("beyond the table") << "256" << 1;
    QTest::newRow("negative") << "-1" << 1;
    QTest::newRow("digits with a sign") << "+134" << 1;
}

void TestLanguage::charsetLookup()
{
    QFETCH(QString, name);
    QFETCH(int, code);
    QCOMPARE(TMultiLanguages::StringToCharset(name), code);
    // Every entry of the table reads back as its own number.
    for (int i = 0; i < 256; ++i)
        QCOMPARE(TMultiLanguages::StringToCharset(TGenLangFile::GetCharsetName(i)), i);
    QCOMPARE(TGenLangFile::GetCharsetName(134), QStringLiteral("GB2312_CHARSET"));
    QCOMPARE(TGenLangFile::GetCharsetName(3), QStringLiteral("3"));
}

// A windowSize of -1 stands for the size the window was built with, used where the size in the
// file would be unreadable.
void TestLanguage::fontOfTheFile_data()
{
    QTest::addColumn<QByteArray>("general");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("charset");
    QTest::addColumn<int>("windowSize"); // the window's font size afterwards

    // Taken from the running system, so there is a font that is certain to exist. The other rows
    // name 新宋体, which may or may not be installed.
    const QByteArray installed = QFontDatabase::families().first().toUtf8();
    QTest::newRow("no General section") << QByteArray() << "新宋体" << 10 << 134 << 10;
    QTest::newRow("installed font") << "[General]\nFontName=" + installed + "\nFontSize=12\nFontCharset=ANSI_CHARSET\n"
                                    << QString::fromUtf8(installed) << 12 << 0 << 12;
    QTest::newRow("size not a number") << QByteArray("[General]\nFontSize=big\nFontCharset=204\n") << "新宋体" << 10
                                       << 204 << 10;
    // FontSize still reports the 1 from the file, but the window does not take it over.
    QTest::newRow("unreadably small size") << QByteArray("[General]\nFontSize=1\n") << "新宋体" << 1 << 134 << -1;
    QTest::newRow("unknown charset") << QByteArray("[General]\nFontCharset=Klingon\n") << "新宋体" << 10 << 1 << 10;
}

void TestLanguage::fontOfTheFile()
{
    QFETCH(QByteArray, general);
    QFETCH(QString, name);
    QFETCH(int, size);
    QFETCH(int, charset);
    QFETCH(int, windowSize);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("TestFormChn.lng"));
    fixtures::writeAll(path, general + "[TestForm]\nButton1.Caption=确定\n");
    TestForm form;
    // Read before the file is applied; afterwards the original size could no longer be asked for.
    const int designSize = form.window.font().pointSize();
    QtPropertyAccess access;
    TMultiLanguages languages(&form.window, access, kDesignFont);
    languages.SetLanguageFile(path);
    QCOMPARE(languages.FontName(), name);
    QCOMPARE(languages.FontSize(), size);
    QCOMPARE(languages.Charset(), charset);

    // The window takes the font where it exists; where it does not, the interface stays readable in Chinese.
    const QFont font = form.window.font();
    QCOMPARE(font.pointSize(), windowSize < 0 ? designSize : windowSize);
    // The outcome depends on the machine: an installed family has to be used, and a missing one
    // must be replaced by another instead of being set by name.
    if (QFontDatabase::hasFamily(name))
        QCOMPARE(font.family(), name);
    else
        QVERIFY(font.family() != name);
    // Checked just where the system has a font for Simplified Chinese. U+786E is the first
    // character of the button's caption 确定, and the button's font must be able to draw it.
    if (!QFontDatabase::families(QFontDatabase::SimplifiedChinese).isEmpty())
        QVERIFY(QFontMetrics(form.button->font()).inFontUcs4(U'\u786E'));
}

// The path decides whether a file is read. Setting the same path again does nothing, even if the
// content has changed in the meantime, so new content is picked up after a different path was set.
void TestLanguage::sameFileTwiceReadsOnce()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("TestFormChn.lng"));
    const QString other = dir.filePath(QStringLiteral("OtherChn.lng"));
    fixtures::writeAll(path, "[General]\nFontName=First\n[TestForm]\nButton1.Caption=one\n");
    fixtures::writeAll(other, "[General]\nFontName=Other\n");
    TestForm form;
    QtPropertyAccess access;
    TMultiLanguages languages(&form.window, access, kDesignFont);
    languages.SetLanguageFile(path);
    QCOMPARE(form.button->text(), QStringLiteral("one"));

    fixtures::writeAll(path, "[General]\nFontName=Second\n[TestForm]\nButton1.Caption=two\n");
    // Put back by hand: if the second call applied the file again, the caption would become "one"
    // or "two" instead of staying OK.
    form.button->setText(QStringLiteral("OK"));
    languages.SetLanguageFile(path);
    QCOMPARE(languages.FontName(), QStringLiteral("First"));
    QCOMPARE(form.button->text(), QStringLiteral("OK"));

    // Another path in between makes the first one new again.
    languages.SetLanguageFile(other);
    languages.SetLanguageFile(path);
    QCOMPARE(languages.FontName(), QStringLiteral("Second"));
    QCOMPARE(form.button->text(), QStringLiteral("two"));
}

void TestLanguage::savedFileReadsBack()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("TestFormEng.txt"));
    TestForm form;
    // Three new lines replace the five of the design, so the indexes in the saved file can be
    // checked in full.
    form.list->clear();
    form.list->addItems({QStringLiteral("alpha"), QStringLiteral("beta"), QStringLiteral("gamma")});
    form.status->setProperty("SimpleText", QStringLiteral("Simple"));
    const QMap<QString, QString> design = form.texts();

    QtPropertyAccess access;
    TGenLangFile generator(access);
    generator.SaveFormLanguage(&form.window, path);

    const QString text = QString::fromUtf8(fixtures::readAll(path));
    // A new file starts with the General and Strings sections, and the section of the window
    // follows. The order and the line ends are part of the comparison.
    QVERIFY2(
        text.startsWith(QStringLiteral("[General]\nTitle=\nFontName=Microsoft Sans Serif\nFontCharset=ANSI_CHARSET\n"
                                       "FontSize=9\n[Strings]\nstring=在这一段你加入自己的字串\n[TestForm]\n")),
        qPrintable(text));
    // load returns an optional that is dereferenced at once, which relies on the file having just
    // been written.
    const IniFile file = *IniFile::load(path);
    const QStringList keys = keysOf(file.entries(QStringLiteral("TestForm")));
    const QString section = QStringLiteral("TestForm");
    // A list box of three lines: three entries with the indexes 0, 1 and 2.
    QCOMPARE(keys.filter(QStringLiteral("ListBox1.Items")),
             QStringList({"ListBox1.Items.Strings[0]", "ListBox1.Items.Strings[1]", "ListBox1.Items.Strings[2]"}));
    QCOMPARE(file.value(section, QStringLiteral("ListBox1.Items.Strings[2]")), QStringLiteral("gamma"));
    // A status bar: its simple text and one entry per panel.
    QCOMPARE(keys.filter(QStringLiteral("StatusBar1.")),
             QStringList({"StatusBar1.Hint", "StatusBar1.SimpleText", "StatusBar1.Panels.Panels[0].Text",
                          "StatusBar1.Panels.Panels[1].Text", "StatusBar1.Panels.Panels[2].Text"}));
    QCOMPARE(file.value(section, QStringLiteral("StatusBar1.SimpleText")), QStringLiteral("Simple"));
    QCOMPARE(file.value(section, QStringLiteral("StatusBar1.Panels.Panels[1].Text")), QStringLiteral("Syntax"));
    // Caption, Hint and Text where a control has them, empty ones included; no separator, no control of
    // another window, no text of the document.
    for (const char* key : {"TestForm.Caption", "TestForm.Hint", "File1.Caption", "Option2.Caption", "Button1.Caption",
                            "Button1.Hint", "SnEdit1.Text", "TabSheet1.Caption", "ComboBox1.Items.Strings[1]",
                            "Memo1.Lines.String[1]", "EditCaption.Caption"})
        QVERIFY2(keys.contains(QString::fromLatin1(key)), key);
    // A memo is saved line by line and therefore has no Text entry. The prefixes end in a dot
    // where a whole control must be absent.
    for (const char* name : {"N1.", "Button2.", "ChildForm.", "SynEdit1.Text", "Memo1.Text", "Option2.Hint"})
        QVERIFY2(keys.filter(QString::fromLatin1(name)).isEmpty(), name);

    // Everything changed, then read back: the window is as it was.
    for (QLabel* panel : form.status->findChildren<QLabel*>())
        panel->setText(QStringLiteral("changed"));
    for (QObject* component : access.components(&form.window)) {
        for (const QString& property : {QStringLiteral("Caption"), QStringLiteral("Text")}) {
            // Asks first whether the component has the property as a string, since setting is
            // meaningful just for those.
            if (access.member(PropertyNode{component}, property) == PropertyAccess::Member::String)
                access.setText(PropertyNode{component}, property, QStringLiteral("changed"));
        }
    }
    // The lines of a list are neither a Caption nor a Text, so the loop does not reach them. One
    // is changed by hand to see it restored.
    form.list->item(1)->setText(QStringLiteral("changed"));
    form.window.setWindowTitle(QStringLiteral("changed"));
    TMultiLanguages languages(&form.window, access, kDesignFont);
    languages.SetLanguageFile(path);
    // The snapshot from before saving must come back in full, which ties the writer and the reader
    // together.
    QCOMPARE(form.texts(), design);
}

// Saving into an existing file updates it in place. The comment, the foreign key and the other
// section stay, the old key keeps its spelling with a new value, and new entries go to the end of
// the window's section.
void TestLanguage::savingKeepsOtherEntries()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("TestFormEng.txt"));
    fixtures::writeAll(path, "; translated by hand\n[TestForm]\nbutton1.caption=old\nKeep.Me=yes\n\n[Other]\nx=1\n");
    TestForm form;
    QtPropertyAccess access;
    TGenLangFile generator(access);
    generator.SaveFormLanguage(&form.window, path);

    const QString text = QString::fromUtf8(fixtures::readAll(path));
    QVERIFY2(text.startsWith(QStringLiteral("; translated by hand\n[TestForm]\nbutton1.caption=OK\nKeep.Me=yes\n")),
             qPrintable(text));
    QVERIFY(text.endsWith(QStringLiteral("\n\n[Other]\nx=1\n")));
    // The General section is not added to a file that exists already without one.
    QVERIFY(!text.contains(QStringLiteral("[General]")));
    // The search text leaves out the first letter, so it finds "Caption=OK" and "caption=OK"
    // alike. One hit means that the old entry was updated and no second one written.
    QCOMPARE(text.count(QStringLiteral("aption=OK")), 1);
}

// Takes the language files themselves as the expectation: after each switch, the entries of a
// window's section must equal what its controls show. New entries in the files are thus covered
// without a change here.
void TestLanguage::chineseThenEnglishFollowTheFiles()
{
    MainWindowLibrary lib;
    TMainForm& form = lib.start();
    QtPropertyAccess access;
    // Every switched window has both files, and the two languages translate the same texts.
    struct Files
    {
        QWidget* window;
        IniFile chinese;
        IniFile english;
    };
    QList<Files> files;
    // Goes through the windows registered for switching and builds the file names from their
    // object names, such as MainFormChn.lng and MainFormEng.lng.
    for (QWidget* window : probe(form).languages().windows()) {
        const QString name = window->objectName();
        const std::optional<IniFile> chn = IniFile::load(lib.lng(name + QStringLiteral("Chn.lng")));
        const std::optional<IniFile> eng = IniFile::load(lib.lng(name + QStringLiteral("Eng.lng")));
        // Both files must exist before they are dereferenced in the lines that follow.
        QVERIFY2(chn && eng,
                 qPrintable(QStringLiteral("the shipped language files of %1 reach the library").arg(name)));
        QVERIFY2(!eng->entries(name).isEmpty(), qPrintable(name));
        // Same keys in the same order, so a text that was translated in one language and forgotten
        // in the other is found.
        QCOMPARE(keysOf(chn->entries(name)), keysOf(eng->entries(name)));
        files.push_back({window, *chn, *eng});
    }

    // Remembered before the switch, because the program sets these two itself and the language
    // must leave them alone.
    const QString title = form.windowTitle();
    const QString caretPanel = probe(form).StatusBar1()->panelText(StatusPanel::Line);
    // Index 0 of this command is Chinese and index 1 is English. Triggering the action takes the
    // same path as choosing it in the menu.
    probe(form).commands().action(Command::UiLanguage, 0)->trigger();
    QCOMPARE(probe(form).uiLanguage(), UiLanguage::Chinese);
    QVERIFY(probe(form).commands().isChecked(Command::UiLanguage, 0));
    for (const Files& f : files) {
        for (const IniFile::Entry& entry : f.chinese.entries(f.window->objectName()))
            QCOMPARE(textAt(access, f.window, entry.key), entry.value);
    }
    QCOMPARE(form.menuBar()->actions().first()->text(), QStringLiteral("文件(&F)"));
    QCOMPARE(probe(form).commands().button(Command::Save)->toolTip(), QStringLiteral("保存文档"));
    // The window's title and the state panels are the program's, not the language's.
    QCOMPARE(form.windowTitle(), title);
    QCOMPARE(probe(form).StatusBar1()->panelText(StatusPanel::Line), caretPanel);
    // The file does not exist, so opening it gives a message whose language can be checked.
    lib.prompts.report(probe(form).session().open(QStringLiteral("missing.dat")));
    QCOMPARE(lib.prompts.asked.last().language, UiLanguage::Chinese);

    probe(form).commands().action(Command::UiLanguage, 1)->trigger();
    QCOMPARE(probe(form).uiLanguage(), UiLanguage::English);
    for (const Files& f : files) {
        for (const IniFile::Entry& entry : f.english.entries(f.window->objectName()))
            QCOMPARE(textAt(access, f.window, entry.key), entry.value);
    }
}

// Reads the visible captions of each window in English, switches to Chinese and reads them again.
// A caption that stayed the same and contains Latin letters counts as forgotten, unless it is on a
// list of exceptions.
void TestLanguage::chineseLeavesNoEnglishCaption()
{
    MainWindowLibrary lib;
    TMainForm& form = lib.start();
    probe(form).suiPageControl1()->setCurrentIndex(1); // the Search tab fills its lists
    // The program's own texts: the status panels (English in every language), the recent documents, and the
    // values the dialogs show (names, sizes, samples).
    const auto programsOwn = [](const QObject* object) {
        // Matches the names R0 to R9 and nothing longer, the entries of the recent documents.
        static const QRegularExpression recent(QStringLiteral("^R\\d$"));
        // Walks up through the parents, so that a label inside the status bar is recognised as
        // well as the bar itself.
        for (const QObject* o = object; o; o = o->parent()) {
            if (o->objectName() == QStringLiteral("StatusBar1"))
                return true;
        }
        return recent.match(object->objectName()).hasMatch();
    };

    // A dialog is read while it is up, as a user sees it.
    const auto read = [&form, &programsOwn](QWidget* window) {
        // The dialogs are shown for the reading and hidden again; the main window is left as it
        // is.
        if (window != &form)
            window->show();
        QMap<QString, QString> captions = languagechecks::visibleCaptions(window, programsOwn);
        if (window != &form)
            window->hide();
        return captions;
    };
    QList<std::pair<QWidget*, QMap<QString, QString>>> english;
    for (QWidget* window : probe(form).languages().windows()) {
        english.push_back({window, read(window)});
        // A window that yields hardly any captions would pass the later comparison for lack of
        // material, so at least three are required.
        QVERIFY2(english.last().second.size() >= 3, qPrintable(window->objectName()));
    }
    // Fixes the number of switched windows. A new one also needs a row in
    // shippedFilesMatchTheWindows_data, which lists nine as well.
    QCOMPARE(english.size(), 9);
    // The library's own names are its user's words.
    const QString libraryLanguage = probe(form).catalogue().languageName(0);
    probe(form).commands().action(Command::UiLanguage, 0)->trigger();
    QStringList stillEnglish;
    for (const auto& [window, captions] : english) {
        const QMap<QString, QString> chinese = read(window);
        for (auto it = captions.begin(); it != captions.end(); ++it) {
            // Numbers and names are no English words.
            const QString word = QString(it.value()).remove(u'&');
            static const QRegularExpression letter(QStringLiteral("[A-Za-z]"));
            // The conditions together: unchanged, with at least one Latin letter, not on the kept
            // list, and not the library's own language name. A caption that is no longer visible
            // in Chinese does not count.
            if (chinese.value(it.key()) == it.value() && word.contains(letter) &&
                !languagechecks::keptAsTheyAre.contains(word) && word != libraryLanguage)
                stillEnglish << window->objectName() + QStringLiteral(": ") + it.key() + QStringLiteral(" = ") +
                                    it.value();
        }
    }
    // The failures are collected first, so one run names the captions left in English across the
    // windows.
    QVERIFY2(stillEnglish.isEmpty(), qPrintable(stillEnglish.join(u'\n')));
}

void TestLanguage::qtDialogsFollowTheLanguage()
{
    MainWindowLibrary lib;
    TMainForm& form = lib.start();
    // Makes a new button box for each reading, because Qt looks up the standard button texts when
    // the buttons are made.
    const auto buttons = [] {
        QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        return QStringList{box.button(QDialogButtonBox::Ok)->text(), box.button(QDialogButtonBox::Cancel)->text()};
    };
    QCOMPARE(buttons(), (QStringList{"OK", "Cancel"}));
    // Copies the default locale before the switch; the test compares with it after going back to
    // English.
    const QLocale systemLocale;
    probe(form).commands().action(Command::UiLanguage, 0)->trigger();
    QVERIFY(probe(form).languages().qtTranslations().isInstalled());
    QCOMPARE(buttons(), (QStringList{"确定", "取消"}));
    QFileDialog files(&form);
    // A native dialog would bring its own texts and has no such label inside, so Qt's own dialog
    // is requested.
    files.setOption(QFileDialog::DontUseNativeDialog);
    QCOMPARE(files.findChild<QLabel*>(QStringLiteral("fileTypeLabel"))->text(), QStringLiteral("文件类型："));
    // The kind of a folder in its list, which Qt's own file lacks, and the kinds of files, from the locale.
    QCOMPARE(QCoreApplication::translate("QAbstractFileIconProvider", "Folder"), QStringLiteral("文件夹"));
    // The switch also changes the application's default locale, from which dates, sizes and kinds
    // of files take their words.
    QCOMPARE(QLocale().language(), QLocale::Chinese);
    probe(form).commands().action(Command::UiLanguage, 1)->trigger();
    QVERIFY(!probe(form).languages().qtTranslations().isInstalled());
    QCOMPARE(buttons(), (QStringList{"OK", "Cancel"}));
    QCOMPARE(QCoreApplication::translate("QAbstractFileIconProvider", "Folder"), QStringLiteral("Folder"));
    QCOMPARE(QLocale(), systemLocale);

    // Without Qt's Chinese file its texts stay English, and nothing is installed.
    QTemporaryDir empty;
    // Given a folder without translation files, apply returns false for Chinese and leaves the
    // button texts in English.
    QtTranslations missing(empty.path());
    QVERIFY(!missing.apply(UiLanguage::Chinese));
    QVERIFY(!missing.isInstalled());
    QCOMPARE(buttons(), (QStringList{"OK", "Cancel"}));
}

// The rows are object names, which serve both to find the window and to form the names of its
// language files.
void TestLanguage::shippedFilesMatchTheWindows_data()
{
    QTest::addColumn<QString>("window");
    QTest::newRow("main window") << "MainForm";
    QTest::newRow("about box") << "AboutForm";
    QTest::newRow("syntax colours") << "SynColorForm";
    QTest::newRow("editor font") << "FontForm";
    QTest::newRow("options") << "OptionForm";
    QTest::newRow("login") << "LoginForm";
    QTest::newRow("set password") << "SetPasswordForm";
    QTest::newRow("find") << "SearchForm";
    QTest::newRow("replace") << "ReplaceForm";
}

void TestLanguage::shippedFilesMatchTheWindows()
{
    QFETCH(QString, window);
    // A library that applies no language at start shows the windows as built.
    MainWindowLibrary lib("none");
    TMainForm& form = lib.start();
    QWidget* target = nullptr;
    // Looks among the windows registered for switching. A window that exists but was not
    // registered fails the check below.
    for (QWidget* registered : probe(form).languages().windows()) {
        if (registered->objectName() == window)
            target = registered;
    }
    QVERIFY2(target, "the window is switched with the others");
    // The program keeps its own: the window's title, the recent documents, the status panels, and the values of
    // the boxes and lists of the dialogs (names, sizes, paths, samples).
    static const QRegularExpression programsOwn(QStringLiteral(
        "^(MainForm\\.Caption|R\\d\\.Caption|StatusBar1\\..*|Edit2\\..*|[^.]+\\.(Text|Items\\..*|Lines\\..*))$"));
    // Gets the lng folder, since lng with an empty name gives the folder, and a path in the
    // library for a saved file.
    languagechecks::checkAgainstWindow(target, window, lib.lng(QString()),
                                       lib.dir.filePath(QStringLiteral("saved.txt")), programsOwn);
}

void TestLanguage::storedLanguageIsAppliedAtStart_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<bool>("chinese");
    QTest::newRow("Chinese") << QByteArray("Chinese") << true;
    QTest::newRow("English") << QByteArray("English") << false;
    // The stored name has to match in letter case as well; "chinese" leads to English, like an
    // empty entry.
    QTest::newRow("small letters are no language") << QByteArray("chinese") << false;
    QTest::newRow("empty") << QByteArray() << false;
}

// Looks at the state, a menu, a window made at the start and two made later, because each of them
// could miss the language in its own way.
void TestLanguage::storedLanguageIsAppliedAtStart()
{
    QFETCH(QByteArray, stored);
    QFETCH(bool, chinese);
    MainWindowLibrary lib(stored);
    TMainForm& form = lib.start();
    QCOMPARE(probe(form).uiLanguage(), chinese ? UiLanguage::Chinese : UiLanguage::English);
    QCOMPARE(form.menuBar()->actions().first()->text(), chinese ? QStringLiteral("文件(&F)") : QStringLiteral("&File"));
    QCOMPARE(probe(form).AboutForm()->windowTitle(), chinese ? QStringLiteral("关于...") : QStringLiteral("About..."));
    // The settings dialogs are made at their first use, after the start: they speak it all the same.
    QCOMPARE(probe(form).dialogs().OptionForm()->windowTitle(),
             chinese ? QStringLiteral("选项设置") : QStringLiteral("Option Setting"));
    QCOMPARE(probe(form).dialogs().FontForm()->windowTitle(),
             chinese ? QStringLiteral("字体") : QStringLiteral("Font"));
}

// The language files supply the captions, while the messages carry both languages inside the
// program. Without the files the switch still succeeds, but just the messages change.
void TestLanguage::withoutLanguageFilesOnlyMessagesChange()
{
    MainWindowLibrary lib;
    TMainForm& form = lib.start();
    // Removed after the start, because starting would put missing files back into the library.
    QVERIFY(QDir(lib.lng(QString())).removeRecursively());
    probe(form).commands().action(Command::UiLanguage, 0)->trigger();
    QCOMPARE(probe(form).uiLanguage(), UiLanguage::Chinese);
    QCOMPARE(form.menuBar()->actions().first()->text(), QStringLiteral("&File"));
    QCOMPARE(probe(form).AboutForm()->windowTitle(), QStringLiteral("About..."));
    lib.prompts.report(probe(form).session().open(QStringLiteral("missing.dat")));
    QCOMPARE(lib.prompts.asked.last().language, UiLanguage::Chinese);
}

// The library's file has to be in place before start, which adds the missing ones. 档案 differs from
// the shipped 文件, so the menu shows which of the two files was used.
void TestLanguage::aLibrarysOwnFilesAreKept()
{
    MainWindowLibrary lib;
    QVERIFY(QDir(lib.dir.path()).mkdir(QStringLiteral("lng")));
    const QByteArray own = "[MainForm]\nFile1.Caption=档案(&F)\n";
    fixtures::writeAll(lib.lng(QStringLiteral("MainFormChn.lng")), own);
    TMainForm& form = lib.start();
    // The missing files are added, the library's own one stays and is used.
    QVERIFY(QFileInfo::exists(lib.lng(QStringLiteral("AboutFormChn.lng"))));
    QCOMPARE(fixtures::readAll(lib.lng(QStringLiteral("MainFormChn.lng"))), own);
    // Applied directly instead of through the menu command, since the origin of the texts is what
    // matters here.
    probe(form).ApplyUiLanguage(UiLanguage::Chinese);
    QCOMPARE(form.menuBar()->actions().first()->text(), QStringLiteral("档案(&F)"));
    QCOMPARE(probe(form).AboutForm()->windowTitle(), QStringLiteral("关于..."));
}

void TestLanguage::developerCommandWritesTheFiles_data()
{
    QTest::addColumn<bool>("chosen");
    QTest::newRow("file chosen") << true;
    QTest::newRow("dialog cancelled") << false;
}

// Double-clicking the hidden Edit2 writes a template for each switched window into the template
// folder and asks for a further file. Cancelling that question leaves out just the further file.
void TestLanguage::developerCommandWritesTheFiles()
{
    QFETCH(bool, chosen);
    MainWindowLibrary lib;
    TMainForm& form = lib.start();
    const QString file = lib.dir.filePath(QStringLiteral("chosen.txt"));
    // The scripted answer of the save dialog. With no name prepared, it counts as cancelled.
    if (chosen)
        lib.prompts.fileNames = {file};

    QLineEdit* edit2 = form.findChild<QLineEdit*>(QStringLiteral("Edit2"));
    QVERIFY(edit2);
    // The field is hidden, so the double click is made as an event and sent to it directly,
    // without going through the screen.
    QVERIFY(edit2->isHidden());
    QMouseEvent click(QEvent::MouseButtonDblClick, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(edit2, &click);

    // The question comes exactly once in both cases, and cancelling it is not an error.
    QCOMPARE(lib.prompts.saveCaptions.size(), 1);
    QVERIFY(lib.prompts.errors.isEmpty());
    QCOMPARE(QFileInfo::exists(file), chosen);
    const QDir templates(lib.dir.filePath(UiLanguageSwitch::TemplateFolder));
    QStringList expected;
    for (const QWidget* window : probe(form).languages().windows())
        expected << window->objectName() + QStringLiteral("Eng.txt");
    // entryList returns its names sorted, so the expected ones have to be sorted before the
    // comparison.
    expected.sort();
    QVERIFY(expected.contains(QStringLiteral("AboutFormEng.txt")));
    QCOMPARE(templates.entryList(QDir::Files), expected);
    // The dialogs made at their first use are written too, though none was used before.
    for (const char* name : {"SynColorFormEng.txt", "FontFormEng.txt", "OptionFormEng.txt"})
        QVERIFY2(templates.exists(QLatin1String(name)), name);
    const IniFile main = *IniFile::load(templates.filePath(QStringLiteral("MainFormEng.txt")));
    // Samples one caption and one status panel. Index 5 is the sixth panel, which says that no
    // document is open.
    QCOMPARE(main.value(QStringLiteral("MainForm"), QStringLiteral("Save2.Caption")), QStringLiteral("&Save"));
    QCOMPARE(main.value(QStringLiteral("MainForm"), QStringLiteral("StatusBar1.Panels.Panels[5].Text")),
             QStringLiteral("No document"));
    QVERIFY(!main.hasSection(QStringLiteral("AboutForm")));
    // The third argument is returned for a missing key. Getting "none" shows that the about box's
    // button did not slip into the main window's section.
    QCOMPARE(main.value(QStringLiteral("MainForm"), QStringLiteral("OKButton.Caption"), QStringLiteral("none")),
             QStringLiteral("none"));
    const IniFile about = *IniFile::load(templates.filePath(QStringLiteral("AboutFormEng.txt")));
    QCOMPARE(about.value(QStringLiteral("AboutForm"), QStringLiteral("OKButton.Caption")), QStringLiteral("OK"));
    // The chosen file is byte for byte the template of the main window.
    if (chosen)
        QCOMPARE(fixtures::readAll(file), fixtures::readAll(templates.filePath(QStringLiteral("MainFormEng.txt"))));
}

QTEST_MAIN(TestLanguage)
#include "test_language.moc"
