#pragma once

#include "comm/sending/SendingRun.h"

#include <functional>
#include <string>
#include <vector>

class IScreenControl;
class ProgramSlots;

// How a send of a list went, for whoever reports it. Texts are UTF-8.
struct SendReport {
    enum Result {
        Done,          // the run reached the end of the list and the screen was reset
        NoProgram,     // the run was to start at a position that is no row: nothing was done
        PortFailed,    // a port would not open: at the start, or for the parameters or the reset
        ProgramFailed, // a program failed and the run stopped there, the port closed
        FinishFailed,  // the screen did not take its parameters or the reset
        Stopped,       // the caller ended the run between two programs, the port closed
    };
    struct Failure {
        int program;        // the number the control was given: the list position, 223
        std::string reason; // why, in the control's words
    };

    Result result = Done;
    int sent = 0;                // programs that reached the screen
    std::vector<Failure> failed; // every program that did not, in the order sent
    std::string message;         // what ended the run, in the system's words; empty when Done
    std::string reason;          // and why, in the control's words
    CallFailure call;            // and as a value
};

struct SendOptions {
    // -1: as Send all, the power-on program first; else as Send from the current position,
    // from this list position.
    int from = -1;
    // A failed program is passed over, as a Yes to the window's question; otherwise it ends
    // the run, as a No.
    bool keepGoing = false;
    // Told after each step of the run.
    std::function<void(const SendStep&)> onStep;
    // Asked before each program: true ends the run there, without the finish sequence, so
    // that the screen goes on with the list it had.
    std::function<bool()> stop;
};

// A whole run of the list at the line's own speed, with no one to ask: the sending run's
// start, its steps one after another, and its finish sequence (the screen's parameters, then
// the reset), in the window's order of calls. The port is closed when it returns.
SendReport SendList(IScreenControl& control, const ProgramSlots& programs, const SendTarget& target,
                    const SendOptions& options = {});
