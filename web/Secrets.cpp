/*
 * Wraps libsodium so that callers deal in QByteArray alone: hashes are made and verified as
 * self-describing strings, ids and tokens come out as hex.
 */
#include "web/Secrets.h"

#include <sodium.h>

namespace secrets {

namespace {

// libsodium's interactive limits: about 0.1 s and 64 MiB a hash on a desk PC.
constexpr unsigned long long kOps = crypto_pwhash_OPSLIMIT_INTERACTIVE;
constexpr std::size_t kMemory = crypto_pwhash_MEMLIMIT_INTERACTIVE;

} // namespace

bool Init() {
    return sodium_init() >= 0;
}

QByteArray HashPassword(const QByteArray& password) {
    char hash[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str_alg(hash, password.constData(),
                              static_cast<unsigned long long>(password.size()), kOps, kMemory,
                              crypto_pwhash_ALG_ARGON2ID13) != 0)
        return {};
    // The string is zero-terminated and carries its salt and limits, so verifying needs nothing
    // else stored.
    return QByteArray(hash);
}

bool VerifyPassword(const QByteArray& hash, const QByteArray& password) {
    // Any other format, an empty hash included, fails here without the cost of a check.
    if (!hash.startsWith("$argon2id$"))
        return false;
    return crypto_pwhash_str_verify(hash.constData(), password.constData(),
                                    static_cast<unsigned long long>(password.size())) == 0;
}

void VerifyNobody(const QByteArray& password) {
    // Made once, from a random password that is not kept.
    static const QByteArray nobody = HashPassword(RandomHex(16));
    VerifyPassword(nobody, password);
}

QByteArray RandomHex(int bytes) {
    QByteArray raw(bytes, Qt::Uninitialized);
    randombytes_buf(raw.data(), static_cast<std::size_t>(raw.size()));
    return raw.toHex();
}

bool Same(const QByteArray& a, const QByteArray& b) {
    // sodium_memcmp takes one length for both sides, so unequal sizes must be ruled out first.
    return a.size() == b.size() &&
           sodium_memcmp(a.constData(), b.constData(), static_cast<std::size_t>(a.size())) == 0;
}

} // namespace secrets
