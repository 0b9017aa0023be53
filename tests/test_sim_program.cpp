// The barscreen-sim program itself: its link, its log and its faults, driven by the control.
#include "support/ScreenLink.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <thread>

namespace {

bool Exists(const QString& path) {
    struct stat info {};
    return ::lstat(path.toLocal8Bit().constData(), &info) == 0;
}

bool WaitForPath(const QString& path) {
    for (int i = 0; i < 500 && !Exists(path); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return Exists(path);
}

} // namespace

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

TEST(SimProgram, RefusesBadOptionsInPlainWords) {
    const QStringList cases[] = {
        {"--headless", "--screen", "64"},
        {"--headless", "--corrupt", "2"},
        {"--headless", "--terminal"},
        {"--headless", "--device", "/nonexistent/ttyUSB0"},
    };
    for (const QStringList& arguments : cases) {
        QProcess sim;
        sim.start(BARSCREEN_SIM, arguments);
        ASSERT_TRUE(sim.waitForFinished(5000));
        EXPECT_EQ(sim.exitCode(), 1) << arguments.join(' ').toStdString();
        EXPECT_TRUE(sim.readAllStandardError().startsWith("barscreen-sim: "));
    }
}
