#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

// Which device stands for COM1 ... COM8, and the line speed: the values `Com1` ... `Com8`
// and `BaudRate` of the settings store (docs/serial.md).
struct SerialSettings {
    static constexpr int kPorts = 8;
    std::array<std::string, kPorts> devices; // empty: the default device
    std::int32_t baudRate = 9600;
};

// Looks up an environment variable; nothing when it is unset or empty.
using EnvLookup = std::function<std::optional<std::string>(const std::string& name)>;

// The device of port `port` (1 = COM1): the environment variable BARSCREEN_COM<port> if set,
// else the settings' device for ports 1-8 if given, else /dev/ttyS<port-1>. Empty for port 0.
std::string ResolvePortDevice(std::uint16_t port, const SerialSettings& settings,
                              const EnvLookup& env);

// The environment of this process.
std::optional<std::string> ProcessEnv(const std::string& name);
