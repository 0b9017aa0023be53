// The real control against the simulated screen over a pseudo-terminal pair.
#include "comm/protocol/ProgramImage.h"
#include "comm/protocol/Requests.h"
#include "res/Strings.h"
#include "support/ScreenLink.h"
#include "support/SendAllSession.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <cstring>
#include <fcntl.h>
#include <functional>
#include <poll.h>
#include <random>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

// A screen of the test's own on a pseudo-terminal: it answers every frame the control sends
// with the reply `answer` makes of it.
class ScriptedPeer {
public:
    using Answer = std::function<frame::Frame(const frame::Frame&)>;

    explicit ScriptedPeer(Answer answer) : m_answer(std::move(answer)) {
        std::string error;
        std::optional<LineDevice> device = OpenPseudoTerminal(error);
        if (!device) {
            ADD_FAILURE() << error;
            return;
        }
        m_device = std::move(*device);
        m_thread = std::thread([this] { Run(); });
    }
    ~ScriptedPeer() {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        CloseLineDevice(m_device);
    }
    const std::string& Path() const { return m_device.path; }
    int Frames() const { return m_frames; }

private:
    void Run() {
        frame::Decoder decoder;
        while (!m_stop) {
            pollfd pfd{m_device.fd, POLLIN, 0};
            if (::poll(&pfd, 1, 10) <= 0)
                continue;
            std::uint8_t buffer[256];
            const ssize_t n = ::read(m_device.fd, buffer, sizeof buffer);
            if (n <= 0)
                continue;
            decoder.Feed(buffer, static_cast<std::size_t>(n));
            while (const auto event = decoder.Next()) {
                if (!event->frame)
                    continue;
                ++m_frames;
                const frame::Bytes wire = frame::Encode(m_answer(*event->frame));
                [[maybe_unused]] ssize_t written = ::write(m_device.fd, wire.data(), wire.size());
            }
        }
    }

    Answer m_answer;
    LineDevice m_device;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_frames{0};
};

} // namespace

TEST(SerialControl, SendAllStoresWhatWasSent) {
    ScreenLink link;
    List list = ThreePrograms();
    list.programs.push_back(LargestProgram()); // many parts, colours above 3
    ASSERT_TRUE(SendAll(*link.control, list)) << link.control->LastError();
    EXPECT_FALSE(link.control->IsPortOpen());
    EXPECT_EQ(link.control->LastError(), "");

    link.line->WithEngine([&](ScreenEngine& e) {
        const ScreenState& s = e.State();
        const ProgramRecord expectedPowerOn = program_image::AsReceived(list.powerOn);
        EXPECT_EQ(std::memcmp(&s.powerOn, &expectedPowerOn, sizeof expectedPowerOn), 0);
        for (std::size_t i = 0; i < list.programs.size(); ++i) {
            const ProgramRecord expected = program_image::AsReceived(list.programs[i]);
            EXPECT_EQ(std::memcmp(&s.programs[i], &expected, sizeof expected), 0) << i;
        }
        EXPECT_TRUE(s.programs[list.programs.size()].IsEmpty());
        EXPECT_EQ(s.count, list.programs.size());
        EXPECT_EQ(s.width, 192);
        EXPECT_EQ(s.value, 3);
    });
    // Programs; value, width and count (the number changes nothing); width and reset.
    EXPECT_EQ(link.CountLog("state", ""), 5 + 3 + 2);
    EXPECT_EQ(link.CountLog("frame", "repeat"), 0);
}

TEST(SerialControl, NoisyLineStillDeliversEveryFrameOnce) {
    FaultPlan faults;
    faults.seed = 20240501;
    faults.corruptBytes = 0.01;
    faults.dropBytes = 0.005;
    ScreenLink link(faults);
    const List list = ThreePrograms();
    for (int round = 0; round < 2; ++round)
        ASSERT_TRUE(SendAll(*link.control, list)) << link.control->LastError();

    EXPECT_EQ(StoredHash(link, list.programs.size()), SentHash(list));
    // Every frame was applied exactly once, however often it was sent.
    EXPECT_EQ(Applied(link, frame::kSendProgram), 2 * 4);
    EXPECT_EQ(Applied(link, frame::kSetScreenWidth), 2 * 2);
    EXPECT_EQ(Applied(link, frame::kResetScreen), 2);
    EXPECT_EQ(Applied(link, frame::kSetProgramCount), 2);
    // The faults did happen.
    EXPECT_GT(link.CountLog("frame", "damaged") + link.CountLog("frame", "repeat"), 0);
}

