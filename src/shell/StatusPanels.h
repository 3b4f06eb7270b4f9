#pragma once

#include <QStatusBar>

class QLabel;

// The main window's status bar of seven panels; panel 0 takes messages, 1 to 6 are centred.
class StatusPanels : public QStatusBar
{
    Q_OBJECT
public:
    static constexpr int PanelCount = 7;

    explicit StatusPanels(QWidget* parent = nullptr);
    void setPanelText(int panel, const QString& text);
    QString panelText(int panel) const;
    void setPanelWidth(int panel, int width);
    QLabel* panel(int index) const { return panels_[index]; }

private:
    QLabel* panels_[PanelCount];
};
