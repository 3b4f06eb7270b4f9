#include "shell/DropTarget.h"

#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

TMyDropTarget::TMyDropTarget(QWidget& target, QWidget* eventWidget) : QObject(&target), target_(target)
{
    QWidget* receiver = eventWidget ? eventWidget : &target;
    receiver->setAcceptDrops(true);
    receiver->installEventFilter(this);
}

bool TMyDropTarget::acceptsText(const QMimeData* data)
{
    // Qt counts links as text too: plain text must be offered as such.
    if (!data)
        return false;
    const QStringList formats = data->formats();
    if (std::none_of(formats.cbegin(), formats.cend(),
                     [](const QString& format) { return format.startsWith(QLatin1String("text/plain")); }))
        return false;
    // A file manager offers the files' paths as text too: files are not text to file.
    if (data->hasUrls()) {
        const QList<QUrl> urls = data->urls();
        if (std::all_of(urls.cbegin(), urls.cend(), [](const QUrl& url) { return url.isLocalFile(); }))
            return false;
    }
    return true;
}

bool TMyDropTarget::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        QObject* source = drop->source();
        // A drag inside the widget is its own business (moving text within the editor).
        if (source && (source == &target_ || source == watched))
            return false;
        if (!acceptsText(drop->mimeData())) {
            drop->ignore();
            return true;
        }
        drop->setDropAction(Qt::CopyAction);
        drop->accept();
        if (event->type() == QEvent::Drop && OnDropText) {
            const QPoint at =
                target_.mapFromGlobal(static_cast<QWidget*>(watched)->mapToGlobal(drop->position().toPoint()));
            OnDropText(drop->mimeData()->text(), at, drop->modifiers());
        }
        return true;
    }
    default:
        return false;
    }
}
