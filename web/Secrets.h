#pragma once

#include <QByteArray>

// The console's secrets through libsodium: Argon2id password hashes, random ids and tokens,
// comparisons that take the same time whatever the bytes.
namespace secrets {

// Once, before any other call; false when the library cannot start.
bool Init();

// The hash as the users file keeps it ("$argon2id$..."); empty when it cannot be made.
QByteArray HashPassword(const QByteArray& password);
bool VerifyPassword(const QByteArray& hash, const QByteArray& password);
// Takes as long as a verification, for a user that does not exist: no answer's time tells
// whether a name is known.
void VerifyNobody(const QByteArray& password);

// `bytes` random bytes in lower-case hex.
QByteArray RandomHex(int bytes);
bool Same(const QByteArray& a, const QByteArray& b);

} // namespace secrets
