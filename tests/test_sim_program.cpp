// The barscreen-sim program itself: its link, its TCP port, its log and its faults, driven by
// the control.
#include "support/Loopback.h"
#include "support/ScreenLink.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>

#include <map>

#include <gtest/gtest.h>

#include <sys/ioctl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// lstat looks at the link itself and not at what it points to, so a link left behind after its
// pseudo-terminal is gone still counts as existing. The tests that expect the link to be removed
// depend on this.
bool Exists(const QString& path) {
    struct stat info {};
    return ::lstat(path.toLocal8Bit().constData(), &info) == 0;
}

// Polls for up to 500 * 10 ms = 5 s. The last call decides, so a path that appears during the
// final sleep still counts.
bool WaitForPath(const QString& path) {
    for (int i = 0; i < 500 && !Exists(path); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return Exists(path);
}

// barscreen-sim --terminal with its standard output on a pseudo-terminal of the test's own,
// whose other end the test reads, or leaves unread.
class TerminalSim {
public:
    // The terminal has to be open first, since its path becomes the program's standard output. If
    // it cannot be opened, the failure is recorded and sim is left unstarted, so the
    // waitForStarted check in the test fails as well.
    explicit TerminalSim(const QStringList& arguments) {
        std::string error;
        std::optional<LineDevice> terminal = OpenPseudoTerminal(error);
        if (!terminal) {
            ADD_FAILURE() << error;
            return;
        }
        m_terminal = std::move(*terminal);
        // Output redirected to a file bypasses QProcess, so it is read through m_terminal and not
        // with readAllStandardOutput. It must be set before start to take effect.
        sim.setStandardOutputFile(QString::fromStdString(m_terminal.path));
        sim.start(BARSCREEN_SIM, QStringList{"--terminal"} + arguments);
    }
    // Ends the program before its terminal is closed, so that it does not outlive a test that
    // stopped at a failed ASSERT.
    ~TerminalSim() {
        if (sim.state() != QProcess::NotRunning) {
            sim.kill();
            sim.waitForFinished(5000);
        }
        CloseLineDevice(m_terminal);
    }

    // Reads what the program draws for `ms` milliseconds.
    std::string ReadFor(int ms) {
        // Goes on for the whole time even if nothing comes, which lets a test measure silence. A
        // read that brings nothing, or fails, is tried again after 5 ms.
        std::string out;
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < end) {
            char buffer[4096];
            const ssize_t n = ::read(m_terminal.fd, buffer, sizeof buffer);
            if (n > 0)
                out.append(buffer, static_cast<std::size_t>(n));
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return out;
    }
    // Bytes drawn and not read yet.
    int Unread() const {
        int n = 0;
        return ::ioctl(m_terminal.fd, FIONREAD, &n) == 0 ? n : -1;
    }

    QProcess sim;

private:
    LineDevice m_terminal;
};

} // namespace

