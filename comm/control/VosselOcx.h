#pragma once

#include "comm/control/ScreenControl.h"

#include <cstdint>
#include <functional>

struct ProgramRecord;

// The wrapper through which every call reaches the communication control. It adds nothing
// to the calls; after each one it tells its face (control 1037) to show the port's state.
// It is a control itself, so that whatever drives a control drives it.
class CVosselOcx final : public IScreenControl {
public:
    void Attach(IScreenControl* control, std::function<void()> onStateChange = {});
    bool IsCreated() const { return m_control != nullptr; }
    IScreenControl* Control() const { return m_control; }

    bool OpenPort(std::uint16_t port) override;
    void ClosePort() override;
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

    bool IsPortOpen() const override { return m_control->IsPortOpen(); }
    std::string LastError() const override { return m_control->LastError(); }
    CallFailure LastCallFailure() const override { return m_control->LastCallFailure(); }

private:
    template <typename Call> auto Notify(Call call);

    IScreenControl* m_control = nullptr;
    std::function<void()> m_onStateChange;
};
