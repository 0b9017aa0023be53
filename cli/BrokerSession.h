#pragma once

#include "fleet/MqttClient.h"
#include "fleet/ScreenName.h"
#include "fleet/ScreenStatus.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <set>
#include <vector>

class Invocation;

// barscreen-cli's connection to the fleet's broker (--broker, --credentials, --ca-file),
// with what it knows of every screen from the status topics.
class BrokerSession {
public:
    BrokerSession();

    // Connects and waits until every screen's retained status is in. The exit status: 0, or
    // the fault said (1 a wrong option, 2 an unusable file, 3 the broker not reached or
    // refusing).
    int Open(const Invocation& run);
    // Waits, handling what the broker sends, until `done` holds or `seconds` have passed;
    // true when it holds.
    bool WaitUntil(const std::function<bool()>& done, int seconds);
    // Waits (a bounded time) until the broker has every publish, and says goodbye.
    bool Close();

    // The screens the statuses name that `patterns` match, in order of name; a pattern of one
    // screen names it even when it has no status.
    std::vector<ScreenName> Screens(const std::vector<ScreenPattern>& patterns) const;

    // Also takes every screen's retained schedule (before Open).
    void WantSchedules() { m_wantSchedules = true; }
    // Clears `name`'s retained schedule and its lists: the screen is given a list. With
    // `newLists` (digests) a new schedule takes its place: only the lists it lacks go.
    void ClearSchedule(const ScreenName& name, const std::set<QString>* newLists = nullptr);

    // The order stamps `screens` last reported: what is published to them is stamped after
    // every one, so that none goes back to an older list or schedule.
    std::vector<ListStamp> ReportedStamps(const std::vector<ScreenName>& screens) const;

    MqttClient client;
    // Each screen's latest status, by name, and the statuses that came while it was open
    // (not those the broker kept), in order.
    std::map<QString, ScreenStatus> statuses;
    std::function<void(const ScreenName&, const ScreenStatus&)> onNewStatus;
    // Each screen's retained schedule message, by name (with WantSchedules).
    std::map<QString, QByteArray> schedules;

private:
    void OnMessage(const QString& topic, const QByteArray& payload, bool retained);

    QString m_syncTopic;
    bool m_synced = false;
    bool m_wantSchedules = false;
};

// The end of a publish that has waited for its screens: says goodbye to the broker and, unless it
// was not to wait (`timeout` 0), a line a screen of how it went: done where `holds`, the report
// where the screen's last status is about one of `reports`. The exit status: 0 when every screen
// holds it, 3 when the broker did not take it all, 4 otherwise.
int CloseAndTell(BrokerSession& session, const std::vector<ScreenName>& screens, int timeout,
                 const std::function<bool(const ScreenName&)>& holds, const QStringList& reports);

// The screens a fleet command goes to (--to), or the exit status, the fault said, when none.
int AddressedScreens(const Invocation& run, const BrokerSession& session,
                     std::vector<ScreenName>& screens);

// --to: SITE/SCREEN, SITE/+, +/SCREEN or +/+, several with commas; +/+ without it. Nothing,
// the fault said, when one is wrong.
std::optional<std::vector<ScreenPattern>> TargetPatterns(const Invocation& run);
