// The firmware booted in qemu-system-arm (netduinoplus2, an STM32F405) with its USART1 on a
// pseudo-terminal: the real control's calls and raw frames on the line are answered as the
// protocol says.
#include "comm/protocol/Frame.h"
#include "comm/protocol/Requests.h"
#include "comm/protocol/SerialControl.h"
#include "data/ProgramRecord.h"
#include "res/Strings.h"
#include "sim/screen/BarRenderer.h"
#include "sim/screen/ScreenEngine.h"
#include "support/ListFixture.h"

#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <set>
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

constexpr std::uint32_t kRamStart = 0x20000000;
constexpr qint64 kRamSize = 128 * 1024;

// The firmware in the emulator, its monitor on standard input; it ends with the test. With
// `ram`, the board's RAM starts as that file holds it (SaveRam wrote it): a power cut with
// the RAM kept, which under QEMU holds the program store.
class QemuScreen {
public:
    explicit QemuScreen(std::uint8_t probeScreen = 0, const QString& ram = {}) {
        QStringList arguments = {
            "-M",  "netduinoplus2", "-nographic", "-monitor", "stdio",           "-serial",
            "pty", "-serial",       "pty",        "-kernel",  BARSCREEN_FIRMWARE};
        if (!ram.isEmpty())
            arguments
                << "-device"
                << QString("loader,file=%1,addr=0x%2,force-raw=on").arg(ram).arg(kRamStart, 0, 16);
        m_probeScreen = probeScreen;
        m_qemu.setProcessChannelMode(QProcess::MergedChannels);
        m_qemu.start(BARSCREEN_QEMU, arguments);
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

    // The board's RAM written to `path` by QEMU's monitor.
    bool SaveRam(const QString& path) {
        m_qemu.write(QString("pmemsave 0x%1 %2 \"%3\"\n")
                         .arg(kRamStart, 0, 16)
                         .arg(kRamSize)
                         .arg(path)
                         .toUtf8());
        for (int i = 0; i < 50 && QFileInfo(path).size() != kRamSize; ++i)
            m_qemu.waitForReadyRead(100);
        return QFileInfo(path).size() == kRamSize;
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
            line->Write(Wire(m_probeScreen, kProbeSequence, frame::kSendScreenNumber));
            if (!line->Answers(100).empty())
                return;
        }
        device.clear();
    }

    QProcess m_qemu;
    std::uint8_t m_probeScreen = 0;
};

// An answer as bytes: ACK with the command, or NAK with the command and reason.
frame::Bytes Said(const frame::Frame& answer) {
    frame::Bytes said{answer.command};
    said.insert(said.end(), answer.payload.begin(), answer.payload.end());
    return said;
}

// The firmware's frame buffer through the service line, as the simulator's dots (a dot lit in
// both planes is yellow), with the ticks that say which moment it shows.
struct Probed {
    DotImage image; // empty when the line did not answer in full
    std::uint32_t drawnAt = 0;
    std::uint32_t takenAt = 0; // the last frame the screen took
};

std::uint32_t Word(const frame::Bytes& bytes, std::size_t at, int size) {
    std::uint32_t word = 0;
    for (int i = size - 1; i >= 0; --i)
        word = word << 8 | bytes[at + static_cast<std::size_t>(i)];
    return word;
}

Probed Probe(RawLine& hook) {
    const std::uint8_t ask = 'F';
    hook.Write(frame::Bytes{ask});
    Probed probed;
    const frame::Bytes head = hook.Read(11);
    if (head.size() != 11 || head[0] != 'F')
        return probed;
    const int width = static_cast<int>(Word(head, 1, 2));
    probed.drawnAt = Word(head, 3, 4);
    probed.takenAt = Word(head, 7, 4);
    const std::size_t row = static_cast<std::size_t>(width + 7) / 8;
    const frame::Bytes planes = hook.Read(2 * DotImage::kRows * row);
    if (planes.size() != 2 * DotImage::kRows * row)
        return probed;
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
    probed.image = image;
    return probed;
}

