#include "fleet/MqttClient.h"

#include "platform/MessageText.h"
#include "res/Strings.h"

#include <mosquitto.h>
#include <mqtt_protocol.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <chrono>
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
// How long one pass of the network loop waits when nothing happens; a publish or a stop wakes
// it at once, so this bounds only how soon a stop is seen during an attempt.
constexpr int kLoopMs = 250;
// How long a stop waits for the goodbye to reach the broker.
constexpr auto kGoodbyeLimit = std::chrono::seconds(2);

// Refusals that the same settings will meet again on every attempt. Any other (the broker
// busy, unavailable) is tried again.
bool RefusedForGood(int reason) {
    switch (reason) {
    case MQTT_RC_UNSUPPORTED_PROTOCOL_VERSION:
    case MQTT_RC_CLIENTID_NOT_VALID:
    case MQTT_RC_BAD_USERNAME_OR_PASSWORD:
    case MQTT_RC_NOT_AUTHORIZED:
    case MQTT_RC_BANNED:
    case MQTT_RC_BAD_AUTHENTICATION_METHOD:
        return true;
    default:
        return false;
    }
}

// The library's code, or the system's error it stands for, in words.
QString ErrorText(int rc) {
    return QString::fromLocal8Bit(rc == MOSQ_ERR_ERRNO ? std::strerror(errno)
                                                       : mosquitto_strerror(rc));
}

} // namespace

MqttClient::MqttClient(const QString& clientId, QObject* parent) : IBrokerClient(parent) {
    UseLibrary();
    m_mosq = mosquitto_new(clientId.toUtf8().constData(), true, this);
    Q_ASSERT(m_mosq);
    // MQTT 5, so that the broker says why it lets the client go (another took its id).
    mosquitto_int_option(m_mosq, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V5);
    // Publishes come from the caller's thread while the loop runs on ours.
    mosquitto_threaded_set(m_mosq, true);
    mosquitto_connect_v5_callback_set(m_mosq, &MqttClient::OnConnect);
    mosquitto_disconnect_v5_callback_set(m_mosq, &MqttClient::OnDisconnect);
    mosquitto_message_callback_set(m_mosq, &MqttClient::OnMessage);
    mosquitto_publish_callback_set(m_mosq, &MqttClient::OnPublish);
    mosquitto_log_callback_set(m_mosq, &MqttClient::OnLog);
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
    const std::lock_guard send(m_sendMutex);
    {
        const std::lock_guard lock(m_mutex);
        m_topics << topic;
    }
    // Not connected yet: the connection's callback subscribes.
    if (m_connected)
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
    try {
        m_thread = std::thread(&MqttClient::Run, this, settings.address.host.toUtf8(),
                               static_cast<int>(settings.address.port));
    } catch (const std::system_error&) {
        error = Text(str::kFleetNoThread);
        return false;
    }
    return true;
}

bool MqttClient::Publish(const QString& topic, const QByteArray& payload, bool retain) {
    QByteArray name = topic.toUtf8();
    // What the library would refuse, refused now: a held publish is handed over later.
    if (mosquitto_pub_topic_check2(name.constData(), static_cast<std::size_t>(name.size())) !=
            MOSQ_ERR_SUCCESS ||
        static_cast<std::size_t>(payload.size()) > MQTT_MAX_PAYLOAD)
        return false;
    const std::lock_guard send(m_sendMutex);
    ++m_unacknowledged;
    // The library is given a publish only on a connection the broker has taken. One given it
    // while it makes a connection, after it has made its queue ready and before it has a
    // socket, is queued unsent and never sent again; the client holds it until then instead.
    if (!m_connected) {
        m_held.push_back({std::move(name), payload, retain});
        return true;
    }
    if (HandOver({std::move(name), payload, retain}))
        return true;
    --m_unacknowledged;
    return false;
}

bool MqttClient::HandOver(const HeldPublish& publish) {
    const int rc = mosquitto_publish(m_mosq, nullptr, publish.topic.constData(),
                                     static_cast<int>(publish.payload.size()),
                                     publish.payload.constData(), 1, publish.retain);
    // A connection lost before its callback came: the next one sends what the library queued.
    return rc == MOSQ_ERR_SUCCESS || rc == MOSQ_ERR_NO_CONN;
}

void MqttClient::SetConnected(bool connected) {
    const std::lock_guard send(m_sendMutex);
    m_connected = connected;
}

void MqttClient::Stop() {
    if (!m_thread.joinable())
        return;
    {
        const std::lock_guard lock(m_pauseMutex);
        m_stopping = true;
    }
    m_pause.notify_all();
    mosquitto_disconnect(m_mosq);
    m_thread.join();
}

QString MqttClient::LastProblem() const {
    const std::lock_guard lock(m_mutex);
    return m_problem;
}

void MqttClient::Run(QByteArray host, int port) {
    int delay = kReconnectFirst;
    for (bool first = true; !m_stopping; first = false) {
        const Ending ending = Attempt(host, port, first);
        if (m_stopping)
            return;
        // A connection that was made starts the waits again from the first.
        if (m_hadConnection)
            delay = kReconnectFirst;
        int wait = delay;
        switch (ending) {
        case Ending::Refused:
            emit Refused(LastProblem());
            return;
        case Ending::Untrusted:
            emit Untrusted(LastProblem());
            return;
        case Ending::TakenOver:
            emit TakenOver();
            wait = kTakenOverWait;
            break;
        case Ending::Failed:
            emit Lost();
            break;
        }
        if (!Pause(wait))
            return;
        delay = std::min(delay * 2, kReconnectCap);
    }
}

