// barscreen-sim: a bar screen on a pseudo-terminal or a serial device, and optionally on TCP
// (docs/protocol.md).
#include "sim/EventLog.h"
#include "sim/SimOptions.h"
#include "sim/SimWindow.h"
#include "sim/Snapshot.h"
#include "sim/TcpBridge.h"
#include "sim/TerminalView.h"
#include "sim/screen/ScreenLine.h"

#include <QApplication>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The handler only sets this flag and the watch timer acts on it, because leaving the event loop
// is not something a signal handler may do.
volatile std::sig_atomic_t g_stop = 0;

void OnSignal(int) {
    g_stop = 1;
}

// A link at `path` to `target`; an old link there is replaced, anything else is left alone.
bool MakeLink(const std::string& path, const std::string& target, std::string& error) {
    struct stat info {};
    // lstat() looks at the link itself, so an old link whose target is gone is still found and
    // replaced.
    if (::lstat(path.c_str(), &info) == 0) {
        if (!S_ISLNK(info.st_mode)) {
            error = path + " exists and is not a symbolic link: left alone";
            return false;
        }
        ::unlink(path.c_str());
    }
    // symlink() does not overwrite, so this also fails when the old link could not be removed.
    if (::symlink(target.c_str(), path.c_str()) != 0) {
        error = "cannot make the link " + path;
        return false;
    }
    return true;
}

int Fail(const std::string& message) {
    std::fprintf(stderr, "barscreen-sim: %s\n", message.c_str());
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    std::string message;
    bool isHelp = false;
    std::optional<SimOptions> options;
    {
        // The command line before the display: --help, --version and a wrong option answer
        // in a terminal with none.
        QCoreApplication commandLine(argc, argv);
        QCoreApplication::setApplicationName("barscreen-sim");
        QCoreApplication::setApplicationVersion(QStringLiteral(BARSCREEN_VERSION));
        options = ParseSimOptions(QCoreApplication::arguments(), message, isHelp);
    }
    if (!options) {
        // Having no options means one of two things: a text that was asked for goes to standard
        // output with exit code 0, an error goes to standard error with 1.
        if (isHelp) {
            std::fputs(message.c_str(), stdout);
            return 0;
        }
        return Fail(message);
    }
    // Qt allows one application object at a time, and the one that read the command line ended
    // with its block. Only the window needs a QApplication, which cannot start without a display.
    std::unique_ptr<QCoreApplication> app;
    if (options->display == SimOptions::Display::Window)
        app = std::make_unique<QApplication>(argc, argv);
    else
        app = std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication::setApplicationName("barscreen-sim");

    DotFont font;
    // A headless run draws nothing, so it starts without loading a font.
    if (options->display != SimOptions::Display::Headless && !font.Load(options->font, message))
        return Fail(message);
    EventLog log;
    if (!options->log.empty() && !log.Open(options->log, message))
        return Fail(message);

    std::optional<LineDevice> device =
        options->device.empty() ? OpenPseudoTerminal(message)
                                : OpenSerialDevice(options->device, options->baud, message);
    if (!device)
        return Fail(message);
    // Copied here because the device is moved into the line below, while the link, the bridge and
    // the messages still need its path.
    const std::string path = device->path;
    // Listening comes before the link, so that a port in use leaves no link behind.
    TcpBridge bridge(path);
    if (options->tcp && !bridge.Listen(QHostAddress(QString::fromStdString(options->tcp->host)),
                                       options->tcp->port, message))
        return Fail(message);
    if (!options->link.empty() && !MakeLink(options->link, path, message))
        return Fail(message);

    const std::vector<std::uint8_t> screens(options->screens.begin(), options->screens.end());
    ScreenLine line(std::move(*device), options->baud, screens,
                    static_cast<std::uint16_t>(options->width), options->faults);
    if (!options->log.empty())
        line.SetLog([&log](const QJsonObject& entry) { log.Write(entry); });
    // The bridge is destroyed after the line this refers to. That holds because the callback runs
    // only when network bytes arrive in the event loop, which has ended by then.
    bridge.SetOnLost([&line](std::size_t bytes) { line.LoseReceived(bytes); });
    // A line that hangs up takes its link with it, as a pulled adapter's name goes: the
    // pseudo-terminal it led to may soon be another program's.
    if (!options->link.empty())
        line.SetOnClose([link = options->link, path] { RemoveLinkTo(link, path); });
    // Started once the log, the loss count and the close callback are in place, so that early
    // events on the line find them set.
    line.Start();
    std::string where = path;
    if (!options->link.empty())
        where += ", linked from " + options->link;
    if (options->tcp)
        where += ", on tcp://" + options->tcp->HostPort();
    std::string numbers;
    // Screens 1 and 3 become "1, 3": the comma goes before a number, except the first.
    for (const int screen : options->screens)
        numbers += (numbers.empty() ? "" : ", ") + std::to_string(screen);
    std::printf("barscreen-sim: screen%s %s on %s at %d baud\n",
                options->screens.size() > 1 ? "s" : "", numbers.c_str(), where.c_str(),
                options->baud);
    // Output to a pipe or file is held in a buffer, so without this a program waiting for the line
    // would not see it while the loop runs.
    std::fflush(stdout);

    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    std::signal(SIGHUP, OnSignal);
    QTimer watch;
    // The timer asks ten times a second whether the line is closed; this keeps the message to one
    // time.
    bool reportedClosed = false;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (g_stop)
            QCoreApplication::quit();
        if (line.Closed() && !reportedClosed) {
            reportedClosed = true;
            std::fprintf(stderr, "barscreen-sim: the line is closed\n");
            // Without a window there is nothing more to show.
            if (options->display != SimOptions::Display::Window)
                QCoreApplication::quit();
        }
        // The displays move the engines on through TakeSnapshots(). Without one nothing else does
        // so regularly, so the view is taken here and its result dropped.
        if (options->display == SimOptions::Display::Headless)
            for (std::size_t k = 0; k < line.Screens(); ++k) // plays, for the log
                line.WithEngine(k, [&](ScreenEngine& e) { e.View(line.Now()); });
    });
    watch.start(100);

    // Holds references to the line, the font and the options, so a display that keeps a copy must
    // not call it after they are gone.
    const auto snapshot = [&] { return TakeSnapshots(line, font, options->baud); };
    std::unique_ptr<SimWindow> window;
    std::unique_ptr<TerminalView> terminal;
    if (options->display == SimOptions::Display::Window) {
        // A dot size of 0 means none was chosen, and the largest pitch that fits the screen is
        // used.
        const int pitch = options->dot ? options->dot : SimWindow::FittingPitch(options->width);
        window = std::make_unique<SimWindow>(pitch, snapshot);
        window->show();
    } else if (options->display == SimOptions::Display::Terminal) {
        terminal = std::make_unique<TerminalView>(snapshot);
    }

    const int result = app->exec();
    // The displays go before the line is stopped, since their refresh reads the engines through
    // the snapshot function. The terminal view also gives the cursor back as it is destroyed.
    window.reset();
    terminal.reset();
    line.Stop();
    // The close callback makes the same call when the line hangs up; this one serves a run that
    // ends in another way.
    if (!options->link.empty())
        RemoveLinkTo(options->link, path);
    return result;
}
