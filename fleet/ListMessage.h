#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

// When and in what order a list was published, so that an agent never goes back to an older
// list (two brokers bridged both ways hand each other's retained lists back after an outage).
// The time orders lists; the sequence, one above the highest the publisher saw reported by
// the screens, orders two published in the same millisecond. The time comes first as a
// screen's reports may be lost (its will carries none) while the publishers' clocks agree.
struct ListStamp {
    qint64 sequence = 0; // 0: none (a bare data file, published by hand)
    QDateTime published; // UTC, to the millisecond

    bool IsSet() const { return sequence > 0; }
    // Published before `other`: at an earlier time, or at the same with a lower sequence. A list
    // without a stamp is older than none and newer than none: it has no order.
    bool IsOlderThan(const ListStamp& other) const;
    bool operator==(const ListStamp&) const = default;

    // "SEQUENCE TIME", as the agent's state file keeps it; nothing for another text.
    QString ToText() const;
    static std::optional<ListStamp> FromText(const QString& text);
};

// What the list topic carries: one line of JSON with the stamp, then the data file's bytes,
//   {"sequence":7,"published":"2026-12-19T10:00:00.123Z"}\n<the .qsd bytes>
// or a data file alone, with no stamp.
struct ListMessage {
    ListStamp stamp;
    QByteArray qsd;
};

// A list stamped for publishing now to screens whose last reports carry `reported`: the
// sequence one above the highest of them. Every publisher stamps this way.
ListMessage StampList(const QByteArray& qsd, const std::vector<ListStamp>& reported);

// Nothing when the stamp line is there but unusable.
std::optional<ListMessage> ReadListMessage(const QByteArray& payload);
QByteArray WriteListMessage(const ListMessage& message);
