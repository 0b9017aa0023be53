/*
 * Connects the API to Qt's HTTP server. Requests become WebRequests for WebApi::Handle and its
 * replies are written back, while changes in the fleet go out as JSON events to the pages'
 * WebSockets. The open event sockets are kept in m_watchers, each with the session it was opened
 * for: OnWebSocket adds them, and they leave when they disconnect, fall behind or lose their
 * session. Listen decides whether requests are marked as TLS, so it comes before any are served.
 */
#include "web/WebServer.h"

#include "web/BodyGuard.h"
#include "web/ClientAddress.h"

#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QHttpServerResponse>
#include <QPointer>
#include <QSslServer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QWebSocket>

#include <algorithm>
#include <memory>

namespace {

// Every connection's bytes pass the guard before the server reads them.
class GuardedServer final : public QTcpServer {
public:
    using QTcpServer::QTcpServer;

protected:
    // Replaces QTcpServer's own handling, which would queue the socket before a guard could be put
    // on it.
    void incomingConnection(qintptr descriptor) override {
        auto* socket = new QTcpSocket(this);
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            return;
        }
        new BodyGuard(socket, WebApi::kMaxBody);
        // The override has to queue the socket itself, or the HTTP server would never be given it.
        // This comes last, once the guard is in place.
        addPendingConnection(socket);
    }
};

// "OTHER" matches none of the methods the API's list routes test for, so such a request ends there
// as a 404 or 405.
QByteArray MethodName(QHttpServerRequest::Method method) {
    switch (method) {
    case QHttpServerRequest::Method::Get:
        return "GET";
    case QHttpServerRequest::Method::Post:
        return "POST";
    case QHttpServerRequest::Method::Put:
        return "PUT";
    case QHttpServerRequest::Method::Delete:
        return "DELETE";
    case QHttpServerRequest::Method::Head:
        return "HEAD";
    default:
        return "OTHER";
    }
}

WebRequest FromServer(const QHttpServerRequest& request, bool tls,
                      const std::optional<QHostAddress>& trustedProxy) {
    WebRequest r;
    r.method = MethodName(request.method());
    // Left encoded so that a %2F inside a name is not taken for a slash between parts.
    r.path = request.url().path(QUrl::FullyEncoded).toUtf8();
    r.query = request.query();
    r.body = request.body();
    // Lower case is what WebRequest promises, as its lookup is case-sensitive; the forwarded
    // address below is found by it too, so this loop must run first.
    for (const auto& [name, value] : request.headers())
        r.headers.insert(name.toLower(), value);
    r.address =
        ClientAddress(request.remoteAddress(), r.headers.value("x-forwarded-for"), trustedProxy);
    r.tls = tls;
    return r;
}

} // namespace

WebServer::WebServer(WebApi& api, FleetView& fleet, SendRecord& record, QObject* parent)
    : QAbstractHttpServer(parent), m_api(api), m_fleet(fleet) {
    connect(this, &QAbstractHttpServer::newWebSocketConnection, this, &WebServer::OnWebSocket);
    // The record is captured by reference and has to outlive this server.
    connect(&fleet, &FleetView::ScreenChanged, this,
            [this, &record](const QString& name, bool fresh) {
                // Only the name comes with the signal, so the screen is looked up again, and
                // nothing is sent if it is no longer there.
                const auto it = m_fleet.Screens().find(name);
                if (it == m_fleet.Screens().end())
                    return;
                // Pages hear of the record only when OnStatus returns true, and before the
                // screen's own event.
                if (record.OnStatus(name, it->second.status, !fresh))
                    Broadcast({{"type", "record"}});
                Broadcast({{"type", "screen"}, {"screen", m_api.ScreenJson(it->second)}});
            });
    connect(&fleet, &FleetView::BrokerChanged, this, [this](bool connected) {
        Broadcast({{"type", "broker"}, {"connected", connected}});
    });
    // Closes a session's sockets as soon as it ends, without waiting for the next event to find it
    // over.
    connect(&api.Sessions(), &SessionStore::Ended, this, &WebServer::EndSession);
    connect(&m_sweep, &QTimer::timeout, &api.Sessions(), &SessionStore::DropExpired);
    // A page outlives its idle session by a tenth of the idle time at the most.
    using namespace std::chrono;
    // A tenth of the idle time, held between 1 and 30 seconds: an idle time of 1 minute sweeps
    // every 6 seconds, and 30 minutes would give 180 but sweeps every 30.
    m_sweep.start(std::clamp(duration_cast<milliseconds>(api.Sessions().Idle()) / 10,
                             milliseconds(seconds(1)), milliseconds(seconds(30))));
}

// Returns the port in use, which for a requested port 0 is the one the system picked, or 0 when
// listening failed.
quint16 WebServer::Listen(const QHostAddress& address, quint16 port,
                          const std::optional<QSslConfiguration>& tls) {
    QTcpServer* server = nullptr;
    if (tls) {
        auto* ssl = new QSslServer(this);
        ssl->setSslConfiguration(*tls);
        // The guard goes on as the handshake starts, before there are decrypted bytes to read.
        connect(ssl, &QSslServer::startedEncryptionHandshake, ssl,
                [](QSslSocket* socket) { new BodyGuard(socket, WebApi::kMaxBody); });
        server = ssl;
        // The flag covers all requests of this object, so plain and encrypted ports need a
        // WebServer each.
        m_tls = true;
    } else {
        server = new GuardedServer(this);
    }
    // Listening comes before bind, so that a server that failed can be deleted while nothing else
    // uses it.
    if (!server->listen(address, port)) {
        delete server;
        return 0;
    }
    bind(server);
    return server->serverPort();
}

