#pragma once

#include "comm/control/ScreenControl.h"
#include "comm/lines/LineTransport.h"
#include "comm/protocol/Frame.h"
#include "comm/protocol/PortMap.h"

#include <functional>
#include <memory>

// The communication control over a serial line (docs/protocol.md, docs/serial.md): frames
// each call, waits for the screen's acknowledgement and resends on a negative one or a
// timeout, a bounded number of times. Calls block until done, as the control's callers
// expect, without spinning. The line is a serial device or a serial device server on the
// network (ILineTransport); the control behaves the same on each.
class SerialControl final : public IScreenControl {
public:
    // Resends one call may make in all, over all its frames.
    static constexpr int kResends = 12;
    // Attempts in a row that hear nothing at all before the screen counts as silent.
    static constexpr int kSilentAttempts = 3;
    // Added to twice the line time of a frame and its answer, for the screen's turnaround.
    static constexpr int kReplyMarginMs = 100;

    explicit SerialControl(SerialSettings settings = {}, EnvLookup env = ProcessEnv);
    ~SerialControl() override;
    SerialControl(const SerialControl&) = delete;
    SerialControl& operator=(const SerialControl&) = delete;

    // The settings come from `load` when a port is first opened, in place of those given:
    // the program's start-up then reads the settings file only once, for the window.
    void TakeSettingsOnFirstOpen(std::function<SerialSettings()> load) {
        m_loadSettings = std::move(load);
    }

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

    bool IsPortOpen() const override;
    std::string LastError() const override { return m_lastError; }
    CallFailure LastCallFailure() const override { return m_failure; }

    // The device (or network address) the open port is, and the bytes written to it since it
    // was opened.
    const std::string& Device() const { return m_device; }
    std::uint64_t BytesWritten() const { return m_bytesWritten; }

    // How long one attempt of a frame of `frameBytes` waits for its answer at `baud`, on a
    // line that adds `allowanceMs` to the answer's way (0: a serial device).
    static int AttemptTimeoutMs(std::size_t frameBytes, std::int32_t baud, int allowanceMs = 0);

private:
    enum class Answer { Ack, Nak, Refused, Damaged, Nothing, HungUp, LineError };
    // What an attempt heard besides its answer.
    struct Heard {
        bool any = false;        // a byte at all
        std::uint8_t reason = 0; // Refused, Nak: the NAK's reason
        std::string lineMessage; // HungUp, LineError: the line's words
    };

    bool Call(std::uint16_t screen, std::vector<frame::Frame> frames);
    bool Exchange(frame::Frame& f, int& resends);
    Answer Await(const frame::Frame& f, int timeoutMs, Heard& heard);
    bool Fail(CallFailure::Kind kind, std::string message);
    bool Refuse(engine::NakReason reason);
    bool FailHungUp(std::string message);
    void Shut();

    SerialSettings m_settings;
    std::function<SerialSettings()> m_loadSettings; // until the first OpenPort
    EnvLookup m_env;
    std::unique_ptr<ILineTransport> m_line;
    std::string m_device;
    std::uint16_t m_portNumber = 0;
    // Who holds the open port. A run holds it from its OpenPort through its ticks; a command
    // given during the run (insert-play, live, reset) makes its own OpenPort ... ClosePort
    // exchange inside it, which must leave the run's port open. A send command given during a
    // run restarts it with an OpenPort that no ClosePort matches: the run still holds the
    // port once. The two are told apart by what follows the inner OpenPort: a command's
    // exchange makes its calls and closes before anything else happens; a SendProgram, another
    // OpenPort, or a ClosePort with no call since, belong to a run.
    bool m_inner = false;       // an OpenPort made while the port was open is under way
    bool m_innerCalled = false; // and has made a call since
    std::uint8_t m_sequence;
    frame::Decoder m_decoder;
    std::string m_lastError;
    CallFailure m_failure;
    bool m_hungUp = false; // closed by a hang-up: later calls keep saying so
    std::uint64_t m_bytesWritten = 0;
};
