#pragma once

#include "tools/ScheduleDue.h"

#include <QDateTime>
#include <QString>

#include <optional>

class Invocation;

// What schedule check, show and publish share: the file checked, and what is due said.
namespace schedule_text {

// The schedule of `path` with its lists in `library` (the schedule's folder when empty), or
// its mistakes said (file and line) and nothing.
std::optional<schedule::Schedule> Checked(const QString& path, const QString& library);

// "现在 …: LIST (第 N 行)" and "然后 … 起: …" (or that it never changes), each a line.
QString Outlook(const schedule::Outlook& outlook, const QDateTime& at);

// The moment of --at in `zone`, or now; nothing, the fault said, for a wrong --at.
std::optional<QDateTime> Moment(const Invocation& run, const QTimeZone& zone);

} // namespace schedule_text
