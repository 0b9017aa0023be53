#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// A port that is a serial device server on the network rather than a device: the mapping
// (`Com1 = "tcp://..."`, BARSCREEN_COM<n>) names it where a device path would stand.
//   tcp://HOST:PORT      raw bytes over TCP (the server's "raw TCP server" mode)
//   rfc2217://HOST:PORT  Telnet with the COM port option, which also sets the line
// HOST is a name, an IPv4 address or an IPv6 address in brackets ([::1]).
struct NetworkPort {
    enum class Protocol { Raw, Rfc2217 };
    Protocol protocol = Protocol::Raw;
    std::string host; // without brackets
    std::uint16_t port = 0;

    // HOST:PORT as messages name it, brackets and all.
    std::string HostPort() const;
};

// True when `device` begins with one of the two schemes (in any case): it is meant as a
// network port, whether or not the rest is well formed.
bool IsNetworkPort(std::string_view device);

// The address `device` names; nothing when it is not of either form or its port is not
// 1-65535.
std::optional<NetworkPort> ParseNetworkPort(std::string_view device);
