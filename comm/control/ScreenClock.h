#pragma once

#include "engine/Clock.h"

#include <QDateTime>

#include <cstdint>
#include <optional>

// A screen's clock as SetClock sets it: the engine's, one rule for the host and the screen.
using ScreenClock = engine::ClockSetting;

// The clock showing `local` (its date and time as they read, whatever its zone); nothing for
// a date outside the years a screen knows.
std::optional<ScreenClock> ClockOf(const QDateTime& local);
// Whether a clock may be set is the engine's IsPossible (found by the argument's namespace).
// "2026-02-30 24:00:00": the clock as it reads, possible or not.
QString ClockText(const ScreenClock& clock);
// The clock's date and time, read as UTC so that no zone's changes move it; invalid when the
// clock is not possible.
QDateTime DateTimeOf(const ScreenClock& clock);
