#pragma once

#include "comm/control/ScreenControl.h"

#include <functional>

// The screen's control, passed through, telling after each call to the screen whether the
// screen answered it (taken or refused): a call it did not answer, then one it did, is how a
// hang-up or a power loss of the screen shows. Opening the port is no answer; a port that
// does not open is none either.
class WatchedControl final : public IScreenControl {
public:
    explicit WatchedControl(IScreenControl& control) : m_control(control) {}

    std::function<void(bool answered)> onCall;

    bool OpenPort(std::uint16_t port) override;
    void ClosePort() override { m_control.ClosePort(); }
    bool SendScreenNumber(std::uint16_t screen) override;
    bool ResetScreen(std::uint16_t screen) override;
    bool SendScreenValue(std::uint16_t screen, std::uint16_t value) override;
    bool SetProgramCount(std::uint16_t screen, std::uint16_t count) override;
    bool SetScreenWidth(std::uint16_t screen, std::uint16_t width) override;
    bool LivePlay(std::uint16_t screen, const ProgramRecord& record) override;
    bool InsertPlay(std::uint16_t screen, const ProgramRecord& record) override;
    bool SendProgram(std::uint16_t screen, std::uint16_t program,
                     const ProgramRecord& record) override;
    bool SetClock(std::uint16_t screen, const ScreenClock& clock) override;

    bool IsPortOpen() const override { return m_control.IsPortOpen(); }
    std::string LastError() const override { return m_control.LastError(); }
    CallFailure LastCallFailure() const override { return m_control.LastCallFailure(); }

private:
    // The call's result, told.
    bool Told(bool done);

    IScreenControl& m_control;
};
