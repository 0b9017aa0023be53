/*
 * Turns a broker's address into text and back, with the scheme alone deciding whether TLS is used.
 */
#include "fleet/BrokerAddress.h"

#include <QUrl>

QString BrokerAddress::Text() const {
    // A colon in the host means an IPv6 address, bracketed so that its colons are not taken for
    // the port's.
    const QString shown = host.contains(':') ? '[' + host + ']' : host;
    return QStringLiteral("%1://%2:%3").arg(tls ? "mqtts" : "mqtt", shown).arg(port);
}

std::optional<BrokerAddress> ParseBrokerAddress(const QString& text) {
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty() ||
        !(url.path().isEmpty() || url.path() == QLatin1String("/")) || url.hasQuery() ||
        url.hasFragment())
        return std::nullopt;
    BrokerAddress address;
    if (url.scheme() == QLatin1String("mqtts"))
        address.tls = true;
    else if (url.scheme() != QLatin1String("mqtt"))
        return std::nullopt;
    const int port = url.port(address.tls ? BrokerAddress::kTlsPort : BrokerAddress::kPlainPort);
    if (port < 1 || port > 65535)
        return std::nullopt;
    address.host = url.host();
    address.port = static_cast<std::uint16_t>(port);
    return address;
}