DotImage FrameOf(RawLine& hook) {
    return Probe(hook).image;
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

// The simulator's screen beside the firmware: fed every frame the firmware took, at the tick
// the firmware took it, it shows at a tick the firmware drew at what the firmware must show.
// Both are the one engine: this holds the firmware's clock, play-out and drawing to the
// simulator's, moment by moment (once a clock is set: until then the simulator shows the
// host's date, the firmware its own count from start).
class Twin {
public:
    explicit Twin(const DotFont& font) : m_font(font) {}

    void Take(const frame::Frame& f, std::uint32_t at) {
        const frame::Bytes wire = frame::Encode(f);
        m_engine.Receive(wire.data(), wire.size(), at);
    }
    BarView View(std::uint32_t at) { return m_engine.View(at); }
    std::vector<std::string> Picture(const BarView& view, std::uint32_t at) const {
        return Rows(
            RenderBar(m_font, view, m_engine.State().width, ClockReading(m_engine.ClockAt(at))));
    }
    QDateTime ClockAt(std::uint32_t at) const { return m_engine.ClockAt(at); }

private:
    const DotFont& m_font;
    ScreenEngine m_engine{0, 160};
};

// Raw frames to the firmware, each taken by the twin as the firmware took it.
class Link {
public:
    Link(QemuScreen& screen, Twin& twin) : m_screen(screen), m_twin(twin) {}

    // Sends `f` with the next sequence number; true when it was acknowledged.
    bool Send(frame::Frame f) {
        f.sequence = ++m_sequence;
        m_screen.line->Write(frame::Encode(f));
        const std::vector<frame::Frame> answers = m_screen.line->Answers(60);
        if (answers.size() != 1 || answers[0].command != frame::kAck)
            return false;
        const Probed probed = Probe(*m_screen.hook);
        if (probed.image.width == 0)
            return false;
        m_twin.Take(f, probed.takenAt);
        return true;
    }
    bool Send(const std::vector<frame::Frame>& frames) {
        return std::all_of(frames.begin(), frames.end(),
                           [&](const frame::Frame& f) { return Send(f); });
    }

private:
    QemuScreen& m_screen;
    Twin& m_twin;
    std::uint8_t m_sequence = 0;
};

// Looks at the firmware's frame buffer over `ms` of its ticks, each look against the twin's
// picture at the tick it was drawn, and hands what the twin showed then to `each`. Stops at
// the first difference, which fails the test.
void Watch(RawLine& hook, Twin& twin, std::uint32_t ms,
           const std::function<void(const BarView&, std::uint32_t)>& each) {
    const Probed first = Probe(hook);
    ASSERT_GT(first.image.width, 0);
    const std::uint32_t end = first.drawnAt + ms;
    for (Probed probed = first; static_cast<std::int32_t>(end - probed.drawnAt) > 0;
         probed = Probe(hook)) {
        ASSERT_GT(probed.image.width, 0);
        const BarView view = twin.View(probed.drawnAt);
        ASSERT_EQ(Rows(probed.image), twin.Picture(view, probed.drawnAt))
            << "at tick " << probed.drawnAt << ", " << probed.drawnAt - probed.takenAt
            << " ms after the last frame";
        each(view, probed.drawnAt);
    }
}

ProgramRecord Moving(const char* text, std::uint8_t mode, std::uint8_t speed, std::uint8_t delay) {
    ProgramRecord r = Still(text, 3);
    r.SetEntryMode(mode);
    r.SetSpeed(speed);
    r.SetDelay(delay);
    return r;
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

TEST(Firmware, BarscreenCliSendsTheSampleToIt) {
    QemuScreen screen;
    ASSERT_FALSE(screen.device.empty());
    ASSERT_EQ(RunCli(screen, {"send", BARSCREEN_SAMPLE}), 0);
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

// The firmware in QEMU with the simulator's twin beside it.
class FirmwareTwin : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(font.Load(DotFont::kDefaultPath, error)) << error;
        ASSERT_FALSE(screen.device.empty());
    }

    DotFont font;
    QemuScreen screen;
    Twin twin{font};
    Link link{screen, twin};
};

TEST_F(FirmwareTwin, ShowsTheDateAndTimeOfTheClockSetAsTheSimulatorDoes) {
    // 1 s of text, then 2 s of the date and 2 s of the time, over and over.
    ProgramRecord dated = Moving("\xC8\xD5\xC6\xDA", 3, 9, 0); // 日期
    dated.SetDateTimeFlag(1);
    ASSERT_TRUE(link.Send(requests::Program(frame::kSendProgram, 0, 0, dated)));
    ASSERT_TRUE(link.Send(requests::Parameter(frame::kSetProgramCount, 0, 1)));
    // A leap year's last day of February, four seconds before midnight.
    ASSERT_TRUE(link.Send(requests::Clock(0, ScreenClock{2028, 2, 28, 23, 59, 56, 1})));
    ASSERT_TRUE(link.Send(requests::Parameter(frame::kResetScreen, 0)));
    std::set<std::string> dates, times;
    Watch(*screen.hook, twin, 9000, [&](const BarView& view, std::uint32_t at) {
        const QDateTime clock = twin.ClockAt(at);
        if (view.kind == BarView::Kind::Date)
            dates.insert(clock.toString("yyyy-MM-dd").toStdString());
        if (view.kind == BarView::Kind::Time)
            times.insert(clock.toString("HH:mm:ss").toStdString());
    });
    EXPECT_TRUE(dates.count("2028-02-28") && dates.count("2028-02-29"));
    EXPECT_TRUE(times.count("23:59:59") && times.count("00:00:00"));
}

TEST_F(FirmwareTwin, EveryEntryModeMovesAsOnTheSimulatorMomentByMoment) {
    ASSERT_TRUE(link.Send(requests::Parameter(frame::kSetProgramCount, 0, 1)));
    const char* longer = "A TEXT WIDER THAN THE BAR, ENTERING"; // 280 dots on 160
    struct Case {
        const char* what;
        ProgramRecord record;
        std::uint8_t command; // kSendProgram: played from the loop after a reset
    } cases[] = {
        {"left", Moving(longer, 0, 9, 10), frame::kSendProgram},
        {"down", Moving("\xCF\xC2\xD2\xC6 down", 1, 5, 10), frame::kSendProgram},
        {"up", Moving("\xC9\xCF\xD2\xC6 up", 2, 5, 10), frame::kSendProgram},
        {"at once", Moving("\xD6\xB1\xBD\xD3 at once", 3, 5, 10), frame::kSendProgram},
        {"flashing", Moving("\xC9\xC1\xCB\xB8 flash", 4, 5, 10), frame::kSendProgram},
        {"unknown mode", Moving("mode 255", 255, 5, 10), frame::kSendProgram},
        {"live, coming down", Moving("LIVE", 1, 5, 10), frame::kLivePlay},
        {"inserted, moving left", Moving(longer, 0, 8, 0), frame::kInsertPlay},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.command == frame::kSendProgram) {
            ASSERT_TRUE(link.Send(requests::Program(frame::kSendProgram, 0, 0, c.record)));
            ASSERT_TRUE(link.Send(requests::Parameter(frame::kResetScreen, 0)));
        } else {
            ASSERT_TRUE(link.Send(requests::Program(c.command, 0, std::nullopt, c.record)));
        }
        std::set<std::pair<int, int>> places;
        std::set<bool> lit;
        Watch(*screen.hook, twin, 1500, [&](const BarView& view, std::uint32_t) {
            places.insert({view.x, view.y});
            lit.insert(view.lit);
        });
        const std::uint8_t mode = c.record.GetEntryMode();
        if (mode <= 2) {
            EXPECT_GE(places.size(), 8u) << "moments of the movement compared";
        }
        if (mode == 4) {
            EXPECT_EQ(lit.size(), 2u) << "lit and dark compared";
        }
    }
}

