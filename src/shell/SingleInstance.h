#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

// One running program per library folder. The first start listens on a local socket named after the
// folder; a later start on the same folder asks the first to show its window (or its Quick Find window)
// and then ends.
class SingleInstance : public QObject
{
    Q_OBJECT
public:
    explicit SingleInstance(const QString& libraryFolder, QObject* parent = nullptr);

    // The socket name for a library folder: the same for every spelling of the folder's path, one per user.
    static QString serverName(const QString& libraryFolder);

    enum class Request { Show, QuickFind };

    // Asks a program already running on this library to show its window, or its Quick Find window; true
    // when one took the request.
    bool handOver(Request request = Request::Show) const;

    // Takes over the name (clearing one left by a program that crashed); false when it cannot listen, also
    // when another program listens on it already.
    bool listen();

signals:
    // A later start on the same library asked for the window.
    void showRequested();
    // A later start asked for the Quick Find window (codicarta --quick-find).
    void quickFindRequested();

private:
    QString name_;
    QLocalServer* server_ = nullptr;
};
