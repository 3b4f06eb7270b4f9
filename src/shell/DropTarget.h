#pragma once

#include <QObject>
#include <QPoint>
#include <functional>

class QMimeData;
class QWidget;

// Takes plain text dropped from other programs on a widget, and nothing else: files from a file manager,
// pictures and bare links are refused with the no-drop cursor. Drags that start inside the widget
// itself are left to the widget.
class TMyDropTarget : public QObject
{
    Q_OBJECT
public:
    using DropText = std::function<void(const QString& text, const QPoint& at, Qt::KeyboardModifiers keys)>;

    TMyDropTarget(QWidget& target, QWidget* eventWidget = nullptr);

    // Receives the dropped text, the drop point in the target's coordinates and the keys held.
    DropText OnDropText;

    // Whether a drag offering this data is taken.
    static bool acceptsText(const QMimeData* data);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget& target_;
};
