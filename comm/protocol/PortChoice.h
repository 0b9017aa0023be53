#pragma once

#include "comm/protocol/PortMap.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// A port as a person names it on a command line. "COM3" (in any case) or "3" is port 3,
// mapped as the window maps it: BARSCREEN_COM3, else the settings' Com3, else /dev/ttyS2.
// Anything else is a device (or any other address the mapping gives), which stands in for
// COM1 in this run.
struct PortChoice {
    std::uint16_t port = 1;
    std::string device; // empty: the port's own mapping
};

// Nothing for an empty name and for port numbers outside the window's COM1-COM8.
std::optional<PortChoice> ParsePortChoice(std::string_view name);

// The environment of the mapping under which the chosen port is what `choice` names.
EnvLookup EnvironmentFor(const PortChoice& choice, EnvLookup env = ProcessEnv);
