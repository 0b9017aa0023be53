#pragma once

#include "comm/control/ScreenControl.h"
#include "data/ProgramRecord.h"
#include "support/CallScript.h"

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

// A control that records every call as text ("OpenPort(1)", "SendProgram(0,5,hello)") and
// answers true unless a failure is scripted for a call's name. Records are logged by the
// start of their text so that a log shows which program went out.
// With `forwardTo` set it is a tap in front of another control: every call is logged and
// passed on, and succeeds only when the other control's call does and no failure is
// scripted; the port's state and the last error are the other control's.
class RecordingControl : public IScreenControl {
public:
    std::vector<std::string> log;
    // The calls to fail; all others succeed (when passed on: as the other control says).
    CallScript script;
    // Runs after each call is logged (a test may look at the window there).
    std::function<void(const std::string&)> onCall;
    // Runs when each call is done, passed on included.
    std::function<void(const std::string&)> afterCall;
    // Runs when each call is done with the result the caller gets (ClosePort: true).
    std::function<void(const std::string&, bool)> onResult;
    IScreenControl* forwardTo = nullptr;
    // What a scripted failure of a call other than OpenPort was, as the control's value.
    CallFailure scriptedFailure{CallFailure::Line};

    void Fail(const std::string& method, int times = 1) { script.Fail(method, times); }
    void FailCall(const std::string& method, std::size_t nth) { script.FailCall(method, nth); }

    bool OpenPort(std::uint16_t port) override {
        m_open =
            Result("OpenPort", Args(port), [&](IScreenControl& c) { return c.OpenPort(port); });
        return m_open;
    }
    void ClosePort() override {
        const std::string entry = Record("ClosePort", "");
        if (forwardTo)
            forwardTo->ClosePort();
        m_open = false;
        if (afterCall)
            afterCall(entry);
        if (onResult)
            onResult(entry, true);
    }
    bool SendScreenNumber(std::uint16_t s) override {
        return Result("SendScreenNumber", Args(s),
                      [&](IScreenControl& c) { return c.SendScreenNumber(s); });
    }
    bool ResetScreen(std::uint16_t s) override {
        return Result("ResetScreen", Args(s), [&](IScreenControl& c) { return c.ResetScreen(s); });
    }
    bool SendScreenValue(std::uint16_t s, std::uint16_t v) override {
        return Result("SendScreenValue", Args(s, v),
                      [&](IScreenControl& c) { return c.SendScreenValue(s, v); });
    }
    bool SetProgramCount(std::uint16_t s, std::uint16_t n) override {
        return Result("SetProgramCount", Args(s, n),
                      [&](IScreenControl& c) { return c.SetProgramCount(s, n); });
    }
    bool SetScreenWidth(std::uint16_t s, std::uint16_t w) override {
        return Result("SetScreenWidth", Args(s, w),
                      [&](IScreenControl& c) { return c.SetScreenWidth(s, w); });
    }
    bool LivePlay(std::uint16_t s, const ProgramRecord& r) override {
        return Result("LivePlay", Args(s) + "," + Text(r),
                      [&](IScreenControl& c) { return c.LivePlay(s, r); });
    }
    bool InsertPlay(std::uint16_t s, const ProgramRecord& r) override {
        return Result("InsertPlay", Args(s) + "," + Text(r),
                      [&](IScreenControl& c) { return c.InsertPlay(s, r); });
    }
    bool SendProgram(std::uint16_t s, std::uint16_t p, const ProgramRecord& r) override {
        return Result("SendProgram", Args(s, p) + "," + Text(r),
                      [&](IScreenControl& c) { return c.SendProgram(s, p, r); });
    }
    bool SetClock(std::uint16_t s, const ScreenClock& k) override {
        return Result("SetClock", Args(s) + "," + ClockText(k).toStdString(),
                      [&](IScreenControl& c) { return c.SetClock(s, k); });
    }
    bool IsPortOpen() const override { return forwardTo ? forwardTo->IsPortOpen() : m_open; }
    std::string LastError() const override {
        return forwardTo ? forwardTo->LastError() : m_open ? "" : "closed";
    }
    CallFailure LastCallFailure() const override { return m_failure; }

private:
    static std::string Args(unsigned a) { return std::to_string(a); }
    static std::string Args(unsigned a, unsigned b) {
        return std::to_string(a) + "," + std::to_string(b);
    }
    static std::string Text(const ProgramRecord& r) {
        std::string t;
        for (std::uint16_t i = 0; i < r.TextLength() && i < 16; ++i)
            t += static_cast<char>(r.GetCellChar(i));
        return t;
    }
    std::string Record(const std::string& method, const std::string& args) {
        std::string entry = method + "(" + args + ")";
        log.push_back(entry);
        if (onCall)
            onCall(entry);
        return entry;
    }
    bool Result(const std::string& method, const std::string& args,
                const std::function<bool(IScreenControl&)>& forward) {
        const std::string entry = Record(method, args);
        const bool passedOn = forwardTo ? forward(*forwardTo) : true;
        const bool scripted = script.Next(method);
        m_failure = !passedOn              ? forwardTo->LastCallFailure()
                    : scripted             ? CallFailure{}
                    : method == "OpenPort" ? CallFailure{CallFailure::Port}
                                           : scriptedFailure;
        if (afterCall)
            afterCall(entry);
        if (onResult)
            onResult(entry, scripted && passedOn);
        return scripted && passedOn;
    }

    bool m_open = false;
    CallFailure m_failure;
};
