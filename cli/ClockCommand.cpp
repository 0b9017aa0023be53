// clock: sets a screen's clock, from the host's or to a time given.
#include "cli/Commands.h"
#include "cli/Messages.h"
#include "cli/Options.h"
#include "cli/Targets.h"
#include "comm/protocol/SerialControl.h"
#include "comm/protocol/SerialSettingsStore.h"
#include "platform/MessageText.h"
#include "res/Strings.h"

#include <functional>

namespace {

// --at's time, or nothing (the fault said) when it is no date and time a screen can keep.
std::optional<ScreenClock> ClockAt(const Invocation& run) {
    const std::optional<QDateTime> at = options::At(run);
    if (!at)
        return std::nullopt;
    const std::optional<ScreenClock> clock = ClockOf(*at);
    if (!clock)
        say::Usage(QString::asprintf(str::kSenderBadValue, "at", qUtf8Printable(run.Value("at")),
                                     str::kClockAtYears));
    return clock;
}

// The host's local time as the clock, or nothing (said) outside the years a screen keeps.
std::optional<ScreenClock> HostClock() {
    const QDateTime now = QDateTime::currentDateTime();
    const std::optional<ScreenClock> clock = ClockOf(now);
    if (!clock)
        say::Failure(kExitUsage, QString::asprintf(str::kClockHostYear, now.date().year()));
    return clock;
}

// One screen's clock set; its exit status, the fault said after `who` when it is not 0.
int SetOne(const SerialSettings& settings, const PortChoice& port, std::uint16_t screen,
           const std::function<std::optional<ScreenClock>()>& clock, const QString& who) {
    SerialControl control(settings, EnvironmentFor(port));
    if (!control.OpenPort(port.port))
        return say::Failure(kExitPort, who + Text(str::kCannotOpenPort), control.LastError());
    // Read only now that the port is open, so that the screen gets the time of its moment.
    const std::optional<ScreenClock> now = clock();
    if (!now)
        return kExitUsage;
    const bool set = control.SetClock(screen, *now);
    const std::string reason = control.LastError();
    control.ClosePort();
    return set ? kExitDone : say::Failure(kExitScreen, who + Text(str::kClockFailed), reason);
}

} // namespace

int RunClock(const Invocation& run) {
    const bool many = run.IsSet("to") || run.IsSet("to-file");
    if (many && run.IsSet("port"))
        return say::Usage(Text(str::kTargetPortAndTo));
    const std::optional<int> screen = options::Number(run, "screen", 0, frame::kMaxScreen, 0);
    if (!screen)
        return kExitUsage;
    std::function<std::optional<ScreenClock>()> clock = HostClock;
    if (run.IsSet("at")) {
        const std::optional<ScreenClock> at = ClockAt(run);
        if (!at)
            return kExitUsage;
        clock = [at] { return at; };
    }
    const SerialSettings settings = LoadSerialSettings();
    if (!many) {
        const std::optional<PortChoice> port = options::Port(run);
        if (!port)
            return kExitUsage;
        return SetOne(settings, *port, static_cast<std::uint16_t>(*screen), clock, {});
    }
    std::vector<Target> targets;
    if (const int status = ReadTargets(run, settings, targets))
        return status;
    // Every target is tried; the worst status is the command's.
    int status = kExitDone;
    for (const Target& target : targets) {
        const int one = SetOne(settings, target.port, target.screen.value_or(*screen), clock,
                               target.name + QStringLiteral(": "));
        status = std::max(status, one);
    }
    return status;
}
