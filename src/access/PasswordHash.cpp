#include "access/PasswordHash.h"

#include <QRegularExpression>
#include <atomic>
#include <sodium.h>
#include <stdexcept>

namespace passwordhash {

namespace {

void ensureSodium()
{
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw std::runtime_error("The password library could not be started.");
}

// A digest of the same length for any text, so that two texts compare in time independent of where
// they differ.
void digest(const SecretBytes& text, unsigned char (&out)[crypto_generichash_BYTES])
{
    crypto_generichash(out, sizeof out, reinterpret_cast<const unsigned char*>(text.data()),
                       static_cast<unsigned long long>(text.size()), nullptr, 0);
}

std::atomic<quint64> verifications{0};

// Whether a hash text asks for no more memory and time than allowed: its memory (KiB), passes and lanes are
// read from its parameters, "$argon2id$v=19$m=65536,t=2,p=1$...".
bool withinLimits(const QByteArray& hash)
{
    static const QRegularExpression parameters(
        QStringLiteral("^\\$argon2id\\$v=19\\$m=([0-9]{1,10}),t=([0-9]{1,10}),p=([0-9]{1,3})\\$"));
    const QRegularExpressionMatch match = parameters.match(QString::fromLatin1(hash));
    if (!match.hasMatch())
        return false;
    const qint64 memory = match.captured(1).toLongLong() * 1024;
    const qint64 passes = match.captured(2).toLongLong();
    const qint64 lanes = match.captured(3).toLongLong();
    return memory > 0 && memory <= MaxHashMemory && passes > 0 && passes * memory <= MaxHashCost && lanes > 0 &&
           lanes <= 16;
}

} // namespace

SecretBytes::SecretBytes(const QString& text) : bytes_(text.toUtf8()) {}

SecretBytes::SecretBytes(QByteArray bytes) : bytes_(std::move(bytes)) {}

void wipe(QString& text)
{
    // A copy shared with a line edit or a signal is not touched: writing to it would make a new copy.
    if (!text.isEmpty() && text.isDetached())
        sodium_memzero(text.data(), size_t(text.size()) * sizeof(QChar));
    text = QString();
}

SecretBytes::~SecretBytes()
{
    if (!bytes_.isEmpty())
        sodium_memzero(bytes_.data(), static_cast<size_t>(bytes_.size()));
}

bool isHashForm(const QString& stored)
{
    return stored.startsWith(QLatin1StringView(Marker));
}

QString storedForm(const QString& password)
{
    if (password.isEmpty())
        return QString();
    return storedForm(SecretBytes(password));
}

QString storedForm(const SecretBytes& secret)
{
    if (secret.size() == 0)
        return QString();
    ensureSodium();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, secret.data(), static_cast<unsigned long long>(secret.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw std::runtime_error("There is not enough memory to protect the password.");
    return QString::fromLatin1(out);
}

bool verify(const QString& entry, const QString& stored)
{
    return verify(SecretBytes(entry), stored);
}

bool verify(const SecretBytes& secret, const QString& stored)
{
    if (stored.isEmpty())
        return secret.size() == 0;
    ensureSodium();
    if (isHashForm(stored)) {
        const QByteArray hash = stored.toLatin1();
        // Other limits than ours verify as well (libsodium may have raised its own since the hash was made),
        // up to the most allowed: a changed or damaged text could otherwise ask for any amount of memory and
        // time.
        if (hash.size() >= qsizetype(crypto_pwhash_STRBYTES) || hash.contains('\0') || !withinLimits(hash) ||
            QString::fromLatin1(hash) != stored)
            return false;
        ++verifications;
        return crypto_pwhash_str_verify(hash.constData(), secret.data(),
                                        static_cast<unsigned long long>(secret.size())) == 0;
    }
    const SecretBytes plain(stored);
    unsigned char a[crypto_generichash_BYTES];
    unsigned char b[crypto_generichash_BYTES];
    digest(secret, a);
    digest(plain, b);
    const bool same = sodium_memcmp(a, b, sizeof a) == 0;
    sodium_memzero(a, sizeof a);
    sodium_memzero(b, sizeof b);
    return same;
}

bool needsRenewal(const QString& stored)
{
    if (stored.isEmpty())
        return false;
    if (!isHashForm(stored))
        return true;
    ensureSodium();
    const QByteArray hash = stored.toLatin1();
    return crypto_pwhash_str_needs_rehash(hash.constData(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0;
}

quint64 hashVerifications()
{
    return verifications.load();
}

} // namespace passwordhash
