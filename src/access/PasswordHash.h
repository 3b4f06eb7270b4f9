#pragma once

#include <QByteArray>
#include <QString>

// The stored form of a library's login password.
//
// The empty text stands for no password. A password set by this program is stored as an Argon2id hash
// in libsodium's text form, which starts with Marker and carries its own salt and parameters. Any other
// text is a password that an earlier library kept as it was typed.
namespace passwordhash {

inline constexpr char Marker[] = "$argon2id$";

// The UTF-8 bytes of a password, wiped from memory when dropped.
class SecretBytes
{
public:
    explicit SecretBytes(const QString& text);
    explicit SecretBytes(QByteArray bytes);
    ~SecretBytes();
    SecretBytes(const SecretBytes&) = delete;
    SecretBytes& operator=(const SecretBytes&) = delete;

    const char* data() const { return bytes_.constData(); }
    qsizetype size() const { return bytes_.size(); }

private:
    QByteArray bytes_;
};

// Overwrites the characters of text with zeros, where text holds the only copy of them, and empties it.
void wipe(QString& text);

// Whether a stored value is in the hash form.
bool isHashForm(const QString& stored);

// The stored form of a password: the empty text for an empty password, else a new Argon2id hash with a
// fresh salt and the interactive limits. Throws std::runtime_error when the hash cannot be made (memory).
QString storedForm(const QString& password);
QString storedForm(const SecretBytes& password);

// The most a stored hash may ask for, so that a library file cannot make the login take any amount of memory
// or time: 256 MiB, and passes times memory no more than three passes over it.
inline constexpr qint64 MaxHashMemory = qint64(256) << 20;
inline constexpr qint64 MaxHashCost = 3 * MaxHashMemory;

// Whether an entered password verifies against a stored value: an empty value is matched by an empty
// entry, a hash by the entry it was made from (a damaged hash, or one whose limits go beyond the most
// above, by none), a plain value by exactly the same text, letter case included, compared in constant
// time. A hash costs one Argon2id run; the rest costs next to nothing.
bool verify(const SecretBytes& entry, const QString& stored);
bool verify(const QString& entry, const QString& stored);

// Whether a stored value that an entry verified against should be stored anew: a password kept as typed,
// or a hash made with other limits than storedForm uses.
bool needsRenewal(const QString& stored);

// How many Argon2id verifications have run in this process.
quint64 hashVerifications();

} // namespace passwordhash
