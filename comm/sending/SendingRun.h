#pragma once

#include "comm/sending/RunFailure.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

class IScreenControl;
class IUserPrompt;
class ProgramSlots;
struct ProgramRecord;

// Where the commands send: the serial port (1 = COM1), the screen's number and its width in
// dot columns. Read at every command and step, so that a change made during a run holds
// from the next call on.
struct SendTarget {
    std::uint16_t port;
    std::uint16_t screen;
    std::uint16_t width;
};

// What one step of a run did, for whoever shows the run.
struct SendStep {
    enum Kind {
        Idle,     // no run under way: nothing was done
        Busy,     // the step was already working (a tick inside its own question): nothing
        Sent,     // a program went out, or failed and the user went on
        Stopped,  // a program failed and the user stopped the run: the port is closed
        Finished, // past the end of the list: the finish sequence has run
    };
    Kind kind = Idle;
    int count = 0;     // the list's count, read once by the step
    int position = -1; // Sent: where the run stands now, the next program to send
    int percent = 0;   // Sent: position of count, in whole percent
    bool done = false; // Finished: the screen took its parameters and was reset
};

// The sending run and the immediate commands, against the communication control. A send
// command opens the port and sets the send index; each Step then sends one program of the
// list, in list order, reading the list's count afresh, and past the end closes the port and
// runs the finish sequence (the screen's parameters, then the reset). The front end calls
// Step on its tick, or in a loop for a run at the line's own speed. Failures are told and
// questions asked through the prompt: a failed program asks whether to go on, so a prompt that
// answers No stops at the first failure, one that answers Yes sends on. Each failure is also
// kept, with its kind and the control's reason, in Failures.
class SendingRun {
public:
    SendingRun(IScreenControl& control, IUserPrompt& prompt, const ProgramSlots& programs);
    // For the immediate commands alone (the reset, a program of its own played): an empty list.
    SendingRun(IScreenControl& control, IUserPrompt& prompt);

    // -1 while no run is under way; during a run the list position of the next program.
    int m_nSendIndex = -1;

    bool IsRunning() const { return m_nSendIndex >= 0; }
    // Every failure since the last command began (a run, a reset, a play), in the order met.
    const std::vector<RunFailure>& Failures() const { return m_failures; }
    // The last of them, what ended the command; null when none failed.
    const RunFailure* LastFailure() const {
        return m_failures.empty() ? nullptr : &m_failures.back();
    }
    // The programs of those whose send failed, by the number the control was given (the list
    // position, 223 for the power-on program).
    std::vector<int> FailedPrograms() const;

    // Starts a run at position 0, the power-on program sent first; false when none started.
    bool SendAll(const SendTarget& target);
    // Starts a run at the selected position; with nothing selected, nothing at all happens.
    bool SendFrom(int selection, const SendTarget& target);
    SendStep Step(const SendTarget& target);
    // Ends a run under way without its finish sequence, closing the port.
    void Abandon();

    // The immediate commands, each in an exchange of its own; true when the screen took it.
    bool ResetScreen(const SendTarget& target);
    bool InsertPlay(int selection, const SendTarget& target);
    bool LivePlay(int selection, const SendTarget& target);
    // The same with a program that is in no list.
    bool InsertPlay(const ProgramRecord& record, const SendTarget& target);
    bool LivePlay(const ProgramRecord& record, const SendTarget& target);
    // Takes a live program down, the list going on: the screen ends a live program at the
    // next command it takes, and SendScreenNumber is the one that changes nothing else.
    bool EndLive(const SendTarget& target);

private:
    // True: go on (also after a failure the user chose to pass over); false: stopped, the
    // port closed.
    bool SendOneProgram(int program, const ProgramRecord& record, const SendTarget& target);
    bool FinishSending(const SendTarget& target);
    bool Reset(const SendTarget& target);
    // One command in an exchange of its own: the port opened, `call` made, the port closed.
    bool Immediate(const SendTarget& target, const std::function<bool()>& call,
                   const char* failureCaption);
    // Insert-play and live differ only in the control's method and the failure's caption.
    using Play = bool (IScreenControl::*)(std::uint16_t screen, const ProgramRecord& record);
    bool PlayRecord(const ProgramRecord& record, const SendTarget& target, Play play,
                    const char* failureCaption);
    // Opens the port; when it cannot be opened, says so under `failureCaption`.
    bool OpenPort(const SendTarget& target, const char* failureCaption);
    bool IsRow(int position) const;
    // Keeps a failure with the control's reason now, before a close of the port, and gives the
    // text to tell.
    QString Failed(RunFailure::Kind kind, const QString& text, int program = -1);

    IScreenControl& m_control;
    IUserPrompt& m_prompt;
    const ProgramSlots& m_programs;
    std::vector<RunFailure> m_failures;
    // Set while a step works, so that a tick delivered by the step's own question box does
    // nothing.
    bool m_busy = false;
};
