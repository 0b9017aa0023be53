#include "comm/protocol/SerialControl.h"

#include "comm/protocol/Requests.h"
#include "data/ProgramRecord.h"
#include "platform/MessageFormat.h"
#include "res/Strings.h"

#include <QDeadlineTimer>

#include <random>
#include <utility>

namespace {

// An acknowledgement on the wire; a NAK is one byte longer.
constexpr std::size_t kReplyBytes = frame::WireSize(2);
constexpr int kBitsPerByte = 10; // start bit, 8 data bits, stop bit
// A reply left unfinished this long will not be finished. On a network line its pieces may
// come further apart (a device server's buffering, a segment sent again): the line's
// allowance is added.
constexpr int kQuietMs = 30;
// Waits are cut into slices so that a hang-up is noticed while waiting.
constexpr int kSliceMs = 100;

std::string PortName(std::uint16_t port) {
    return FormatMessage(str::kPortName, int{port});
}

// Why the screen refused a frame, from the reason of its NAK. A reason this control does not
// know (a later screen's, perhaps) is named by its number: resending would not tell what it
// wants.
std::string RefusalText(std::uint8_t reason) {
    const std::string why = reason == frame::kNakUnknownCommand ? str::kRefusedUnknownCommand
                            : reason == frame::kNakBadArguments
                                ? str::kRefusedBadArguments
                                : FormatMessage(str::kRefusedUnknownReason, int{reason});
    return FormatMessage(str::kRefused, why.c_str());
}

} // namespace

SerialControl::SerialControl(SerialSettings settings, EnvLookup env)
    : m_settings(std::move(settings)), m_env(std::move(env)),
      // A fresh start keeps a new session's first frame from passing for a repeat of the
      // last frame the screen saw from an earlier one.
      m_sequence(static_cast<std::uint8_t>(std::random_device{}())) {}

SerialControl::~SerialControl() {
    Shut();
}

int SerialControl::AttemptTimeoutMs(std::size_t frameBytes, std::int32_t baud, int allowanceMs) {
    const std::int64_t lineMs =
        (static_cast<std::int64_t>(frameBytes + kReplyBytes) * kBitsPerByte * 1000 + baud - 1) /
        baud;
    return static_cast<int>(2 * lineMs + kReplyMarginMs + allowanceMs);
}

bool SerialControl::Fail(CallFailure::Kind kind, std::string message) {
    m_lastError = std::move(message);
    m_failure = {kind};
    return false;
}

bool SerialControl::Refuse(engine::NakReason reason) {
    Fail(CallFailure::Refused, RefusalText(reason));
    m_failure.nak = reason;
    return false;
}

bool SerialControl::FailHungUp(std::string message) {
    Shut(); // the line is gone: every call fails at once until the next OpenPort
    m_hungUp = true;
    return Fail(CallFailure::Line, std::move(message));
}

void SerialControl::Shut() {
    m_line.reset();
    m_inner = m_innerCalled = false;
    m_decoder = frame::Decoder();
}

bool SerialControl::IsPortOpen() const {
    return m_line != nullptr;
}

bool SerialControl::OpenPort(std::uint16_t port) {
    if (m_loadSettings)
        m_settings = std::exchange(m_loadSettings, nullptr)();
    m_hungUp = false;
    const std::string device = ResolvePortDevice(port, m_settings, m_env);
    if (IsPortOpen()) {
        // A command given while a run holds the port shares it. An OpenPort under way that
        // made no call before this one was a restart's, which took over the run.
        if (device == m_device && !m_line->HungUp()) {
            m_inner = true;
            m_innerCalled = false;
            m_lastError.clear();
            m_failure = {};
            return true;
        }
        Shut();
    }
    m_device.clear();
    const std::string portName = PortName(port);
    if (device.empty())
        return Fail(CallFailure::Port, FormatMessage(str::kBadPortNumber, portName.c_str()));
    if (m_settings.baudRate <= 0)
        return Fail(CallFailure::Port, FormatMessage(str::kBadBaudRate, int{m_settings.baudRate}));
    std::string error;
    m_line = OpenLine(device, portName, m_settings.baudRate, error);
    if (!m_line)
        return Fail(CallFailure::Port, std::move(error));
    m_device = device;
    m_portNumber = port;
    m_decoder = frame::Decoder();
    m_lastError.clear();
    m_failure = {};
    return true;
}

void SerialControl::ClosePort() {
    if (!IsPortOpen())
        return;
    if (m_inner && m_innerCalled) {
        m_inner = false; // a command's own exchange ends: the run goes on with the port
        return;
    }
    Shut();
}

bool SerialControl::SendScreenNumber(std::uint16_t screen) {
    return Call(screen, {requests::Parameter(frame::kSendScreenNumber, 0)});
}

bool SerialControl::ResetScreen(std::uint16_t screen) {
    return Call(screen, {requests::Parameter(frame::kResetScreen, 0)});
}

bool SerialControl::SendScreenValue(std::uint16_t screen, std::uint16_t value) {
    return Call(screen, {requests::Parameter(frame::kSendScreenValue, 0, value)});
}

bool SerialControl::SetProgramCount(std::uint16_t screen, std::uint16_t count) {
    return Call(screen, {requests::Parameter(frame::kSetProgramCount, 0, count)});
}

bool SerialControl::SetScreenWidth(std::uint16_t screen, std::uint16_t width) {
    return Call(screen, {requests::Parameter(frame::kSetScreenWidth, 0, width)});
}

bool SerialControl::LivePlay(std::uint16_t screen, const ProgramRecord& record) {
    return Call(screen, requests::Program(frame::kLivePlay, 0, std::nullopt, record));
}