// An ordinary request is always reported as handled, since the API's refusals are replies with
// their own status. That leaves missingHandler the upgrades refused here.
bool WebServer::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) {
    // An upgrade taken as handled, with nothing written, goes on to the WebSocket server; one
    // refused goes to missingHandler.
    if (request.value("upgrade").compare("websocket", Qt::CaseInsensitive) == 0)
        return request.url().path() == QLatin1String("/api/events") &&
               !m_api
                    .Watcher(request.value("cookie"), request.value("origin"),
                             request.value("host"))
                    .isEmpty();
    // A login is answered once its password is checked; the connection may be gone by then.
    auto responder = std::make_shared<QHttpServerResponder>(makeResponder(request, socket));
    // The responder can only be moved, while a std::function must be copyable, hence the shared
    // pointer. The QPointer turns null when the socket is destroyed, which may happen before a
    // login's reply is ready.
    m_api.Handle(FromServer(request, m_tls, m_trustedProxy), [responder, alive = QPointer(socket)](
                                                                 const WebReply& reply) {
        if (!alive)
            return;
        QHttpServerResponse response(reply.type, reply.body,
                                     static_cast<QHttpServerResponse::StatusCode>(reply.status));
        for (const auto& [name, value] : reply.headers)
            response.addHeader(name, value);
        // Moves the responder out, so the callback can answer once only.
        response.write(std::move(*responder));
    });
    return true;
}

void WebServer::missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) {
    makeResponder(request, socket).write(QHttpServerResponder::StatusCode::Forbidden);
}

void WebServer::OnWebSocket() {
    // Takes all that are waiting, so that one signal is enough for several connections.
    while (hasPendingWebSocketConnections()) {
        QWebSocket* socket = nextPendingWebSocketConnection().release();
        // Gone with the server, open or still closing.
        socket->setParent(this);
        const QNetworkRequest& upgrade = socket->request();
        // The session checked at the upgrade, unless it ended meanwhile.
        const QByteArray session = m_api.Watcher(
            upgrade.rawHeader("Cookie"), socket->origin().toUtf8(), upgrade.rawHeader("Host"));
        // Connected before the session is tested, so that a refused socket is deleted after its
        // close as well. Such a socket is not in m_watchers, nor is one Drop has taken out, hence
        // the test against end().
        connect(socket, &QWebSocket::disconnected, this, [this, socket] {
            const auto it = std::find_if(m_watchers.begin(), m_watchers.end(),
                                         [&](const Watcher& w) { return w.socket == socket; });
            if (it != m_watchers.end())
                m_watchers.erase(it);
            socket->deleteLater();
        });
        if (session.isEmpty()) {
            socket->close(QWebSocketProtocol::CloseCodePolicyViolated);
            continue;
        }
        m_watchers.append({socket, session});
        // Tells a new page the broker's state at once; Broadcast would tell it only of the next
        // change.
        socket->sendTextMessage(QString::fromUtf8(
            QJsonDocument(QJsonObject{{"type", "broker"}, {"connected", m_fleet.Connected()}})
                .toJson(QJsonDocument::Compact)));
    }
}

void WebServer::Broadcast(const QJsonObject& event) {
    const QString text = QString::fromUtf8(QJsonDocument(event).toJson(QJsonDocument::Compact));
    // Runs backwards because Drop removes the entry: dropping index 2 leaves 0 and 1 where they
    // were. The reference to the watcher is not used after a Drop.
    for (qsizetype i = m_watchers.size() - 1; i >= 0; --i) {
        const Watcher& watcher = m_watchers[i];
        // The backlog is tested first, so a page that has stopped reading is cut off at once and
        // not sent a close it would not read.
        if (watcher.socket->bytesToWrite() > kMostUnread)
            Drop(i, Ending::Behind);
        else if (!m_api.Sessions().Live(watcher.session))
            Drop(i, Ending::SessionOver);
        else
            watcher.socket->sendTextMessage(text);
    }
}

// Several pages may share one session, so the search goes on after a match.
void WebServer::EndSession(const QByteArray& session) {
    for (qsizetype i = m_watchers.size() - 1; i >= 0; --i)
        if (m_watchers[i].session == session)
            Drop(i, Ending::SessionOver);
}

void WebServer::Drop(qsizetype index, Ending why) {
    // Taken out of the list before it is closed: the disconnected handler then finds nothing to
    // erase, and the index of the loop that called stays right even if the signal comes during the
    // call.
    QWebSocket* socket = m_watchers.takeAt(index).socket;
    // What it has not read would never drain: let go at once.
    if (why == Ending::Behind)
        return socket->abort();
    // The timer set after this has the socket as its context, so it lapses if the page answers and
    // the socket is deleted in time.
    socket->close(QWebSocketProtocol::CloseCodePolicyViolated);
    // A page that does not answer the close is let go all the same.
    QTimer::singleShot(kCloseGrace, socket, &QWebSocket::abort);
}