TEST_F(FirmwareTwin, BarscreenCliSendsAFullListThatPlaysProgramByProgramAsOnTheSimulator) {

    // 222 programs, the most a list holds, each its own text, moving in by turns, fast, on a
    // bar three characters wide, and the last one shown at once for a second.
    List full;
    full.width = 48;
    for (int i = 0; i < 222; ++i) {
        const std::string text = "P" + std::to_string(i);
        full.programs.push_back(Moving(text.c_str(), static_cast<std::uint8_t>(i % 3), 9, 0));
        full.programs.back().FillColour(static_cast<std::uint8_t>(i % 4));
    }
    full.programs.back().SetEntryMode(3);
    QTemporaryDir dir;
    ASSERT_EQ(RunCli(screen, {"send", Write(dir, "full.qsd", full)}, 300000), 0);

    // The simulator given the same list; the send ends with a reset, at the tick the firmware
    // took its last frame.
    std::uint8_t sequence = 0;
    auto take = [&](frame::Frame f, std::uint32_t at) {
        f.sequence = ++sequence;
        twin.Take(f, at);
    };
    for (int i = 0; i < 222; ++i)
        for (const frame::Frame& part :
             requests::Program(frame::kSendProgram, 0, static_cast<std::uint16_t>(i),
                               full.programs[static_cast<std::size_t>(i)]))
            take(part, 0);
    take(requests::Parameter(frame::kSetScreenWidth, 0, 48), 0);
    take(requests::Parameter(frame::kSetProgramCount, 0, 222), 0);
    const Probed last = Probe(*screen.hook);
    ASSERT_GT(last.image.width, 0);
    take(requests::Parameter(frame::kResetScreen, 0), last.takenAt);

    // One round of the loop, from the reset, every program seen playing.
    std::set<int> played;
    bool round = false;
    const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(3);
    while (!round && !HasFatalFailure() && std::chrono::steady_clock::now() < until)
        Watch(*screen.hook, twin, 1000, [&](const BarView& view, std::uint32_t) {
            played.insert(view.program);
            round = round || (played.count(221) && view.program == 0);
        });
    EXPECT_EQ(played.size(), 222u);
}

