// The real control on ports that are serial device servers: ser2net in front of the simulated
// screen's pseudo-terminal, raw and with RFC 2217, and the network's faults between them.
#include "comm/lines/TcpLine.h"
#include "support/Loopback.h"
#include "support/SendAllSession.h"
#include "support/Ser2Net.h"
#include "support/TcpRelay.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

// The screen behind ser2net, the control's COM1 on ser2net's address.
struct ServedScreen {
    explicit ServedScreen(Ser2Net::Mode mode, const FaultPlan& faults = {}, int baud = 9600)
        : link(faults, 0, baud), server(link.line->Path(), mode) {
        link.UseDevice(server.Address());
    }
    SerialControl& Control() { return *link.control; }

    ScreenLink link;
    Ser2Net server;
};

class OverDeviceServer : public ::testing::TestWithParam<Ser2Net::Mode> {};

std::string ModeName(const ::testing::TestParamInfo<Ser2Net::Mode>& info) {
    return info.param == Ser2Net::Mode::Raw ? "Raw" : "Rfc2217";
}

// A program of every byte value, 255 the most: Telnet's IAC in the text.
ProgramRecord EveryByteProgram() {
    ProgramRecord r = MakeProgram("", {0});
    for (std::uint16_t i = 0; i < ProgramRecord::kCells; ++i) {
        r.m_cells[i].ch = static_cast<std::uint8_t>(i % 2 ? 0xFF : 1 + i / 2 % 255);
        r.m_cells[i].colour = static_cast<std::uint8_t>(i % 4);
    }
    return r;
}

// The time a call waits for a screen that hears nothing before it says so.
int SilentBoundMs(std::size_t frameBytes) {
    return SerialControl::kSilentAttempts *
           SerialControl::AttemptTimeoutMs(frameBytes, 9600, TcpLine::kAllowanceMs);
}

} // namespace

TEST_P(OverDeviceServer, SendAllStoresWhatWasSent) {
    ServedScreen screen(GetParam());
    List list = ThreePrograms();
    list.programs.push_back(LargestProgram());
    list.programs.push_back(EveryByteProgram());
    ASSERT_TRUE(SendAll(screen.Control(), list)) << screen.Control().LastError();
    EXPECT_EQ(screen.Control().LastError(), "");
    EXPECT_FALSE(screen.Control().IsPortOpen());
    EXPECT_EQ(StoredHash(screen.link, list.programs.size()), SentHash(list));
    EXPECT_EQ(screen.link.CountLog("frame", "damaged"), 0);
    EXPECT_EQ(screen.link.CountLog("frame", "repeat"), 0);
}

TEST_P(OverDeviceServer, KilledServerIsAHangUpAndTheNextSendAllCompletes) {
    ServedScreen screen(GetParam());
    SerialControl& control = screen.Control();
    ASSERT_TRUE(control.OpenPort(1)) << control.LastError();
    ASSERT_TRUE(control.SendProgram(0, 0, ThreePrograms().programs[0]));

    // Killed in the middle of a program of several frames, about half a second on the line.
    const qint64 pid = screen.server.Pid();
    std::thread killer([pid] {
        std::this_thread::sleep_for(150ms);
        ::kill(static_cast<pid_t>(pid), SIGKILL);
    });
    QElapsedTimer wall;
    wall.start();
    const double cpu = ThreadCpuSeconds();
    EXPECT_FALSE(control.SendProgram(0, 1, LargestProgram()));
    killer.join();
    EXPECT_LT(wall.elapsed(), 3000);
    EXPECT_LT(ThreadCpuSeconds() - cpu, 0.5) << "the wait spins";
    EXPECT_NE(control.LastError().find("断开"), std::string::npos) << control.LastError();
    EXPECT_FALSE(control.IsPortOpen());
    // The run goes on after a Yes: the next call fails at once, and says why.
    wall.restart();
    EXPECT_FALSE(control.SendProgram(0, 2, ThreePrograms().programs[2]));
    EXPECT_LT(wall.elapsed(), 100);
    EXPECT_NE(control.LastError().find("断开"), std::string::npos) << control.LastError();
    control.ClosePort();
    screen.server.Kill(); // reaped

    EXPECT_FALSE(control.OpenPort(1)); // nobody listens
    EXPECT_NE(control.LastError().find("拒绝连接"), std::string::npos) << control.LastError();
    ASSERT_TRUE(screen.server.Start()) << screen.server.Log();
    const List list = ThreePrograms();
    ASSERT_TRUE(SendAll(control, list)) << control.LastError();
    EXPECT_EQ(StoredHash(screen.link, list.programs.size()), SentHash(list));
}

