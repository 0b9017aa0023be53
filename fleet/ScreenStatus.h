#pragma once

#include "fleet/ListMessage.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <optional>
#include <vector>

// What an agent says of its screen on barscreen/SITE/SCREEN/status, retained, as JSON:
//   {"online": true, "digest": "…", "command": "list", "result": "done", "message": "…",
//    "reason": "…", "failed": [5], "time": "2026-12-19T10:00:00Z", "shown": "…",
//    "sequence": 7, "published": "2026-12-19T09:59:58.120Z", "clock": "2026-12-19T08:00:01Z",
//    "clockRefused": true, "schedule": {"sequence": 8, "published": "…",
//    "zone": "Europe/Berlin", "list": "营业.qsd", "line": 3}, "answers": "…"}
// and, as its will, {"online": false}: the broker says so when the agent is lost.
struct ScreenStatus {
    // What the last command came to.
    static constexpr char kDone[] = "done";
    static constexpr char kFailed[] = "failed";           // the screen did not take it
    static constexpr char kUnreachable[] = "unreachable"; // its port would not open
    // Unusable, older, no screen can take it, or the screen refused it for what it holds.
    static constexpr char kRefused[] = "refused";

    bool online = false;
    QString digest;  // of the list the screen holds; empty: none known
    QString command; // list, live, insert, reset or expire; empty: nothing done yet
    QString result;
    QString message;           // the system's words for a failure
    QString reason;            // and the control's
    std::vector<int> failed;   // the failed programs by the numbers the list shows
    QString time;              // of the result, ISO 8601 in UTC
    QString shown;             // the text last played live; empty: none
    ListStamp stamp;           // of the newest list taken; none before the first stamped one
    QString clock;             // when the agent last set the screen's clock, UTC; empty: not yet
    bool clockRefused = false; // the screen refused its clock (an older screen without one)
    // The schedule the screen follows (its stamp unset: none), its time zone, and what it has
    // due now: the list and the entry's text line (0: the default; no list: nothing due).
    struct Schedule {
        ListStamp stamp;
        QString zone;
        QString list;
        int line = 0;
    } schedule;
    QString answers; // the "id" of the live, insert or reset message the result is of

    QByteArray ToJson() const;
};

// Nothing for a payload that is no such object.
std::optional<ScreenStatus> ReadScreenStatus(const QByteArray& json);

// The will: the status of a screen whose agent is gone.
QByteArray OfflineStatus();
