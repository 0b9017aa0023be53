#pragma once

#include "comm/control/CallFailure.h"
#include "comm/control/ScreenClock.h"
#include "engine/Codes.h"

#include <cstdint>
#include <string>

struct ProgramRecord;

// The communication control behind CVosselOcx: opens the serial port and carries programs
// and screen parameters to the bar screen. Every call is synchronous; true means success.
// The dispatch identifier of each method is kept beside it, as the control numbers them.
class IScreenControl {
public:
    enum DispId : int {
        kOpenPort = 1,
        kClosePort = 2,
        // Each of the others is its command's code on the line.
        kSendScreenNumber = engine::kSendScreenNumber,
        kResetScreen = engine::kResetScreen,
        kSendScreenValue = engine::kSendScreenValue,
        kSetProgramCount = engine::kSetProgramCount,
        kSetScreenWidth = engine::kSetScreenWidth,
        kLivePlay = engine::kLivePlay,
        kInsertPlay = engine::kInsertPlay,
        kSendProgram = engine::kSendProgram,
        kSetClock = engine::kSetClock,
    };

    virtual ~IScreenControl() = default;

    virtual bool OpenPort(std::uint16_t port) = 0;
    virtual void ClosePort() = 0;
    virtual bool SendScreenNumber(std::uint16_t screen) = 0;
    virtual bool ResetScreen(std::uint16_t screen) = 0;
    virtual bool SendScreenValue(std::uint16_t screen, std::uint16_t value) = 0;
    virtual bool SetProgramCount(std::uint16_t screen, std::uint16_t count) = 0;
    virtual bool SetScreenWidth(std::uint16_t screen, std::uint16_t width) = 0;
    virtual bool LivePlay(std::uint16_t screen, const ProgramRecord& record) = 0;
    virtual bool InsertPlay(std::uint16_t screen, const ProgramRecord& record) = 0;
    virtual bool SendProgram(std::uint16_t screen, std::uint16_t program,
                             const ProgramRecord& record) = 0;
    // Sets the screen's clock to a possible date and time (IsPossible).
    virtual bool SetClock(std::uint16_t screen, const ScreenClock& clock) = 0;

    // What the control's face in the main window shows: the port's state and, in plain
    // words, why the last call failed (empty after a success).
    virtual bool IsPortOpen() const = 0;
    virtual std::string LastError() const = 0;
    // The same failure as a value (kind None after a success).
    virtual CallFailure LastCallFailure() const = 0;
    // True when the screen refused the last call (a command it does not know, arguments it
    // cannot take): it answered, and sending the same again will not help.
    bool LastRefused() const { return LastCallFailure().kind == CallFailure::Refused; }
};
