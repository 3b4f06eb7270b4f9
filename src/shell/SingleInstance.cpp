#include "shell/SingleInstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <unistd.h>

namespace {

const QByteArray kShow = QByteArrayLiteral("show\n");
const QByteArray kQuickFind = QByteArrayLiteral("quickfind\n");
constexpr int kWaitMs = 2000;

} // namespace

SingleInstance::SingleInstance(const QString& libraryFolder, QObject* parent)
    : QObject(parent), name_(serverName(libraryFolder))
{
}

QString SingleInstance::serverName(const QString& libraryFolder)
{
    const QFileInfo folder(libraryFolder);
    const QString canonical = folder.canonicalFilePath();
    const QString path = canonical.isEmpty() ? QDir::cleanPath(folder.absoluteFilePath()) : canonical;
    const QByteArray hash = QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Sha256).toHex().left(24);
    return QStringLiteral("codicarta-%1-%2").arg(::getuid()).arg(QString::fromLatin1(hash));
}

bool SingleInstance::handOver(Request request) const
{
    QLocalSocket socket;
    socket.connectToServer(name_);
    if (!socket.waitForConnected(kWaitMs))
        return false;
    socket.write(request == Request::QuickFind ? kQuickFind : kShow);
    if (!socket.waitForBytesWritten(kWaitMs))
        return false;
    // The running program confirms once it has taken the request; a socket left by a program that hangs
    // stays silent, and then this start goes on by itself.
    const bool answered = socket.waitForReadyRead(kWaitMs) && socket.readAll().startsWith("ok");
    socket.disconnectFromServer();
    return answered;
}

bool SingleInstance::listen()
{
    if (!server_) {
        server_ = new QLocalServer(this);
        server_->setSocketOptions(QLocalServer::UserAccessOption);
        connect(server_, &QLocalServer::newConnection, this, [this] {
            while (QLocalSocket* socket = server_->nextPendingConnection()) {
                connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
                connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                    if (!socket->canReadLine())
                        return;
                    const QByteArray line = socket->readLine();
                    if (line == kShow || line == kQuickFind) {
                        socket->write("ok\n");
                        socket->flush();
                        if (line == kShow)
                            emit showRequested();
                        else
                            emit quickFindRequested();
                    }
                    socket->disconnectFromServer();
                });
            }
        });
    }
    // A program started at the same moment may listen already: it keeps its name (listening would put a
    // new socket in the place of its own).
    {
        QLocalSocket probe;
        probe.connectToServer(name_);
        if (probe.waitForConnected(kWaitMs)) {
            probe.abort();
            return false;
        }
    }
    if (server_->listen(name_))
        return true;
    // A name left behind by a program that ended without closing: nobody answers on it.
    if (server_->serverError() == QAbstractSocket::AddressInUseError) {
        QLocalServer::removeServer(name_);
        return server_->listen(name_);
    }
    return false;
}
