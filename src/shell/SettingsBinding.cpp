/*
 * Carries the settings both ways between a Settings value and the live parts of the main window.
 * ReadSettings pushes the values into the parts and hands the fonts and colours to applyViews,
 * which can also be called alone. collect goes the other way, starting from the stored values and
 * overwriting those the parts can answer for. A setting that lives in a part therefore needs a
 * line in both ReadSettings and collect, or a change made while the program runs is not written
 * back.
 */
#include "shell/SettingsBinding.h"

#include "editor/CodeEditor.h"
#include "editor/HighlighterTable.h"
#include "editor/SynColorValue.h"
#include "editor/SyntaxSelection.h"
#include "exchange/RecentList.h"
#include "settings/Skins.h"
#include "settings/ViewStyleLook.h"
#include "settings/ViewToggles.h"
#include "shell/Commands.h"
#include "shell/DocumentView.h"
#include "shell/PopBtn.h"
#include "store/DocumentSession.h"

#include <QAction>
#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>
#include <QSplitter>
#include <QTreeWidget>

namespace {

using viewstyle::colourOf;
using viewstyle::fontOf;

// A place on some screen: a pop window stored off every screen comes back onto the desktop.
QPoint onScreen(const QPoint& wanted, const QSize& size)
{
    // Touching a screen's available area with any part of the window is enough to keep the wanted
    // place. Otherwise it goes near the top right of the primary screen: with an area of 1920 by
    // 1040 at (0, 0) and a window 36 wide, right() is 1919, so the result is (1843, 40).
    for (const QScreen* screen : QGuiApplication::screens()) {
        if (screen->availableGeometry().intersects(QRect(wanted, size)))
            return wanted;
    }
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (!primary)
        return wanted;
    const QRect area = primary->availableGeometry();
    return {area.right() - size.width() - 40, area.top() + 40};
}

} // namespace

void SettingsBinding::ReadSettings(const Settings& settings)
{
    CommandTable& commands = d_.commands;
    // Any other stored name leaves the interface language as it is.
    if (settings.language == QStringLiteral("English") || settings.language == QStringLiteral("Chinese"))
        d_.applyUiLanguage(settings.language == QStringLiteral("English") ? UiLanguage::English : UiLanguage::Chinese);
    // A number of 0 or less applies no skin and leaves the window state alone.
    const int skin = skins::number(settings.skin);
    if (skin > 0) {
        d_.skins.ApplySkin(skin);
        if (settings.skin != QStringLiteral("WinXP"))
            d_.window.setWindowState(d_.window.windowState() | Qt::WindowMaximized);
    }
    // Two reasons for the lock are merged here; collect has to tell them apart again.
    d_.view.setLocked(settings.readOnly || d_.session.store().isReadOnly());
    d_.editor.setWrapMode(settings.wordWrap ? QsciScintilla::WrapWord : QsciScintilla::WrapNone);
    commands.setChecked(Command::WordWrap, settings.wordWrap);
    QSplitter& splitter = d_.splitter;
    // The stored width goes to the left pane and the right one gets the rest: sizes of 200 and 600
    // with 250 stored become 250 and 550. A stored width above the total would make the rest
    // negative, so it is held at 0.
    const int total = splitter.sizes().value(0) + splitter.sizes().value(1);
    splitter.setSizes({settings.splitterLeft, std::max(0, total - settings.splitterLeft)});
    d_.popWindow.move(onScreen({settings.popWindowLeft, settings.popWindowTop}, d_.popWindow.size()));
    d_.syntax.setSelection(settings.selectLanguage);
    // The Syntax Select menu ticks the stored choice; a name it does not know leaves Auto Select ticked.
    for (int n = 0; n < static_cast<int>(std::size(SyntaxSelection::MenuEntries)); ++n) {
        if (settings.selectLanguage == QString::fromUtf8(SyntaxSelection::MenuEntries[n].syntaxName))
            commands.setCheckedValue(Command::SyntaxSelect, n);
    }

    DocumentSession& session = d_.session;
    // The order matters: the caret offset is set after moveTo, so that it acts on the editor as
    // the move left it.
    session.setStoredPosition(settings.place, settings.xy);
    session.moveTo(settings.place);
    d_.editor.setCaretOffset(settings.xy);
    d_.view.setAutoSave(settings.autoSave, settings.saveMinute);

    ViewToggles& toggles = d_.toggles;
    // The same six switches are read back in collect.
    toggles.set(ViewToggles::ToolBar, settings.toolBar);
    toggles.set(ViewToggles::StatusBar, settings.statusBar);
    toggles.set(ViewToggles::TitleView, settings.titleView);
    toggles.set(ViewToggles::PopWindow, settings.popWindow);
    toggles.set(ViewToggles::LineNumbers, settings.lineNumbers);
    toggles.set(ViewToggles::Recently, settings.recently);

    applyViews(settings);

    d_.recent.setCaptions(QStringList(settings.recent.cbegin(), settings.recent.cend()));
}

