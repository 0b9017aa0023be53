/*
 * Maps a port number to a device path, taking the first source that has one: environment,
 * settings, then the default name.
 */
#include "comm/protocol/PortMap.h"

#include <cstdlib>

std::string ResolvePortDevice(std::uint16_t port, const SerialSettings& settings,
                              const EnvLookup& env) {
    // Ports count from 1; zero would give index -1 below.
    if (port == 0)
        return {};
    if (env) {
        if (std::optional<std::string> mapped = env("BARSCREEN_COM" + std::to_string(port)))
            return *mapped;
    }
    // Ports 1 to 8 use entries 0 to 7; higher ones skip the settings.
    if (port <= SerialSettings::kPorts && !settings.devices[port - 1].empty())
        return settings.devices[port - 1];
    return "/dev/ttyS" + std::to_string(port - 1);
}

std::optional<std::string> ProcessEnv(const std::string& name) {
    const char* value = std::getenv(name.c_str());
    if (value == nullptr || *value == '\0')
        return std::nullopt;
    return std::string(value);
}
