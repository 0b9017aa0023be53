#pragma once

#include "cli/Targets.h"
#include "comm/sending/SendList.h"
#include "data/QsdFile.h"

#include <cstdint>
#include <functional>
#include <vector>

class ProgramSlots;

// How the send to one target went.
struct TargetResult {
    SendReport report;
    std::uint16_t screen = 0; // the number it was sent to
    double seconds = 0;       // from its start on its line to its end
};

// What the lines' threads tell while they send, each call about one target by its index.
struct TargetEvents {
    std::function<void(std::size_t target)> started;
    std::function<void(std::size_t target, const SendStep& step, std::uint64_t bytes)> stepped;
    std::function<void(std::size_t target, const TargetResult& result)> ended;
};

// The whole list to every target, as a send to one port sends it, with `options` (its
// onStep aside): the lines at the same time, each on a thread of its own with a control of its
// own; the targets of one line (a bus) one after another, in the order given. A target that
// fails stops none of the others. The results in the order of the targets.
std::vector<TargetResult> SendToTargets(const std::vector<Target>& targets,
                                        const ProgramSlots& programs, const qsd::Header& header,
                                        const SerialSettings& settings, const SendOptions& options,
                                        const TargetEvents& events);
