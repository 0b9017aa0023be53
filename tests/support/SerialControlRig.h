#pragma once

#include "support/ControlRig.h"
#include "support/ScreenLink.h"
#include "support/Ser2Net.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <optional>

// How the control reaches the screen's line: the device itself, or ser2net in front of it.
enum class LineRoute { Device, Ser2NetRaw, Ser2NetRfc2217 };

// The real serial control on COM1 of a pseudo-terminal, the simulated screen at the other end
// of a paced 9600-baud line; COM1 is the device, or ser2net's address in front of it.
// Failures happen where they would: an OpenPort fails because the device is missing (the
// device server is off) for that call; any other call fails on the wire, the screen rejecting
// every attempt of it (ScreenEngine::RejectNextCall) until the control gives up after its
// bounded resends, about half a second. ClosePort has no result to fail.
class SerialControlRig : public ControlRig {
public:
    // The screen answers to `screen`, the number the tests give the window.
    explicit SerialControlRig(std::uint8_t screen, LineRoute route = LineRoute::Device)
        : m_link({}, screen) {
        if (route != LineRoute::Device && m_link.line) {
            m_server = std::make_unique<Ser2Net>(m_link.line->Path(), route == LineRoute::Ser2NetRaw
                                                                          ? Ser2Net::Mode::Raw
                                                                          : Ser2Net::Mode::Rfc2217);
            m_link.UseDevice(m_server->Address());
        }
        m_gate.forwardTo = m_link.control.get();
        m_gate.onCall = [this](const std::string& entry) { BeforeCall(Method(entry)); };
        m_gate.afterCall = [this](const std::string&) { AfterCall(); };
    }

    IScreenControl& Control() override { return m_gate; }
    std::uint16_t Port() const override { return 1; }
    void FailCall(const std::string& method, std::size_t nth) override {
        if (method != "OpenPort" && !CommandOf(method))
            ADD_FAILURE() << method << " cannot be made to fail";
        m_script.FailCall(method, nth);
    }

    ScreenLink& Link() { return m_link; }

private:
    static std::string Method(const std::string& entry) { return entry.substr(0, entry.find('(')); }

    // The frame command of a method: the command codes are the control's dispatch
    // identifiers, under the names the screen's log gives them.
    static std::optional<std::uint8_t> CommandOf(const std::string& method) {
        for (int code = 0; code < 256; ++code)
            if (method == CommandName(static_cast<std::uint8_t>(code)))
                return static_cast<std::uint8_t>(code);
        return std::nullopt;
    }

    std::string Hidden() const { return m_link.com1 + ".away"; }

    void BeforeCall(const std::string& method) {
        if (m_script.Next(method))
            return;
        if (method == "OpenPort") {
            if (m_server)
                m_server->Kill();
            else
                m_hidden = std::rename(m_link.com1.c_str(), Hidden().c_str()) == 0;
            EXPECT_TRUE(m_hidden || m_server) << "cannot take " << m_link.com1 << " away";
            m_away = true;
            return;
        }
        m_rejecting = CommandOf(method);
        m_rejectedBefore = m_link.CountLog("frame", "rejected");
        m_link.line->WithEngine([&](ScreenEngine& e) { e.RejectNextCall(m_rejecting); });
    }

    void AfterCall() {
        if (m_away) {
            if (m_server)
                EXPECT_TRUE(m_server->Start()) << m_server->Log();
            else if (m_hidden)
                std::rename(Hidden().c_str(), m_link.com1.c_str());
            m_hidden = m_away = false;
            EXPECT_FALSE(m_link.control->IsPortOpen())
                << "an OpenPort that shares the open port cannot be made to fail";
        }
        if (m_rejecting) {
            // A call that never reached the wire leaves no rejection for a later one.
            m_link.line->WithEngine([](ScreenEngine& e) { e.RejectNextCall(std::nullopt); });
            EXPECT_GT(m_link.CountLog("frame", "rejected"), m_rejectedBefore)
                << CommandName(*m_rejecting) << " was to fail on the wire but did not get there";
            m_rejecting.reset();
        }
    }

    ScreenLink m_link;
    std::unique_ptr<Ser2Net> m_server;
    CallScript m_script;
    RecordingControl m_gate;
    bool m_away = false;   // the port is to fail to open: its device or server is gone
    bool m_hidden = false; // the device's link is renamed
    std::optional<std::uint8_t> m_rejecting;
    int m_rejectedBefore = 0;
};

inline ControlRigKind SerialRigKind(std::uint8_t screen) {
    return {"Serial", [screen] { return std::make_unique<SerialControlRig>(screen); }};
}

inline ControlRigKind Ser2NetRigKind(std::uint8_t screen, LineRoute route) {
    return {route == LineRoute::Ser2NetRaw ? "Ser2NetRaw" : "Ser2NetRfc2217",
            [screen, route] { return std::make_unique<SerialControlRig>(screen, route); }};
}
