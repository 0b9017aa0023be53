// The real control on ports that are serial device servers: ser2net in front of the simulated
// screen's pseudo-terminal, raw and with RFC 2217, and the network's faults between them.
#include "comm/lines/HostLookup.h"
#include "comm/lines/TcpLine.h"
#include "support/CliRun.h"
#include "support/Loopback.h"
#include "support/SendAllSession.h"
#include "support/Ser2Net.h"
#include "support/TcpRelay.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <future>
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

// What an RFC 2217 server says to agree to the COM port option and set 9600 baud.
const std::string kComPortSetUp("\xFF\xFD\x2C\xFF\xFA\x2C\x65\x00\x00\x25\x80\xFF\xF0", 13);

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
    // Goes away after the first three bytes of an answer.
    GreetingServer halfAnswer(ServerScript{.answer = "\xAA\x55\x80", .closeAfterAnswer = true});
    const std::string half = std::to_string(halfAnswer.Port());
    // Sets the line up, then only ever negotiates.
    GreetingServer negotiating(
        ServerScript{.greeting = kComPortSetUp, .flood = "\xFF\xFB\x01", .floodFor = 8s});
    const std::string talker = std::to_string(negotiating.Port());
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
        // A server that accepts and never answers: the raw line cannot tell until a call...
        {"tcp://127.0.0.1:" + quiet, true, "没有应答", SilentBoundMs(frame::WireSize(0)) + 1000},
        // ... RFC 2217 when it sets the line up.
        {"rfc2217://127.0.0.1:" + quiet, false,
         "连接 127.0.0.1:" + quiet + " 失败: 设备服务器没有回应", connectBound},
        {"tcp://127.0.0.1", false, "端口地址 tcp://127.0.0.1 无效（COM1）", 100},
        {"tcp://[::1]x80", false, "端口地址 tcp://[::1]x80 无效（COM1）", 100},
        // Closed in the middle of an answer: the server's going, not a damaged answer.
        {"tcp://127.0.0.1:" + half, true, "设备服务器 127.0.0.1:" + half + " 断开了连接。", 1000},
        // Negotiation is not the screen: three attempts that hear nothing else.
        {"rfc2217://127.0.0.1:" + talker, true, "没有应答",
         SilentBoundMs(frame::WireSize(0)) + 1000},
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
        // The speed's answer broken off by another command, and one a byte short: neither is
        // an answer.
        {"breaks off the speed's answer",
         doComPort + std::string("\xFF\xFA\x2C\x65\x00\x00\x25\x80\xFF\xF1", 10),
         "设备服务器没有回应"},
        {"answers the speed a byte short",
         doComPort + std::string("\xFF\xFA\x2C\x65\x00\x25\x80\xFF\xF0", 9), "设备服务器没有回应"},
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

TEST(Rfc2217, AnswersEachOfferOnceAndSetsTheLineByteForByte) {
    // WILL BINARY twice, WILL SUPPRESS-GO-AHEAD, WILL ECHO, then the COM port option agreed
    // and the speed answered.
    GreetingServer server(std::string("\xFF\xFB\x00\xFF\xFB\x00\xFF\xFB\x03\xFF\xFB\x01", 12) +
                          kComPortSetUp);
    SerialSettings settings;
    settings.devices[0] = "rfc2217://127.0.0.1:" + std::to_string(server.Port());
    SerialControl control(settings, NoEnv);
    ASSERT_TRUE(control.OpenPort(1)) << control.LastError();
    const std::string expected("\xFF\xFB\x00" // WILL BINARY
                               "\xFF\xFD\x00" // DO BINARY: the one answer to both offers
                               "\xFF\xFB\x2C" // WILL COM-PORT-OPTION
                               "\xFF\xFD\x03" // DO SUPPRESS-GO-AHEAD
                               "\xFF\xFE\x01" // DONT ECHO
                               "\xFF\xFA\x2C\x01\x00\x00\x25\x80\xFF\xF0" // SET-BAUDRATE 9600
                               "\xFF\xFA\x2C\x02\x08\xFF\xF0"             // SET-DATASIZE 8
                               "\xFF\xFA\x2C\x03\x01\xFF\xF0"             // SET-PARITY none
                               "\xFF\xFA\x2C\x04\x01\xFF\xF0"             // SET-STOPSIZE 1
                               "\xFF\xFA\x2C\x05\x01\xFF\xF0", // SET-CONTROL no flow control
                               53);
    auto hex = [](const std::string& bytes) {
        return QByteArray::fromStdString(bytes).toHex(' ').toStdString();
    };
    EXPECT_EQ(hex(server.Received(expected.size(), 1s)), hex(expected));
    control.ClosePort();
}

