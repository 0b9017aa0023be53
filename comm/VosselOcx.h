#pragma once

#include "comm/ScreenControl.h"

#include <cstdint>
#include <functional>

struct ProgramRecord;

// The wrapper through which every call reaches the communication control. It adds nothing
// to the calls; after each one it tells its face (control 1037) to show the port's state.
class CVosselOcx {
public:
    void Attach(IScreenControl* control, std::function<void()> onStateChange = {});
    bool IsCreated() const { return m_control != nullptr; }
    IScreenControl* Control() const { return m_control; }

    bool OpenPort(std::uint16_t port);
    void ClosePort();
    bool SendScreenNumber(std::uint16_t screen);
    bool ResetScreen(std::uint16_t screen);
    bool SendScreenValue(std::uint16_t screen, std::uint16_t value);
    bool SetProgramCount(std::uint16_t screen, std::uint16_t count);
    bool SetScreenWidth(std::uint16_t screen, std::uint16_t width);
    bool LivePlay(std::uint16_t screen, const ProgramRecord& record);
    bool InsertPlay(std::uint16_t screen, const ProgramRecord& record);
    bool SendProgram(std::uint16_t screen, std::uint16_t program, const ProgramRecord& record);

private:
    template <typename Call> auto Notify(Call call);

    IScreenControl* m_control = nullptr;
    std::function<void()> m_onStateChange;
};
