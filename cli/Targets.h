#pragma once

#include "cli/CommandLine.h"
#include "comm/protocol/PortChoice.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// A screen to send a list to: a port as --port names it, with an optional "@N" screen number.
struct Target {
    QString name; // as the list of targets names it; else the target as given
    QString text; // the port, and "@N" when given
    PortChoice port;
    std::optional<std::uint16_t> screen; // none: the data file's
    // The line the port is: the device, or the device server's host and port. Targets on one
    // line are screens on one bus.
    std::string line;
};

// `text` as a target, the port mapped under `settings` and `env` to find its line; nothing
// and `why` (what is wrong, in the system's words) when it is none.
std::optional<Target> ParseTarget(const QString& text, const SerialSettings& settings,
                                  const EnvLookup& env, QString& why);

// The targets of --to (each a list with commas) and --to-file (a target a line, then its
// name; "#" begins a comment line), in the order given. The exit status, the fault said when
// it is not 0: a wrong target or no target at all is a wrong command line, a file that cannot
// be read a file that cannot be used.
int ReadTargets(const Invocation& run, const SerialSettings& settings,
                std::vector<Target>& targets);
