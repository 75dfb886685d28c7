#pragma once

#include <QString>

// Operator passwords are kept as salted slow hashes (Argon2id in libsodium's string form), so
// the database never holds what the operator typed.
namespace Passwords {

QString hash(const QString& plain);
// True for a text made by hash(); anything else is a password stored in clear by older data.
bool isHash(const QString& stored);
// Compares a typed password with a stored one (hashed or, in older data, in clear; null or
// empty stored text matches the empty password).
bool matches(const QString& stored, const QString& typed);
// What a list shows in place of a password.
QString mask(const QString& stored);

} // namespace Passwords
