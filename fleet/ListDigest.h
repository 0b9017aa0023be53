#pragma once

#include <QByteArray>
#include <QCryptographicHash>
#include <QString>

// What names a list across the fleet: the SHA-256 of its data file's bytes, in lower-case hex.
inline QString ListDigest(const QByteArray& qsd) {
    return QString::fromLatin1(QCryptographicHash::hash(qsd, QCryptographicHash::Sha256).toHex());
}
