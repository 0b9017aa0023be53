/*
 * Answers the console's HTTP requests: page files outside /api, JSON under it. Handle passes a
 * request to Answer, which picks the handler by the second path part and lets through only the
 * texts and the login without a session; the rest must first pass Refusal. A reply normally goes
 * back at once, but a login waits for its password check and is answered later from LoggedIn.
 * Accounts, lists, screens and the record belong to the caller; sessions, throttle and password
 * checks are the object's own.
 */
#include "web/WebApi.h"

#include "platform/MessageText.h"
#include "res/Strings.h"
#include "web/Secrets.h"

#include <QFile>
#include <QUrl>

namespace {

constexpr char kCookie[] = "barscreen_session";

// Split before decoding, so an encoded slash stays inside its part: "/api/lists/a%2Fb" gives
// "api", "lists" and "a/b". Empty parts are dropped, so doubled or trailing slashes make no
// difference.
QList<QString> PathParts(const QByteArray& path) {
    QList<QString> parts;
    for (const QByteArray& part : path.split('/'))
        if (!part.isEmpty())
            parts << QString::fromUtf8(QByteArray::fromPercentEncoding(part));
    return parts;
}

QByteArray CookieValue(const QByteArray& header, const char* name) {
    for (QByteArray pair : header.split(';')) {
        pair = pair.trimmed();
        // The first '=' ends the name, so a value may contain more of them; a pair with no name is
        // skipped. The first cookie of the name wins.
        const qsizetype equals = pair.indexOf('=');
        if (equals > 0 && pair.left(equals) == name)
            return pair.mid(equals + 1);
    }
    return {};
}

// The browser says where a request comes from; one from another site's page is refused. A
// script that names no origin is judged by its token alone.
bool SameOrigin(const QByteArray& origin, const QByteArray& host) {
    if (origin.isEmpty())
        return true;
    const QUrl url(QString::fromLatin1(origin));
    QString authority = url.host();
    if (url.port() != -1)
        authority += ':' + QString::number(url.port());
    return url.isValid() && !host.isEmpty() &&
           authority.compare(QString::fromLatin1(host), Qt::CaseInsensitive) == 0;
}

// Methods other than these two need the session's token and, for most paths, a higher role, so a
// GET handler must not change anything.
bool IsChange(const QByteArray& method) {
    return method != "GET" && method != "HEAD";
}

std::optional<QJsonObject> BodyObject(const QByteArray& body) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

// Whether the browser prefers English to Chinese: the language of highest weight that is one
// of the two, Chinese when none is.
bool PrefersEnglish(const QByteArray& acceptLanguage) {
    // The best weight so far for each language. "en-US,zh;q=0.8" sets en to 1, and zh at 0.8
    // cannot pass it, so English is chosen. A weight of 0 never counts, and with neither language
    // named both stay 0, which gives Chinese.
    double zh = 0, en = 0;
    for (const QByteArray& item : acceptLanguage.split(',')) {
        const QList<QByteArray> parts = item.trimmed().split(';');
        const QByteArray tag = parts[0].trimmed().toLower();
        double weight = 1;
        for (const QByteArray& p : parts.mid(1))
            if (p.trimmed().startsWith("q="))
                weight = p.trimmed().mid(2).toDouble();
        // Earlier items win a tie, as the browser lists them by preference.
        if (tag.startsWith("zh") && weight > zh && weight > en)
            zh = weight;
        else if (tag.startsWith("en") && weight > en && weight > zh)
            en = weight;
    }
    return en > zh;
}

// Must be called once on every path that ends in done: Handle does it for immediate replies, the
// login's callback for late ones. no-store matters because replies carry the session's token.
void AddSecurityHeaders(WebReply& reply) {
    reply.headers += {{"X-Content-Type-Options", "nosniff"},
                      {"Referrer-Policy", "same-origin"},
                      {"Content-Security-Policy",
                       "default-src 'self'; img-src 'self' blob:; frame-ancestors 'none'"},
                      {"Cache-Control", "no-store"}};
}

} // namespace

