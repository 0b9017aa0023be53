/*
 * Keeps a picture of the fleet built from broker messages. Start subscribes to the status, list
 * and schedule topics, and OnMessage folds each message into the Screen stored under the name's
 * text, then signals the page. Lists are held once per digest in m_lists, with each Screen holding
 * just the digest. Publishing does not touch this picture: it changes when the broker delivers a
 * message back through the subscriptions.
 */
#include "web/FleetView.h"

#include "fleet/ListDigest.h"
#include "fleet/ListMessage.h"
#include "fleet/ScheduleMessage.h"

#include <QUuid>

FleetView::FleetView(QObject* parent)
    : QObject(parent), m_client(QStringLiteral("barscreen-web/") +
                                QUuid::createUuid().toString(QUuid::WithoutBraces)) {
    connect(&m_client, &MqttClient::MessageArrived, this,
            [this](const QString& topic, const QByteArray& payload, bool retained) {
                OnMessage(topic, payload, retained);
            });
    connect(&m_client, &MqttClient::Connected, this, [this] { SetConnected(true); });
    connect(&m_client, &MqttClient::Lost, this, [this] { SetConnected(false); });
    connect(&m_client, &MqttClient::Refused, this, [this] { SetConnected(false); });
}

bool FleetView::Start(const BrokerSettings& settings, QString& error) {
    m_client.Subscribe(QString::fromLatin1(kAllStatusTopics));
    m_client.Subscribe(QStringLiteral("barscreen/+/+/list"));
    m_client.Subscribe(QStringLiteral("barscreen/+/+/schedule"));
    return m_client.Start(settings, error);
}

// Lost and Refused can both report the same outage; listeners hear of it once, when the state
// really changes.
void FleetView::SetConnected(bool connected) {
    if (connected == m_connected)
        return;
    m_connected = connected;
    emit BrokerChanged(connected);
}

QByteArray FleetView::PublishedList(const QString& name) const {
    const auto it = m_screens.find(name);
    return it == m_screens.end() ? QByteArray() : m_lists.value(it->second.published);
}

// All the screens get the same payload, stamped against the stamps known for them; a name not yet
// heard of adds none. Publishing stops at the first failure, with the names before it already
// published, and an empty `names` gives true.
bool FleetView::PublishList(const std::vector<ScreenName>& names, const QByteArray& qsd) {
    std::vector<ListStamp> reported;
    for (const ScreenName& name : names)
        if (const auto it = m_screens.find(name.Text()); it != m_screens.end())
            reported.push_back(it->second.status.stamp);
    const QByteArray payload = WriteListMessage(StampList(qsd, reported));
    // A schedule left retained would only be refused as older than this list at each of the
    // agent's reconnects.
    for (const ScreenName& name : names)
        if (const auto it = m_screens.find(name.Text()); it != m_screens.end())
            ClearRetainedSchedule(m_client, name, it->second.schedule);
    return std::all_of(names.begin(), names.end(), [&](const ScreenName& name) {
        return m_client.Publish(name.Topic("list"), payload, true);
    });
}

bool FleetView::PublishMessage(const ScreenName& name, const char* leaf,
                               const QByteArray& message) {
    // Not retained: the broker hands it to the agents connected now and keeps nothing for later
    // ones.
    return m_client.Publish(name.Topic(leaf), message, false);
}

void FleetView::OnMessage(const QString& topic, const QByteArray& payload, bool retained) {
    QString leaf;
    const std::optional<ScreenName> name = ScreenOfTopic(topic, leaf);
    if (!name)
        return;
    const QString key = name->Text();
    // The work is done on a copy, so an unreadable status or an unknown leaf returns without
    // adding a screen or altering a known one.
    Screen screen;
    if (const auto known = m_screens.find(key); known != m_screens.end())
        screen = known->second;
    else
        screen.name = *name;
    if (leaf == QLatin1String("status")) {
        const std::optional<ScreenStatus> status = ReadScreenStatus(payload);
        if (!status)
            return;
        screen.status = *status;
        screen.reported = true;
    } else if (leaf == QLatin1String("schedule")) {
        // Kept only to take it down when a list is published here; nothing the page shows.
        screen.schedule = payload;
        m_screens[key] = screen;
        return;
    } else if (leaf == QLatin1String("list")) {
        // The digest is of the data file, as the agents report it, without the stamp.
        const std::optional<ListMessage> list = ReadListMessage(payload);
        // An empty payload is how MQTT takes a retained message down; it and an unreadable list
        // both leave the screen with no list.
        const bool none = payload.isEmpty() || !list;
        screen.published = none ? QString() : ListDigest(list->qsd);
        if (!none)
            m_lists.insert(screen.published, list->qsd);
    } else {
        return;
    }
    screen.seen = QDateTime::currentDateTimeUtc();
    // Read before the entry is overwritten, and through count() so that looking does not itself
    // create one.
    const QString before = m_screens.count(key) ? m_screens[key].published : QString();
    // Stored before the search below, or this screen's old entry would still count as a user of
    // `before`. With two screens on one digest, the first to change leaves the bytes in m_lists
    // and the second removes them.
    m_screens[key] = screen;
    // A list no screen has any more is let go.
    if (!before.isEmpty() && before != screen.published &&
        std::none_of(m_screens.begin(), m_screens.end(),
                     [&](const auto& s) { return s.second.published == before; }))
        m_lists.remove(before);
    emit ScreenChanged(key, leaf == QLatin1String("status") && !retained);
}
