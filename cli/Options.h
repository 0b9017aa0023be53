#pragma once

#include "cli/CommandLine.h"
#include "comm/PortChoice.h"

#include <optional>

// The values of the options, each read from `run`: `fallback` when the option is not given,
// nothing (the fault said, as a wrong command line) when its value is wrong.
namespace options {

std::optional<int> Number(const Invocation& run, const char* option, int low, int high,
                          int fallback);
// --delay: the position in the delay list, 0-24 seconds and 25 for still.
std::optional<int> Delay(const Invocation& run);
// --colour: the colour code 0-3.
std::optional<int> Colour(const Invocation& run);
// --mode: the position of the entry mode in `modes`, a list of the five in some order (the
// window's or the conversion dialog's).
std::optional<int> Mode(const Invocation& run, const char* const (&modes)[5]);
// --port: without it, the port of the settings (CommPort), as the window starts with.
std::optional<PortChoice> Port(const Invocation& run);

} // namespace options
