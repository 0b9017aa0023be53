#include "fleet/MqttClient.h"

#include "platform/MessageText.h"
#include "res/Strings.h"

#include <mosquitto.h>

#include <cerrno>
#include <cstring>

namespace {

// The library is set up once for the process, before the first client.
struct Library {
    Library() { mosquitto_lib_init(); }
    ~Library() { mosquitto_lib_cleanup(); }
};

void UseLibrary() {
    static Library library;
}

constexpr int kKeepAliveSeconds = 30;

} // namespace

MqttClient::MqttClient(const QString& clientId, QObject* parent) : IBrokerClient(parent) {
    UseLibrary();
    m_mosq = mosquitto_new(clientId.toUtf8().constData(), true, this);
    Q_ASSERT(m_mosq);
    mosquitto_int_option(m_mosq, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V311);
    mosquitto_connect_callback_set(m_mosq, &MqttClient::OnConnect);
    mosquitto_disconnect_callback_set(m_mosq, &MqttClient::OnDisconnect);
    mosquitto_message_callback_set(m_mosq, &MqttClient::OnMessage);
    mosquitto_publish_callback_set(m_mosq, &MqttClient::OnPublish);
    mosquitto_log_callback_set(m_mosq, &MqttClient::OnLog);
    mosquitto_reconnect_delay_set(m_mosq, kReconnectFirst, kReconnectCap, true);
}

MqttClient::~MqttClient() {
    Stop();
    mosquitto_destroy(m_mosq);
}

void MqttClient::SetWill(const QString& topic, const QByteArray& payload) {
    mosquitto_will_set(m_mosq, topic.toUtf8().constData(), static_cast<int>(payload.size()),
                       payload.constData(), 1, true);
}

void MqttClient::Subscribe(const QString& topic) {
    {
        const std::lock_guard lock(m_mutex);
        m_topics << topic;
    }
    // Not connected yet: the connection's callback subscribes.
    mosquitto_subscribe(m_mosq, nullptr, topic.toUtf8().constData(), 1);
}

bool MqttClient::Start(const BrokerSettings& settings, QString& error) {
    if (!settings.username.isEmpty())
        mosquitto_username_pw_set(m_mosq, settings.username.toUtf8().constData(),
                                  settings.password.toUtf8().constData());
    if (settings.address.tls) {
        const QByteArray caFile = QFile::encodeName(settings.caFile);
        // Without a CA file, the system's authorities vouch for the broker.
        const int rc =
            settings.caFile.isEmpty()
                ? mosquitto_tls_set(m_mosq, nullptr, "/etc/ssl/certs", nullptr, nullptr, nullptr)
                : mosquitto_tls_set(m_mosq, caFile.constData(), nullptr, nullptr, nullptr, nullptr);
        if (rc != MOSQ_ERR_SUCCESS) {
            error = WithPath(str::kFleetNoCaFile, caFile);
            return false;
        }
    }
    // A broker that is not there yet is tried again by the network thread.
    const int rc = mosquitto_connect_async(m_mosq, settings.address.host.toUtf8().constData(),
                                           settings.address.port, kKeepAliveSeconds);
    if (rc != MOSQ_ERR_SUCCESS)
        NoteProblem(rc);
    if (mosquitto_loop_start(m_mosq) != MOSQ_ERR_SUCCESS) {
        error = Text(str::kFleetNoThread);
        return false;
    }
    m_started = true;
    return true;
}

bool MqttClient::Publish(const QString& topic, const QByteArray& payload, bool retain) {
    ++m_unacknowledged;
    const int rc =
        mosquitto_publish(m_mosq, nullptr, topic.toUtf8().constData(),
                          static_cast<int>(payload.size()), payload.constData(), 1, retain);
    // Queued while the broker is away, the publish goes out once it is back.
    if (rc == MOSQ_ERR_SUCCESS || rc == MOSQ_ERR_NO_CONN)
        return true;
    --m_unacknowledged;
    return false;
}

void MqttClient::Stop() {
    if (!m_started)
        return;
    m_started = false;
    mosquitto_disconnect(m_mosq);
    mosquitto_loop_stop(m_mosq, false);
}

QString MqttClient::LastProblem() const {
    const std::lock_guard lock(m_mutex);
    return m_problem;
}

void MqttClient::OnConnect(mosquitto* mosq, void* self, int rc) {
    auto* client = static_cast<MqttClient*>(self);
    if (rc != 0) {
        const QString reason = QString::fromUtf8(mosquitto_connack_string(rc));
        {
            const std::lock_guard lock(client->m_mutex);
            client->m_problem = reason;
        }
        emit client->Refused(reason);
        return;
    }
    QStringList topics;
    {
        const std::lock_guard lock(client->m_mutex);
        topics = client->m_topics;
    }
    for (const QString& topic : topics)
        mosquitto_subscribe(mosq, nullptr, topic.toUtf8().constData(), 1);
    emit client->Connected();
}

void MqttClient::NoteProblem(int rc) {
    const std::lock_guard lock(m_mutex);
    m_problem = QString::fromLocal8Bit(rc == MOSQ_ERR_ERRNO ? std::strerror(errno)
                                                            : mosquitto_strerror(rc));
}

void MqttClient::OnDisconnect(mosquitto*, void* self, int rc) {
    auto* client = static_cast<MqttClient*>(self);
    if (rc != 0)
        client->NoteProblem(rc);
    emit client->Lost();
}

void MqttClient::OnMessage(mosquitto*, void* self, const mosquitto_message* message) {
    const QByteArray payload(static_cast<const char*>(message->payload), message->payloadlen);
    emit static_cast<MqttClient*>(self)->MessageArrived(QString::fromUtf8(message->topic), payload,
                                                        message->retain);
}

void MqttClient::OnPublish(mosquitto*, void* self, int) {
    auto* client = static_cast<MqttClient*>(self);
    if (--client->m_unacknowledged == 0)
        emit client->AllAcknowledged();
}

void MqttClient::OnLog(mosquitto*, void* self, int level, const char* text) {
    if ((level & (MOSQ_LOG_ERR | MOSQ_LOG_WARNING)) == 0)
        return;
    auto* client = static_cast<MqttClient*>(self);
    {
        const std::lock_guard lock(client->m_mutex);
        client->m_problem = QString::fromUtf8(text);
    }
    // A certificate refused, say: the library says so only here.
    if ((level & MOSQ_LOG_ERR) != 0)
        emit client->Lost();
}
