#pragma once

#include "comm/protocol/Frame.h"
#include "engine/Screen.h"
#include "sim/screen/FaultPlan.h"
#include "sim/screen/Playback.h"
#include "sim/screen/ScreenState.h"

#include <QDateTime>
#include <QJsonObject>

#include <functional>
#include <map>
#include <optional>

// The screen's side of the protocol: reads frames, answers those addressed to its number,
// keeps its state and drives its play-out. No input or output of its own: the line feeds
// it bytes and sends what it answers. Time is in milliseconds of a steady clock.
class ScreenEngine {
public:
    using Millis = Playback::Millis;

    struct Reply {
        frame::Bytes bytes;
        Millis notBefore = 0; // a delayed reply waits until then
    };

    ScreenEngine(std::uint8_t number, std::uint16_t width, const FaultPlan& faults = {});
    // The engine's screen holds the state by reference.
    ScreenEngine(const ScreenEngine&) = delete;
    ScreenEngine& operator=(const ScreenEngine&) = delete;

    // Bytes from the line; returns the replies to send, in order.
    std::vector<Reply> Receive(const std::uint8_t* data, std::size_t size, Millis now);
    // The line has been quiet for a while: every unfinished frame is given up (and answered
    // with a NAK "damaged" when its header was sound); frames held behind it are answered.
    std::vector<Reply> LineQuiet(Millis now);
    // True once a frame came after as many as the hang-up fault lets the screen answer.
    bool WantsHangUp() const { return m_hangUp; }
    // For tests that need one call to fail on the wire: the next call of `command` (its
    // frame, or a program's first part) is answered with a NAK "damaged" every time it is
    // sent, and not applied, until the control gives up and sends another frame. Nothing
    // (std::nullopt) takes back a rejection that no call has met yet.
    void RejectNextCall(std::optional<std::uint8_t> command);

    const ScreenState& State() const { return m_state; }
    // The screen's clock at `now`, as it reads (a date and time in UTC's terms, no zone): the
    // host's local time until SetClock sets it, then the time set, running on from there.
    QDateTime ClockAt(Millis now) const;
    BarView View(Millis now);

    // How many frames were applied, by command code (repeats and refusals not counted).
    const std::map<std::uint8_t, int>& Applied() const { return m_applied; }

    // One JSON object per frame received and per change of state (docs/protocol.md, "Log").
    std::function<void(const QJsonObject&)> onLog;

private:
    struct Outcome {
        std::optional<frame::Frame> reply;
        const char* text;
        QJsonObject args;
    };

    // Answers every frame and damaged header the decoder can read now.
    void HandleDecoded(Millis now, std::vector<Reply>& replies);
    void HandleFrame(const frame::Frame& f, Millis now, std::vector<Reply>& replies);
    void HandleDamaged(const frame::Damaged& d, Millis now, std::vector<Reply>& replies);
    Outcome Apply(const frame::Frame& f, Millis now);
    void Send(const frame::Frame& reply, Millis now, std::vector<Reply>& replies);
    void LogState(QJsonObject entry, Millis now);
    void LogShow(Millis now);
    // Counts a frame addressed to this screen; false once the screen has fallen silent.
    bool CountFrame();
    // True for a frame of the call that RejectNextCall dooms.
    bool Rejects(const frame::Frame& f);

    ScreenState m_state;
    Playback m_playback;
    EngineState m_engineState{m_state};
    engine::Screen m_screen{m_engineState, m_playback.Core()};
    frame::Decoder m_decoder;
    FaultPlan m_faults;
    std::mt19937 m_frameRng;
    std::uniform_real_distribution<double> m_unit{0.0, 1.0};

    // The reply to the frame taken last, sent again for a repeat of it.
    frame::Frame m_lastReply;

    struct Rejection {
        std::optional<std::uint8_t> armed; // the command whose next call is to fail
        std::optional<std::uint8_t> command;
        std::uint8_t sequence = 0; // of the frame under rejection, kept by its resends
    } m_reject;

    // The clock as SetClock last set it, and when (nothing: the host's clock).
    std::optional<QDateTime> m_clockSet;
    Millis m_clockSetAt = 0;

    std::map<std::uint8_t, int> m_applied;
    int m_framesSeen = 0;
    bool m_hangUp = false;
    int m_loggedProgram = -2;
    std::string m_loggedSource;
};

// The name of a command code, as the log writes it.
const char* CommandName(std::uint8_t command);