TEST(SerialControl, GarbageBetweenFramesIsSkipped) {
    ScreenLink link;
    // A second writer on the editor's end, opened before the port locks it.
    const int noise = ::open(link.line->Path().c_str(), O_WRONLY | O_NOCTTY);
    ASSERT_GE(noise, 0);
    const List list = ThreePrograms();
    // Noise, a false frame start, and the start of a frame to another screen, cut short.
    const std::uint8_t garbage[] = {0x00, 0xFF, 0xAA, 0xAA, 0x55, 0x13, 0x37, 0x55,
                                    0xAA, 0x55, 0x09, 0x01, 0x04, 0x30, 0x09, 0x01};
    ASSERT_TRUE(link.control->OpenPort(1));
    for (std::size_t i = 0; i < list.programs.size(); ++i) {
        ASSERT_EQ(::write(noise, garbage, sizeof garbage), static_cast<ssize_t>(sizeof garbage));
        if (i == 1)
            std::this_thread::sleep_for(100ms); // garbage alone on the line, then a frame
        ASSERT_TRUE(link.control->SendProgram(0, static_cast<std::uint16_t>(i), list.programs[i]))
            << link.control->LastError();
    }
    link.control->ClosePort();
    ::close(noise);
    link.line->WithEngine([&](ScreenEngine& e) {
        for (std::size_t i = 0; i < list.programs.size(); ++i) {
            const ProgramRecord expected = program_image::AsReceived(list.programs[i]);
            EXPECT_EQ(std::memcmp(&e.State().programs[i], &expected, sizeof expected), 0) << i;
        }
    });
    EXPECT_EQ(Applied(link, frame::kSendProgram), 3);
}