TEST(Firmware, ARenumberedScreenAnswersToItsNewNumberOnlyAndKeepsIt) {
    QTemporaryDir dir;
    const QString ram = dir.filePath("ram.bin");
    auto answers = [](QemuScreen& screen, std::uint8_t number, std::uint8_t sequence) {
        screen.line->Write(Wire(number, sequence, frame::kSendScreenNumber));
        return screen.line->Answers(200).size();
    };
    {
        QemuScreen screen;
        ASSERT_FALSE(screen.device.empty());
        struct Case {
            std::uint8_t asked;
            std::uint8_t answers; // the number it answers to afterwards
        } cases[] = {{5, 5}, {64, 5}, {63, 63}, {5, 5}};
        for (const Case& c : cases) {
            SCOPED_TRACE(int(c.asked));
            screen.hook->Write(frame::Bytes{'N', c.asked});
            EXPECT_EQ(screen.hook->Read(2), (frame::Bytes{'N', c.answers}));
        }
        EXPECT_EQ(answers(screen, 0, 1), 0u);
        EXPECT_EQ(answers(screen, 5, 2), 1u);
        ASSERT_TRUE(screen.SaveRam(ram));
    }
    // Started again over the RAM it had: the store, and the number in it, are there.
    QemuScreen again(5, ram);
    ASSERT_FALSE(again.device.empty()) << "no answer to screen 5 after the restart";
    EXPECT_EQ(answers(again, 0, 3), 0u);
    EXPECT_EQ(answers(again, 5, 4), 1u);
    // Without it, the RAM as it comes up: a store of nothing, screen 0.
    QemuScreen fresh;
    ASSERT_FALSE(fresh.device.empty());
    EXPECT_EQ(answers(fresh, 5, 5), 0u);
}
