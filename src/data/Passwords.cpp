#include "data/Passwords.h"

#include <sodium.h>

#include <stdexcept>

namespace {

void ensureSodium() {
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw std::runtime_error("libsodium could not be initialised");
}

} // namespace

namespace Passwords {

QString hash(const QString& plain) {
    ensureSodium();
    const QByteArray text = plain.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, text.constData(), quint64(text.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw std::runtime_error("out of memory while hashing a password");
    return QString::fromLatin1(out);
}

bool isHash(const QString& stored) {
    return stored.startsWith(QLatin1String("$argon2"));
}

bool matches(const QString& stored, const QString& typed) {
    if (!isHash(stored))
        return stored == typed; // a null text compares equal to the empty one
    ensureSodium();
    const QByteArray s = stored.toLatin1();
    const QByteArray t = typed.toUtf8();
    return crypto_pwhash_str_verify(s.constData(), t.constData(), quint64(t.size())) == 0;
}

QString mask(const QString&) {
    // The same for every operator, so the list does not even tell who has no password.
    return QStringLiteral("******");
}

} // namespace Passwords
