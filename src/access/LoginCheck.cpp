/*
 * Matches an entry against the record, directly or, for a hash, on a pool of one thread. A newer
 * entry replaces the waiting one, and finished() starts it once the running check ends.
 * generation_ tells late results from the present entry's.
 */
#include "access/LoginCheck.h"

#include "access/PasswordHash.h"

LoginCheck::LoginCheck(QObject* parent) : QObject(parent)
{
    pool_.setMaxThreadCount(1);
}

LoginCheck::~LoginCheck()
{
    // Blocks until a running verification ends, since its lambda still uses this object to post
    // the result.
    waiting_.reset();
    pool_.waitForDone();
}

void LoginCheck::setRecord(const QString& username, const QString& usercode)
{
    username_ = username;
    usercode_ = usercode;
    clear();
}

void LoginCheck::clear()
{
    ++generation_;
    waiting_.reset();
    matches_ = false;
    pending_ = false;
}

void LoginCheck::check(const QString& username, const QString& password)
{
    clear();
    const bool nameMatches = username == username_;
    if (!passwordhash::isHashForm(usercode_)) {
        const bool verified = passwordhash::verify(password, usercode_);
        tell(nameMatches && verified);
        return;
    }
    pending_ = true;
    waiting_ = std::make_shared<passwordhash::SecretBytes>(password);
    waitingGeneration_ = generation_;
    waitingNameMatches_ = nameMatches;
    if (!running_)
        startNext();
}

void LoginCheck::startNext()
{
    if (!waiting_)
        return;
    running_ = true;
    std::shared_ptr<passwordhash::SecretBytes> secret = std::move(waiting_);
    const quint64 generation = waitingGeneration_;
    const bool nameMatches = waitingNameMatches_;
    // The worker gets a copy, so setRecord() may change the field meanwhile.
    const QString stored = usercode_;
    pool_.start([this, secret, generation, stored, nameMatches] {
        const bool ok = passwordhash::verify(*secret, stored) && nameMatches;
        QMetaObject::invokeMethod(
            this, [this, generation, ok] { finished(generation, ok); }, Qt::QueuedConnection);
    });
}

void LoginCheck::finished(quint64 generation, bool matches)
{
    running_ = false;
    // With a, ab and abc typed during one run as generations 5, 6 and 7, result 5 is dropped, 6
    // never runs and 7 starts next.
    if (generation == generation_ && pending_)
        tell(matches);
    startNext();
}

void LoginCheck::tell(bool matches)
{
    pending_ = false;
    matches_ = matches;
    emit result(matches);
}