// Four requests are sent: two programs, the count and the reset. A frame whose acknowledgement is
// dropped is sent again; the screen logs it as a repeat and must not apply it twice, so the
// applied and state counts stay at 4 however many repeats there are. The fixed seed is there to
// make the drops repeatable.
TEST(SimProgram, AnswersOnItsLinkAndLogsEveryFrame) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString link = dir.filePath("com1");
    const QString logPath = dir.filePath("screen.log");
    QProcess sim;
    sim.start(BARSCREEN_SIM, {"--headless", "--link", link, "--log", logPath, "--screen", "5",
                              "--drop-acks", "0.3", "--seed", "3"});
    ASSERT_TRUE(sim.waitForStarted());
    ASSERT_TRUE(WaitForPath(link));

    SerialSettings settings;
    // Port 1 is devices[0], so the control opens the simulator's link in place of a real serial
    // device.
    settings.devices[0] = link.toStdString();
    SerialControl control(settings, NoEnv);
    const ProgramRecord programs[] = {MakeProgram("第一条", {2}), MakeProgram("第二条", {1})};
    ASSERT_TRUE(control.OpenPort(1)) << control.LastError();
    for (std::uint16_t i = 0; i < 2; ++i)
        EXPECT_TRUE(control.SendProgram(5, i, programs[i])) << control.LastError();
    EXPECT_TRUE(control.SetProgramCount(5, 2)) << control.LastError();
    EXPECT_TRUE(control.ResetScreen(5)) << control.LastError();
    control.ClosePort();

    sim.terminate();
    ASSERT_TRUE(sim.waitForFinished(5000));
    EXPECT_EQ(sim.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(sim.exitCode(), 0);
    EXPECT_TRUE(sim.readAllStandardOutput().contains(link.toUtf8()));
    EXPECT_FALSE(Exists(link)) << "the link outlives the program";

    QFile log(logPath);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    int applied = 0, repeats = 0, states = 0;
    for (const QByteArray& line : log.readAll().split('\n')) {
        if (line.isEmpty())
            continue;
        QJsonParseError error{};
        const QJsonObject entry = QJsonDocument::fromJson(line, &error).object();
        ASSERT_EQ(error.error, QJsonParseError::NoError) << line.toStdString();
        const QString event = entry["event"].toString();
        if (event == "frame") {
            EXPECT_EQ(entry["screen"].toInt(), 5);
            EXPECT_TRUE(entry.contains("sequence") && entry.contains("command") &&
                        entry.contains("outcome"))
                << line.toStdString();
            applied += entry["outcome"] == "applied" ? 1 : 0;
            repeats += entry["outcome"] == "repeat" ? 1 : 0;
        }
        states += event == "state" ? 1 : 0;
    }
    EXPECT_EQ(applied, 4);
    EXPECT_GT(repeats, 0) << "no acknowledgement was dropped";
    EXPECT_EQ(states, 4); // two programs, the count, the reset
}

// A screen whose window stays open after it hung up still takes its link away at once, as a
// pulled adapter's name goes: the freed pseudo-terminal may soon be another program's.
TEST(SimProgram, AHangUpTakesTheLinkWithIt) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString link = dir.filePath("com1");
    QProcess sim;
    // Started without --headless, so that there is a window to stay open. One request is answered,
    // and the hang-up comes at the second.
    sim.start(BARSCREEN_SIM, {"--link", link, "--hangup-after", "1"});
    ASSERT_TRUE(sim.waitForStarted());
    ASSERT_TRUE(WaitForPath(link));

    SerialSettings settings;
    settings.devices[0] = link.toStdString();
    SerialControl control(settings, NoEnv);
    ASSERT_TRUE(control.OpenPort(1)) << control.LastError();
    EXPECT_TRUE(control.SendProgram(0, 0, MakeProgram("挂断之前", {1}))) << control.LastError();
    EXPECT_FALSE(control.SetProgramCount(0, 1)); // the screen hangs up here
    control.ClosePort();

    // Waits up to 5 s for the link to go while the program keeps running; terminate comes later,
    // so that the program's own exit cannot be what removed it.
    for (int i = 0; i < 500 && Exists(link); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(Exists(link)) << "the link outlives the line";
    EXPECT_EQ(sim.state(), QProcess::Running) << "the window closed with the line";
    sim.terminate();
    EXPECT_TRUE(sim.waitForFinished(5000));
}

