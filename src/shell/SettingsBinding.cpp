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
#include "shell/Main.h"
#include "shell/PopBtn.h"

#include <QAction>
#include <QGuiApplication>
#include <QScreen>
#include <QSplitter>
#include <QTreeWidget>

namespace settingsbinding {

namespace {

using viewstyle::colourOf;
using viewstyle::fontOf;

// A place on some screen: a pop window stored off every screen comes back onto the desktop.
QPoint onScreen(const QPoint& wanted, const QSize& size)
{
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

void ReadSettings(TMainForm& form, const Settings& settings)
{
    CommandTable& commands = form.commands();
    if (settings.language == QStringLiteral("English") || settings.language == QStringLiteral("Chinese"))
        form.ApplyUiLanguage(settings.language == QStringLiteral("English") ? UiLanguage::English
                                                                            : UiLanguage::Chinese);
    const int skin = skins::number(settings.skin);
    if (skin > 0) {
        form.skins().ApplySkin(skin);
        if (settings.skin != QStringLiteral("WinXP"))
            form.setWindowState(form.windowState() | Qt::WindowMaximized);
    }
    form.documentView().setLocked(settings.readOnly || form.session().store().isReadOnly());
    form.SynEdit1()->setWrapMode(settings.wordWrap ? QsciScintilla::WrapWord : QsciScintilla::WrapNone);
    commands.setChecked(Command::WordWrap, settings.wordWrap);
    QSplitter* splitter = form.Splitter1();
    const int total = splitter->sizes().value(0) + splitter->sizes().value(1);
    splitter->setSizes({settings.splitterLeft, std::max(0, total - settings.splitterLeft)});
    form.PopForm()->move(onScreen({settings.popWindowLeft, settings.popWindowTop}, form.PopForm()->size()));
    form.syntaxSelection().setSelection(settings.selectLanguage);

    DocumentSession& session = form.session();
    session.setStoredPosition(settings.place, settings.xy);
    session.moveTo(settings.place);
    form.SynEdit1()->setCaretOffset(settings.xy);
    form.documentView().setAutoSave(settings.autoSave, settings.saveMinute);

    ViewToggles& toggles = form.viewToggles();
    toggles.set(ViewToggles::ToolBar, settings.toolBar);
    toggles.set(ViewToggles::StatusBar, settings.statusBar);
    toggles.set(ViewToggles::TitleView, settings.titleView);
    toggles.set(ViewToggles::PopWindow, settings.popWindow);
    toggles.set(ViewToggles::LineNumbers, settings.lineNumbers);
    toggles.set(ViewToggles::Recently, settings.recently);

    applyViews(form, settings);

    form.recentList().setCaptions(QStringList(settings.recent.cbegin(), settings.recent.cend()));
}

void applyViews(TMainForm& form, const Settings& settings)
{
    const ViewStyle& tree = settings.views[Settings::TitleViewStyle];
    form.TreeView1()->setFont(fontOf(tree));
    QPalette palette = form.TreeView1()->palette();
    palette.setColor(QPalette::Base, colourOf(tree.backColor, palette.color(QPalette::Base)));
    palette.setColor(QPalette::Text, colourOf(tree.fontColor, palette.color(QPalette::Text)));
    form.TreeView1()->setPalette(palette);
    const ViewStyle& gutter = settings.views[Settings::GutterStyle];
    CodeEditor& editor = *form.SynEdit1();
    editor.setGutterFont(fontOf(gutter));
    editor.setMarginsBackgroundColor(colourOf(gutter.backColor, editor.palette().color(QPalette::Button)));
    editor.setMarginsForegroundColor(colourOf(gutter.fontColor, editor.palette().color(QPalette::ButtonText)));
    const ViewStyle& text = settings.views[Settings::EditorStyle];
    editor.setEditorFont(fontOf(text));
    form.highlighters().setBaseFont(fontOf(text));
    form.highlighters().setPaperAndText(colourOf(text.backColor, Qt::white), colourOf(text.fontColor, Qt::black));
}

Settings collect(TMainForm& form, const Settings& stored)
{
    Settings now = stored;
    CommandTable& commands = form.commands();
    now.language = commands.isChecked(Command::UiLanguage, 0) ? QStringLiteral("Chinese") : QStringLiteral("English");
    if (const int skin = form.skins().current(); skin > 0)
        now.skin = skins::name(skin);
    // A library that can only be read locks the editor by itself; that is not the user's choice.
    if (!form.session().store().isReadOnly())
        now.readOnly = form.documentView().isLocked();
    now.wordWrap = form.SynEdit1()->wrapMode() != QsciScintilla::WrapNone;
    // A splitter that was never laid out (the window never shown) still has the stored place.
    if (form.wasShown())
        now.splitterLeft = form.Splitter1()->sizes().value(0);
    now.popWindowTop = form.PopForm()->y();
    now.popWindowLeft = form.PopForm()->x();
    now.selectLanguage = form.syntaxSelection().selection();
    now.place = form.session().place();
    now.xy = form.session().xy();
    ViewToggles& toggles = form.viewToggles();
    now.toolBar = toggles.isShown(ViewToggles::ToolBar);
    now.statusBar = toggles.isShown(ViewToggles::StatusBar);
    now.titleView = toggles.isShown(ViewToggles::TitleView);
    now.popWindow = toggles.isShown(ViewToggles::PopWindow);
    now.lineNumbers = toggles.isShown(ViewToggles::LineNumbers);
    now.recently = toggles.isShown(ViewToggles::Recently);
    const QStringList recent = form.recentList().captions();
    for (int n = 0; n < Settings::RecentCount && n < recent.size(); ++n)
        now.recent[static_cast<size_t>(n)] = recent.at(n);
    return now;
}

} // namespace settingsbinding