bool SerialControl::InsertPlay(std::uint16_t screen, const ProgramRecord& record) {
    return Call(screen, requests::Program(frame::kInsertPlay, 0, std::nullopt, record));
}

bool SerialControl::SendProgram(std::uint16_t screen, std::uint16_t program,
                                const ProgramRecord& record) {
    return Call(screen, requests::Program(frame::kSendProgram, 0, program, record));
}

bool SerialControl::SetClock(std::uint16_t screen, const ScreenClock& clock) {
    // Sent as given: the screen judges the date (NAK "bad arguments" for one that cannot be).
    return Call(screen, {requests::Clock(0, clock)});
}

bool SerialControl::Call(std::uint16_t screen, std::vector<frame::Frame> frames) {
    if (!IsPortOpen())
        return m_hungUp ? false : Fail(CallFailure::Port, str::kPortNotOpen);
    if (m_inner) {
        // A program is sent only by a run: the OpenPort under way was a restart's.
        if (frames.front().command == frame::kSendProgram)
            m_inner = false;
        else
            m_innerCalled = true;
    }
    if (screen > frame::kMaxScreen)
        return Fail(CallFailure::Invalid, FormatMessage(str::kScreenOutOfRange, int{screen}));
    int resends = kResends;
    for (frame::Frame& f : frames) {
        f.screen = static_cast<std::uint8_t>(screen);
        f.sequence = m_sequence++;
        if (!Exchange(f, resends))
            return false;
    }
    m_lastError.clear();
    m_failure = {};
    return true;
}

bool SerialControl::Exchange(frame::Frame& f, int& resends) {
    const frame::Bytes wire = frame::Encode(f);
    const int timeoutMs = AttemptTimeoutMs(wire.size(), m_settings.baudRate, m_line->AllowanceMs());
    int silent = 0;
    for (;;) {
        if (m_line->HungUp())
            return FailHungUp(m_line->HangUpMessage());
        const ILineTransport::Result written = m_line->Write(
            QByteArrayView(wire.data(), static_cast<qsizetype>(wire.size())), timeoutMs);
        if (written.status == ILineTransport::Result::Status::HungUp)
            return FailHungUp(written.message);
        if (written.status != ILineTransport::Result::Status::Ok)
            return Fail(CallFailure::Line, written.message);
        m_bytesWritten += wire.size();

        Heard heard;
        switch (Await(f, timeoutMs, heard)) {
        case Answer::Ack:
            return true;
        case Answer::Refused:
            return Refuse(static_cast<engine::NakReason>(heard.reason));
        case Answer::HungUp:
            return FailHungUp(std::move(heard.lineMessage));
        case Answer::LineError:
            return Fail(CallFailure::Line, std::move(heard.lineMessage));
        case Answer::Nak:
        case Answer::Damaged:
        case Answer::Nothing:
            break;
        }
        silent = heard.any ? 0 : silent + 1;
        if (silent >= kSilentAttempts)
            return Fail(CallFailure::Silent,
                        FormatMessage(str::kNoAnswer, int{f.screen}, m_device.c_str(),
                                      int{m_settings.baudRate}));
        if (resends-- <= 0)
            return Fail(CallFailure::Noise, FormatMessage(str::kTooMuchNoise, kResends));
    }
}

SerialControl::Answer SerialControl::Await(const frame::Frame& f, int timeoutMs, Heard& heard) {
    const QDeadlineTimer deadline(timeoutMs);
    auto ours = [&](std::uint8_t screen, bool reply, std::uint8_t sequence) {
        return reply && screen == f.screen && sequence == f.sequence;
    };
    const int quietMs = kQuietMs + m_line->AllowanceMs();
    QDeadlineTimer quiet(quietMs);
    for (;;) {
        while (std::optional<frame::Decoder::Event> event = m_decoder.Next()) {
            if (event->damaged) {
                if (ours(event->damaged->screen, event->damaged->reply, event->damaged->sequence))
                    return Answer::Damaged;
                continue;
            }
            const frame::Frame& r = *event->frame;
            if (!ours(r.screen, r.reply, r.sequence) || r.payload.empty() ||
                r.payload[0] != f.command)
                continue; // a late answer to an earlier frame
            if (r.command == frame::kAck)
                return Answer::Ack;
            if (r.command == frame::kNak) {
                heard.reason =
                    r.payload.size() > 1 ? r.payload[1] : std::uint8_t{frame::kNakDamaged};
                return heard.reason == frame::kNakDamaged ? Answer::Nak : Answer::Refused;
            }
        }
        if (deadline.hasExpired())
            return Answer::Nothing;
        int wait = static_cast<int>(std::min<qint64>(deadline.remainingTime(), kSliceMs));
        if (m_decoder.Pending())
            wait = std::min(wait, static_cast<int>(quiet.remainingTime()));
        ILineTransport::Result received = m_line->Receive(wait);
        switch (received.status) {
        case ILineTransport::Result::Status::Ok:
            heard.any = true;
            m_decoder.Feed(reinterpret_cast<const std::uint8_t*>(received.data.constData()),
                           static_cast<std::size_t>(received.data.size()));
            quiet = QDeadlineTimer(quietMs);
            continue;
        case ILineTransport::Result::Status::HungUp:
            heard.lineMessage = std::move(received.message);
            return Answer::HungUp;
        case ILineTransport::Result::Status::Failed:
            heard.lineMessage = std::move(received.message);
            return Answer::LineError;
        case ILineTransport::Result::Status::Timeout:
            break;
        }
        if (m_decoder.Pending() && quiet.hasExpired()) {
            // An answer cut short: if it was ours, the frame is sent again at once.
            const std::optional<frame::Damaged> cut = m_decoder.Expire();
            if (cut && ours(cut->screen, cut->reply, cut->sequence))
                return Answer::Damaged;
        }
    }
}