WebApi::WebApi(const UsersFile& users, ListLibrary& lists, FleetView& fleet, SendRecord& record,
               const DotFont& font, Setup setup)
    : m_users(users), m_lists(lists), m_fleet(fleet), m_record(record), m_font(font),
      m_setup(setup), m_sessions(setup.idle), m_checks(setup.verify) {}

void WebApi::Handle(const WebRequest& request, const Reply& done) {
    // Nothing returned means that Login has given done to the password check, which answers later;
    // calling done here too would answer twice.
    if (std::optional<WebReply> reply = Answer(request, done)) {
        AddSecurityHeaders(*reply);
        done(*reply);
    }
}

// The order of the tests is the access rule: whatever is answered above the call to Refusal is
// open to anyone, so a new handler belongs below it.
std::optional<WebReply> WebApi::Answer(const WebRequest& request, const Reply& done) {
    if (request.body.size() > kMaxBody)
        return WebReply::Error(413, Text(str::kWebTooLarge));
    const QList<QString> parts = PathParts(request.path);
    if (parts.isEmpty() || parts[0] != QLatin1String("api"))
        return request.method == "GET" ? Asset(request.path)
                                       : WebReply::Error(405, Text(str::kWebNoSuchThing));
    const QString what = parts.value(1);
    const bool change = IsChange(request.method);
    Caller caller;
    // Open without a session, as the page needs its words before anyone has logged in.
    if (what == QLatin1String("texts") && !change)
        return Texts(request);
    // A login has no session or token yet, so the origin is the only thing that can be checked
    // here.
    if (what == QLatin1String("session") && request.method == "POST") {
        if (!SameOrigin(request.Header("origin"), request.Header("host")))
            return WebReply::Error(403, Text(str::kWebForeignOrigin));
        return Login(request, done);
    }
    // The accounts need an admin even to be read. Other changes need an operator, except for the
    // session, check and preview, so a viewer can still log out: DELETE session needs Viewer, POST
    // publish needs Operator.
    const Role needed = what == QLatin1String("users") ? Role::Admin
                        : change && what != QLatin1String("session") &&
                                what != QLatin1String("check") && what != QLatin1String("preview")
                            ? Role::Operator
                            : Role::Viewer;
    if (std::optional<WebReply> refused = Refusal(request, caller, change, needed))
        return *refused;

    // Stays empty for a change of another content type. Handlers called through json then answer
    // 400, while Lists gets the request itself and is reached either way.
    std::optional<QJsonObject> body;
    if (change && request.Header("content-type").startsWith("application/json")) {
        body = BodyObject(request.body);
        if (!body)
            return WebReply::Error(400, Text(str::kWebNotJson));
    }
    const auto json = [&](auto handler) {
        return body ? handler(*body) : WebReply::Error(400, Text(str::kWebNotJson));
    };
    if (what == QLatin1String("session")) {
        if (request.method == "DELETE") {
            // caller.session points at the session removed here and must not be used after this.
            m_sessions.Close(caller.id);
            return WebReply::Json(QJsonObject{});
        }
        return SessionInfo(caller);
    }
    if (what == QLatin1String("screens") && !change)
        return Screens();
    // Reads and changes both go to Lists; the role each needs was settled above.
    if (what == QLatin1String("lists"))
        return Lists(request, parts);
    if (what == QLatin1String("check") && request.method == "POST")
        return json([&](const QJsonObject& b) { return Check(b); });
    if (what == QLatin1String("preview") && request.method == "POST")
        return json([&](const QJsonObject& b) { return Preview(b); });
    if (what == QLatin1String("publish") && request.method == "POST")
        return json([&](const QJsonObject& b) { return Publish(b, caller); });
    for (const char* command : {"live", "insert", "reset"})
        if (what == QLatin1String(command) && request.method == "POST")
            return json([&](const QJsonObject& b) { return Message(command, b, caller); });
    if (what == QLatin1String("record") && !change)
        return WebReply::Json(m_record.ToJson());
    if (what == QLatin1String("users") && !change)
        return Users();
    // A known name with the wrong method ends here too: GET /api/publish is a 404, not a 405.
    return WebReply::Error(404, Text(str::kWebNoSuchThing));
}

