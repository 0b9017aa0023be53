/*
 * Passes each call straight to the attached control, then runs the callback given to Attach,
 * whether the call succeeded or failed. A control must be attached before any call is made, and
 * must outlive its use here, since only its pointer is kept.
 */
#include "comm/control/VosselOcx.h"

void CVosselOcx::Attach(IScreenControl* control, std::function<void()> onStateChange) {
    m_control = control;
    m_onStateChange = std::move(onStateChange);
}

// The result is held while the callback runs, so the callback can already read the port's new
// state and last error. The return type is deduced, so this body must stand above the first use.
template <typename Call> auto CVosselOcx::Notify(Call call) {
    auto result = call();
    if (m_onStateChange)
        m_onStateChange();
    return result;
}

bool CVosselOcx::OpenPort(std::uint16_t port) {
    return Notify([&] { return m_control->OpenPort(port); });
}

// Notify stores what the call returns, which a void call cannot give, so its two steps are written
// out here.
void CVosselOcx::ClosePort() {
    m_control->ClosePort();
    if (m_onStateChange)
        m_onStateChange();
}

bool CVosselOcx::SendScreenNumber(std::uint16_t screen) {
    return Notify([&] { return m_control->SendScreenNumber(screen); });
}

bool CVosselOcx::ResetScreen(std::uint16_t screen) {
    return Notify([&] { return m_control->ResetScreen(screen); });
}

bool CVosselOcx::SendScreenValue(std::uint16_t screen, std::uint16_t value) {
    return Notify([&] { return m_control->SendScreenValue(screen, value); });
}

bool CVosselOcx::SetProgramCount(std::uint16_t screen, std::uint16_t count) {
    return Notify([&] { return m_control->SetProgramCount(screen, count); });
}

bool CVosselOcx::SetScreenWidth(std::uint16_t screen, std::uint16_t width) {
    return Notify([&] { return m_control->SetScreenWidth(screen, width); });
}

bool CVosselOcx::LivePlay(std::uint16_t screen, const ProgramRecord& record) {
    return Notify([&] { return m_control->LivePlay(screen, record); });
}

bool CVosselOcx::InsertPlay(std::uint16_t screen, const ProgramRecord& record) {
    return Notify([&] { return m_control->InsertPlay(screen, record); });
}

bool CVosselOcx::SendProgram(std::uint16_t screen, std::uint16_t program,
                             const ProgramRecord& record) {
    return Notify([&] { return m_control->SendProgram(screen, program, record); });
}

bool CVosselOcx::SetClock(std::uint16_t screen, const ScreenClock& clock) {
    return Notify([&] { return m_control->SetClock(screen, clock); });
}
