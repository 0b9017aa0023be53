#include "comm/SerialControl.h"

#include "comm/Requests.h"
#include "data/ProgramRecord.h"
#include "res/Strings.h"

#include <QDeadlineTimer>
#include <QSerialPort>

#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <poll.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

// An acknowledgement on the wire; a NAK is one byte longer.
constexpr std::size_t kReplyBytes = frame::WireSize(2);
constexpr int kBitsPerByte = 10; // start bit, 8 data bits, stop bit
// A reply left unfinished this long will not be finished.
constexpr int kQuietMs = 30;
// Waits are cut into slices so that a hang-up is noticed while waiting.
constexpr int kSliceMs = 100;

// A message of str:: filled in, at whatever length its arguments take (a device path may be
// long).
std::string Format(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    const int length = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::string text(static_cast<std::size_t>(std::max(length, 0)), '\0');
    std::vsnprintf(text.data(), text.size() + 1, format, again);
    va_end(again);
    return text;
}

std::string PortName(std::uint16_t port) {
    return Format(str::kPortName, int{port});
}

// Why the screen refused a frame, from the reason of its NAK. A reason this control does not
// know (a later screen's, perhaps) is named by its number: resending would not tell what it
// wants.
std::string RefusalText(std::uint8_t reason) {
    const std::string why = reason == frame::kNakUnknownCommand ? str::kRefusedUnknownCommand
                            : reason == frame::kNakBadArguments
                                ? str::kRefusedBadArguments
                                : Format(str::kRefusedUnknownReason, int{reason});
    return Format(str::kRefused, why.c_str());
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

int SerialControl::AttemptTimeoutMs(std::size_t frameBytes, std::int32_t baud) {
    const std::int64_t lineMs =
        (static_cast<std::int64_t>(frameBytes + kReplyBytes) * kBitsPerByte * 1000 + baud - 1) /
        baud;
    return static_cast<int>(2 * lineMs + kReplyMarginMs);
}

bool SerialControl::Fail(std::string message) {
    m_lastError = std::move(message);
    return false;
}

bool SerialControl::FailHungUp() {
    const std::string device = m_device;
    Shut(); // the device is gone: every call fails at once until the next OpenPort
    m_hungUp = true;
    return Fail(Format(str::kDeviceHungUp, device.c_str()));
}

void SerialControl::Shut() {
    if (m_port) {
        m_port->close();
        m_port.reset();
    }
    m_inner = m_innerCalled = false;
    m_decoder = frame::Decoder();
}

bool SerialControl::IsPortOpen() const {
    return m_port && m_port->isOpen();
}

bool SerialControl::LineHungUp() const {
    pollfd pfd{static_cast<int>(m_port->handle()), POLLIN, 0};
    return ::poll(&pfd, 1, 0) > 0 && (pfd.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

bool SerialControl::OpenPort(std::uint16_t port) {
    if (m_loadSettings)
        m_settings = std::exchange(m_loadSettings, nullptr)();
    m_hungUp = false;
    const std::string device = ResolvePortDevice(port, m_settings, m_env);
    if (IsPortOpen()) {
        // A command given while a run holds the port shares it. An OpenPort under way that
        // made no call before this one was a restart's, which took over the run.
        if (device == m_device && !LineHungUp()) {
            m_inner = true;
            m_innerCalled = false;
            m_lastError.clear();
            return true;
        }
        Shut();
    }
    m_device.clear();
    const std::string portName = PortName(port);
    const char* name = portName.c_str();
    if (device.empty())
        return Fail(Format(str::kBadPortNumber, name));
    if (m_settings.baudRate <= 0)
        return Fail(Format(str::kBadBaudRate, int{m_settings.baudRate}));

    const char* path = device.c_str();
    struct stat info {};
    if (::stat(path, &info) != 0) {
        if (errno == EACCES)
            return Fail(Format(str::kNoPermission, path, name));
        return Fail(Format(str::kNoDeviceAdvice, path, name, name));
    }
    if (!S_ISCHR(info.st_mode))
        return Fail(Format(str::kNotSerialDevice, path, name));
    if (::access(path, R_OK | W_OK) != 0)
        return Fail(Format(str::kNoPermission, path, name));

    auto serial = std::make_unique<QSerialPort>();
    // The port's lock is named after the device it opens: through a link (/dev/serial/by-id/...,
    // a simulator's --link) it must be the device's own name, or a program using the other
    // name would not find the port busy.
    char real[PATH_MAX];
    serial->setPortName(QString::fromUtf8(::realpath(path, real) ? real : path));
    serial->setBaudRate(m_settings.baudRate);
    serial->setDataBits(QSerialPort::Data8);
    serial->setParity(QSerialPort::NoParity);
    serial->setStopBits(QSerialPort::OneStop);
    serial->setFlowControl(QSerialPort::NoFlowControl);
    if (!serial->open(QIODevice::ReadWrite)) {
        switch (serial->error()) {
        case QSerialPort::PermissionError: // access was granted: the lock is someone else's
        case QSerialPort::OpenError:
            return Fail(Format(str::kDeviceBusy, path, name));
        case QSerialPort::DeviceNotFoundError:
            return Fail(Format(str::kNoDevice, path, name));
        case QSerialPort::UnsupportedOperationError:
            return Fail(Format(str::kBaudNotSupported, path, int{m_settings.baudRate}));
        default:
            return Fail(Format(str::kCannotOpenDevice, path, name,
                               serial->errorString().toStdString().c_str()));
        }
    }
    serial->clear(); // answers left over from an earlier session
    m_port = std::move(serial);
    m_device = device;
    m_portNumber = port;
    m_decoder = frame::Decoder();
    m_lastError.clear();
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

bool SerialControl::Call(std::uint16_t screen, std::vector<frame::Frame> frames) {
    if (!IsPortOpen())
        return m_hungUp ? false : Fail(str::kPortNotOpen);
    if (m_inner) {
        // A program is sent only by a run: the OpenPort under way was a restart's.
        if (frames.front().command == frame::kSendProgram)
            m_inner = false;
        else
            m_innerCalled = true;
    }
    if (screen > frame::kMaxScreen)
        return Fail(Format(str::kScreenOutOfRange, int{screen}));
    int resends = kResends;
    for (frame::Frame& f : frames) {
        f.screen = static_cast<std::uint8_t>(screen);
        f.sequence = m_sequence++;
        if (!Exchange(f, resends))
            return false;
    }
    m_lastError.clear();
    return true;
}

bool SerialControl::Exchange(frame::Frame& f, int& resends) {
    const frame::Bytes wire = frame::Encode(f);
    const int timeoutMs = AttemptTimeoutMs(wire.size(), m_settings.baudRate);
    int silent = 0;
    for (;;) {
        if (LineHungUp())
            return FailHungUp();
        const qint64 written = m_port->write(reinterpret_cast<const char*>(wire.data()),
                                             static_cast<qint64>(wire.size()));
        if (written != static_cast<qint64>(wire.size()) ||
            (m_port->bytesToWrite() > 0 && !m_port->waitForBytesWritten(timeoutMs)))
            return Fail(Format(str::kWriteFailed, m_device.c_str(),
                               m_port->errorString().toStdString().c_str()));
        m_bytesWritten += wire.size();

        bool heard = false;
        std::uint8_t reason = 0;
        switch (Await(f, timeoutMs, heard, reason)) {
        case Answer::Ack:
            return true;
        case Answer::Refused:
            return Fail(RefusalText(reason));
        case Answer::HungUp:
            return FailHungUp();
        case Answer::LineError:
            return Fail(Format(str::kLineReadFailed, m_device.c_str(),
                               m_port->errorString().toStdString().c_str()));
        case Answer::Nak:
        case Answer::Damaged:
        case Answer::Nothing:
            break;
        }
        silent = heard ? 0 : silent + 1;
        if (silent >= kSilentAttempts)
            return Fail(
                Format(str::kNoAnswer, int{f.screen}, m_device.c_str(), int{m_settings.baudRate}));
        if (resends-- <= 0)
            return Fail(Format(str::kTooMuchNoise, kResends));
    }
}

SerialControl::Answer SerialControl::Await(const frame::Frame& f, int timeoutMs, bool& heard,
                                           std::uint8_t& reason) {
    const QDeadlineTimer deadline(timeoutMs);
    auto ours = [&](std::uint8_t screen, bool reply, std::uint8_t sequence) {
        return reply && screen == f.screen && sequence == f.sequence;
    };
    QDeadlineTimer quiet(kQuietMs);
    for (;;) {
        if (m_port->bytesAvailable() > 0) {
            // Read by the port's own notifier while the event loop ran.
            const QByteArray held = m_port->readAll();
            heard = true;
            m_decoder.Feed(reinterpret_cast<const std::uint8_t*>(held.constData()),
                           static_cast<std::size_t>(held.size()));
        }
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
                reason = r.payload.size() > 1 ? r.payload[1] : std::uint8_t{frame::kNakDamaged};
                return reason == frame::kNakDamaged ? Answer::Nak : Answer::Refused;
            }
        }
        if (deadline.hasExpired())
            return Answer::Nothing;
        int wait = static_cast<int>(std::min<qint64>(deadline.remainingTime(), kSliceMs));
        if (m_decoder.Pending())
            wait = std::min(wait, static_cast<int>(quiet.remainingTime()));
        pollfd pfd{static_cast<int>(m_port->handle()), POLLIN, 0};
        const int ready = ::poll(&pfd, 1, std::max(wait, 0));
        if (ready < 0 && errno != EINTR)
            return Answer::LineError;
        if (ready > 0 && (pfd.revents & POLLIN)) {
            m_port->waitForReadyRead(0); // moves what the device holds into the port's buffer
            const QByteArray bytes = m_port->readAll();
            if (!bytes.isEmpty()) {
                heard = true;
                m_decoder.Feed(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                               static_cast<std::size_t>(bytes.size()));
                quiet = QDeadlineTimer(kQuietMs);
                continue;
            }
            // Readable but nothing to read: a hung-up terminal reads as end of file.
            if (!LineHungUp())
                return Answer::LineError;
        }
        if (ready > 0 && (pfd.revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)))
            return Answer::HungUp;
        if (m_decoder.Pending() && quiet.hasExpired()) {
            // An answer cut short: if it was ours, the frame is sent again at once.
            const std::optional<frame::Damaged> cut = m_decoder.Expire();
            if (cut && ours(cut->screen, cut->reply, cut->sequence))
                return Answer::Damaged;
        }
    }
}
