// schedule check and show: a schedule file's mistakes, and what it has due when.
#include "cli/Commands.h"
#include "cli/Messages.h"
#include "cli/Options.h"
#include "platform/MessageText.h"
#include "res/Strings.h"
#include "tools/ScheduleDue.h"
#include "tools/ScheduleFile.h"

#include <cstdio>

namespace {

// The schedule of `path`, or its mistakes said (file and line) and nothing.
std::optional<schedule::Schedule> Checked(const QString& path) {
    schedule::FileCheck check = schedule::ReadFile(path);
    for (const schedule::Mistake& m : check.mistakes)
        say::Line(m.line > 0 ? QString::asprintf(str::kScheduleMistake, qUtf8Printable(path),
                                                 m.line, qUtf8Printable(m.what))
                             : QString::asprintf(str::kScheduleFileMistake, qUtf8Printable(path),
                                                 qUtf8Printable(m.what)));
    if (!check.mistakes.empty())
        return std::nullopt;
    return std::move(check.schedule);
}

QString Named(const schedule::Due& due) {
    if (due.list.isEmpty())
        return Text(str::kScheduleNothing);
    if (due.line == 0)
        return QString::asprintf(str::kScheduleDefaultOf, qUtf8Printable(due.list));
    return QString::asprintf(str::kScheduleEntryOf, qUtf8Printable(due.list), due.line);
}

void Print(const QString& text) {
    std::fputs(text.toUtf8().constData(), stdout);
}

QString Moment(const QDateTime& at) {
    return at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss t"));
}

} // namespace

int RunSchedule(const Invocation& run) {
    const QString action = run.operands[0];
    const QString path = run.operands[1];
    if (action != QLatin1String("check") && action != QLatin1String("show"))
        return say::Usage(QString::asprintf(str::kScheduleNoSuchAction, qUtf8Printable(action)));
    if (action == QLatin1String("check") && run.IsSet("at"))
        return say::Usage(Text(str::kScheduleAtOnlyShow));

    // The screens' wall clock is this machine's (its zone: TZ, else the system's).
    const QTimeZone zone = QTimeZone::systemTimeZone();
    QDateTime at = QDateTime::currentDateTime().toTimeZone(zone);
    if (run.IsSet("at")) {
        const std::optional<QDateTime> wall = options::At(run);
        if (!wall)
            return kExitUsage;
        at = schedule::AtWallTime(wall->date(), wall->time(), zone);
    }
    const std::optional<schedule::Schedule> schedule = Checked(path);
    if (!schedule)
        return kExitInput;
    if (action == QLatin1String("check")) {
        Print(QString::asprintf(str::kScheduleFine, qUtf8Printable(path),
                                int(schedule->entries.size()),
                                schedule->defaultList.isEmpty() ? "" : str::kScheduleFineDefault));
        return kExitDone;
    }
    const schedule::Outlook outlook = schedule::Look(*schedule, at, zone);
    Print(QString::asprintf(str::kScheduleNow, qUtf8Printable(Moment(at)),
                            qUtf8Printable(Named(outlook.now))));
    if (outlook.nextAt.isValid())
        Print(QString::asprintf(str::kScheduleNext, qUtf8Printable(Moment(outlook.nextAt)),
                                qUtf8Printable(Named(outlook.next))));
    else
        Print(Text(str::kScheduleNeverChanges));
    return kExitDone;
}
