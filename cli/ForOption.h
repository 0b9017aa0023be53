#pragma once

#include "cli/CommandLine.h"

#include <chrono>
#include <optional>

namespace options {

// --for: how long a live or insert stays up, as "90s", "20m", "2h" or "1h30m"; zero when the
// option is not given, nothing (said as a wrong command line) when its value is wrong.
std::optional<std::chrono::seconds> For(const Invocation& run);

} // namespace options
