#include "web/ClientAddress.h"

QString ClientAddress(const QHostAddress& peer, const QByteArray& forwardedFor,
                      const std::optional<QHostAddress>& trustedProxy) {
    if (!trustedProxy || !peer.isEqual(*trustedProxy, QHostAddress::ConvertV4MappedToIPv4))
        return peer.toString();
    const QHostAddress client(QString::fromLatin1(forwardedFor.split(',').last().trimmed()));
    // Without the header, or with one the proxy did not write, the proxy is all that is known.
    return client.isNull() ? peer.toString() : client.toString();
}
