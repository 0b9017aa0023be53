// The firmware booted in qemu-system-arm (netduinoplus2, an STM32F405) with its USART1 on a
// pseudo-terminal: the real control's calls and raw frames on the line are answered as the
// protocol says.
#include "comm/protocol/Frame.h"
#include "comm/protocol/SerialControl.h"
#include "data/ProgramRecord.h"
#include "res/Strings.h"
#include "sim/screen/BarRenderer.h"
#include "support/ListFixture.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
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

    // Up to `size` bytes, as long as each comes within `ms` of the one before.
    frame::Bytes Read(std::size_t size, int ms = 1000) {
        frame::Bytes got;
        pollfd p{m_fd, POLLIN, 0};
        while (got.size() < size && ::poll(&p, 1, ms) > 0) {
            std::uint8_t buffer[512];
            const ssize_t n = ::read(m_fd, buffer, std::min(sizeof buffer, size - got.size()));
            if (n <= 0)
                break;
            got.insert(got.end(), buffer, buffer + n);
        }
        return got;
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
        m_qemu.start(BARSCREEN_QEMU,
                     {"-M", "netduinoplus2", "-nographic", "-monitor", "none", "-serial", "pty",
                      "-serial", "pty", "-kernel", BARSCREEN_FIRMWARE});
        // USART1 (the line) first, then USART2 (the test hook).
        const QRegularExpression redirected("char device redirected to (/dev/pts/\\d+)");
        QByteArray said;
        while (m_qemu.waitForReadyRead(10000)) {
            said += m_qemu.readAll();
            auto matches = redirected.globalMatch(QString::fromUtf8(said));
            std::vector<std::string> found;
            while (matches.hasNext())
                found.push_back(matches.next().captured(1).toStdString());
            if (found.size() == 2) {
                device = found[0];
                hook = std::make_unique<RawLine>(found[1]);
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
    // The test hook's line: the frame buffer on request.
    std::unique_ptr<RawLine> hook;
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

// The firmware's frame buffer through the test hook, as the simulator's dots: a dot lit in
// both planes is yellow. An empty picture when the hook did not answer in full.
DotImage FrameOf(RawLine& hook) {
    const std::uint8_t ask = 'F';
    hook.Write(frame::Bytes{ask});
    const frame::Bytes head = hook.Read(3);
    if (head.size() != 3 || head[0] != 'F')
        return DotImage();
    const int width = head[1] | head[2] << 8;
    const std::size_t row = static_cast<std::size_t>(width + 7) / 8;
    const frame::Bytes planes = hook.Read(2 * DotImage::kRows * row);
    if (planes.size() != 2 * DotImage::kRows * row)
        return DotImage();
    DotImage image(width);
    for (int y = 0; y < DotImage::kRows; ++y)
        for (int x = 0; x < width; ++x) {
            const std::size_t at =
                static_cast<std::size_t>(y) * row + static_cast<std::size_t>(x / 8);
            const std::uint8_t bit = static_cast<std::uint8_t>(0x80 >> (x % 8));
            const bool red = planes[at] & bit;
            const bool green = planes[DotImage::kRows * row + at] & bit;
            image.Set(x, y,
                      red && green ? Dot::Yellow
                      : red        ? Dot::Red
                      : green      ? Dot::Green
                                   : Dot::Off);
        }
    return image;
}

ProgramRecord Still(const char* gbkText, std::uint8_t colour) {
    ProgramRecord r;
    r.Clear();
    r.SetEntryMode(3); // 直接显示
    r.SetDelay(250);   // still: the first page stays while the screen looks
    char buffer[ProgramRecord::kCells] = {};
    std::strncpy(buffer, gbkText, sizeof buffer - 1);
    r.SetText(buffer);
    r.FillColour(colour);
    return r;
}

// Rows of the picture as text ('.' dark, R, G, Y), for a readable difference.
std::vector<std::string> Rows(const DotImage& image) {
    std::vector<std::string> rows;
    for (int y = 0; y < DotImage::kRows && image.width > 0; ++y) {
        std::string text;
        for (int x = 0; x < image.width; ++x)
            text += ".RGY"[static_cast<int>(image.At(x, y))];
        rows.push_back(text);
    }
    return rows;
}

} // namespace

TEST(Firmware, ItsFrameBufferIsTheSimulatorsPictureOfWhatItTook) {
    DotFont font;
    std::string error;
    ASSERT_TRUE(font.Load(DotFont::kDefaultPath, error)) << error;
    QemuScreen screen;
    ASSERT_FALSE(screen.device.empty());
    ASSERT_TRUE(screen.hook && screen.hook->IsOpen());
    SerialSettings settings;
    settings.devices[0] = screen.device;
    SerialControl control(settings,
                          [](const std::string&) { return std::optional<std::string>(); });
    ASSERT_TRUE(control.OpenPort(1)) << control.LastError();

    // "条屏 ABC" in GBK: double-byte glyphs from the table beside single bytes.
    const ProgramRecord listed = Still("\xCC\xF5\xC6\xC1 ABC", 3); // 混色 by rows
    const ProgramRecord live = Still("LIVE 0123456789 and a page more than the bar holds", 2);
    const ProgramRecord inserted = Still("\xB2\xE5\xB2\xA5", 0); // yellow
    struct Case {
        const char* what;
        std::function<bool()> send;
        const ProgramRecord& shown;
        int width;
    };
    const std::vector<Case> cases = {
        {"a list of one, after reset",
         [&] {
             return control.SendProgram(0, 0, listed) && control.SetProgramCount(0, 1) &&
                    control.ResetScreen(0);
         },
         listed, 160},
        {"live", [&] { return control.LivePlay(0, live); }, live, 160},
        {"a narrower bar", [&] { return control.SetScreenWidth(0, 64); }, listed, 64},
        {"insert", [&] { return control.InsertPlay(0, inserted); }, inserted, 64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(c.send()) << control.LastError();
        // The firmware draws every 10 ms: the picture is looked at until it comes, for a while.
        const std::vector<std::string> expected = Rows(RenderFirstPage(font, c.shown, c.width));
        std::vector<std::string> seen;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        do
            seen = Rows(FrameOf(*screen.hook));
        while (seen != expected && std::chrono::steady_clock::now() < until);
        EXPECT_EQ(seen, expected);
    }
    control.ClosePort();
}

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

// barscreen-cli on the firmware's line; its exit status.
int RunCli(const QemuScreen& screen, const QStringList& arguments, int ms = 120000) {
    QProcess cli;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("BARSCREEN_COM1", QString::fromStdString(screen.device));
    cli.setProcessEnvironment(env);
    cli.start(BARSCREEN_CLI, arguments);
    EXPECT_TRUE(cli.waitForFinished(ms)) << arguments.join(' ').toStdString();
    EXPECT_EQ(cli.exitCode(), 0) << cli.readAllStandardError().toStdString();
    return cli.exitCode();
}

TEST(Firmware, BarscreenCliSendsTheSampleAndAFullListToIt) {
    DotFont font;
    std::string error;
    ASSERT_TRUE(font.Load(DotFont::kDefaultPath, error)) << error;
    QemuScreen screen;
    ASSERT_FALSE(screen.device.empty());
    ASSERT_EQ(RunCli(screen, {"send", BARSCREEN_SAMPLE}), 0);

    // 222 programs, the most a list holds, each still on its first page.
    List full;
    for (int i = 0; i < 222; ++i) {
        const std::string text = "P" + std::to_string(i);
        full.programs.push_back(Still(text.c_str(), static_cast<std::uint8_t>(i % 4)));
    }
    QTemporaryDir dir;
    ASSERT_EQ(RunCli(screen, {"send", Write(dir, "full.qsd", full)}, 300000), 0);
    // The send ends with a reset: the loop starts over at the first program.
    const std::vector<std::string> expected =
        Rows(RenderFirstPage(font, full.programs[0], full.width));
    std::vector<std::string> seen;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    do
        seen = Rows(FrameOf(*screen.hook));
    while (seen != expected && std::chrono::steady_clock::now() < until);
    EXPECT_EQ(seen, expected);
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
