#pragma once

#include <QObject>
#include <array>
#include <functional>

class CodeEditor;
class QMenu;
class QWidget;

// The six parts of the main window that View shows or hides. The part's own visibility is the state;
// the menu marks only mirror it, so a mark that drifted is put right by the next toggle.
class ViewToggles : public QObject
{
    Q_OBJECT
public:
    enum Element { ToolBar, StatusBar, TitleView, PopWindow, LineNumbers, Recently, Count };

    struct Deps
    {
        QWidget& toolBar;
        QWidget& statusBar;
        QWidget& leftPane;
        QWidget& popWindow;
        CodeEditor& editor;
        QMenu& recentMenu;
        // Sets the check mark(s) of an element's menu item(s).
        std::function<void(Element, bool)> setMark;
    };

    explicit ViewToggles(Deps deps, QObject* parent = nullptr);

    bool isShown(Element element) const;
    // Shows or hides the element and sets its marks.
    void set(Element element, bool shown);
    // The element's opposite state: ToggleToolBar, ToggleStatusBar, ToggleTitleView, TogglePopWindow,
    // ToggleLineNumbers, ToggleRecently.
    void toggle(Element element) { set(element, !isShown(element)); }

private:
    Deps p_;
};
