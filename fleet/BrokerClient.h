#pragma once

#include "fleet/BrokerSettings.h"

#include <QByteArray>
#include <QObject>
#include <QString>

// What the agent, the sender and the tests need of a connection to the broker: publish,
// subscribe, a will, and signals of what the broker did. `MqttClient` is the one over
// libmosquitto; a test drives the agent through a fake of its own, in process. Signals may
// come from another thread: connect them to objects of the caller's thread and they are
// queued there.
class IBrokerClient : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // What the broker publishes, retained, for this client when it is lost without a word.
    // Before Start.
    virtual void SetWill(const QString& topic, const QByteArray& payload) = 0;
    // Subscribed now when connected, and on every connection from now on.
    virtual void Subscribe(const QString& topic) = 0;
    // Starts connecting; false, with `error` in the system's words, when the settings cannot
    // be used at all (a CA file the library refuses, say).
    virtual bool Start(const BrokerSettings& settings, QString& error) = 0;
    // Queued for the broker (QoS 1); false when it is refused outright.
    virtual bool Publish(const QString& topic, const QByteArray& payload, bool retain) = 0;
    // Publishes queued and not yet acknowledged by the broker.
    virtual int Unacknowledged() const = 0;
    // Whether the broker is reached now: a publish made otherwise waits for a connection.
    virtual bool IsConnected() const = 0;
    // Says goodbye to the broker (no will is published) and lets go of it.
    virtual void Stop() = 0;
    // Why the last connection, or attempt at one, failed, for a message.
    virtual QString LastProblem() const = 0;

signals:
    void Connected();
    // The broker answered and refused the account: a wrong password, an unknown user. No
    // further attempt is made.
    void Refused(const QString& reason);
    // The broker's certificate was not trusted: another authority, expired, another name. No
    // further attempt is made.
    void Untrusted(const QString& reason);
    // The connection, or an attempt at one, failed and another follows: LastProblem() says why.
    void Lost();
    // Another client connected with this one's id and the broker let this one go; the next
    // attempt waits longer.
    void TakenOver();
    void MessageArrived(const QString& topic, const QByteArray& payload, bool retained);
    void AllAcknowledged();
};
