#pragma once

#include "fleet/ScreenStatus.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <deque>

// Who sent what to which screens, when, and what each screen reported of it: kept in a JSON
// file (the latest entries, written with the no-loss writer) and shown in the page.
class SendRecord {
public:
    static constexpr int kKept = 1000;

    struct Entry {
        QString time; // ISO 8601, UTC
        QString user;
        QString command; // list, live, insert or reset
        QString what;    // the list's name, or the message's text
        QString digest;  // of a list
        QStringList screens;
        QJsonObject results; // by screen: the status's result, once it reported
    };

    explicit SendRecord(QString path) : m_path(std::move(path)) {}

    // The file's entries; a missing file is an empty record. False for one that is damaged.
    bool Load();
    // Added and written; false when it could not be written (it is kept in memory still).
    bool Add(Entry entry);
    // A report of `name`: the entries it answers get its result. True when one changed.
    bool OnStatus(const QString& name, const ScreenStatus& status, bool retained);

    // The newest list sent to `screen` with `digest`; nothing when this console sent none.
    const Entry* LastList(const QString& screen, const QString& digest) const;

    QJsonArray ToJson() const;

private:
    bool Save() const;

    QString m_path;
    std::deque<Entry> m_entries;
};
