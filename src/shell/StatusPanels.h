#pragma once

#include "editor/StatusPanel.h"

#include <QList>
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

protected:
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void fitText(StatusPanel panel, const QString& text);
    // Sizes the fixed panels anew for every text they were fitted to, with the fonts and frames of now.
    void refit();
    // Where the bar's widgets stand and the heights they ask for: what QStatusBar draws its frames after.
    QList<int> arrangement() const;

    QLabel* panels_[PanelCount];
    int widths_[PanelCount];         // each panel's width before fitting texts
    QStringList fitted_[PanelCount]; // the texts each fixed panel has been fitted to
    bool restyled_ = false;          // the style or font changed since the panels were fitted
    QList<int> arranged_;
};
