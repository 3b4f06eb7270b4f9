/*
 * Runs the options dialog, from building its controls to storing what was chosen. Each showing
 * loads the settings into the controls and notes the opening state. The Show boxes act on the
 * program at once, while everything else waits in the controls, in the working copy of the view
 * styles and in the noted language and skin. OK checks the input first, then writes the settings
 * and calls the functions passed in that apply them. Cancel only has to put the Show elements
 * back.
 */
#include "settings/Option.h"

#include "editor/DialogWidgets.h"
#include "editor/SynColorValue.h"
#include "settings/Skins.h"
#include "settings/ViewStyleLook.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using dialogwidgets::group;
using dialogwidgets::make;

namespace {

using viewstyle::colourOf;
using viewstyle::fontOf;

constexpr int kMaxMinutes = Settings::MaxSaveMinutes;

} // namespace

// Builds and connects the controls but loads no settings; FormShow does that at each showing.
TOptionForm::TOptionForm(Deps deps, QWidget* parent) : QDialog(parent), p_(std::move(deps))
{
    dialogwidgets::dialogFrame(*this, "OptionForm", QStringLiteral("Option Setting"));

    const char* showNames[] = {"SnCheckBox1", "SnCheckBox2", "SnCheckBox3",
                               "SnCheckBox4", "SnCheckBox5", "SnCheckBox6"};
    const char* showCaptions[] = {"Show Tool Bar",   "Show Status Bar",   "Show Title View",
                                  "Show Pop Window", "Show Line Numbers", "Show Recently"};
    QList<QWidget*> showBoxes;
    // The index is also the ViewToggles::Element value, so the names and captions above must stand
    // in the order of that enumeration.
    for (int e = 0; e < ViewToggles::Count; ++e) {
        SnCheckBoxShow[std::size_t(e)] = make<QCheckBox>(this, showNames[e], QString::fromLatin1(showCaptions[e]));
        showBoxes << SnCheckBoxShow[std::size_t(e)];
        const auto element = static_cast<ViewToggles::Element>(e);
        // The signal is clicked, not toggled: setChecked does not emit it, so filling the boxes
        // from the program changes no element.
        connect(SnCheckBoxShow[std::size_t(e)], &QCheckBox::clicked, this,
                [this, element] { runGuarded(p_.prompts, [this, element] { SnCheckBoxShowClick(element); }); });
    }
    SnGroupBox1 = group(this, "SnGroupBox1", QStringLiteral("Show"), showBoxes);

    SnRadioButton6 = make<QRadioButton>(this, "SnRadioButton6", QStringLiteral("Chinese"));
    SnRadioButton7 = make<QRadioButton>(this, "SnRadioButton7", QStringLiteral("English"));
    // A click only notes the language. OK applies it, and without a click the note stays empty and
    // the language is left alone.
    connect(SnRadioButton6, &QRadioButton::clicked, this, [this] { chosenLanguage_ = UiLanguage::Chinese; });
    connect(SnRadioButton7, &QRadioButton::clicked, this, [this] { chosenLanguage_ = UiLanguage::English; });
    SnGroupBox2 = group(this, "SnGroupBox2", QStringLiteral("Language"), {SnRadioButton6, SnRadioButton7});

    QList<QWidget*> skinButtons;
    for (std::size_t i = 0; i < SkinButtons.size(); ++i) {
        // The skin's number is not the button's position: i only picks the object name (0 gives
        // SnRadioButton8), while the number is what is noted. It must be above 0, since 0 in
        // chosenSkin_ means that no skin was clicked.
        const int number = SkinButtonNumbers[i];
        const QByteArray name = "SnRadioButton" + QByteArray::number(int(i) + 8);
        SkinButtons[i] = make<QRadioButton>(this, name.constData(), skins::name(number));
        skinButtons << SkinButtons[i];
        connect(SkinButtons[i], &QRadioButton::clicked, this, [this, number] { chosenSkin_ = number; });
    }
    SnGroupBox3 = group(this, "SnGroupBox3", QStringLiteral("Skin"), skinButtons);

    SnRadioButton4 = make<QRadioButton>(this, "SnRadioButton4", QStringLiteral("Current"));
    SnRadioButton5 = make<QRadioButton>(this, "SnRadioButton5", QStringLiteral("New"));
    SnGroupBox5 = group(this, "SnGroupBox5", QStringLiteral("Document"), {SnRadioButton4, SnRadioButton5});
    SnRadioButton2 = make<QRadioButton>(this, "SnRadioButton2", QStringLiteral("Selected"));
    SnRadioButton1 = make<QRadioButton>(this, "SnRadioButton1", QStringLiteral("Front"));
    SnRadioButton3 = make<QRadioButton>(this, "SnRadioButton3", QStringLiteral("Fnality"));
    SnGroupBox6 =
        group(this, "SnGroupBox6", QStringLiteral("Position"), {SnRadioButton2, SnRadioButton1, SnRadioButton3});
    SnGroupBox4 = make<QGroupBox>(this, "SnGroupBox4", QStringLiteral("Drag text to"));
    auto* drag = new QHBoxLayout(SnGroupBox4);
    SnGroupBox5->setParent(SnGroupBox4);
    SnGroupBox6->setParent(SnGroupBox4);
    drag->addWidget(SnGroupBox5);
    drag->addWidget(SnGroupBox6);

    SnGroupBox7 = make<QGroupBox>(this, "SnGroupBox7", QStringLiteral("View"));
    auto* viewsLayout = new QGridLayout(SnGroupBox7);
    viewsLayout->setHorizontalSpacing(8);
    const char* previewNames[] = {"SnRichEdit3", "SnRichEdit1", "SnRichEdit4"};
    const char* previewTexts[] = {"Title View Preview", "Gutter View Preview", "Edit View Preview"};
    const char* fontNames[] = {"SnButton7", "SnButton4", "SnButton8"};
    const char* fontCaptions[] = {"Change Font...", "Change Font..", "Change Font.."};
    const char* backNames[] = {"SnButton6", "SnButton5", "SnButton9"};
    // view is the row in the grid, the index into the three control arrays and the index into the
    // view styles, so the name and text arrays above must keep that same order.
    for (int view = 0; view < 3; ++view) {
        const auto v = std::size_t(view);
        Previews[v] = make<QLabel>(SnGroupBox7, previewNames[view], QString::fromLatin1(previewTexts[view]));
        Previews[v]->setAutoFillBackground(true);
        Previews[v]->setMinimumSize(190, 34);
        FontButtons[v] = make<QPushButton>(SnGroupBox7, fontNames[view], QString::fromLatin1(fontCaptions[view]));
        BackButtons[v] = make<QPushButton>(SnGroupBox7, backNames[view], QStringLiteral("Background Color"));
        connect(FontButtons[v], &QPushButton::clicked, this,
                [this, view] { runGuarded(p_.prompts, [this, view] { ChangeFont(view); }); });
        connect(BackButtons[v], &QPushButton::clicked, this,
                [this, view] { runGuarded(p_.prompts, [this, view] { ChangeBackground(view); }); });
        viewsLayout->addWidget(Previews[v], view, 0);
        viewsLayout->addWidget(FontButtons[v], view, 1);
        viewsLayout->addWidget(BackButtons[v], view, 2);
    }
    viewsLayout->setColumnStretch(0, 1);

    SnGroupBox8 = make<QGroupBox>(this, "SnGroupBox8", QStringLiteral("Database"));
    SnLabel1 = make<QLabel>(SnGroupBox8, "SnLabel1", QStringLiteral("Database:"));
    SnEdit1 = make<QLineEdit>(SnGroupBox8, "SnEdit1");
    SnLabel1->setBuddy(SnEdit1);
    SnButton1 = make<QPushButton>(SnGroupBox8, "SnButton1", QStringLiteral("Browse"));
    SnCheckBox9 = make<QCheckBox>(SnGroupBox8, "SnCheckBox9", QStringLiteral("Auto Optimize Database"));
    SnCheckBox8 = make<QCheckBox>(SnGroupBox8, "SnCheckBox8", QStringLiteral("Auto Save"));
    SnComboBox1 = make<QComboBox>(SnGroupBox8, "SnComboBox1");
    SnComboBox1->setEditable(true);
    SnComboBox1->setInsertPolicy(QComboBox::NoInsert);
    // The list offers 1 to 9, but the box is editable and other numbers can be typed. OK checks
    // them against kMaxMinutes.
    for (int minutes = 1; minutes <= 9; ++minutes)
        SnComboBox1->addItem(QString::number(minutes));
    SnComboBox1->setEditText(QStringLiteral("5"));
    SnComboBox1->setFixedWidth(64);
    SnLabel2 = make<QLabel>(SnGroupBox8, "SnLabel2", QStringLiteral("Minute(s)"));
    connect(SnButton1, &QPushButton::clicked, this, [this] { runGuarded(p_.prompts, [this] { SnButton1Click(); }); });
    // The interval can be chosen while automatic saving is on.
    connect(SnCheckBox8, &QCheckBox::toggled, SnComboBox1, &QWidget::setEnabled);
    // This follows clicked, so a stored interval of 0 that FormShow loads with Auto Save on is not
    // replaced. On a click, "0", an empty text and "abc" all read as 0 and become "5", while "12"
    // stays.
    connect(SnCheckBox8, &QCheckBox::clicked, this, [this](bool on) {
        // Switched on without an interval: the usual five minutes, which the user can change.
        if (on && SnComboBox1->currentText().trimmed().toInt() <= 0)
            SnComboBox1->setEditText(QStringLiteral("5"));
    });
    // toggled is emitted only when the state changes, and the check box starts unchecked, so the
    // matching disabled state is set by hand.
    SnComboBox1->setEnabled(false);
    auto* database = new QGridLayout(SnGroupBox8);
    auto* pathRow = new QHBoxLayout;
    pathRow->addWidget(SnLabel1);
    pathRow->addWidget(SnEdit1, 1);
    pathRow->addWidget(SnButton1);
    database->addLayout(pathRow, 0, 0, 1, 2);
    database->addWidget(SnCheckBox9, 1, 0);
    auto* saveRow = new QHBoxLayout;
    saveRow->addWidget(SnCheckBox8);
    saveRow->addWidget(SnComboBox1);
    saveRow->addWidget(SnLabel2);
    saveRow->addStretch();
    database->addLayout(saveRow, 1, 1);

    SnCheckBox7 = make<QCheckBox>(this, "SnCheckBox7", QStringLiteral("Default"));
    SnButton2 = make<QPushButton>(this, "SnButton2", QStringLiteral("OK"));
    SnButton3 = make<QPushButton>(this, "SnButton3", QStringLiteral("Cancel"));
    SnButton2->setDefault(true);
    connect(SnCheckBox7, &QCheckBox::clicked, this, [this] { runGuarded(p_.prompts, [this] { SnCheckBox7Click(); }); });
    connect(SnButton2, &QPushButton::clicked, this, [this] { runGuarded(p_.prompts, [this] { SnButton2Click(); }); });
    connect(SnButton3, &QPushButton::clicked, this, [this] { runGuarded(p_.prompts, [this] { SnButton3Click(); }); });

    auto* left = new QVBoxLayout;
    left->addWidget(SnGroupBox1);
    left->addWidget(SnGroupBox2);
    left->addWidget(SnGroupBox3);
    left->addStretch();
    auto* right = new QVBoxLayout;
    right->addWidget(SnGroupBox4);
    right->addWidget(SnGroupBox7);
    right->addWidget(SnGroupBox8);
    right->addStretch();
    auto* columns = new QHBoxLayout;
    columns->addLayout(left);
    columns->addLayout(right, 1);
    auto* bottom = new QHBoxLayout;
    bottom->setSpacing(dialogwidgets::buttonSpacing(*this));
    bottom->addWidget(SnCheckBox7);
    bottom->addStretch();
    bottom->addWidget(SnButton2);
    bottom->addWidget(SnButton3);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(10);
    layout->addLayout(columns);
    layout->addLayout(bottom);
    // The dialog keeps to the size its layout asks for: the user cannot resize it, and it grows
    // when a preview takes a larger font.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

// The controls are filled before the base class handles the event, so each showing starts from the
// current settings and not from what an earlier, cancelled one left behind.
void TOptionForm::showEvent(QShowEvent* event)
{
    FormShow();
    QDialog::showEvent(event);
}

// Changes only the boxes. A caller that wants the elements themselves changed must also call
// toggles.set, as SnButton3Click does.
void TOptionForm::setShowBoxes(const std::array<bool, ViewToggles::Count>& states)
{
    for (std::size_t e = 0; e < states.size(); ++e)
        SnCheckBoxShow[e]->setChecked(states[e]);
}

// Loads the controls and takes the opening values that OK compares with and Cancel returns to.
void TOptionForm::FormShow()
{
    const Settings& s = p_.settings;
    // The states come from the live elements, not from the settings, so Cancel brings back what
    // was on screen when the dialog opened.
    for (int e = 0; e < ViewToggles::Count; ++e)
        shownAtOpening_[std::size_t(e)] = p_.toggles.isShown(static_cast<ViewToggles::Element>(e));
    setShowBoxes(shownAtOpening_);
    (s.document != 0 ? SnRadioButton5 : SnRadioButton4)->setChecked(true);
    // A position other than 0, -1 or 1 checks no button here. If none is checked when OK is
    // pressed, the stored position stays as it is.
    if (s.position == 0)
        SnRadioButton2->setChecked(true);
    else if (s.position == -1)
        SnRadioButton1->setChecked(true);
    else if (s.position == 1)
        SnRadioButton3->setChecked(true);
    // A working copy: the font and colour buttons change views_, and the settings get it only at
    // OK.
    views_ = s.views;
    for (int view = 0; view < 3; ++view)
        showPreview(view);
    SnEdit1->setText(s.database);
    pathAtOpening_ = s.database;
    SnCheckBox9->setChecked(s.autoOptimize);
    SnCheckBox8->setChecked(s.autoSave);
    SnComboBox1->setEnabled(s.autoSave);
    SnComboBox1->setEditText(QString::number(s.saveMinute));
    // These two tell OK whether the user touched automatic saving. The minutes are read back from
    // the box, after its text was set, so that OK compares text with text.
    autoSaveAtOpening_ = s.autoSave;
    minutesAtOpening_ = SnComboBox1->currentText();
    // What the interval means, in the window's language: 0 (or Auto Save off) saves nothing by itself.
    SnComboBox1->setToolTip(Message(Text::AutoSaveMinutesHint, {kMaxMinutes}).in(p_.language()));
    (p_.language() == UiLanguage::Chinese ? SnRadioButton6 : SnRadioButton7)->setChecked(true);
    const int skin = p_.skin();
    for (std::size_t i = 0; i < SkinButtons.size(); ++i) {
        if (SkinButtonNumbers[i] == skin)
            SkinButtons[i]->setChecked(true);
    }
    // Drops a language or skin clicked in an earlier showing that was cancelled; otherwise the
    // next OK would apply it.
    chosenLanguage_.reset();
    chosenSkin_ = 0;
}

void TOptionForm::showPreview(int view)
{
    const ViewStyle& style = views_.at(std::size_t(view));
    QLabel* preview = Previews.at(std::size_t(view));
    preview->setFont(fontOf(style));
    QPalette palette = preview->palette();
    // The background to use when the style gives none: the palette's button colour for the gutter,
    // white for the other views.
    const QColor fallback = view == Settings::GutterStyle ? palette.color(QPalette::Button) : QColor(Qt::white);
    palette.setColor(QPalette::Window, colourOf(style.backColor, fallback));
    palette.setColor(QPalette::WindowText, colourOf(style.fontColor, Qt::black));
    preview->setPalette(palette);
    // The skin's style sheet must not paint over the colours being chosen.
    preview->setStyleSheet(
        QStringLiteral("QLabel { background-color: %1; color: %2; border: 1px solid #808080; padding: 2px 6px; }")
            .arg(palette.color(QPalette::Window).name(), palette.color(QPalette::WindowText).name()));
}

// Acts at once, without waiting for OK; Cancel undoes it from shownAtOpening_.
void TOptionForm::SnCheckBoxShowClick(ViewToggles::Element element)
{
    p_.toggles.set(element, SnCheckBoxShow.at(std::size_t(element))->isChecked());
}

// Opens the font chooser on the view's present font and writes the answer into views_. When
// getFont returns false the style stays untouched; the font colour is not changed either way.
void TOptionForm::ChangeFont(int view)
{
    ViewStyle& style = views_.at(std::size_t(view));
    QFont font = fontOf(style);
    if (!p_.prompts.getFont(font))
        return;
    style.fontName = font.family();
    // Qt gives -1 as the point size of a font whose size was set in pixels; the earlier size is
    // then kept.
    if (font.pointSize() > 0)
        style.fontSize = font.pointSize();
    style.bold = font.bold();
    style.italic = font.italic();
    style.underline = font.underline();
    style.strikeOut = font.strikeOut();
    showPreview(view);
}

void TOptionForm::ChangeBackground(int view)
{
    ViewStyle& style = views_.at(std::size_t(view));
    QColor colour = colourOf(style.backColor, Qt::white);
    if (!p_.prompts.getColor(colour))
        return;
    style.backColor = syncolor::fromQColor(colour);
    showPreview(view);
}

// Only fills in the path; the library is switched at OK. An empty answer leaves the typed path
// alone.
void TOptionForm::SnButton1Click()
{
    const QString file = p_.prompts.getOpenFileName(QStringLiteral("*.*"));
    if (!file.isEmpty())
        SnEdit1->setText(file);
}

// Ticking the box fills in the defaults; unticking it brings nothing back. The Show elements
// change at once and the rest waits for OK. Language and skin are not touched.
void TOptionForm::SnCheckBox7Click()
{
    if (!SnCheckBox7->isChecked())
        return;
    for (int e = 0; e < ViewToggles::Count; ++e) {
        SnCheckBoxShow[std::size_t(e)]->setChecked(true);
        // setChecked emits no click, so the element has to be set here as well as its box.
        p_.toggles.set(static_cast<ViewToggles::Element>(e), true);
    }
    SnRadioButton4->setChecked(true);
    SnRadioButton2->setChecked(true);
    // A freshly made Settings object supplies the default values. Only the background, font name
    // and font size are taken from it; bold, italic, underline, strike-out and the font colour
    // stay as they are.
    const Settings factory;
    for (std::size_t view = 0; view < views_.size(); ++view) {
        views_[view].backColor = factory.views[view].backColor;
        views_[view].fontName = factory.views[view].fontName;
        views_[view].fontSize = factory.views[view].fontSize;
        showPreview(int(view));
    }
    // Unticking Auto Save also disables the minutes box, through toggled.
    SnCheckBox8->setChecked(false);
    SnCheckBox9->setChecked(false);
    SnComboBox1->setEditText(QStringLiteral("5"));
    SnEdit1->setText(factory.database);
}

// Works in two parts: the checks, which may return early with nothing changed, and then the
// writing and applying. A new check belongs in the first part.
void TOptionForm::SnButton2Click()
{
    // What cannot be used is said before anything changes, and the dialog stays open.
    const QString path = SnEdit1->text().trimmed();
    if (path.isEmpty()) {
        p_.prompts.show(Text::ChooseLibraryFile);
        return;
    }
    // Only what the user changed here is checked: a stored interval of 0 with Auto Save on is a state the
    // program accepts (the timer does not start), and an untouched box keeps it as it is.
    const bool autoSaveTouched =
        SnCheckBox8->isChecked() != autoSaveAtOpening_ || SnComboBox1->currentText() != minutesAtOpening_;
    // toInt gives 0 for "abc" as well as for "0"; number tells the two apart.
    bool number = false;
    const int minutes = SnComboBox1->currentText().trimmed().toInt(&number);
    // Decides whether the typed interval is stored. With Auto Save off, a changed text of "0" is
    // stored, while "abc" is passed over without a message and the old interval stays. With Auto
    // Save on, both bring up the message below.
    const bool minutesValid = autoSaveTouched && number && minutes >= 0 && minutes <= kMaxMinutes;
    if (autoSaveTouched && SnCheckBox8->isChecked() && (!minutesValid || minutes == 0)) {
        p_.prompts.show(Text::NotMinutes, SnComboBox1->currentText(), kMaxMinutes);
        return;
    }

    Settings& s = p_.settings;
    for (int e = 0; e < ViewToggles::Count; ++e)
        p_.toggles.set(static_cast<ViewToggles::Element>(e), SnCheckBoxShow[std::size_t(e)]->isChecked());
    // Any stored value other than 0 showed as "New", so it comes back as 1.
    s.document = SnRadioButton4->isChecked() ? 0 : 1;
    if (SnRadioButton2->isChecked())
        s.position = 0;
    else if (SnRadioButton1->isChecked())
        s.position = -1;
    else if (SnRadioButton3->isChecked())
        s.position = 1;
    // applyViews takes no arguments, so the new styles are put into the settings before it is
    // called.
    s.views = views_;
    p_.applyViews();
    // The new path is stored first and taken back below if switchLibrary returns false. With an
    // unchanged path, switchLibrary is not called at all.
    s.database = path;
    s.autoOptimize = SnCheckBox9->isChecked();
    s.autoSave = SnCheckBox8->isChecked();
    // Without a valid new interval the stored one stays, and it is this stored value that
    // setAutoSave gets next.
    if (minutesValid)
        s.saveMinute = minutes;
    p_.setAutoSave(s.autoSave, s.saveMinute);
    // A library that cannot be opened is not kept as the one to open next time.
    if (path != pathAtOpening_ && !p_.switchLibrary(path))
        s.database = pathAtOpening_;
    // Language and skin are applied only when one of their buttons was clicked in this showing.
    if (chosenLanguage_)
        p_.applyLanguage(*chosenLanguage_);
    if (chosenSkin_ > 0)
        p_.applySkin(chosenSkin_);
    // Closing comes last, so a step above that throws leaves the dialog open.
    accept();
}

// Returns the boxes and then the elements to their opening state; both are needed, because setting
// a box does not set its element. Nothing else needs undoing, since the settings, language and
// skin are written only by OK.
void TOptionForm::SnButton3Click()
{
    setShowBoxes(shownAtOpening_);
    for (int e = 0; e < ViewToggles::Count; ++e)
        p_.toggles.set(static_cast<ViewToggles::Element>(e), shownAtOpening_[std::size_t(e)]);
    reject();
}