TEST(SimProgram, OffersItsLineOnTcpAsADeviceServerDoes) {
    const std::uint16_t port = FreeLoopbackPort();
    const std::string address = "127.0.0.1:" + std::to_string(port);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString logPath = dir.filePath("screen.log");
    QProcess sim;
    sim.start(BARSCREEN_SIM,
              {"--headless", "--tcp", QString::fromStdString(address), "--log", logPath});
    ASSERT_TRUE(sim.waitForStarted());
    // On TCP there is no link whose appearance shows that the program is ready, so the test waits
    // for the port instead; connecting earlier could be refused.
    ASSERT_TRUE(WaitUntilListening(port, std::chrono::seconds(20)));

    SerialSettings settings;
    settings.devices[0] = "tcp://" + address;
    SerialControl control(settings, NoEnv);
    // Two sessions, as a Send all makes: each connection is the same line.
    ASSERT_TRUE(control.OpenPort(1)) << control.LastError();
    EXPECT_TRUE(control.SendProgram(0, 0, MakeProgram("网络上的条屏", {1}))) << control.LastError();
    control.ClosePort();
    ASSERT_TRUE(control.OpenPort(1)) << control.LastError();
    EXPECT_TRUE(control.SetProgramCount(0, 1)) << control.LastError();
    EXPECT_TRUE(control.ResetScreen(0)) << control.LastError();
    control.ClosePort();

    sim.terminate();
    ASSERT_TRUE(sim.waitForFinished(5000));
    EXPECT_EQ(sim.exitCode(), 0);
    EXPECT_TRUE(sim.readAllStandardOutput().contains(("tcp://" + address).c_str()));
    QFile log(logPath);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    // Counts raw text, so it relies on the log being written without spaces around the colon.
    EXPECT_EQ(log.readAll().count(R"("event":"state")"), 3); // the program, the count, the reset
}

// Screens on a bus: one program plays several numbers on its line, each answering only its
// own, and a second program beside it plays a line of its own.
TEST(SimProgram, PlaysSeveralScreensOnOneLineBesideAnother) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString bus = dir.filePath("bus"), single = dir.filePath("single");
    const QString logPath = dir.filePath("bus.log");
    QProcess busSim, singleSim;
    busSim.start(BARSCREEN_SIM,
                 {"--headless", "--link", bus, "--log", logPath, "--screens", "0,5,9"});
    singleSim.start(BARSCREEN_SIM, {"--headless", "--link", single, "--screen", "3"});
    ASSERT_TRUE(busSim.waitForStarted() && singleSim.waitForStarted());
    ASSERT_TRUE(WaitForPath(bus) && WaitForPath(single));

    // Opens a connection of its own for each question and closes it again, so no two questions
    // share a session. The && skips the send if the port did not open; the result is true when
    // SendScreenNumber succeeds, which takes a screen of that number on the line.
    const auto answers = [](const QString& link, std::uint16_t screen) {
        SerialSettings settings;
        settings.devices[0] = link.toStdString();
        SerialControl control(settings, NoEnv);
        const bool open = control.OpenPort(1);
        const bool answered = open && control.SendScreenNumber(screen);
        control.ClosePort();
        return answered;
    };
    EXPECT_TRUE(answers(bus, 5));
    EXPECT_TRUE(answers(bus, 9));
    EXPECT_TRUE(answers(single, 3));
    // Number 3 is played by the other program, so an answer here would mean that the two lines are
    // mixed up.
    EXPECT_FALSE(answers(bus, 3)) << "no screen on the bus has that number";

    busSim.terminate();
    singleSim.terminate();
    ASSERT_TRUE(busSim.waitForFinished(5000) && singleSim.waitForFinished(5000));
    EXPECT_TRUE(busSim.readAllStandardOutput().startsWith("barscreen-sim: screens 0, 5, 9 on "));
    QFile log(logPath);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    // Comparing the whole map covers all frames at once: an unexpected one would add a key or
    // raise a count. The empty text after the last newline parses to an empty object, whose event
    // is not "frame", and is passed over.
    std::map<QString, int> outcomes; // by screen and outcome
    for (const QByteArray& line : log.readAll().split('\n')) {
        const QJsonObject entry = QJsonDocument::fromJson(line).object();
        if (entry["event"] == "frame")
            ++outcomes[QString::number(entry["screen"].toInt()) + " " +
                       entry["outcome"].toString()];
    }
    // The frames for 3 went unanswered, three times, each logged once.
    EXPECT_EQ(outcomes,
              (std::map<QString, int>{{"5 applied", 1}, {"9 applied", 1}, {"3 other-screen", 3}}));
}

