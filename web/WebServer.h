#pragma once

#include "web/WebApi.h"

#include <QAbstractHttpServer>
#include <QHostAddress>
#include <QList>
#include <QSslConfiguration>

class QWebSocket;

// The console's HTTP server: every request to the API, every body bounded, and the event
// socket (/api/events) on which each open page hears of every change of a screen and of the
// broker as it happens.
class WebServer final : public QAbstractHttpServer {
    Q_OBJECT
public:
    WebServer(WebApi& api, FleetView& fleet, SendRecord& record, QObject* parent = nullptr);
    ~WebServer() override;

    // The port listened on, 0 when it cannot be; under TLS with `tls` set.
    quint16 Listen(const QHostAddress& address, quint16 port,
                   const std::optional<QSslConfiguration>& tls = std::nullopt);
    int Watchers() const { return static_cast<int>(m_watchers.size()); }

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    // Only an upgrade to a WebSocket is ever left unhandled: one without a session.
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

private:
    void OnWebSocket();
    void Broadcast(const QJsonObject& event);

    WebApi& m_api;
    FleetView& m_fleet;
    QList<QWebSocket*> m_watchers;
    bool m_tls = false;
};
