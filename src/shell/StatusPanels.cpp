#include "shell/StatusPanels.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QStyle>
#include <QTimer>

#include <algorithm>
#include <iterator>

namespace {

// A label that asks for no width of its own and draws its text shortened to the width it gets.
class ElidedLabel : public QLabel
{
public:
    using QLabel::QLabel;

    QSize minimumSizeHint() const override { return {0, QLabel::minimumSizeHint().height()}; }
    QSize sizeHint() const override { return {0, QLabel::sizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        drawFrame(&painter);
        const QRect area = contentsRect().adjusted(margin() + 2, 0, -margin() - 2, 0);
        const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, area.width());
        style()->drawItemText(&painter, area, static_cast<int>(alignment()), palette(), isEnabled(), shown,
                              foregroundRole());
    }
};

} // namespace

StatusPanels::StatusPanels(QWidget* parent) : QStatusBar(parent)
{
    setObjectName(QStringLiteral("StatusBar1"));
    setSizeGripEnabled(true);
    const int widths[PanelCount] = {390, 140, 60, 60, 60, 60, 10};
    std::copy(std::begin(widths), std::end(widths), std::begin(widths_));
    const char* texts[PanelCount] = {"", "Syntax:Auto Select", "Line 1", "Array 1", "Insert", "Writable", ""};
    for (int i = 0; i < PanelCount; ++i) {
        panels_[i] = i == 0 ? new ElidedLabel(this) : new QLabel(QString::fromLatin1(texts[i]), this);
        panels_[i]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        panels_[i]->setAlignment(i == 0 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter);
        if (i == 0) {
            // The message panel takes the room the others leave, up to its set width.
            panels_[i]->setMaximumWidth(widths[i]);
            panels_[i]->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
            addWidget(panels_[i], 1);
        } else {
            panels_[i]->setFixedWidth(widths[i]);
            addWidget(panels_[i]);
        }
    }
    // The small panels are as wide as the longest text each can show, so none is ever clipped.
    const std::pair<StatusPanel, QStringList> longest[] = {
        {StatusPanel::Line, {QStringLiteral("Line 99999")}},
        {StatusPanel::Column, {QStringLiteral("Array 9999")}},
        {StatusPanel::Insert, {QStringLiteral("Insert"), QStringLiteral("Overwrite")}},
        {StatusPanel::Lock, {QStringLiteral("Writable"), QStringLiteral("ReadOnly"), QStringLiteral("No document")}}};
    for (const auto& [panel, texts] : longest) {
        for (const QString& text : texts)
            fitText(panel, text);
    }
}

void StatusPanels::fitText(StatusPanel panel, const QString& text)
{
    // Grows a fixed panel to take the text whole (another interface language may say it longer).
    QLabel* label = panels_[static_cast<int>(panel)];
    if (panel == StatusPanel::Message || panel == StatusPanel::Syntax || panel == StatusPanel::Spare)
        return;
    QStringList& fitted = fitted_[static_cast<int>(panel)];
    if (!fitted.contains(text))
        fitted << text;
    const int needed = label->fontMetrics().horizontalAdvance(text) + 2 * label->frameWidth() + 12;
    if (needed > label->minimumWidth())
        label->setFixedWidth(needed);
}

void StatusPanels::refit()
{
    restyled_ = false;
    for (int i = 0; i < PanelCount; ++i) {
        const auto panel = static_cast<StatusPanel>(i);
        if (panel == StatusPanel::Message || panel == StatusPanel::Syntax || panel == StatusPanel::Spare)
            continue;
        panels_[i]->setFixedWidth(widths_[i]);
        for (const QString& text : std::as_const(fitted_[i]))
            fitText(panel, text);
    }
}

void StatusPanels::changeEvent(QEvent* event)
{
    QStatusBar::changeEvent(event);
    // A skin's sheet gives the panels other fonts and frames: they are fitted again before they are next
    // seen, once the panels themselves have taken the change.
    if ((event->type() == QEvent::StyleChange || event->type() == QEvent::FontChange) && !restyled_) {
        restyled_ = true;
        if (isVisible())
            QTimer::singleShot(0, this, [this] {
                if (restyled_)
                    refit();
            });
    }
}

void StatusPanels::showEvent(QShowEvent* event)
{
    if (restyled_)
        refit();
    QStatusBar::showEvent(event);
}

void StatusPanels::setPanelText(StatusPanel panel, const QString& text)
{
    QLabel* label = panels_[static_cast<int>(panel)];
    label->setText(text);
    fitText(panel, text);
    if (panel == StatusPanel::Message)
        label->setToolTip(text);
}

bool StatusPanels::event(QEvent* event)
{
    // A new text makes a label ask the bar to lay its widgets out again, and QStatusBar then repaints itself
    // and every panel: at each key, for the caret's column. The layout is done by the time this runs (the
    // bar's layout takes the request first); where it moved nothing and no widget asks for another height,
    // the labels whose text changed repaint themselves, and nothing else needs to.
    if (event->type() == QEvent::LayoutRequest) {
        QList<int> now = arrangement();
        if (now == arranged_)
            return QWidget::event(event);
        arranged_ = std::move(now);
    }
    return QStatusBar::event(event);
}

QList<int> StatusPanels::arrangement() const
{
    QList<int> values{fontMetrics().height()};
    for (const QWidget* widget : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        const QRect area = widget->isVisible() ? widget->geometry() : QRect();
        values << area.x() << area.y() << area.width() << area.height() << widget->sizeHint().height()
               << widget->minimumSizeHint().height() << widget->minimumHeight() << widget->maximumHeight();
    }
    return values;
}

QString StatusPanels::panelText(StatusPanel panel) const
{
    return panels_[static_cast<int>(panel)]->text();
}

void StatusPanels::setPanelWidth(StatusPanel panel, int width)
{
    QLabel* label = panels_[static_cast<int>(panel)];
    widths_[static_cast<int>(panel)] = std::max(0, width);
    fitted_[static_cast<int>(panel)].clear();
    if (panel == StatusPanel::Message)
        label->setMaximumWidth(std::max(0, width));
    else
        label->setFixedWidth(std::max(0, width));
}
