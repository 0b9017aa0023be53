#pragma once

#include "comm/control/CallFailure.h"

#include <string>

// One failure of a sending run or an immediate command, kept as it happened beside what the
// user is told, so that a sender with no one to ask learns what failed from its kind, never
// from the words of a message.
struct RunFailure {
    enum Kind {
        PortNotOpened,    // the port would not open
        ProgramFailed,    // a program of the list did not reach the screen
        ParametersFailed, // the screen did not take its parameters after the list
        ResetFailed,      // the screen did not take its width or the reset
        PlayFailed,       // a live or insert-play program did not reach the screen
    };
    Kind kind;
    int program = -1;    // ProgramFailed: the number the control was given (223: power-on)
    std::string reason;  // why, in the control's words at that moment
    CallFailure call;    // and as a value: whether the same again could succeed
    std::string message; // what the user was told, UTF-8
};
