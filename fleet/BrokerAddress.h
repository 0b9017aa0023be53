#pragma once

#include <QString>

#include <cstdint>
#include <optional>

// Where the broker is: mqtt://HOST[:PORT] in the clear, mqtts://HOST[:PORT] over TLS.
struct BrokerAddress {
    static constexpr std::uint16_t kPlainPort = 1883;
    static constexpr std::uint16_t kTlsPort = 8883;

    QString host;
    std::uint16_t port = kPlainPort;
    bool tls = false;

    QString Text() const;
};

// Nothing for any other form: another scheme, no host, a path, a port outside 1-65535.
std::optional<BrokerAddress> ParseBrokerAddress(const QString& text);
