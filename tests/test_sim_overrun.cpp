// The simulated screen's log of the bytes a flood loses, on each kind of line it offers: every
// byte that came is either taken across the line or logged as lost, and the last line of a
// loss comes once the flood is over, with no byte after it.
#include "sim/screen/ScreenLine.h"
#include "support/Loopback.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

constexpr int kBaud = 9600;

struct Overruns {
    std::uint64_t lost = 0;
    std::vector<qint64> times;
};

Overruns ReadOverruns(const QString& path) {
    Overruns overruns;
    QFile log(path);
    if (!log.open(QIODevice::ReadOnly))
        return overruns;
    for (const QByteArray& line : log.readAll().split('\n')) {
        const QJsonObject entry = QJsonDocument::fromJson(line).object();
        if (entry["event"] == QLatin1String("overrun") &&
            entry["buffer"] == QLatin1String("receive")) {
            overruns.lost += static_cast<std::uint64_t>(entry["lost"].toInteger());
            overruns.times.push_back(entry["t"].toInteger());
        }
    }
    return overruns;
}

// Writes `fd` full of zero bytes (no frame among them) for `lasting`, waiting on it as a
// sender that cannot go faster would; the bytes written.
std::uint64_t Flood(int fd, std::chrono::milliseconds lasting) {
    const std::vector<char> zeros(16 * 1024, 0);
    std::uint64_t written = 0;
    const auto end = std::chrono::steady_clock::now() + lasting;
    while (std::chrono::steady_clock::now() < end) {
        const ssize_t n = ::write(fd, zeros.data(), zeros.size());
        if (n <= 0)
            break;
        written += static_cast<std::uint64_t>(n);
    }
    return written;
}

} // namespace

TEST(SimOverrun, EveryByteOfAFloodIsTakenOrLoggedAsLostOnEachLine) {
    for (const bool tcp : {false, true}) {
        SCOPED_TRACE(tcp ? "tcp" : "pseudo-terminal");
        QTemporaryDir dir;
        const QString logPath = dir.filePath("screen.log");
        const std::uint16_t port = FreeLoopbackPort();
        QStringList arguments{"--headless", "--log", logPath};
        if (tcp)
            arguments << "--tcp"
                      << "127.0.0.1:" + QString::number(port);
        QProcess sim;
        sim.start(BARSCREEN_SIM, arguments);
        ASSERT_TRUE(sim.waitForStarted());
        ASSERT_TRUE(sim.waitForReadyRead(10000));
        const QString said = QString::fromUtf8(sim.readLine());
        const QRegularExpressionMatch terminal = QRegularExpression(" on ([^ ,]+)").match(said);
        ASSERT_TRUE(terminal.hasMatch()) << said.toStdString();

        const int fd = tcp ? ConnectToLoopback(port)
                           : ::open(terminal.captured(1).toLocal8Bit().constData(),
                                    O_WRONLY | O_NOCTTY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        QElapsedTimer wall;
        wall.start();
        const std::uint64_t sent = Flood(fd, 2500ms);
        // Nothing more comes: the loss's last line must not wait for another byte.
        Overruns overruns;
        auto crossed = [&] { // the most the line can have carried to the screen by now
            return ScreenLine::kBufferBytes +
                   static_cast<std::uint64_t>(wall.elapsed()) * kBaud / 10 / 1000 + 1;
        };
        for (QElapsedTimer waited; !waited.isValid() || waited.elapsed() < 3000;) {
            if (!waited.isValid())
                waited.start();
            overruns = ReadOverruns(logPath);
            if (overruns.lost + crossed() >= sent)
                break;
            std::this_thread::sleep_for(50ms);
        }
        EXPECT_GE(overruns.lost + crossed(), sent) << overruns.lost << " of " << sent;
        EXPECT_LE(overruns.lost, sent);
        // When it began, about once a second while it lasted, and when it ended.
        EXPECT_GE(overruns.times.size(), 3u);
        for (std::size_t k = 1; k + 1 < overruns.times.size(); ++k)
            EXPECT_LE(overruns.times[k] - overruns.times[k - 1], 1200) << k;
        ::close(fd);
        sim.terminate();
        EXPECT_TRUE(sim.waitForFinished(10000));
    }
}