TEST_P(OverDeviceServer, StalledConnectionFailsWithinTheSilentBound) {
    ServedScreen screen(GetParam());
    TcpRelay relay(screen.server.Port(), 0ms);
    screen.link.UseDevice(screen.server.Address(relay.Port()));
    SerialControl& control = screen.Control();
    ASSERT_TRUE(control.OpenPort(1)) << control.LastError();
    ASSERT_TRUE(control.ResetScreen(0)) << control.LastError();

    relay.Stall();
    QElapsedTimer wall;
    wall.start();
    const double cpu = ThreadCpuSeconds();
    EXPECT_FALSE(control.SendProgram(0, 0, LargestProgram()));
    const qint64 elapsed = wall.elapsed();
    const int bound = SilentBoundMs(frame::WireSize(3 + 128));
    EXPECT_GE(elapsed, bound - 50); // it did wait for the screen
    EXPECT_LT(elapsed, bound + 2000);
    EXPECT_LT(ThreadCpuSeconds() - cpu, 0.25 * static_cast<double>(elapsed) / 1000.0)
        << "the wait spins";
    EXPECT_NE(control.LastError().find("没有应答"), std::string::npos) << control.LastError();
    control.ClosePort();
}

TEST_P(OverDeviceServer, FiftyMillisecondsEachWayStillDeliversEverything) {
    ServedScreen screen(GetParam());
    TcpRelay relay(screen.server.Port(), 50ms);
    screen.link.UseDevice(screen.server.Address(relay.Port()));
    List list = ThreePrograms();
    list.programs.push_back(LargestProgram());
    ASSERT_TRUE(SendAll(screen.Control(), list)) << screen.Control().LastError();
    EXPECT_EQ(StoredHash(screen.link, list.programs.size()), SentHash(list));
    // The allowance covers the round trip: no attempt timed out and went again.
    EXPECT_EQ(screen.link.CountLog("frame", "repeat"), 0);
}

TEST_P(OverDeviceServer, AnswersInPiecesFarApartAreStillAnswers) {
    ServedScreen screen(GetParam());
    TcpRelay relay(screen.server.Port(), 0ms);
    relay.Split(150ms); // well past a serial line's quiet gap
    screen.link.UseDevice(screen.server.Address(relay.Port()));
    const List list = ThreePrograms();
    ASSERT_TRUE(SendAll(screen.Control(), list)) << screen.Control().LastError();
    EXPECT_EQ(StoredHash(screen.link, list.programs.size()), SentHash(list));
    EXPECT_EQ(screen.link.CountLog("frame", "repeat"), 0);
}

INSTANTIATE_TEST_SUITE_P(Ser2Net, OverDeviceServer,
                         ::testing::Values(Ser2Net::Mode::Raw, Ser2Net::Mode::Rfc2217), ModeName);

