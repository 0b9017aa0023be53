/*
 * Forwards each call to the wrapped control and hands the caller its result unchanged, while
 * onCall hears whether the screen answered. Commands to the screen go through Told; OpenPort
 * reports only its failures, and closing the port and the state queries report nothing.
 */
#include "agent/WatchedControl.h"

bool WatchedControl::Told(bool done) {
    // A refusal is an answer too: with done false and LastRefused() true, onCall gets true while
    // the caller still gets false.
    if (onCall)
        onCall(done || m_control.LastRefused());
    return done;
}

bool WatchedControl::OpenPort(std::uint16_t port) {
    const bool open = m_control.OpenPort(port);
    if (!open && onCall)
        onCall(false);
    return open;
}

// The command runs before Told is entered, so LastRefused() there speaks of this very call.
bool WatchedControl::SendScreenNumber(std::uint16_t screen) {
    return Told(m_control.SendScreenNumber(screen));
}

bool WatchedControl::ResetScreen(std::uint16_t screen) {
    return Told(m_control.ResetScreen(screen));
}

bool WatchedControl::SendScreenValue(std::uint16_t screen, std::uint16_t value) {
    return Told(m_control.SendScreenValue(screen, value));
}

bool WatchedControl::SetProgramCount(std::uint16_t screen, std::uint16_t count) {
    return Told(m_control.SetProgramCount(screen, count));
}

bool WatchedControl::SetScreenWidth(std::uint16_t screen, std::uint16_t width) {
    return Told(m_control.SetScreenWidth(screen, width));
}

bool WatchedControl::LivePlay(std::uint16_t screen, const ProgramRecord& record) {
    return Told(m_control.LivePlay(screen, record));
}

bool WatchedControl::InsertPlay(std::uint16_t screen, const ProgramRecord& record) {
    return Told(m_control.InsertPlay(screen, record));
}

bool WatchedControl::SendProgram(std::uint16_t screen, std::uint16_t program,
                                 const ProgramRecord& record) {
    return Told(m_control.SendProgram(screen, program, record));
}

bool WatchedControl::SetClock(std::uint16_t screen, const ScreenClock& clock) {
    return Told(m_control.SetClock(screen, clock));
}
