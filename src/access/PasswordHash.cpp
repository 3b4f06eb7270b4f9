#include "access/PasswordHash.h"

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

} // namespace

SecretBytes::SecretBytes(const QString& text) : bytes_(text.toUtf8()) {}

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
    ensureSodium();
    const SecretBytes secret(password);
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
        // Only hashes of our own limits are run: a changed or damaged text could otherwise ask for any
        // amount of memory and time.
        if (hash.size() >= qsizetype(crypto_pwhash_STRBYTES) || hash.contains('\0') ||
            crypto_pwhash_str_needs_rehash(hash.constData(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                           crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
            return false;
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

} // namespace passwordhash
