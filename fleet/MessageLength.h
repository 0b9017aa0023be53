#pragma once

#include <QString>

#include <chrono>
#include <optional>

// The longest a live or insert may stay up: a week.
inline constexpr std::chrono::seconds kLongestMessage = std::chrono::hours(7 * 24);

// How long a live or insert stays up, as "90s", "20m", "2h" or "1h30m": from a second to
// kLongestMessage; nothing when `text` is no such length.
std::optional<std::chrono::seconds> ParseMessageLength(const QString& text);
