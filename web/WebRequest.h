#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrlQuery>

// A request as the console's API takes it, free of the HTTP server's types, so that the API
// is driven alike by the server and by tests.
struct WebRequest {
    QByteArray method; // GET, POST, PUT, DELETE, ...
    QByteArray path;   // as sent, still percent-encoded, without the query
    QUrlQuery query;
    QByteArray body;
    QHash<QByteArray, QByteArray> headers; // names in lower case
    QString address;                       // the peer's
    bool tls = false;

    QByteArray Header(const char* name) const { return headers.value(QByteArray(name)); }
};

struct WebReply {
    int status = 200;
    QByteArray type = "application/json";
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;

    static WebReply Json(const QJsonObject& object, int status = 200) {
        return {
            status, "application/json", QJsonDocument(object).toJson(QJsonDocument::Compact), {}};
    }
    static WebReply Json(const QJsonArray& array) {
        return {200, "application/json", QJsonDocument(array).toJson(QJsonDocument::Compact), {}};
    }
    // A refusal with the system's words for it.
    static WebReply Error(int status, const QString& message, QJsonObject more = {}) {
        more["error"] = message;
        return Json(more, status);
    }
};
