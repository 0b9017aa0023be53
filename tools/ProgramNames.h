#pragma once

#include "res/Strings.h"

#include <QString>

#include <cstddef>
#include <optional>

// The entry modes and colours by their English names, beside the system's own, for whoever
// names them in text: a command line, a message from the network.
namespace textconv {

struct Named {
    const char* english;
    const char* name;
};
// In the window's order of the entry modes, and in the colours' codes 0-3.
inline constexpr Named kModeNames[] = {{"left", str::kEntryModes[0]},
                                       {"down", str::kEntryModes[1]},
                                       {"up", str::kEntryModes[2]},
                                       {"direct", str::kEntryModes[3]},
                                       {"flash", str::kEntryModes[4]}};
inline constexpr Named kColourNames[] = {{"yellow", str::kColours[0]},
                                         {"green", str::kColours[1]},
                                         {"red", str::kColours[2]},
                                         {"mixed", str::kColours[3]}};

// The position of `value` among `names`, by either name.
template <std::size_t N>
std::optional<int> FindNamed(const Named (&names)[N], const QString& value) {
    for (std::size_t i = 0; i < N; ++i)
        if (value == QLatin1String(names[i].english) || value == QString::fromUtf8(names[i].name))
            return static_cast<int>(i);
    return std::nullopt;
}

} // namespace textconv