TEST(SimProgram, RefusesBadOptionsInPlainWords) {
    // Several rows sit right at an edge: 64 is one past the last number that the screen dialog
    // lists, "0,5,0" names a screen twice, and "0,,5" has an empty place.
    const QStringList cases[] = {
        {"--headless", "--screen", "64"},
        {"--headless", "--corrupt", "2"},
        {"--headless", "--terminal"},
        {"--headless", "--device", "/nonexistent/ttyUSB0"},
        {"--headless", "--tcp", "localhost:4001"},
        {"--headless", "--tcp", "127.0.0.1"},
        {"--headless", "--tcp", "127.0.0.1:1", "--device", "/dev/null"},
        {"--headless", "--tcp", "192.0.2.1:4001"}, // an address of no interface here
        {"--headless", "--screens", "0,5,0"},
        {"--headless", "--screens", "0,64"},
        {"--headless", "--screens", "0,,5"},
        {"--headless", "--screens", "5", "--screen", "5"},
    };
    for (const QStringList& arguments : cases) {
        QProcess sim;
        sim.start(BARSCREEN_SIM, arguments);
        // The program must give up by itself. If it accepted the options it would go on running,
        // and this wait would fail after 5 s.
        ASSERT_TRUE(sim.waitForFinished(5000));
        EXPECT_EQ(sim.exitCode(), 1) << arguments.join(' ').toStdString();
        EXPECT_TRUE(sim.readAllStandardError().startsWith("barscreen-sim: "));
    }
}

TEST(SimProgram, TerminalDrawsOnlyWhatChanges) {
    TerminalSim terminal({});
    ASSERT_TRUE(terminal.sim.waitForStarted());
    std::string drawn;
    // Collects for up to 100 * 100 ms = 10 s. The pieces are joined before searching, since a read
    // may end in the middle of the text.
    for (int i = 0; i < 100 && drawn.find("播放") == std::string::npos; ++i)
        drawn += terminal.ReadFor(100);
    ASSERT_NE(drawn.find("播放"), std::string::npos) << "the dark bar and its status line";
    terminal.ReadFor(200); // the rest of the first picture
    // A dark bar that nothing changes is drawn once.
    EXPECT_EQ(terminal.ReadFor(1000).size(), 0u);
}

TEST(SimProgram, TerminalEndsAtOnceOnASignalWhileNothingReadsIt) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString link = dir.filePath("com1");
    TerminalSim terminal({"--link", link});
    ASSERT_TRUE(terminal.sim.waitForStarted());
    ASSERT_TRUE(WaitForPath(link));

    // A text that keeps moving, so that there is always more to draw.
    SerialSettings settings;
    settings.devices[0] = link.toStdString();
    SerialControl control(settings, NoEnv);
    ASSERT_TRUE(control.OpenPort(1)) << control.LastError();
    ASSERT_TRUE(control.SendProgram(0, 0, MakeProgram("一条不停移动的文字", {2}, 0, 9, 0)));
    ASSERT_TRUE(control.SetProgramCount(0, 1));
    ASSERT_TRUE(control.ResetScreen(0));
    control.ClosePort();

    // Nobody reads the terminal: what is drawn fills it and stops growing.
    int unread = -1;
    // The terminal counts as full once two samples 100 ms apart are equal and above zero. Without
    // the test for zero, an equal 0 before the first drawing, or an equal -1 from failed queries,
    // would end the loop too early.
    for (int i = 0; i < 100; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const int now = terminal.Unread();
        if (now > 0 && now == unread)
            break;
        unread = now;
    }
    ASSERT_GT(unread, 0);
    // By now the program has output that nobody takes. It must still act on SIGTERM within 3 s,
    // without waiting for room in the terminal, and take its link away as on any other normal end.
    terminal.sim.terminate();
    EXPECT_TRUE(terminal.sim.waitForFinished(3000)) << "SIGTERM did not end it";
    EXPECT_EQ(terminal.sim.exitCode(), 0);
    EXPECT_FALSE(Exists(link));
}
