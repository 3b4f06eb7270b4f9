#include "shell/StatusPanels.h"

#include <QLabel>

StatusPanels::StatusPanels(QWidget* parent) : QStatusBar(parent)
{
    setObjectName(QStringLiteral("StatusBar1"));
    setSizeGripEnabled(true);
    const int widths[PanelCount] = {390, 140, 60, 60, 60, 60, 10};
    const char* texts[PanelCount] = {"", "Syntax:Auto Select", "Line 1", "Array 1", "Insert", "Writable", ""};
    for (int i = 0; i < PanelCount; ++i) {
        panels_[i] = new QLabel(QString::fromLatin1(texts[i]), this);
        panels_[i]->setObjectName(QStringLiteral("Panels%1").arg(i));
        panels_[i]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        panels_[i]->setAlignment(i == 0 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter);
        if (i == 0) {
            // The message panel takes the room the others leave, up to its set width.
            panels_[i]->setMinimumWidth(0);
            panels_[i]->setMaximumWidth(widths[i]);
            panels_[i]->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
            addWidget(panels_[i], 1);
        } else {
            panels_[i]->setFixedWidth(widths[i]);
            addWidget(panels_[i]);
        }
    }
}

void StatusPanels::setPanelText(int panel, const QString& text)
{
    panels_[panel]->setText(text);
}

QString StatusPanels::panelText(int panel) const
{
    return panels_[panel]->text();
}

void StatusPanels::setPanelWidth(int panel, int width)
{
    if (panel == 0)
        panels_[panel]->setMaximumWidth(std::max(0, width));
    else
        panels_[panel]->setFixedWidth(std::max(0, width));
}