// An answer reaches the control whole: a gap inside it, left by the screen's thread coming
// round late, would be taken for an answer cut short and the frame sent again.
TEST(SerialControl, AnAnswerArrivesWhole) {
    ScreenLink link;
    const int end = ::open(link.line->Path().c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(end, 0);
    termios raw{};
    ASSERT_EQ(::tcgetattr(end, &raw), 0);
    ::cfmakeraw(&raw);
    ASSERT_EQ(::tcsetattr(end, TCSANOW, &raw), 0);
    frame::Frame f = requests::Parameter(frame::kSendScreenNumber, 0);
    f.sequence = 7;
    const frame::Bytes wire = frame::Encode(f);
    ASSERT_EQ(::write(end, wire.data(), wire.size()), static_cast<ssize_t>(wire.size()));
    pollfd readable{end, POLLIN, 0};
    ASSERT_EQ(::poll(&readable, 1, 5000), 1);
    std::uint8_t answer[64];
    const ssize_t n = ::read(end, answer, sizeof answer);
    ::close(end);
    ASSERT_GT(n, 0);
    frame::Decoder decoder;
    decoder.Feed(answer, static_cast<std::size_t>(n));
    const std::optional<frame::Decoder::Event> event = decoder.Next();
    ASSERT_TRUE(event && event->frame) << n << " bytes in the first read";
    EXPECT_EQ(event->frame->command, frame::kAck);
    EXPECT_EQ(event->frame->sequence, 7);
    EXPECT_FALSE(decoder.Pending());
}

TEST(SerialControl, SilentScreenFailsWithinTheStatedBound) {
    FaultPlan faults;
    faults.silentAfter = 2;
    ScreenLink link(faults);
    const ProgramRecord largest = LargestProgram();
    ASSERT_TRUE(link.control->OpenPort(1));
    ASSERT_TRUE(link.control->SendScreenNumber(0));
    ASSERT_TRUE(link.control->SendScreenValue(0, 3));

    // The bound docs/protocol.md states: three attempts of the largest frame.
    const int bound = 3 * SerialControl::AttemptTimeoutMs(frame::WireSize(3 + 128), 9600);
    EXPECT_LT(bound, 1300);
    QElapsedTimer wall;
    wall.start();
    const double cpu = ThreadCpuSeconds();
    EXPECT_FALSE(link.control->SendProgram(0, 0, largest));
    const double cpuUsed = ThreadCpuSeconds() - cpu;
    const qint64 elapsed = wall.elapsed();
    EXPECT_GE(elapsed, bound - 50); // it did wait for the screen
    EXPECT_LT(elapsed, 3000);
    EXPECT_LT(cpuUsed, 0.25 * static_cast<double>(elapsed) / 1000.0) << "the wait spins";
    EXPECT_NE(link.control->LastError().find("没有应答"), std::string::npos)
        << link.control->LastError();
    EXPECT_EQ(link.control->LastCallFailure().kind, CallFailure::Silent);
    EXPECT_TRUE(link.control->IsPortOpen()); // the caller closes it
    link.control->ClosePort();
}

TEST(SerialControl, FramesForAnotherScreenAreIgnored) {
    ScreenLink link({}, 7);
    ASSERT_TRUE(link.control->OpenPort(1));
    EXPECT_FALSE(link.control->ResetScreen(3));
    EXPECT_TRUE(link.control->ResetScreen(7)) << link.control->LastError();
    EXPECT_EQ(link.control->LastError(), "");
    EXPECT_EQ(link.CountLog("frame", "other-screen"), SerialControl::kSilentAttempts);
    // Not an address at all: 71 would reach screen 7 in the address's six bits.
    for (std::uint16_t beyond : {64, 71}) {
        EXPECT_FALSE(link.control->SendScreenNumber(beyond));
        EXPECT_NE(link.control->LastError().find("超出范围"), std::string::npos)
            << link.control->LastError();
        EXPECT_EQ(link.control->LastCallFailure().kind, CallFailure::Invalid);
    }
    link.control->ClosePort();
}

TEST(SerialControl, HangUpBetweenCallsFailsTheNextCallFast) {
    ScreenLink link;
    const List list = ThreePrograms();
    ASSERT_TRUE(link.control->OpenPort(1));
    ASSERT_TRUE(link.control->SendProgram(0, 0, list.programs[0]));
    ASSERT_TRUE(link.control->SendProgram(0, 1, list.programs[1]));
    link.line->HangUp(); // the adapter is pulled out
    ASSERT_TRUE(WaitFor([&] { return link.line->Closed(); }));

    QElapsedTimer wall;
    wall.start();
    EXPECT_FALSE(link.control->SendProgram(0, 2, list.programs[2]));
    EXPECT_LT(wall.elapsed(), 1000);
    EXPECT_NE(link.control->LastError().find("断开"), std::string::npos)
        << link.control->LastError();
    EXPECT_FALSE(link.control->IsPortOpen());
    // The run goes on after a Yes: the next call fails too, and the lamp still says why.
    EXPECT_FALSE(link.control->SendProgram(0, 2, list.programs[2]));
    EXPECT_NE(link.control->LastError().find("断开"), std::string::npos)
        << link.control->LastError();
    EXPECT_EQ(link.control->LastCallFailure().kind, CallFailure::Line);
    link.control->ClosePort();               // as the caller does after a failure: nothing happens
    EXPECT_FALSE(link.control->OpenPort(1)); // the device is gone
}

// A screen that hung up takes its name with it, as a pulled adapter's device goes: the
// pseudo-terminal the name led to is free again, and the next program to make one may get
// it, so that opening the old name would reach that program's line.
TEST(SerialControl, AfterAHangUpThePortCannotReachALineMadeSince) {
    ScreenLink link;
    const std::string old = link.line->Path();
    ASSERT_TRUE(link.control->OpenPort(1));
    link.line->HangUp();
    ASSERT_TRUE(WaitFor([&] { return link.line->Closed(); }));
    EXPECT_FALSE(link.control->SendProgram(0, 0, ThreePrograms().programs[0]));
    std::vector<LineDevice> others;
    std::string error;
    for (int i = 0; i < 32 && ::access(old.c_str(), F_OK) != 0; ++i)
        if (std::optional<LineDevice> other = OpenPseudoTerminal(error))
            others.push_back(std::move(*other));
    ASSERT_EQ(::access(old.c_str(), F_OK), 0)
        << "the freed pseudo-terminal was not given out again";
    EXPECT_FALSE(link.control->OpenPort(1));
    link.control->ClosePort();
    for (LineDevice& other : others)
        CloseLineDevice(other);
}

TEST(SerialControl, HangUpDuringACallFailsItFast) {
    FaultPlan faults;
    faults.hangUpAfter = 3; // at the fourth part of the largest program
    ScreenLink link(faults);
    ASSERT_TRUE(link.control->OpenPort(1));
    QElapsedTimer wall;
    wall.start();
    const double cpu = ThreadCpuSeconds();
    EXPECT_FALSE(link.control->SendProgram(0, 0, LargestProgram()));
    // Three parts take about half a second on the line; the rest must be quick.
    EXPECT_LT(wall.elapsed(), 3 * SerialControl::AttemptTimeoutMs(140, 9600) + 1000);
    EXPECT_LT(ThreadCpuSeconds() - cpu, 0.5);
    EXPECT_NE(link.control->LastError().find("断开"), std::string::npos)
        << link.control->LastError();
    EXPECT_FALSE(link.control->IsPortOpen());
}

TEST(SerialControl, OpenPortFailsForMissingOrWrongDevices) {
    struct Case {
        std::string device;
        const char* words;
    };
    char dir[] = "/tmp/serialXXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string plainFile = std::string(dir) + "/file";
    ::close(::open(plainFile.c_str(), O_CREAT | O_WRONLY, 0600));
    const Case cases[] = {
        {std::string(dir) + "/ttyUSB9", "找不到"},
        {plainFile, "不是串口设备"},
    };
    for (const Case& c : cases) {
        SerialSettings settings;
        settings.devices[2] = c.device;
        SerialControl control(settings, NoEnv);
        EXPECT_FALSE(control.OpenPort(3)) << c.device;
        EXPECT_FALSE(control.IsPortOpen());
        EXPECT_NE(control.LastError().find(c.words), std::string::npos) << control.LastError();
        EXPECT_NE(control.LastError().find("COM3"), std::string::npos) << control.LastError();
        control.ClosePort(); // closed already: nothing happens
    }
    SerialControl noPort({}, NoEnv);
    EXPECT_FALSE(noPort.OpenPort(0));
    ::unlink(plainFile.c_str());
    ::rmdir(dir);
}

TEST(SerialControl, OpenPortFailsForABusyDevice) {
    ScreenLink link;
    ASSERT_TRUE(link.control->OpenPort(1));
    SerialSettings settings;
    settings.devices[0] = link.line->Path(); // the device itself, where the link holds it open
    SerialControl other(settings, NoEnv);
    EXPECT_FALSE(other.OpenPort(1));
    EXPECT_NE(other.LastError().find("占用"), std::string::npos) << other.LastError();
    link.control->ClosePort();
    EXPECT_TRUE(other.OpenPort(1)) << other.LastError();
    other.ClosePort();
}

TEST(SerialControl, SettingsTakenOnFirstOpenStandForTheGivenOnes) {
    ScreenLink link;
    SerialControl control(SerialSettings{}, NoEnv); // COM1 would be /dev/ttyS0
    int loads = 0;
    control.TakeSettingsOnFirstOpen([&] {
        ++loads;
        SerialSettings settings;
        settings.devices[0] = link.com1;
        return settings;
    });
    EXPECT_EQ(loads, 0);
    for (int run = 0; run < 2; ++run) {
        ASSERT_TRUE(control.OpenPort(1)) << control.LastError();
        EXPECT_TRUE(control.ResetScreen(0)) << control.LastError();
        control.ClosePort();
    }
    EXPECT_EQ(loads, 1);
}

TEST(SerialControl, OpenPortWithoutPermissionNamesTheDialoutGroup) {
    ScreenLink link;
    ASSERT_EQ(::chmod(link.line->Path().c_str(), 0600), 0);
    // A user who is not the device's owner; root passes every permission check, so the
    // test drops to nobody in a child process.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (geteuid() == 0) {
            if (setgid(65534) != 0 || setuid(65534) != 0)
                _exit(3);
        } else if (::chmod(link.line->Path().c_str(), 0) != 0) {
            _exit(4);
        }
        SerialSettings settings;
        settings.devices[0] = link.line->Path();
        SerialControl control(settings, NoEnv);
        if (control.OpenPort(1))
            _exit(1);
        _exit(control.LastError().find("dialout") != std::string::npos ? 0 : 2);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: opened, 2: no dialout hint, 3-4: setup";
}

