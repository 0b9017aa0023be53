/*
 * Reads a port name from the command line and, for a device name, wraps the environment lookup so
 * that the port mapping finds that device.
 */
#include "comm/protocol/PortChoice.h"

#include <charconv>

namespace {

// The port of a name such as "COM3", "com3" or "3"; nothing when it is no such name.
std::optional<int> PortNumber(std::string_view name) {
    // Setting bit 0x20 folds case. A bare "COM" is too short to lose its prefix and ends up as a
    // device name.
    if (name.size() > 3 && (name[0] | 0x20) == 'c' && (name[1] | 0x20) == 'o' &&
        (name[2] | 0x20) == 'm')
        name.remove_prefix(3);
    int number = 0;
    const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), number);
    // The digits must fill the whole name: "3x" is a device.
    if (error != std::errc() || end != name.data() + name.size() || name.empty())
        return std::nullopt;
    return number;
}

} // namespace

std::optional<PortChoice> ParsePortChoice(std::string_view name) {
    if (name.empty())
        return std::nullopt;
    if (const std::optional<int> number = PortNumber(name)) {
        // "COM9" is refused here instead of passing for a device.
        if (*number < 1 || *number > SerialSettings::kPorts)
            return std::nullopt;
        return PortChoice{static_cast<std::uint16_t>(*number), {}};
    }
    return PortChoice{1, std::string(name)};
}

EnvLookup EnvironmentFor(const PortChoice& choice, EnvLookup env) {
    if (choice.device.empty())
        return env;
    const std::string variable = "BARSCREEN_COM" + std::to_string(choice.port);
    // Captures copies, so the lookup may outlive `choice`.
    return [variable, device = choice.device,
            env = std::move(env)](const std::string& name) -> std::optional<std::string> {
        if (name == variable)
            return device;
        return env ? env(name) : std::nullopt;
    };
}
