// The console with 1,000 screens: the screens page's first render in the browser, a status
// change until 50 open pages have it, 1,000 pages at once, and the console's memory over 10,000
// status changes and its CPU when idle. Prints rows of the table in docs/benchmarks.md.
//     bench_web
#include "fleet/MqttClient.h"
#include "fleet/ScreenStatus.h"
#include "support/Loopback.h"
#include "support/Mosquitto.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QWebSocket>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

// The row titles in main spell these numbers out ("1,000 screens", "50 open pages", "median of
// 20"), so a changed constant needs its title changed too.
constexpr int kScreens = 1000;
constexpr int kPages = 50;
constexpr int kManyPages = 1000;
constexpr int kRounds = 20;     // status changes timed to the 50 pages; the median reported
constexpr int kChanges = 10000; // for the memory
constexpr double kFlatShare = 0.05;
constexpr double kRenderGoalMs = 1000;
constexpr double kChangeGoalMs = 1000;

// The broker client and the pages' sockets live in this thread, so waiting has to run the event
// loop: a plain sleep would leave them unserved and `done` could not come true. `done` is asked
// once more after the deadline, so a condition met in the last pass still counts.
bool WaitFor(const std::function<bool()>& done, int seconds = 120) {
    QDeadlineTimer deadline(seconds * 1000);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

// The line's number is in kB: "VmRSS:  51200 kB" loses its first 6 characters, is trimmed and
// split to 51200, and gives 50.0.
double ResidentMiB(qint64 pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    // readLine keeps the newline, so a blank line is not empty and only the end of the file, or a
    // failed read, stops the loop.
    for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine())
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}

// Seconds of CPU the process has used.
double CpuSeconds(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    // The command's name stands in parentheses and may itself hold spaces or a parenthesis, so the
    // split starts after the last one. The process's state is then index 0, which puts utime and
    // stime at 11 and 12.
    const QList<QByteArray> fields = stat.readAll().split(')').last().trimmed().split(' ');
    return (fields[11].toDouble() + fields[12].toDouble()) / 100.0; // utime, stime in ticks
}

// Twenty screens share a site: 45 gives site2/screen45, and the 1,000 screens fill site0 to
// site49.
QString Name(int i) {
    return QStringLiteral("site%1/screen%2").arg(i / 20).arg(i);
}

// Only the message differs from call to call, so it is the mark by which a page's received text is
// matched to a change.
QByteArray Status(const QString& message) {
    ScreenStatus status;
    status.online = true;
    status.command = "live";
    status.result = ScreenStatus::kDone;
    status.message = message;
    status.time = "2026-12-19T10:00:00Z";
    return status.ToJson();
}

