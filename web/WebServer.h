#pragma once

#include "web/WebApi.h"

#include <QAbstractHttpServer>
#include <QHostAddress>
#include <QList>
#include <QSslConfiguration>
#include <QTimer>

#include <chrono>
#include <optional>

class QWebSocket;

// The console's HTTP server: every request to the API, every body bounded, and the event
// socket (/api/events) on which each open page hears of every change of a screen and of the
// broker as it happens, for as long as the page's session lasts.
class WebServer final : public QAbstractHttpServer {
    Q_OBJECT
public:
    WebServer(WebApi& api, FleetView& fleet, SendRecord& record, QObject* parent = nullptr);

    // The port listened on, 0 when it cannot be; under TLS with `tls` set.
    quint16 Listen(const QHostAddress& address, quint16 port,
                   const std::optional<QSslConfiguration>& tls = std::nullopt);
    int Watchers() const { return static_cast<int>(m_watchers.size()); }
    // Requests from `proxy` are taken to come from the client its X-Forwarded-For names.
    void TrustProxy(const QHostAddress& proxy) { m_trustedProxy = proxy; }

    // What a page may fall behind by before its socket is closed: a page that reads nothing
    // holds no more of the server's memory than this (it opens again and reloads).
    static constexpr qint64 kMostUnread = 1024 * 1024;

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    // Only an upgrade to a WebSocket is ever left unhandled: one without a session.
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

private:
    struct Watcher {
        QWebSocket* socket;
        QByteArray session;
    };
    void OnWebSocket();
    void Broadcast(const QJsonObject& event);
    void EndSession(const QByteArray& session);
    enum class Ending { SessionOver, Behind };
    // Heard no more, closed, and deleted once the close is done.
    void Drop(qsizetype index, Ending why);
    static constexpr std::chrono::seconds kCloseGrace{5};

    WebApi& m_api;
    FleetView& m_fleet;
    QList<Watcher> m_watchers;
    QTimer m_sweep; // ends the sessions gone idle, and with them their pages' sockets
    bool m_tls = false;
    std::optional<QHostAddress> m_trustedProxy;
};