// Works on the parts directly and keeps no state, so it can be run again whenever the fonts or
// colours in settings change.
void SettingsBinding::applyViews(const Settings& settings)
{
    const ViewStyle& tree = settings.views[Settings::TitleViewStyle];
    d_.tree.setFont(fontOf(tree));
    QPalette palette = d_.tree.palette();
    palette.setColor(QPalette::Base, colourOf(tree.backColor, palette.color(QPalette::Base)));
    palette.setColor(QPalette::Text, colourOf(tree.fontColor, palette.color(QPalette::Text)));
    d_.tree.setPalette(palette);
    // The skin's style sheet would paint over the palette: the tree's own colours go in a sheet of its own,
    // which wins over the skin's for these two properties only.
    QStringList own;
    // An invalid colour adds no rule, so the skin keeps its say over that property. A white
    // background with an invalid text colour gives "QTreeWidget { background-color: #ffffff; }";
    // with both invalid the sheet is empty, which also clears one set earlier.
    if (const QColor back = syncolor::toQColor(tree.backColor); back.isValid())
        own << QStringLiteral("background-color: %1;").arg(back.name());
    if (const QColor fore = syncolor::toQColor(tree.fontColor); fore.isValid())
        own << QStringLiteral("color: %1;").arg(fore.name());
    // An equal sheet set again would restyle the tree and its items for nothing.
    const QString treeSheet = own.isEmpty() ? QString() : QStringLiteral("QTreeWidget { %1 }").arg(own.join(u' '));
    if (d_.tree.styleSheet() != treeSheet)
        d_.tree.setStyleSheet(treeSheet);
    const ViewStyle& gutter = settings.views[Settings::GutterStyle];
    CodeEditor& editor = d_.editor;
    editor.setGutterFont(fontOf(gutter));
    editor.setMarginsBackgroundColor(colourOf(gutter.backColor, editor.palette().color(QPalette::Button)));
    editor.setMarginsForegroundColor(colourOf(gutter.fontColor, editor.palette().color(QPalette::ButtonText)));
    const ViewStyle& text = settings.views[Settings::EditorStyle];
    editor.setEditorFont(fontOf(text));
    // The editor's font goes to the highlighters as well as to the editor, together with the text
    // colours.
    d_.highlighters.setLook(fontOf(text), colourOf(text.backColor, Qt::white), colourOf(text.fontColor, Qt::black));
}

Settings SettingsBinding::collect(const Settings& stored) const
{
    // Starting from a copy keeps what is not overwritten below, such as the view styles and the
    // auto-save values.
    Settings now = stored;
    const CommandTable& commands = d_.commands;
    // Every checked value other than Chinese is written as English.
    now.language = commands.checkedValue(Command::UiLanguage) == static_cast<int>(UiLanguage::Chinese)
                       ? QStringLiteral("Chinese")
                       : QStringLiteral("English");
    // With no skin in force the stored name stays.
    if (const int skin = d_.skins.current(); skin > 0)
        now.skin = skins::name(skin);
    // A library that can only be read locks the editor by itself; that is not the user's choice.
    if (!d_.session.store().isReadOnly())
        now.readOnly = d_.view.isLocked();
    // Any wrapping mode counts as on, not just the word wrap that ReadSettings sets.
    now.wordWrap = d_.editor.wrapMode() != QsciScintilla::WrapNone;
    // A splitter that was never laid out (the window never shown) still has the stored place.
    if (d_.wasShown())
        now.splitterLeft = d_.splitter.sizes().value(0);
    now.popWindowTop = d_.popWindow.y();
    now.popWindowLeft = d_.popWindow.x();
    now.selectLanguage = d_.syntax.selection();
    now.place = d_.session.place();
    now.xy = d_.session.xy();
    const ViewToggles& toggles = d_.toggles;
    now.toolBar = toggles.isShown(ViewToggles::ToolBar);
    now.statusBar = toggles.isShown(ViewToggles::StatusBar);
    now.titleView = toggles.isShown(ViewToggles::TitleView);
    now.popWindow = toggles.isShown(ViewToggles::PopWindow);
    now.lineNumbers = toggles.isShown(ViewToggles::LineNumbers);
    now.recently = toggles.isShown(ViewToggles::Recently);
    const QStringList recent = d_.recent.captions();
    // Bounded by both the array and the list: with three captions, slots 0 to 2 are written and
    // the later ones keep their stored text.
    for (int n = 0; n < Settings::RecentCount && n < recent.size(); ++n)
        now.recent[static_cast<size_t>(n)] = recent.at(n);
    return now;
}
