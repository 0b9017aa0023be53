// The firmware booted in qemu-system-arm (netduinoplus2, an STM32F405) with its USART1 on a
// pseudo-terminal: the real control's calls and raw frames on the line are answered as the
// protocol says.
#include "comm/protocol/Frame.h"
#include "comm/protocol/SerialControl.h"
#include "res/Strings.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace {

// The line opened raw, for frames the control would never send.
class RawLine {
public:
    explicit RawLine(const std::string& device) : m_fd(::open(device.c_str(), O_RDWR | O_NOCTTY)) {
        termios tio{};
        if (m_fd >= 0 && tcgetattr(m_fd, &tio) == 0) {
            cfmakeraw(&tio);
            tcsetattr(m_fd, TCSANOW, &tio);
        }
    }
    ~RawLine() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool IsOpen() const { return m_fd >= 0; }

    void Write(const frame::Bytes& bytes) {
        ASSERT_EQ(::write(m_fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    // Every answer heard within `ms` of quiet.
    std::vector<frame::Frame> Answers(int ms = 400) {
        frame::Decoder decoder;
        std::vector<frame::Frame> answers;
        pollfd p{m_fd, POLLIN, 0};
        while (::poll(&p, 1, ms) > 0) {
            std::uint8_t buffer[256];
            const ssize_t got = ::read(m_fd, buffer, sizeof buffer);
            if (got <= 0)
                break;
            decoder.Feed(buffer, static_cast<std::size_t>(got));
            while (auto event = decoder.Next()) {
                if (event->frame)
                    answers.push_back(*event->frame);
            }
        }
        return answers;
    }

private:
    int m_fd;
};

frame::Bytes Wire(std::uint8_t screen, std::uint8_t sequence, std::uint8_t command,
                  frame::Bytes payload = {}) {
    return frame::Encode(frame::Frame{screen, false, sequence, command, std::move(payload)});
}

// The sequence number of the frame that finds the firmware up; the tests use others.
constexpr std::uint8_t kProbeSequence = 0xF0;

// The firmware in the emulator; it ends with the test.
class QemuScreen {
public:
    QemuScreen() {
        m_qemu.setProcessChannelMode(QProcess::MergedChannels);
        m_qemu.start(BARSCREEN_QEMU, {"-M", "netduinoplus2", "-nographic", "-monitor", "none",
                                      "-serial", "pty", "-kernel", BARSCREEN_FIRMWARE});
        const QRegularExpression redirected("char device redirected to (/dev/pts/\\d+)");
        QByteArray said;
        while (m_qemu.waitForReadyRead(10000)) {
            said += m_qemu.readAll();
            const auto match = redirected.match(QString::fromUtf8(said));
            if (match.hasMatch()) {
                device = match.captured(1).toStdString();
                break;
            }
        }
        if (!device.empty())
            WaitForAnswer();
    }
    ~QemuScreen() {
        m_qemu.kill();
        m_qemu.waitForFinished();
    }

    std::string device;
    // Held open from the start: QEMU polls a pseudo-terminal nobody holds only once a second.
    std::unique_ptr<RawLine> line;

private:
    // Until the firmware has booted and QEMU reads the line, the first bytes are lost.
    void WaitForAnswer() {
        line = std::make_unique<RawLine>(device);
        for (int attempt = 0; attempt < 100 && line->IsOpen(); ++attempt) {
            line->Write(Wire(0, kProbeSequence, frame::kSendScreenNumber));
            if (!line->Answers(100).empty())
                return;
        }
        device.clear();
    }

    QProcess m_qemu;
};

// An answer as bytes: ACK with the command, or NAK with the command and reason.
frame::Bytes Said(const frame::Frame& answer) {
    frame::Bytes said{answer.command};
    said.insert(said.end(), answer.payload.begin(), answer.payload.end());
    return said;
}

} // namespace

TEST(Firmware, TheControlsParameterCallsAreTakenOrRefused) {
    QemuScreen screen;
    ASSERT_FALSE(screen.device.empty());
    SerialSettings settings;
    settings.devices[0] = screen.device;
    SerialControl control(settings,
                          [](const std::string&) { return std::optional<std::string>(); });
    ASSERT_TRUE(control.OpenPort(1)) << control.LastError();
    struct Case {
        const char* what;
        std::function<bool()> call;
        bool taken;
        std::string error; // a part of the control's reason when refused
    };
    const std::vector<Case> cases = {
        {"number", [&] { return control.SendScreenNumber(0); }, true, ""},
        {"value", [&] { return control.SendScreenValue(0, 65535); }, true, ""},
        {"count", [&] { return control.SetProgramCount(0, 222); }, true, ""},
        {"width", [&] { return control.SetScreenWidth(0, 1024); }, true, ""},
        {"reset", [&] { return control.ResetScreen(0); }, true, ""},
        {"count too high", [&] { return control.SetProgramCount(0, 223); }, false,
         str::kRefusedBadArguments},
        {"no width", [&] { return control.SetScreenWidth(0, 0); }, false,
         str::kRefusedBadArguments},
        {"width too wide", [&] { return control.SetScreenWidth(0, 1025); }, false,
         str::kRefusedBadArguments},
        {"another screen", [&] { return control.SendScreenNumber(5); }, false, "条屏没有应答"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.call(), c.taken);
        if (!c.taken) {
            EXPECT_NE(control.LastError().find(c.error), std::string::npos) << control.LastError();
        }
    }
    control.ClosePort();
}

TEST(Firmware, DamagedCutShortRepeatedAndForeignFramesAreAnsweredAsTheProtocolSays) {
    QemuScreen screen;
    ASSERT_FALSE(screen.device.empty());
    RawLine& line = *screen.line;
    using B = frame::Bytes;

    frame::Bytes damaged = Wire(0, 0x20, frame::kSetScreenWidth, {160, 0});
    damaged[8] ^= 0x01;
    frame::Bytes cut = Wire(0, 0x21, frame::kSetScreenWidth, {160, 0});
    cut.resize(cut.size() - 3);
    frame::Bytes noisy = {0x00, 0xAA, 0x13, 0xAA};
    const frame::Bytes sound = Wire(0, 0x22, frame::kSendScreenNumber);
    noisy.insert(noisy.end(), sound.begin(), sound.end());

    struct Case {
        const char* what;
        frame::Bytes bytes;
        std::vector<B> answers; // each as its code and payload
    };
    const std::vector<Case> cases = {
        {"damaged", damaged, {B{frame::kNak, frame::kSetScreenWidth, frame::kNakDamaged}}},
        // Answered once the line has been quiet for 30 ms.
        {"cut short", cut, {B{frame::kNak, frame::kSetScreenWidth, frame::kNakDamaged}}},
        {"after noise", noisy, {B{frame::kAck, frame::kSendScreenNumber}}},
        {"a repeat", sound, {B{frame::kAck, frame::kSendScreenNumber}}},
        {"unknown command", Wire(0, 0x23, 0x30), {B{frame::kNak, 0x30, frame::kNakUnknownCommand}}},
        {"parameter of the wrong size",
         Wire(0, 0x24, frame::kSetProgramCount, {1}),
         {B{frame::kNak, frame::kSetProgramCount, frame::kNakBadArguments}}},
        {"another screen", Wire(7, 0x25, frame::kSendScreenNumber), {}},
        {"another screen's reply",
         frame::Encode(frame::Frame{0, true, 0x26, frame::kAck, {frame::kSendScreenNumber}}),
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        line.Write(c.bytes);
        std::vector<B> heard;
        for (const frame::Frame& answer : line.Answers())
            heard.push_back(Said(answer));
        EXPECT_EQ(heard, c.answers);
    }
}

TEST(Firmware, BarscreenCliResetsIt) {
    QemuScreen screen;
    ASSERT_FALSE(screen.device.empty());
    QProcess cli;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("BARSCREEN_COM1", QString::fromStdString(screen.device));
    cli.setProcessEnvironment(env);
    cli.start(BARSCREEN_CLI, {"reset"});
    ASSERT_TRUE(cli.waitForFinished(20000));
    EXPECT_EQ(cli.exitCode(), 0) << cli.readAllStandardError().toStdString();
}