// Fills in caller and returns the refusal, or nothing when the request may go on. The session
// comes first, since the token and the role are both read from it; a request refused for either
// has still renewed the session.
std::optional<WebReply> WebApi::Refusal(const WebRequest& request, Caller& caller, bool change,
                                        Role needed) {
    caller.id = CookieValue(request.Header("cookie"), kCookie);
    caller.session = caller.id.isEmpty() ? nullptr : m_sessions.Use(caller.id);
    if (!caller.session)
        return WebReply::Error(401, Text(str::kWebNoSession));
    // A change needs both: an origin that does not differ from the host, and the session's own
    // token in a header, compared in constant time.
    if (change && (!SameOrigin(request.Header("origin"), request.Header("host")) ||
                   !secrets::Same(request.Header("x-csrf-token"), caller.session->csrf)))
        return WebReply::Error(403, Text(str::kWebNoToken));
    // Relies on the order of enum Role: Viewer is below Operator, which is below Admin.
    if (caller.session->role < needed)
        return WebReply::Error(403, Text(str::kWebNotAllowed));
    return std::nullopt;
}

std::optional<WebReply> WebApi::Login(const WebRequest& request, const Reply& done) {
    const std::optional<QJsonObject> body = BodyObject(request.body);
    if (!body)
        return WebReply::Error(400, Text(str::kWebNotJson));
    const QString name = body->value("user").toString();
    const QByteArray password = body->value("password").toString().toUtf8();
    // Turned away before any hashing, and not counted as another failure, so asking early does not
    // lengthen the wait.
    if (const int wait = m_throttle.WaitSeconds(name, request.address)) {
        WebReply reply = WebReply::Error(429, QString::asprintf(str::kWebLoginWait, wait));
        reply.headers.append(qMakePair(QByteArray("Retry-After"), QByteArray::number(wait)));
        return reply;
    }
    const User* user = m_users.Find(name);
    // An unknown name goes on with an empty hash, which makes the check spend the same work and
    // then fail, rather than answering sooner.
    const QByteArray hash = user ? user->hash : QByteArray();
    const QString address = request.address;
    const bool tls = request.tls;
    // The callback holds copies of what it needs, as the request is only a reference and Handle
    // returns before the check ends.
    const bool started =
        m_checks.Start(hash, password, [this, done, name, hash, address, tls](bool matches) {
            WebReply reply = LoggedIn(name, hash, matches, address, tls);
            AddSecurityHeaders(reply);
            done(reply);
        });
    // The queue was full and nothing was checked, so this try is not counted against the account
    // or address.
    if (!started) {
        WebReply reply = WebReply::Error(503, Text(str::kWebLoginBusy));
        reply.headers.append(qMakePair(QByteArray("Retry-After"), QByteArray("1")));
        return reply;
    }
    // Counted as a failure until it succeeds, so that tries made at once are slowed as those
    // made one after another.
    m_throttle.Failed(name, address);
    return std::nullopt;
}

WebReply WebApi::LoggedIn(const QString& name, const QByteArray& checked, bool matches,
                          const QString& address, bool tls) {
    // The account as it is now: removed or given another password while its check ran, the
    // login fails.
    const User* user = m_users.Find(name);
    // Each hash has its own salt, so even setting the same password again during the check changes
    // it and fails this login. All three cases give the same answer, so the reply does not tell
    // whether the name exists.
    if (!matches || !user || user->hash != checked) {
        m_throttle.CheckFailed(name, address);
        return WebReply::Error(401, Text(str::kWebWrongPassword));
    }
    // Takes back the failure that Login counted in advance.
    m_throttle.Succeeded(name, address);
    const QByteArray id = m_sessions.Open(user->name, user->role);
    Caller caller{m_sessions.Use(id), id};
    WebReply reply = SessionInfo(caller);
    // HttpOnly keeps the id from the page's scripts; they get the token from the reply's body
    // instead. With no lifetime given, the browser drops the cookie when its own session ends, and
    // the idle limit rules here.
    QByteArray cookie = QByteArray(kCookie) + '=' + id + "; Path=/; HttpOnly; SameSite=Strict";
    // Not set on plain HTTP unless the setup asks for it, since browsers do not send a Secure
    // cookie back over such a connection.
    if (m_setup.secureCookie || tls)
        cookie += "; Secure";
    reply.headers.append(qMakePair(QByteArray("Set-Cookie"), cookie));
    return reply;
}

