#pragma once

#include "editor/StatusPanel.h"

#include <QStatusBar>

class QLabel;

// The main window's status bar of seven panels; panel 0 takes messages, 1 to 6 are centred. A message
// too long for panel 0 is shortened with an ellipsis and shown whole in the panel's tool tip, so that it
// never widens the window.
class StatusPanels : public QStatusBar
{
    Q_OBJECT
public:
    static constexpr int PanelCount = 7;

    explicit StatusPanels(QWidget* parent = nullptr);
    void setPanelText(StatusPanel panel, const QString& text);
    QString panelText(StatusPanel panel) const;
    void setPanelWidth(StatusPanel panel, int width);
    QLabel* panel(StatusPanel panel) const { return panels_[static_cast<int>(panel)]; }

private:
    void fitText(StatusPanel panel, const QString& text);

    QLabel* panels_[PanelCount];
};
