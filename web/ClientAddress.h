#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QString>

#include <optional>

// The address a request came from, for the slowing of failed logins. Behind a reverse proxy
// every request comes from the proxy: from that one address (`trustedProxy`), the last entry
// of X-Forwarded-For is taken, the client as the proxy saw it (the entries before it are the
// client's own to write). From any other, the header is the client's own and is ignored.
QString ClientAddress(const QHostAddress& peer, const QByteArray& forwardedFor,
                      const std::optional<QHostAddress>& trustedProxy);
