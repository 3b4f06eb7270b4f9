/*
 * Reads and changes the visibility of parts of the main window, with the widgets themselves
 * holding the state. toggle() asks isShown() for the present state and passes the opposite to
 * set(), which updates the menu marks and then the part.
 */
#include "settings/ViewToggles.h"

#include "editor/CodeEditor.h"

#include <QAction>
#include <QMenu>
#include <QWidget>

ViewToggles::ViewToggles(Deps deps, QObject* parent) : QObject(parent), p_(std::move(deps)) {}

bool ViewToggles::isShown(Element element) const
{
    // Hidden explicitly, not merely unseen because the main window is in the tray.
    switch (element) {
    case ToolBar:
        return !p_.toolBar.isHidden();
    case StatusBar:
        return !p_.statusBar.isHidden();
    case TitleView:
        return !p_.leftPane.isHidden();
    case PopWindow:
        return !p_.popWindow.isHidden();
    case LineNumbers:
        return p_.editor.lineNumbersVisible();
    case Recently:
        // A QMenu is itself hidden while it is not popped up, so its entry in the parent menu is
        // asked instead.
        return p_.recentMenu.menuAction()->isVisible();
    default:
        return false;
    }
}

void ViewToggles::set(Element element, bool shown)
{
    // Called without a test for empty, so Deps must bring a callable setMark.
    p_.setMark(element, shown);
    switch (element) {
    case ToolBar:
        p_.toolBar.setVisible(shown);
        break;
    case StatusBar:
        p_.statusBar.setVisible(shown);
        break;
    case TitleView:
        p_.leftPane.setVisible(shown);
        break;
    case PopWindow:
        p_.popWindow.setVisible(shown);
        break;
    case LineNumbers:
        p_.editor.setLineNumbersVisible(shown);
        break;
    case Recently:
        p_.recentMenu.menuAction()->setVisible(shown);
        break;
    default:
        break;
    }
}
