#pragma once

#include "fleet/ListMessage.h"
#include "fleet/ScreenName.h"

#include <QByteArray>
#include <QString>

#include <map>
#include <optional>

// A schedule on a screen's topics. The schedule itself, retained on
// barscreen/SITE/SCREEN/schedule: one line of JSON with the stamp (as a list's, in the same
// order: the newer of a list and a schedule is what the screen follows) and the digest of
// every list the schedule names, then the schedule's text,
//   {"sequence":8,"published":"…","lists":{"平时.qsd":"<sha256>",…}}\n<the text, UTF-8>
// Each list, retained on barscreen/SITE/SCREEN/schedule/DIGEST as its data file's bytes: one
// message a list, no larger than a list published alone, whatever the number of lists.
struct ScheduleMessage {
    ListStamp stamp;
    std::map<QString, QString> lists; // a list's name in the schedule -> its digest
    QString text;

    bool operator==(const ScheduleMessage&) const = default;
};

// The lists of one schedule together, at most: an agent holds them in memory until the last
// has come. Far more than a site's lists; a publisher refuses a schedule over it.
inline constexpr qint64 kMaxScheduleListsBytes = 32 << 20;

// Nothing when the first line is no such object or the text is no UTF-8.
std::optional<ScheduleMessage> ReadScheduleMessage(const QByteArray& payload);
QByteArray WriteScheduleMessage(const ScheduleMessage& message);

// barscreen/SITE/SCREEN/schedule/DIGEST.
QString ScheduleListTopic(const ScreenName& name, const QString& digest);
// The digest a topic of `name`'s schedule's lists is for; nothing for another topic or a
// leaf that is no digest.
std::optional<QString> DigestOfScheduleListTopic(const ScreenName& name, const QString& topic);
