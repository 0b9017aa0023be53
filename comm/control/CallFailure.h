#pragma once

#include "engine/Codes.h"

// Why the control's last call failed, as a value beside its words: a sender with no one to
// ask tells a screen that will never take what it was given from a line that may come back.
struct CallFailure {
    enum Kind {
        None,    // the last call succeeded
        Port,    // no port to call on: not open, no such port, or it would not open
        Line,    // the line failed under the call: a hang-up, a write that did not go
        Silent,  // the screen answered nothing
        Noise,   // every resend was used up on damaged or missing answers
        Refused, // the screen refused the frame for what it carries: `nak` says why
        Invalid, // the call named what no screen takes (a screen number past the last); not sent
    };
    Kind kind = None;
    engine::NakReason nak{}; // Refused: the NAK's reason, perhaps one no reason here names

    // Sending the same again cannot succeed: the screen, or every screen, refuses it.
    bool Final() const { return kind == Refused || kind == Invalid; }
    friend bool operator==(const CallFailure&, const CallFailure&) = default;
};
