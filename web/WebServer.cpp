#include "web/WebServer.h"

#include "web/BodyGuard.h"

#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QHttpServerResponse>
#include <QSslServer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QWebSocket>

namespace {

// Every connection's bytes pass the guard before the server reads them.
class GuardedServer final : public QTcpServer {
public:
    using QTcpServer::QTcpServer;

protected:
    void incomingConnection(qintptr descriptor) override {
        auto* socket = new QTcpSocket(this);
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            return;
        }
        new BodyGuard(socket, WebApi::kMaxBody);
        addPendingConnection(socket);
    }
};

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

WebRequest FromServer(const QHttpServerRequest& request, bool tls) {
    WebRequest r;
    r.method = MethodName(request.method());
    r.path = request.url().path(QUrl::FullyEncoded).toUtf8();
    r.query = request.query();
    r.body = request.body();
    for (const auto& [name, value] : request.headers())
        r.headers.insert(name.toLower(), value);
    r.address = request.remoteAddress().toString();
    r.tls = tls;
    return r;
}

} // namespace

WebServer::WebServer(WebApi& api, FleetView& fleet, SendRecord& record, QObject* parent)
    : QAbstractHttpServer(parent), m_api(api), m_fleet(fleet) {
    connect(this, &QAbstractHttpServer::newWebSocketConnection, this, &WebServer::OnWebSocket);
    connect(&fleet, &FleetView::ScreenChanged, this,
            [this, &record](const QString& name, bool fresh) {
                const auto it = m_fleet.Screens().find(name);
                if (it == m_fleet.Screens().end())
                    return;
                if (record.OnStatus(name, it->second.status, !fresh))
                    Broadcast({{"type", "record"}});
                Broadcast({{"type", "screen"}, {"screen", m_api.ScreenJson(it->second)}});
            });
    connect(&fleet, &FleetView::BrokerChanged, this, [this](bool connected) {
        Broadcast({{"type", "broker"}, {"connected", connected}});
    });
}

WebServer::~WebServer() {
    qDeleteAll(m_watchers);
}

quint16 WebServer::Listen(const QHostAddress& address, quint16 port,
                          const std::optional<QSslConfiguration>& tls) {
    QTcpServer* server = nullptr;
    if (tls) {
        auto* ssl = new QSslServer(this);
        ssl->setSslConfiguration(*tls);
        connect(ssl, &QSslServer::startedEncryptionHandshake, ssl,
                [](QSslSocket* socket) { new BodyGuard(socket, WebApi::kMaxBody); });
        server = ssl;
        m_tls = true;
    } else {
        server = new GuardedServer(this);
    }
    if (!server->listen(address, port)) {
        delete server;
        return 0;
    }
    bind(server);
    return server->serverPort();
}

bool WebServer::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) {
    // An upgrade taken as handled, with nothing written, goes on to the WebSocket server; one
    // refused goes to missingHandler.
    if (request.value("upgrade").compare("websocket", Qt::CaseInsensitive) == 0)
        return request.url().path() == QLatin1String("/api/events") &&
               m_api.MayWatch(request.value("cookie"), request.value("origin"),
                              request.value("host"));
    const WebReply reply = m_api.Handle(FromServer(request, m_tls));
    QHttpServerResponse response(reply.type, reply.body,
                                 static_cast<QHttpServerResponse::StatusCode>(reply.status));
    for (const auto& [name, value] : reply.headers)
        response.addHeader(name, value);
    response.write(makeResponder(request, socket));
    return true;
}

void WebServer::missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) {
    makeResponder(request, socket).write(QHttpServerResponder::StatusCode::Forbidden);
}

void WebServer::OnWebSocket() {
    while (hasPendingWebSocketConnections()) {
        QWebSocket* socket = nextPendingWebSocketConnection().release();
        m_watchers.append(socket);
        connect(socket, &QWebSocket::disconnected, this, [this, socket] {
            m_watchers.removeOne(socket);
            socket->deleteLater();
        });
        socket->sendTextMessage(QString::fromUtf8(
            QJsonDocument(QJsonObject{{"type", "broker"}, {"connected", m_fleet.Connected()}})
                .toJson(QJsonDocument::Compact)));
    }
}

void WebServer::Broadcast(const QJsonObject& event) {
    const QString text = QString::fromUtf8(QJsonDocument(event).toJson(QJsonDocument::Compact));
    for (QWebSocket* socket : m_watchers)
        socket->sendTextMessage(text);
}