// Needs a caller whose session is set, as it is after Refusal or a successful login.
WebReply WebApi::SessionInfo(const Caller& caller) const {
    return WebReply::Json(QJsonObject{{"user", caller.session->user},
                                      {"role", RoleName(caller.session->role)},
                                      {"csrf", QString::fromLatin1(caller.session->csrf)}});
}

QByteArray WebApi::Watcher(const QByteArray& cookie, const QByteArray& origin,
                           const QByteArray& host) {
    const QByteArray id = CookieValue(cookie, kCookie);
    // Use comes last, so a request from a foreign origin does not renew the session. An empty
    // result means refused.
    return !id.isEmpty() && SameOrigin(origin, host) && m_sessions.Use(id) ? id : QByteArray();
}

QJsonObject WebApi::ScreenJson(const FleetView::Screen& s) const {
    QJsonArray failed;
    for (const int n : s.status.failed)
        failed.append(n);
    QJsonObject json{{"name", s.name.Text()},
                     {"site", s.name.site},
                     {"screen", s.name.screen},
                     {"reported", s.reported},
                     {"online", s.status.online},
                     {"digest", s.status.digest},
                     {"published", s.published},
                     {"holds", !s.published.isEmpty() && s.status.digest == s.published},
                     {"command", s.status.command},
                     {"result", s.status.result},
                     {"message", s.status.message},
                     {"reason", s.status.reason},
                     {"failed", failed},
                     {"time", s.status.time},
                     {"clock", s.status.clock},
                     {"clockRefused", s.status.clockRefused},
                     {"seen", s.seen.toString(Qt::ISODate)}};
    // Matched by the digest the screen reports, not by what was published last, so the name is
    // that of the list it really holds. Without a matching entry the field is left out.
    if (const SendRecord::Entry* sent = m_record.LastList(s.name.Text(), s.status.digest))
        json["list"] = QJsonObject{{"name", sent->what}, {"by", sent->user}, {"when", sent->time}};
    return json;
}

WebReply WebApi::Screens() const {
    QJsonArray screens;
    for (const auto& [name, screen] : m_fleet.Screens())
        screens.append(ScreenJson(screen));
    return WebReply::Json(QJsonObject{{"broker", m_fleet.Connected()}, {"screens", screens}});
}

WebReply WebApi::Texts(const WebRequest& request) const {
    const bool english = PrefersEnglish(request.Header("accept-language"));
    QJsonObject texts;
    // One language for the whole reply, with each text under its key.
    for (const str::PageText& text : str::kWebPage)
        texts[QLatin1String(text.key)] = QString::fromUtf8(english ? text.en : text.zh);
    return WebReply::Json(QJsonObject{{"lang", english ? "en" : "zh-CN"}, {"texts", texts}});
}

WebReply WebApi::Asset(const QByteArray& path) const {
    // The path is only a key into this table and never becomes a file name, so anything but an
    // exact match is a 404, "/index.html" included. The files are Qt resources built into the
    // program.
    static const QHash<QByteArray, QPair<QString, QByteArray>> assets = {
        {"/", {":/web/index.html", "text/html; charset=utf-8"}},
        {"/app.js", {":/web/app.js", "text/javascript; charset=utf-8"}},
        {"/style.css", {":/web/style.css", "text/css; charset=utf-8"}},
    };
    const auto it = assets.find(path);
    QFile file(it == assets.end() ? QString() : it->first);
    if (it == assets.end() || !file.open(QIODevice::ReadOnly))
        return WebReply::Error(404, Text(str::kWebNoSuchThing));
    return {200, it->second, file.readAll(), {}};
}

WebReply WebApi::Users() const {
    QJsonArray users;
    for (const auto& [name, user] : m_users.All())
        users.append(QJsonObject{{"name", name}, {"role", RoleName(user.role)}});
    return WebReply::Json(users);
}