TEST(Rfc2217, SetsTheLineAndCarriesEveryByteValueBothWays) {
    // Fast enough for the frame's sequence number to go round: 255 once each way, the Telnet
    // IAC, in the frames and in the screen's answers.
    constexpr int kBaud = 115200;
    ServedScreen screen(Ser2Net::Mode::Rfc2217, {}, kBaud);
    SerialControl& control = screen.Control();
    ASSERT_TRUE(control.OpenPort(1)) << control.LastError();
    // ser2net was told 9600 baud; the control's 115200 is the line's now.
    const int tty = ::open(screen.link.line->Path().c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(tty, 0);
    termios tio{};
    ASSERT_EQ(tcgetattr(tty, &tio), 0);
    ::close(tty);
    EXPECT_EQ(cfgetospeed(&tio), B115200);
    EXPECT_EQ(tio.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_EQ(tio.c_cflag & (PARENB | CSTOPB), 0u);

    for (int call = 0; call < 260; ++call)
        ASSERT_TRUE(control.SendScreenValue(0, static_cast<std::uint16_t>(0xFFFF - call)))
            << call << ": " << control.LastError();
    control.ClosePort();
    EXPECT_EQ(Applied(screen.link, frame::kSendScreenValue), 260);
    EXPECT_EQ(screen.link.CountLog("frame", "damaged"), 0);
    EXPECT_EQ(screen.link.CountLog("frame", "repeat"), 0);
}

TEST(NetworkPort, ServersThatCannotServeFailWithinTheirBounds) {
    SilentListener silent;
    ASSERT_NE(silent.Port(), 0);
    const std::string refused = std::to_string(FreeLoopbackPort());
    const std::string quiet = std::to_string(silent.Port());
    struct Case {
        std::string address;
        bool opens;        // OpenPort succeeds: the failure comes with the first call
        std::string words; // in the message
        int boundMs;
    };
    const int connectBound = TcpLine::kConnectMs + 1000;
    const Case cases[] = {
        {"tcp://127.0.0.1:" + refused, false, "连接 127.0.0.1:" + refused + " 失败: 对方拒绝连接",
         1000},
        {"rfc2217://nonexistent.invalid:2001", false,
         "连接 nonexistent.invalid:2001 失败: 找不到主机 nonexistent.invalid", connectBound},
        // A server that accepts and never answers: the raw line cannot tell until a call...
        {"tcp://127.0.0.1:" + quiet, true, "没有应答", SilentBoundMs(frame::WireSize(0)) + 1000},
        // ... RFC 2217 when it sets the line up.
        {"rfc2217://127.0.0.1:" + quiet, false,
         "连接 127.0.0.1:" + quiet + " 失败: 设备服务器没有回应", connectBound},
        {"tcp://127.0.0.1", false, "端口地址 tcp://127.0.0.1 无效（COM1）", 100},
    };
    for (const Case& c : cases) {
        SerialSettings settings;
        settings.devices[0] = c.address;
        SerialControl control(settings, NoEnv);
        QElapsedTimer wall;
        wall.start();
        const bool opened = control.OpenPort(1);
        EXPECT_EQ(opened, c.opens) << c.address << ": " << control.LastError();
        if (opened) {
            EXPECT_FALSE(control.ResetScreen(0)) << c.address;
            control.ClosePort();
        }
        EXPECT_LT(wall.elapsed(), c.boundMs) << c.address;
        EXPECT_NE(control.LastError().find(c.words), std::string::npos)
            << c.address << ": " << control.LastError();
        EXPECT_FALSE(control.IsPortOpen()) << c.address;
    }
}

TEST(Rfc2217, ServersThatWillNotSetTheLineAreRefusedAtOpen) {
    const std::string doComPort = "\xFF\xFD\x2C";
    struct Case {
        const char* what;
        std::string greeting;
        const char* words;
    };
    const Case cases[] = {
        {"refuses the COM port option", "\xFF\xFE\x2C", "设备服务器不支持 RFC 2217"},
        {"answers with another speed",
         doComPort + std::string("\xFF\xFA\x2C\x65\x00\x00\x4B\x00\xFF\xF0", 10),
         "设备服务器不能把串口设为 9600 波特"},
        {"agrees and never sets the line", doComPort, "设备服务器没有回应"},
    };
    for (const Case& c : cases) {
        GreetingServer server(c.greeting);
        SerialSettings settings;
        settings.devices[0] = "rfc2217://127.0.0.1:" + std::to_string(server.Port());
        SerialControl control(settings, NoEnv);
        QElapsedTimer wall;
        wall.start();
        EXPECT_FALSE(control.OpenPort(1)) << c.what;
        EXPECT_LT(wall.elapsed(), TcpLine::kConnectMs + 1000) << c.what;
        EXPECT_NE(control.LastError().find(c.words), std::string::npos)
            << c.what << ": " << control.LastError();
        EXPECT_FALSE(control.IsPortOpen()) << c.what;
    }
}