TEST(SerialControl, NestedOpenSharesThePortAndCloseIsIdempotent) {
    ScreenLink link;
    const List list = ThreePrograms();
    ASSERT_TRUE(link.control->OpenPort(1)); // a run
    ASSERT_TRUE(link.control->OpenPort(1)); // an insert-play during the run
    ASSERT_TRUE(link.control->InsertPlay(0, list.programs[0]));
    link.control->ClosePort();
    EXPECT_TRUE(link.control->IsPortOpen());
    EXPECT_TRUE(link.control->SendProgram(0, 0, list.programs[0])); // the run goes on
    link.control->ClosePort();
    EXPECT_FALSE(link.control->IsPortOpen());
    link.control->ClosePort();
    EXPECT_FALSE(link.control->IsPortOpen());
    EXPECT_FALSE(link.control->ResetScreen(0));
    EXPECT_NE(link.control->LastError().find("没有打开"), std::string::npos);
}

TEST(SerialControl, AnswersAreReadAsTheProtocolSays) {
    // A reply to `f` of `code`, naming f's command, with `more` after it.
    auto reply = [](std::uint8_t code, frame::Bytes more) {
        return [code, more](const frame::Frame& f) {
            frame::Frame r{f.screen, true, f.sequence, code, {f.command}};
            r.payload.insert(r.payload.end(), more.begin(), more.end());
            return r;
        };
    };
    struct Case {
        const char* what;
        ScriptedPeer::Answer answer;
        const char* error; // empty: the call succeeds
        int frames;        // sent, resends included
        CallFailure failure;
    };
    const CallFailure noise{CallFailure::Noise};
    const int all = 1 + SerialControl::kResends;
    const Case cases[] = {
        {"an ACK with more bytes", reply(frame::kAck, {0x01, 0x02}), "", 1, {}},
        {"NAK unknown command",
         reply(frame::kNak, {frame::kNakUnknownCommand}),
         "条屏不认识这个命令",
         1,
         {CallFailure::Refused, frame::kNakUnknownCommand}},
        {"NAK bad arguments",
         reply(frame::kNak, {frame::kNakBadArguments, 0x09}),
         "参数不对",
         1,
         {CallFailure::Refused, frame::kNakBadArguments}},
        {"NAK of an unknown reason",
         reply(frame::kNak, {7}),
         "条屏拒绝了命令：原因不明（代码 7）。",
         1,
         {CallFailure::Refused, static_cast<frame::NakReason>(7)}},
        {"a NAK without its reason: damaged", reply(frame::kNak, {}), "线路干扰太多", all, noise},
        {"an ACK naming another command",
         [](const frame::Frame& f) {
             return frame::Frame{f.screen, true, f.sequence, frame::kAck, {frame::kResetScreen}};
         },
         "线路干扰太多", all, noise},
        // Passed over as a late answer is, though heard: the call ends by its resends.
        {"a reply of another code", reply(0x07, {}), "线路干扰太多", all, noise},
        {"an ACK with an empty payload",
         [](const frame::Frame& f) {
             return frame::Frame{f.screen, true, f.sequence, frame::kAck, {}};
         },
         "线路干扰太多", all, noise},
        {"an ACK without the reply bit",
         [](const frame::Frame& f) {
             return frame::Frame{f.screen, false, f.sequence, frame::kAck, {f.command}};
         },
         "线路干扰太多", all, noise},
    };
    for (const Case& c : cases) {
        ScriptedPeer peer(c.answer);
        SerialSettings settings;
        settings.devices[0] = peer.Path();
        SerialControl control(settings, NoEnv);
        ASSERT_TRUE(control.OpenPort(1)) << control.LastError();
        EXPECT_EQ(control.SetProgramCount(0, 3), *c.error == 0) << c.what;
        if (*c.error) {
            EXPECT_NE(control.LastError().find(c.error), std::string::npos)
                << c.what << ": " << control.LastError();
        }
        EXPECT_EQ(peer.Frames(), c.frames) << c.what;
        const CallFailure failure = control.LastCallFailure();
        EXPECT_TRUE(failure == c.failure) << c.what << ": " << failure.kind << " " << +failure.nak;
        control.ClosePort();
    }
}

