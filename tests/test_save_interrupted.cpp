// A save killed at any point leaves either the old or the new file, never a mix or a cut.
#include "data/QsdFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

namespace {

ProgramRecord g_list[qsd::kMaxPrograms];
ProgramRecord g_powerOn;

// Fills every record of the shared g_list with one byte value, saves the first `count` of them and
// returns the file's bytes as read back. g_list keeps that fill afterwards.
QByteArray Save(const char* path, std::uint8_t fill, int count) {
    for (ProgramRecord& r : g_list)
        std::memset(&r, fill, sizeof r);
    g_powerOn.Clear();
    EXPECT_EQ(qsd::WriteFile(path, {1, 128, count, 0}, g_list, g_powerOn), qsd::Result::Ok);
    QFile f(QString::fromUtf8(path));
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

} // namespace

TEST(SaveInterrupted, KilledSaveLeavesOldOrNewFile) {
    QTemporaryDir dir;
    const QByteArray path = (dir.path() + "/list.qsd").toUtf8();
    const QByteArray newBytes = Save(path.constData(), 'n', qsd::kMaxPrograms);
    // Written second, so the first round starts from the old file. The two differ in fill and
    // count, so a mixture of them equals neither.
    const QByteArray oldBytes = Save(path.constData(), 'o', 100);
    std::mt19937 random(20261219);
    int killedMidway = 0;
    for (int round = 0; round < 100; ++round) {
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (ProgramRecord& r : g_list)
                std::memset(&r, 'n', sizeof r);
            // The child saves until it is killed and so never returns into the test runner.
            for (;;)
                qsd::WriteFile(path.constData(), {1, 128, qsd::kMaxPrograms, 0}, g_list, g_powerOn);
        }
        // A pause of 0 to 15 ms lets the kill land at varying points of a save.
        usleep(std::uniform_int_distribution<useconds_t>(0, 15000)(random));
        kill(child, SIGKILL);
        int status = 0;
        // Waiting for the child makes sure it has stopped writing before the file is read.
        waitpid(child, &status, 0);
        QFile f(QString::fromUtf8(path));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray now = f.readAll();
        ASSERT_TRUE(now == oldBytes || now == newBytes)
            << "round " << round << ": " << now.size() << " bytes";
        if (now == oldBytes)
            ++killedMidway;
        // Start every round from the old file again.
        f.close();
        Save(path.constData(), 'o', 100);
    }
    // Recorded but not asserted, since it depends on timing.
    RecordProperty("killed_before_rename", killedMidway);
}