// A goal missed shows in the row alone; main's exit status does not depend on it.
void Row(const char* what, const QString& measured, const char* baseline, const QString& goal,
         bool met) {
    std::printf("| %s | %s | %s | %s | %s |\n", what, qUtf8Printable(measured), baseline,
                qUtf8Printable(goal), met ? "met" : "**not met**");
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    Mosquitto broker;
    MqttClient publisher("bench-web");
    QString error;
    const auto settings =
        MakeBrokerSettings(QString::fromStdString(broker.Address()), {}, {}, error);
    bool connected = false;
    QObject::connect(&publisher, &MqttClient::Connected, [&] { connected = true; });
    // The order matters: `settings` is dereferenced only once it is known to hold a value, and the
    // Connected handler is already in place when Start is called.
    if (!settings || !publisher.Start(*settings, error) || !WaitFor([&] { return connected; }))
        return 1;
    // The statuses are published before the console starts, so it learns of the screens from what
    // the broker keeps.
    for (int i = 0; i < kScreens; ++i)
        publisher.Publish(Name(i).prepend("barscreen/") + "/status", Status("start"), true);
    WaitFor([&] { return publisher.Unacknowledged() == 0; });

    QTemporaryDir dir;
    const QString users = dir.filePath("users");
    QProcess add;
    add.start(BARSCREEN_WEB, {"--add-user", "bench", "--role", "viewer", "--users", users});
    add.write("bench-pw\n");
    // Closing the channel gives the child the end of its input after the one line. The wait that
    // follows lets it finish with the users file before the console is started on the same file.
    add.closeWriteChannel();
    add.waitForFinished();
    const quint16 port = FreeLoopbackPort();
    const QString origin = QStringLiteral("http://127.0.0.1:%1").arg(port);
    QProcess web;
    web.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    web.start(BARSCREEN_WEB, {"--broker", QString::fromStdString(broker.Address()), "--listen",
                              QStringLiteral("127.0.0.1:%1").arg(port), "--users", users, "--lists",
                              dir.filePath("lists")});
    // A started process is not yet a listening one, so the port is waited for as well before the
    // browser is sent to it.
    if (!web.waitForStarted() || !WaitUntilListening(port, std::chrono::seconds(30)))
        return 1;

    // The first render, in the browser.
    QProcess render;
    render.start("/usr/bin/python3",
                 {BARSCREEN_RENDER, origin + "/", "bench", "bench-pw", QString::number(kScreens)});
    render.waitForFinished(300000);
    // Output that is no number, or none at all, becomes 0. The row therefore asks for more than 0
    // too, or a failed render would count as the fastest.
    const double renderMs = render.readAllStandardOutput().trimmed().toDouble();
    Row("screens page, 1,000 screens: navigation to every row shown (headless Chromium)",
        QString::asprintf("%.0f ms", renderMs), "", QString::asprintf("< %.0f ms", kRenderGoalMs),
        renderMs > 0 && renderMs < kRenderGoalMs);

    // A session for the pages' sockets.
    QNetworkAccessManager network;
    QNetworkRequest login(QUrl(origin + "/api/session"));
    login.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    QNetworkReply* reply = network.post(login, R"({"user": "bench", "password": "bench-pw"})");
    WaitFor([&] { return reply->isFinished(); });
    // Set-Cookie carries attributes after the first semicolon; only the name and value before it
    // go back in a Cookie header.
    const QByteArray cookie = reply->rawHeader("Set-Cookie").split(';').first();

    const auto openPages = [&](int count, std::vector<std::unique_ptr<QWebSocket>>& pages,
                               std::vector<QString>& last) {
        // Sized before any socket is connected, because each handler writes to its own index of
        // `last`. The vector must stay in place and keep its size for as long as the sockets live.
        last.assign(count, {});
        for (int i = 0; i < count; ++i) {
            pages.push_back(std::make_unique<QWebSocket>(origin));
            QObject::connect(pages.back().get(), &QWebSocket::textMessageReceived,
                             [&last, i](const QString& text) { last[i] = text; });
            QNetworkRequest request(QUrl(QStringLiteral("ws://127.0.0.1:%1/api/events").arg(port)));
            request.setRawHeader("Cookie", cookie);
            pages.back()->open(request);
        }
        return WaitFor([&] {
            return std::all_of(pages.begin(), pages.end(), [](const auto& p) {
                return p->state() == QAbstractSocket::ConnectedState;
            });
        });
    };
    // Every page has heard of the change marked `mark`.
    const auto allHeard = [](const std::vector<QString>& last, const QString& mark) {
        // A page's entry holds its latest message only. The mark waited for must therefore be that
        // of the last change published, or a later one could overwrite it unseen.
        return std::all_of(last.begin(), last.end(),
                           [&](const QString& text) { return text.contains(mark); });
    };

    std::vector<std::unique_ptr<QWebSocket>> pages;
    std::vector<QString> last;
    openPages(kPages, pages, last);
    std::vector<double> times;
    for (int round = 0; round < kRounds; ++round) {
        const QString mark = QStringLiteral("round%1").arg(round);
        QElapsedTimer timer;
        timer.start();
        // The step of 37 spreads the rounds over 20 different screens: 0, 37, 74 and so on up to
        // 703.
        publisher.Publish("barscreen/" + Name(round * 37 % kScreens) + "/status", Status(mark),
                          true);
        WaitFor([&] { return allHeard(last, mark); });
        // A round not heard by every page ends at WaitFor's 120 seconds and is kept as a time far
        // over the goal, so the slowest time makes the row fail.
        times.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    // With 20 sorted times, index 10 is the upper of the two middle ones. The goal is held against
    // the slowest, not the median.
    Row("a status change until 50 open pages have it, 1,000 screens (median of 20; slowest)",
        QString::asprintf("%.1f ms; %.1f ms", times[kRounds / 2], times.back()), "",
        QString::asprintf("< %.0f ms", kChangeGoalMs), times.back() < kChangeGoalMs);

    std::vector<std::unique_ptr<QWebSocket>> many;
    std::vector<QString> manyLast;
    const bool opened = openPages(kManyPages, many, manyLast);
    // Started once the connecting is over, so the time is that of the change alone. The first 50
    // pages are still open beside these.
    QElapsedTimer timer;
    timer.start();
    publisher.Publish("barscreen/" + Name(1) + "/status", Status("many"), true);
    const bool heard = WaitFor([&] { return allHeard(manyLast, "many"); });
    Row("1,000 open pages at once: all connected, a change until every one has it",
        QString::asprintf("%s, %.0f ms", opened && heard ? "yes" : "no",
                          timer.nsecsElapsed() / 1e6),
        "", "all, < 1000 ms", opened && heard && timer.nsecsElapsed() / 1e6 < kChangeGoalMs);
    many.clear();

    // Memory over many changes, the 50 pages open.
    const auto changes = [&](int from, int to) {
        for (int i = from; i < to; ++i) {
            publisher.Publish("barscreen/" + Name(i % kScreens) + "/status",
                              Status(QStringLiteral("change%1").arg(i)), true);
            // Holds the publisher to at most 200 publishes without an acknowledgement, so the run
            // does not pile up in its own queue.
            if (i % 200 == 0)
                WaitFor([&] { return publisher.Unacknowledged() == 0; });
        }
        const QString mark = QStringLiteral("change%1").arg(to - 1);
        WaitFor([&] { return allHeard(last, mark); });
    };
    // The first 1,000 changes come before the first reading, so that memory taken once while
    // warming up is not counted as growth.
    changes(0, kChanges / 10);
    const double before = ResidentMiB(web.processId());
    changes(kChanges / 10, kChanges);
    const double after = ResidentMiB(web.processId());
    // Only growth is limited: from 40.0 MiB up to 42.0 MiB passes, and so does any fall.
    Row("barscreen-web's resident memory after 1,000 and after 10,000 status changes",
        QString::asprintf("%.1f MiB, %.1f MiB", before, after), "",
        QString::asprintf("flat (within %.0f %%)", kFlatShare * 100),
        after <= before * (1 + kFlatShare));

    const double cpuBefore = CpuSeconds(web.processId());
    QElapsedTimer idle;
    idle.start();
    // A condition that never holds makes this a 10 second wait that still serves the 50 pages. CPU
    // time of 0.05 s in it would be a share of 0.005, shown as 0.50 %.
    WaitFor([] { return false; }, 10);
    const double share = (CpuSeconds(web.processId()) - cpuBefore) / (idle.nsecsElapsed() / 1e9);
    Row("barscreen-web's CPU when idle, 1,000 screens and 50 pages open",
        QString::asprintf("%.2f %%", share * 100), "", "< 1 %", share < 0.01);

    // `last` is declared after `pages` and would be destroyed before it, while the sockets'
    // handlers still refer to it; so the sockets go first.
    pages.clear();
    web.terminate();
    web.waitForFinished();
    publisher.Stop();
    return 0;
}
