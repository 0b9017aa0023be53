/*
 * Recognises the two network schemes in a device text and splits what follows into host and port.
 * IsNetworkPort and ParseNetworkPort share SchemeOf, so a text the first accepts can still be
 * rejected by the second for its host or port.
 */
#include "comm/lines/NetworkPort.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace {

struct Scheme {
    std::string_view prefix;
    NetworkPort::Protocol protocol;
};

constexpr Scheme kSchemes[] = {
    {"tcp://", NetworkPort::Protocol::Raw},
    {"rfc2217://", NetworkPort::Protocol::Rfc2217},
};

const Scheme* SchemeOf(std::string_view device) {
    for (const Scheme& s : kSchemes)
        if (device.size() >= s.prefix.size() &&
            std::equal(s.prefix.begin(), s.prefix.end(), device.begin(), [](char p, char c) {
                // Only the device's letters are lowered, so the prefixes in kSchemes must be in
                // lower case.
                return p == std::tolower(static_cast<unsigned char>(c));
            }))
            return &s;
    return nullptr;
}

} // namespace

std::string NetworkPort::HostPort() const {
    // A colon in the host means IPv6: ::1 with port 4001 gives [::1]:4001.
    const bool v6 = host.find(':') != std::string::npos;
    return (v6 ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

bool IsNetworkPort(std::string_view device) {
    return SchemeOf(device) != nullptr;
}

std::optional<NetworkPort> ParseNetworkPort(std::string_view device) {
    const Scheme* scheme = SchemeOf(device);
    if (!scheme)
        return std::nullopt;
    const std::string_view rest = device.substr(scheme->prefix.size());
    std::string_view host;
    std::string_view portText;
    if (rest.starts_with('[')) {
        const std::size_t close = rest.find(']');
        // For [::1]:4001, close is 4, the host is ::1 and the port text starts at 6. If the
        // bracket ends the text, substr gives an empty view and the test fails.
        if (close == std::string_view::npos || rest.substr(close + 1, 1) != ":")
            return std::nullopt;
        host = rest.substr(1, close - 1);
        portText = rest.substr(close + 2);
    } else {
        const std::size_t colon = rest.find(':');
        if (colon == std::string_view::npos)
            return std::nullopt;
        host = rest.substr(0, colon);
        portText = rest.substr(colon + 1); // a second colon (IPv6 without brackets) fails below
    }
    // Parsing must reach the end, so 80x fails; a number too large for unsigned leaves this at 0,
    // which is rejected too.
    unsigned number = 0;
    const char* end = portText.data() + portText.size();
    if (host.empty() || host.find_first_of("/[] \t") != std::string_view::npos ||
        portText.empty() || std::from_chars(portText.data(), end, number).ptr != end ||
        number == 0 || number > 65535)
        return std::nullopt;
    return NetworkPort{scheme->protocol, std::string(host), static_cast<std::uint16_t>(number)};
}
