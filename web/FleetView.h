#pragma once

#include "fleet/MqttClient.h"
#include "fleet/ScreenName.h"
#include "fleet/ScreenStatus.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QString>

#include <map>
#include <vector>

// What the broker knows of the fleet, as the console shows it: each screen's retained status
// and the list last published for it (the retained list topic). The console keeps no screen
// state of its own: a restart learns it all again from the broker.
class FleetView final : public QObject {
    Q_OBJECT
public:
    struct Screen {
        ScreenName name;
        ScreenStatus status;
        bool reported = false; // a status has come
        QString published;     // digest of the retained list; empty: none
        QByteArray schedule;   // the retained schedule message; empty: none
        QDateTime seen;        // when this console last heard of it
    };

    explicit FleetView(QObject* parent = nullptr);

    bool Start(const BrokerSettings& settings, QString& error);
    void Stop() { m_client.Stop(); }
    bool Connected() const { return m_connected; }

    const std::map<QString, Screen>& Screens() const { return m_screens; }
    // The data file published for `name` (without its stamp); empty when there is none.
    QByteArray PublishedList(const QString& name) const;

    // Retained, so that a screen whose agent is away gets it when it is back, and stamped as
    // barscreen-cli publish stamps it, so that no screen goes back to an older list. It ends
    // a screen's schedule as barscreen-cli publish does.
    bool PublishList(const std::vector<ScreenName>& names, const QByteArray& qsd);
    // live, insert or reset with its JSON message.
    bool PublishMessage(const ScreenName& name, const char* leaf, const QByteArray& message);

signals:
    // `fresh`: a status the agent has just published, not one the broker kept.
    void ScreenChanged(const QString& name, bool fresh);
    void BrokerChanged(bool connected);

private:
    void OnMessage(const QString& topic, const QByteArray& payload, bool retained);
    void SetConnected(bool connected);

    MqttClient m_client;
    bool m_connected = false;
    std::map<QString, Screen> m_screens;
    QHash<QString, QByteArray>
        m_lists; // data files by digest: screens that share a list share them
};
