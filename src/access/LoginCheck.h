#pragma once

#include <QObject>
#include <QString>
#include <QThreadPool>
#include <memory>

namespace passwordhash {
class SecretBytes;
}

// Checks an entered user name and password against a login record while the user types, without
// holding up the window: verifying against a hash (one Argon2id run) happens on a worker thread, one
// run at a time, and only the latest entry's result is told. The password is verified whatever the user
// name, so that a wrong name takes as long as the right one and the time tells nothing about it. An empty
// stored password and a plain one are decided at once.
class LoginCheck : public QObject
{
    Q_OBJECT
public:
    explicit LoginCheck(QObject* parent = nullptr);
    ~LoginCheck() override;

    // The record entries are checked against; forgets every entry before.
    void setRecord(const QString& username, const QString& usercode);
    // Checks this entry: result() follows, at once or once the hash has been verified. Until then
    // matches() is false.
    void check(const QString& username, const QString& password);
    // Forgets the entry: a running verification's result is not told.
    void clear();

    // The latest entry matches the record.
    bool matches() const { return matches_; }
    // The latest entry's result is not known yet.
    bool isPending() const { return pending_; }

signals:
    // The result for the latest entry.
    void result(bool matches);

private:
    void startNext();
    void finished(quint64 generation, bool matches);
    void tell(bool matches);

    QString username_;
    QString usercode_;
    quint64 generation_ = 0;
    bool matches_ = false;
    bool pending_ = false;
    bool running_ = false;
    // The entry waiting for the running verification to end.
    std::shared_ptr<passwordhash::SecretBytes> waiting_;
    quint64 waitingGeneration_ = 0;
    bool waitingNameMatches_ = false;
    QThreadPool pool_;
};
