#pragma once

#include <cstdint>

namespace engine {

// Why a screen gave a negative acknowledgement: the screen's rules answer with them and the
// host's control reads them. A later screen may give a reason past these.
enum NakReason : std::uint8_t {
    kNakDamaged = 1,        // sound header, damaged or cut-off payload: send it again
    kNakUnknownCommand = 2, // refused: resending will not help
    kNakBadArguments = 3,   // refused: resending will not help
};

} // namespace engine