TEST(SerialControl, AttemptTimeoutsAreThoseOfTheBoundsTable) {
    struct Case {
        std::size_t frameBytes;
        int attemptMs;
    };
    // A parameter frame without and with its argument, twenty Chinese characters in one colour
    // and a colour each, the largest.
    const Case cases[] = {{9, 142}, {11, 146}, {60, 248}, {69, 268}, {140, 416}};
    for (const Case& c : cases)
        EXPECT_EQ(SerialControl::AttemptTimeoutMs(c.frameBytes, 9600), c.attemptMs) << c.frameBytes;
    EXPECT_EQ(frame::WireSize(0), 9u);
    EXPECT_EQ(frame::WireSize(2), 11u);
}

TEST(SerialControl, ScreenHearsTheNextFrameSoonAfterAFlood) {
    struct Case {
        const char* what;
        frame::Bytes flood;
    };
    std::mt19937 random(7);
    frame::Bytes noise(1 << 20);
    for (std::uint8_t& byte : noise)
        byte = static_cast<std::uint8_t>(random());
    frame::Bytes frames;
    for (int k = 0; frames.size() < (1 << 19); ++k) {
        frame::Frame f = requests::Parameter(frame::kSendScreenNumber, 0);
        f.sequence = static_cast<std::uint8_t>(k);
        const frame::Bytes wire = frame::Encode(f);
        frames.insert(frames.end(), wire.begin(), wire.end());
    }
    const Case cases[] = {{"a megabyte of noise", noise}, {"half a megabyte of frames", frames}};

    ScreenLink link;
    for (const Case& c : cases) {
        // A second writer floods the line as fast as it takes the bytes.
        const int writer = ::open(link.line->Path().c_str(), O_WRONLY | O_NOCTTY);
        ASSERT_GE(writer, 0);
        const std::uint64_t lostBefore = link.line->BytesLost();
        std::atomic<bool> flooding{true};
        std::thread flood([&] {
            for (std::size_t at = 0; at < c.flood.size();) {
                const ssize_t n = ::write(writer, c.flood.data() + at, c.flood.size() - at);
                if (n <= 0)
                    break;
                at += static_cast<std::size_t>(n);
            }
            flooding = false;
        });
        std::size_t mostBuffered = 0;
        while (flooding) {
            mostBuffered = std::max(mostBuffered, link.line->Buffered());
            std::this_thread::sleep_for(1ms);
        }
        flood.join();
        ::close(writer);
        // What the screen holds crosses the line in about a quarter of a second at 9600 baud.
        EXPECT_LE(mostBuffered, ScreenLine::kBufferBytes) << c.what;
        EXPECT_GT(link.line->BytesLost(), lostBefore + c.flood.size() / 2) << c.what;

        ASSERT_TRUE(link.control->OpenPort(1));
        EXPECT_TRUE(link.control->ResetScreen(0)) << c.what << ": " << link.control->LastError();
        link.control->ClosePort();
    }
    EXPECT_GT(link.CountLog("overrun", ""), 0);
}

TEST(SerialControl, SetClockReachesTheScreenWhichRefusesADateThatCannotBe) {
    ScreenLink link;
    ASSERT_TRUE(link.control->OpenPort(1));
    ASSERT_TRUE(link.control->SetClock(0, {2027, 1, 20, 8, 0, 0, 3})) << link.control->LastError();
    EXPECT_FALSE(link.control->SetClock(0, {2026, 2, 30, 8, 0, 0, 1}));
    EXPECT_NE(link.control->LastError().find(str::kRefusedBadArguments), std::string::npos)
        << link.control->LastError();
    link.control->ClosePort();
    link.line->WithEngine([&](ScreenEngine& e) {
        EXPECT_EQ(e.Applied().at(frame::kSetClock), 1);
        const QDateTime clock = e.ClockAt(link.line->Now());
        EXPECT_EQ(clock.date(), QDate(2027, 1, 20));
        EXPECT_LT(clock.time(), QTime(8, 0, 5));
    });
}