TEST(NetworkPort, ACommandAfterTheConnectionDroppedInARunConnectsAgain) {
    ServedScreen screen(Ser2Net::Mode::Raw);
    SerialControl& control = screen.Control();
    ASSERT_TRUE(control.OpenPort(1)) << control.LastError(); // the run's
    ASSERT_TRUE(control.SendProgram(0, 0, ThreePrograms().programs[0])) << control.LastError();
    screen.server.Kill();
    ASSERT_TRUE(screen.server.Start()) << screen.server.Log();
    // An insert given while the run holds the dead connection.
    ASSERT_TRUE(control.OpenPort(1)) << control.LastError();
    EXPECT_TRUE(control.InsertPlay(0, ThreePrograms().programs[1])) << control.LastError();
    control.ClosePort();
    EXPECT_EQ(Applied(screen.link, frame::kInsertPlay), 1);
}

TEST(NetworkPort, AServerThatNeverReadsFailsTheSendWithinItsBound) {
    SilentListener silent;
    std::string error;
    std::unique_ptr<ILineTransport> line =
        OpenLine("tcp://127.0.0.1:" + std::to_string(silent.Port()), "COM1", 9600, error);
    ASSERT_TRUE(line) << error;
    // Should a write wait for good, the listener's end resets the connection.
    std::promise<void> done;
    std::thread watchdog([&silent, ended = done.get_future()] {
        if (ended.wait_for(10s) == std::future_status::timeout)
            silent.Close();
    });
    constexpr int kTimeoutMs = 300;
    const QByteArray piece(1 << 20, 'x');
    ILineTransport::Result written;
    for (int k = 0; k < 64 && written.status == ILineTransport::Result::Status::Ok; ++k) {
        QElapsedTimer wall;
        wall.start();
        written = line->Write(piece, kTimeoutMs);
        EXPECT_LT(wall.elapsed(), kTimeoutMs + 500) << k;
    }
    EXPECT_EQ(written.status, ILineTransport::Result::Status::Failed);
    EXPECT_NE(written.message.find("发送数据失败"), std::string::npos) << written.message;
    line.reset();
    done.set_value();
    watchdog.join();
}

TEST(NetworkPort, HostNamesAreLookedUpWithinTheConnectBound) {
    // Resolvers as the line sees them, so that no name server off this machine is asked.
    SilentListener server;
    const Resolver found = [](const std::string&) {
        return QList<QHostAddress>{QHostAddress::LocalHost};
    };
    const Resolver notFound = [](const std::string&) { return QList<QHostAddress>{}; };
    // A name server that does not answer: the answer, nothing, comes after the line has
    // stopped waiting.
    const Resolver unanswered = [](const std::string&) {
        std::this_thread::sleep_for(std::chrono::milliseconds(TcpLine::kConnectMs + 500));
        return QList<QHostAddress>{};
    };
    const std::string port = std::to_string(server.Port());
    struct Case {
        Resolver resolve;
        std::string error; // empty: it connects
    };
    const Case cases[] = {
        {found, ""},
        {notFound, "连接 screens.example:" + port + " 失败: 找不到主机 screens.example"},
        {unanswered, "连接 screens.example:" + port + " 失败: 查找主机 screens.example 超时"},
    };
    for (const Case& c : cases) {
        TcpLine line(*ParseNetworkPort("tcp://screens.example:" + port), c.resolve);
        std::string error;
        QElapsedTimer wall;
        wall.start();
        EXPECT_EQ(line.Open(9600, error), c.error.empty()) << c.error;
        EXPECT_LT(wall.elapsed(), TcpLine::kConnectMs + 300) << c.error;
        EXPECT_EQ(error, c.error);
    }
}

TEST(Rfc2217, AServerThatNegotiatesWithoutEndKeepsTheSenderSmall) {
    // The sender's peak memory on a call to a server that sets the line up and then sends
    // nothing but WILL ECHO as fast as it is read, against one that sends IAC NOP.
    auto peakKiB = [](const std::string& flood) {
        GreetingServer server(
            ServerScript{.greeting = kComPortSetUp, .flood = flood, .floodFor = 8s});
        CliRunner cli(BARSCREEN_CLI);
        const std::string port = "rfc2217://127.0.0.1:" + std::to_string(server.Port());
        return cli.PeakKiB({"reset", "--port", QString::fromStdString(port)});
    };
    const long nop = peakKiB("\xFF\xF1");
    const long negotiation = peakKiB("\xFF\xFB\x01");
    ASSERT_GT(nop, 0);
    ASSERT_GT(negotiation, 0);
    EXPECT_LT(negotiation, nop + 16 * 1024) << negotiation << " KiB against " << nop << " KiB";
}
