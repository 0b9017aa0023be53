// schedule check and show: a schedule file's mistakes, and what it has due when.
#include "cli/CommandLine.h"
#include "cli/Commands.h"
#include "cli/Messages.h"
#include "cli/Options.h"
#include "cli/ScheduleText.h"
#include "platform/MessageText.h"
#include "res/Strings.h"
#include "tools/ScheduleFile.h"

#include <cstdio>

namespace schedule_text {
namespace {

QString Named(const schedule::Due& due) {
    if (due.list.isEmpty())
        return Text(str::kScheduleNothing);
    if (due.line == 0)
        return QString::asprintf(str::kScheduleDefaultOf, qUtf8Printable(due.list));
    return QString::asprintf(str::kScheduleEntryOf, qUtf8Printable(due.list), due.line);
}

// The zone's abbreviation at the end tells apart the two passes of an hour repeated when clocks go
// back.
QString Stamp(const QDateTime& at) {
    return at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss t"));
}

} // namespace

// Reports every mistake before giving up, so that a file can be mended in one go. A schedule comes
// back only if there was none.
std::optional<schedule::Schedule> Checked(const QString& path, const QString& library) {
    schedule::FileCheck check = schedule::ReadFile(path, library);
    for (const schedule::Mistake& m : check.mistakes)
        say::Line(m.line > 0 ? QString::asprintf(str::kScheduleMistake, qUtf8Printable(path),
                                                 m.line, qUtf8Printable(m.what))
                             : QString::asprintf(str::kScheduleFileMistake, qUtf8Printable(path),
                                                 qUtf8Printable(m.what)));
    if (!check.mistakes.empty())
        return std::nullopt;
    // A member is not moved by a plain return, so without std::move the schedule would be copied.
    return std::move(check.schedule);
}

QString Outlook(const schedule::Outlook& outlook, const QDateTime& at) {
    QString text = QString::asprintf(str::kScheduleNow, qUtf8Printable(Stamp(at)),
                                     qUtf8Printable(Named(outlook.now)));
    // An invalid time means that no change lies ahead.
    if (outlook.nextAt.isValid())
        return text + QString::asprintf(str::kScheduleNext, qUtf8Printable(Stamp(outlook.nextAt)),
                                        qUtf8Printable(Named(outlook.next)));
    return text + Text(str::kScheduleNeverChanges);
}

// Without --at this is the present instant, expressed in `zone`. With it, only the date and the
// time of day are taken and placed in `zone`: 08:00 means 08:00 on that zone's clock, even when
// this machine's clock differs.
std::optional<QDateTime> Moment(const Invocation& run, const QTimeZone& zone) {
    if (!run.IsSet("at"))
        return QDateTime::currentDateTime().toTimeZone(zone);
    const std::optional<QDateTime> wall = options::At(run);
    if (!wall)
        return std::nullopt;
    return schedule::AtWallTime(wall->date(), wall->time(), zone);
}

} // namespace schedule_text

// Handles the actions that work on a file here; publish is recognised just to say that it needs a
// broker. The first operand is read without a test, so the caller must have made sure of it.
int RunSchedule(const Invocation& run) {
    const QString action = run.operands[0];
    if (action == QLatin1String("publish"))
        return say::Usage(QString::asprintf(str::kFleetNeedsOption, "broker", "schedule publish"));
    if (action != QLatin1String("check") && action != QLatin1String("show"))
        return say::Usage(QString::asprintf(str::kScheduleNoSuchAction, qUtf8Printable(action)));
    if (run.operands.size() < 2)
        return say::Usage(QString::asprintf(str::kScheduleNeedsFile, qUtf8Printable(action)));
    const QString path = run.operands[1];
    if (action == QLatin1String("check") && run.IsSet("at"))
        return say::Usage(Text(str::kScheduleAtOnlyShow));

    // The screens' wall clock is this machine's (its zone: TZ, else the system's).
    const QTimeZone zone = QTimeZone::systemTimeZone();
    // Settled before the file is read, so a wrong --at ends as a usage error without the file's
    // mistakes being listed. For check the option was refused above, and the moment goes unused.
    const std::optional<QDateTime> at = schedule_text::Moment(run, zone);
    if (!at)
        return kExitUsage;
    const std::optional<schedule::Schedule> schedule =
        schedule_text::Checked(path, run.Value("library"));
    if (!schedule)
        return kExitInput;
    if (action == QLatin1String("check")) {
        // The count is cast because asprintf takes variable arguments, where a size_t would not
        // match an int. The addition about a default list appears only when the schedule has one.
        std::fputs(qUtf8Printable(QString::asprintf(
                       str::kScheduleFine, qUtf8Printable(path), int(schedule->entries.size()),
                       schedule->defaultList.isEmpty() ? "" : str::kScheduleFineDefault)),
                   stdout);
        return kExitDone;
    }
    // Printed with fputs, not as a format, so a percent sign in a list's name comes out as it is.
    std::fputs(qUtf8Printable(schedule_text::Outlook(schedule::Look(*schedule, *at, zone), *at)),
               stdout);
    return kExitDone;
}