MqttClient::Ending MqttClient::Attempt(const QByteArray& host, int port, bool first) {
    m_refusal = 0;
    m_takenOver = false;
    m_hadConnection = false;
    m_closedByBroker = false;
    {
        const std::lock_guard lock(m_mutex);
        m_attemptProblem.clear();
    }
    int rc = first ? mosquitto_connect_async(m_mosq, host.constData(), port, kKeepAliveSeconds)
                   : mosquitto_reconnect_async(m_mosq);
    std::chrono::steady_clock::time_point goodbyeBy{};
    while (rc == MOSQ_ERR_SUCCESS) {
        if (m_stopping) {
            // Connected, the goodbye Stop queued goes out and the library closes the socket.
            const auto now = std::chrono::steady_clock::now();
            if (goodbyeBy == std::chrono::steady_clock::time_point{})
                goodbyeBy = now + kGoodbyeLimit;
            if (!m_connected || now > goodbyeBy)
                break;
        }
        rc = mosquitto_loop(m_mosq, kLoopMs, 1);
    }
    const QString ended = ErrorText(rc); // now, while errno is the loop's
    SetConnected(false);
    const std::lock_guard lock(m_mutex);
    Ending ending = Ending::Failed;
    if (m_refusal != 0 && RefusedForGood(m_refusal)) {
        ending = Ending::Refused;
    } else if (const QString certificate = m_hadConnection ? QString() : CertificateProblem();
               !certificate.isEmpty()) {
        // Looked at whatever the loop ended with: a handshake refused by the check of the
        // name may end as a closed socket rather than as a TLS error.
        m_attemptProblem = certificate;
        ending = Ending::Untrusted;
    } else if (m_takenOver || PushedOffTwice()) {
        ending = Ending::TakenOver;
    }
    // What the callbacks heard says more than the code the loop ended with.
    m_problem = m_attemptProblem.isEmpty() ? ended : m_attemptProblem;
    return ending;
}

bool MqttClient::PushedOffTwice() {
    if (!m_hadConnection || !m_closedByBroker)
        return false;
    // Debian's broker closes the connection of an id taken over without the reason MQTT 5
    // gives for it. A broker that restarts does the same, but seldom twice in a minute: two
    // such closes within a minute, each of a connection that was made, mark a fight.
    const auto now = std::chrono::steady_clock::now();
    const bool fight = m_closedByBrokerAt != std::chrono::steady_clock::time_point{} &&
                       now - m_closedByBrokerAt < std::chrono::seconds(kTakenOverWait);
    m_closedByBrokerAt = fight ? std::chrono::steady_clock::time_point{} : now;
    return fight;
}

bool MqttClient::Pause(int seconds) {
    std::unique_lock lock(m_pauseMutex);
    return !m_pause.wait_for(lock, std::chrono::seconds(seconds),
                             [this] { return m_stopping.load(); });
}

QString MqttClient::CertificateProblem() const {
    const auto* ssl = static_cast<const SSL*>(mosquitto_ssl_get(m_mosq));
    if (!ssl)
        return {};
    const long result = SSL_get_verify_result(ssl);
    if (result == X509_V_OK)
        return {};
    // The library's own check of the name leaves OpenSSL no reason of its own: its log says.
    if (result == X509_V_ERR_UNSPECIFIED && !m_attemptProblem.isEmpty())
        return m_attemptProblem;
    return QString::fromUtf8(X509_verify_cert_error_string(result));
}

void MqttClient::NoteProblem(const QString& problem) {
    const std::lock_guard lock(m_mutex);
    if (m_attemptProblem.isEmpty())
        m_attemptProblem = problem;
}

void MqttClient::OnConnect(mosquitto* mosq, void* self, int rc, int, const mqtt5__property*) {
    auto* client = static_cast<MqttClient*>(self);
    if (rc != 0) {
        client->m_refusal = rc;
        {
            const std::lock_guard lock(client->m_mutex);
            client->m_attemptProblem = QString::fromUtf8(mosquitto_reason_string(rc));
        }
        return;
    }
    client->m_hadConnection = true;
    {
        // Under the lock that publishes take, so that the held ones go out before any later.
        const std::lock_guard send(client->m_sendMutex);
        client->m_connected = true;
        QStringList topics;
        {
            const std::lock_guard lock(client->m_mutex);
            topics = client->m_topics;
        }
        for (const QString& topic : topics)
            mosquitto_subscribe(mosq, nullptr, topic.toUtf8().constData(), 1);
        for (const HeldPublish& publish : client->m_held)
            if (!client->HandOver(publish)) {
                --client->m_unacknowledged;
                client->NoteProblem(Text(str::kFleetNotTaken));
            }
        client->m_held.clear();
    }
    emit client->Connected();
}

void MqttClient::OnDisconnect(mosquitto*, void* self, int rc, const mqtt5__property*) {
    auto* client = static_cast<MqttClient*>(self);
    client->SetConnected(false);
    if (rc == MQTT_RC_SESSION_TAKEN_OVER)
        client->m_takenOver = true;
    if (rc == MOSQ_ERR_CONN_LOST)
        client->m_closedByBroker = true;
    // The broker's reason codes begin where the library's own codes end.
    if (rc >= MQTT_RC_UNSPECIFIED)
        client->NoteProblem(QString::fromUtf8(mosquitto_reason_string(rc)));
    else if (rc != 0)
        client->NoteProblem(ErrorText(rc));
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
    // A certificate refused, say: the library gives its reason only here.
    if ((level & (MOSQ_LOG_ERR | MOSQ_LOG_WARNING)) != 0)
        static_cast<MqttClient*>(self)->NoteProblem(QString::fromUtf8(text));
}
