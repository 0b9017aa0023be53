// barscreen-web's server in process: its API as a browser or a script calls it, its sessions,
// checks and library, and, against a broker of the test's own with agents and simulated
// screens, its view of the fleet and its sending.
#include "fleet/ListDigest.h"
#include "fleet/ListMessage.h"
#include "fleet/MqttClient.h"
#include "fleet/ScheduleMessage.h"
#include "sim/picture/EntryPicture.h"
#include "sim/screen/DotFont.h"
#include "support/CliRun.h"
#include "support/FleetRig.h"
#include "support/Loopback.h"
#include "support/Mosquitto.h"
#include "web/BodyGuard.h"
#include "web/ClientAddress.h"
#include "web/FleetView.h"
#include "web/ListLibrary.h"
#include "web/LoginThrottle.h"
#include "web/Secrets.h"
#include "web/SendRecord.h"
#include "web/Sessions.h"
#include "web/UsersWatch.h"
#include "web/WebApi.h"
#include "web/WebOptions.h"
#include "web/WebServer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QSemaphore>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QWebSocket>

#include <gtest/gtest.h>

#include <functional>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Seconds a wait may last before it counts as failed. A condition that comes true returns at once,
// so a passing test doesn't pay for the large bound.
constexpr int kWait = 120;
const QByteArray kHost = "console.test:8080";

// The servers and sockets under test run on this thread's event loop, so a wait has to turn the
// loop: a sleep would stop the very reply being waited for. The condition is read before any event
// is handled and once more after the deadline, so a change made by the last events still counts.
bool WaitFor(const std::function<bool()>& done, int seconds = kWait) {
    QDeadlineTimer deadline(seconds * 1000);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

// The API's reply once it has come: a login's after its password is checked on a thread.
WebReply Answer(WebApi& api, const WebRequest& request) {
    // The slot is shared with the callback rather than captured by reference: if the wait gives up
    // first, a reply that comes late still has somewhere to be written.
    auto reply = std::make_shared<std::optional<WebReply>>();
    api.Handle(request, [reply](const WebReply& r) { *reply = r; });
    EXPECT_TRUE(WaitFor([&] { return reply->has_value(); }));
    // Status 0 stands for no reply in time. It equals no HTTP status a test expects, so the
    // caller's own check fails as well.
    return reply->value_or(WebReply{0, {}, {}, {}});
}

// A body that is no JSON, or whose top level is an array, gives an empty object, and lookups in it
// give empty strings, 0 or false. Replies that are arrays, as /api/record's is, have to be parsed
// by the test itself.
QJsonObject JsonOf(const WebReply& reply) {
    return QJsonDocument::fromJson(reply.body).object();
}

// Header names match whatever their case. The first match is returned, and a missing header looks
// the same as an empty one.
QByteArray HeaderOf(const WebReply& reply, const QByteArray& name) {
    for (const auto& [key, value] : reply.headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

// An open page's event socket on the console at `port`, with a session's cookie.
std::unique_ptr<QWebSocket> OpenPage(quint16 port, const QByteArray& cookie, QByteArray from = {}) {
    // Unless `from` names another site, the socket claims the origin of the server it connects to,
    // as a page served from there would.
    const QString origin = QStringLiteral("http://127.0.0.1:%1").arg(port);
    auto socket = std::make_unique<QWebSocket>(from.isEmpty() ? origin : QString::fromLatin1(from));
    QNetworkRequest request(QUrl(QString(origin).replace("http", "ws") + "/api/events"));
    if (!cookie.isEmpty())
        request.setRawHeader("Cookie", cookie);
    // open returns before the handshake is done; it goes on in the event loop. Callers must wait
    // for the server's Watchers count or the connected signal before they rely on the page being
    // there.
    socket->open(request);
    return socket;
}

// What a signed-in browser sends with each request.
struct Login {
    // Just "name=value", cut from Set-Cookie without its attributes, ready to go back in a Cookie
    // header.
    QByteArray cookie;
    // The session's token from the login reply, sent as x-csrf-token. It belongs to one session:
    // another session's token is refused with 403.
    QByteArray csrf;
};

// Runs the API without sockets: Call builds a WebRequest, hands it to the API in `served` and
// waits for the reply. googletest makes a new fixture for each test, so lists, record, sessions
// and failed logins start empty, while the accounts in s_users are shared and must not be changed
// by a test.
class Console : public ::testing::Test {
protected:
    // Runs once for each suite built on this fixture, so again for ConsoleFleet, where Set is
    // given the same three names. The password is the name with "-pw" added, "olga-pw" for olga,
    // and SignIn counts on that.
    static void SetUpTestSuite() {
        ASSERT_TRUE(secrets::Init());
        // One hash a role, made once: each takes a tenth of a second and 64 MiB.
        for (const auto& [name, role] :
             {std::pair{"olga", Role::Operator}, std::pair{"vera", Role::Viewer},
              std::pair{"adam", Role::Admin}})
            s_users.Set({name, role, secrets::HashPassword(QByteArray(name) + "-pw")});
    }

    void SetUp() override { ASSERT_TRUE(font.Load(DotFont::kDefaultPath, fontError)); }

    // Without a login the request carries neither cookie nor token. The content type is set only
    // when there is a body, so it has no effect on a plain GET.
    WebReply Call(const QByteArray& method, const QByteArray& path, const QByteArray& body = {},
                  const Login* login = nullptr, QByteArray type = "application/json",
                  QHash<QByteArray, QByteArray> headers = {}) {
        WebRequest r;
        r.method = method;
        // The query is split off as the HTTP server would do it:
        // "/api/lists/news/convert?width=10" gives the path up to "convert" and the query
        // "width=10". The path keeps its percent signs, so that decoding "%2F" is left to the API
        // under test.
        const qsizetype question = path.indexOf('?');
        r.path = question < 0 ? path : path.left(question);
        if (question >= 0)
            r.query = QUrlQuery(QString::fromUtf8(path.mid(question + 1)));
        r.body = body;
        // Calls made this way share one address, so wrong passwords within a test add up against
        // it, whichever account they name.
        r.address = QStringLiteral("127.0.0.1");
        // The caller's headers go in first: host, content type and cookie then replace entries of
        // the same name, while a token the caller gave is kept.
        r.headers = headers;
        r.headers.insert("host", kHost);
        if (!body.isEmpty())
            r.headers.insert("content-type", type);
        if (login) {
            // Another cookie stands in front, as a browser may send several, so the API has to
            // find the session's among them.
            r.headers.insert("cookie", "theme=dark; " + login->cookie);
            // A Login with an empty csrf still sends the header, with an empty value; the case of
            // a change without the token relies on that.
            if (!headers.contains("x-csrf-token"))
                r.headers.insert("x-csrf-token", login->csrf);
        }
        // Goes to `served` and not to `api`, so a test with a second API must point `served` at it
        // before it signs in or calls.
        return Answer(*served, r);
    }
    // For JSON bodies with a login. Bodies that must be malformed go through the other overload,
    // which sends its bytes untouched.
    WebReply Call(const QByteArray& method, const QByteArray& path, const QJsonObject& body,
                  const Login& login) {
        return Call(method, path, QJsonDocument(body).toJson(), &login);
    }

    // Opens a new session at each call, even for a user who has one already, so two calls give two
    // independent logins of one account. Works for olga, vera and adam, whose passwords follow the
    // rule above.
    Login SignIn(const char* user) {
        const WebReply reply =
            Call("POST", "/api/session",
                 QJsonDocument(QJsonObject{{"user", user}, {"password", QString(user) + "-pw"}})
                     .toJson());
        EXPECT_EQ(reply.status, 200) << reply.body.toStdString();
        const QByteArray cookie = HeaderOf(reply, "Set-Cookie");
        // "barscreen_session=...; HttpOnly; ..." is cut at the first semicolon, which leaves what
        // a browser would send back.
        return {cookie.left(cookie.indexOf(';')), JsonOf(reply)["csrf"].toString().toLatin1()};
    }

    // A list in the page's JSON: one program a text, each character of colour `colour`.
    static QJsonObject ListJson(const QStringList& texts, int colour = 0) {
        QJsonArray programs;
        for (const QString& text : texts) {
            QJsonArray colours;
            // Colours are counted by code point and not by QString's UTF-16 units: "emoji 😀" is 8
            // units but 7 characters, so it gets 7 colours.
            for (qsizetype i = 0; i < text.toUcs4().size(); ++i)
                colours.append(colour);
            programs.append(QJsonObject{{"text", text}, {"colours", colours}, {"speed", 3}});
        }
        return {{"width", 128}, {"programs", programs}};
    }

    static inline UsersFile s_users;
    // Declared before the library and the record, whose paths are made from it. Members are built
    // in this order and destroyed in reverse, so the folder outlives both.
    QTemporaryDir dir;
    DotFont font;
    std::string fontError;
    // A folder below `dir` and not `dir` itself: a name that climbed out of the library would
    // leave a file directly in `dir`, where a test can look for it.
    ListLibrary lists{dir.filePath("lists")};
    SendRecord record{dir.filePath("record.json")};
    FleetView fleet;
    // Stands after the objects it is built from, so it is made once they exist and destroyed
    // before them.
    WebApi api{s_users, lists, fleet, record, font, {}};
    WebApi* served = &api; // the API that Call and SignIn go to
    CliRunner cli{BARSCREEN_CLI};
};

TEST_F(Console, LoginGivesAStrictHttpOnlyCookieAndAWrongPasswordIsRefused) {
    // Differs from the right password in the case of one letter.
    const WebReply wrong =
        Call("POST", "/api/session", R"({"user": "olga", "password": "olga-pW"})");
    EXPECT_EQ(wrong.status, 401);
    EXPECT_TRUE(HeaderOf(wrong, "Set-Cookie").isEmpty());
    // An unknown account gets the same 401 as a wrong password, so the status doesn't tell which
    // names exist.
    EXPECT_EQ(Call("POST", "/api/session", R"({"user": "nobody", "password": "x"})").status, 401);

    const WebReply good =
        Call("POST", "/api/session", R"({"user": "olga", "password": "olga-pw"})");
    ASSERT_EQ(good.status, 200);
    const QByteArray cookie = HeaderOf(good, "Set-Cookie");
    EXPECT_TRUE(cookie.contains("; HttpOnly")) << cookie.toStdString();
    EXPECT_TRUE(cookie.contains("; SameSite=Strict"));
    EXPECT_FALSE(cookie.contains("Secure")); // plain HTTP: a Secure cookie would never come back
    // 128 random bits, in hex.
    EXPECT_EQ(cookie.left(cookie.indexOf(';')).split('=')[1].size(), 32);
    EXPECT_EQ(JsonOf(good)["role"].toString(), "operator");
    EXPECT_FALSE(JsonOf(good)["csrf"].toString().isEmpty());

    // Built by hand because Call has no way to say that the request came over TLS. The same login
    // must then mark its cookie Secure.
    WebRequest overTls;
    overTls.method = "POST";
    overTls.path = "/api/session";
    overTls.body = R"({"user": "olga", "password": "olga-pw"})";
    overTls.tls = true;
    EXPECT_TRUE(HeaderOf(Answer(api, overTls), "Set-Cookie").contains("; Secure"));
}

TEST_F(Console, EachRequestIsHeldToItsSessionTokenOriginAndRole) {
    const Login olga = SignIn("olga");
    const Login vera = SignIn("vera");
    // An id of the right form that no login gave out, paired with a real token: the 401 must come
    // from the unknown session and not from the token.
    const Login stale{"barscreen_session=00112233445566778899aabbccddeeff", olga.csrf};
    const QByteArray list = QJsonDocument(ListJson({"abc"})).toJson();
    const Login noToken{olga.cookie, {}};
    const Login otherToken{olga.cookie, vera.csrf};
    // Each case breaks one rule and keeps the others, so its status shows which check answered.
    // 401 means there is no session; 403 means there is one, but its role, token or origin doesn't
    // allow the request.
    struct Case {
        const char* what;
        QByteArray method, path;
        const Login* login;
        QHash<QByteArray, QByteArray> headers;
        int status;
    } cases[] = {
        {"no session", "GET", "/api/screens", nullptr, {}, 401},
        {"an unknown session", "GET", "/api/screens", &stale, {}, 401},
        {"a viewer sees", "GET", "/api/screens", &vera, {}, 200},
        {"a viewer sends nothing", "POST", "/api/publish", &vera, {}, 403},
        {"a viewer edits nothing", "PUT", "/api/lists/a", &vera, {}, 403},
        {"a change without the token", "PUT", "/api/lists/a", &noToken, {}, 403},
        {"another session's token", "PUT", "/api/lists/a", &otherToken, {}, 403},
        {"a change from another site",
         "PUT",
         "/api/lists/a",
         &olga,
         {{"origin", "http://evil.test:8080"}},
         403},
        {"a change from the page",
         "PUT",
         "/api/lists/a",
         &olga,
         {{"origin", "http://" + kHost}},
         200},
        {"only an admin sees the accounts", "GET", "/api/users", &olga, {}, 403},
    };
    // The same list body goes with each case, even where it is no proper body for the path. A
    // viewer's publish still gives 403 and not 400, so the role is checked before the body is
    // looked at.
    for (const Case& c : cases)
        EXPECT_EQ(Call(c.method, c.path, list, c.login, "application/json", c.headers).status,
                  c.status)
            << c.what;
    // Without a session this is 401, where olga's session above got 403: who is asking is settled
    // before what they may do.
    EXPECT_EQ(Call("GET", "/api/users", {}, nullptr).status, 401);
    const Login adam = SignIn("adam");
    const WebReply users = Call("GET", "/api/users", {}, &adam);
    EXPECT_EQ(users.status, 200);
    EXPECT_FALSE(users.body.contains("argon2")); // never a hash, let alone a password

    // A login from another site's page is refused before the password is tried.
    EXPECT_EQ(Call("POST", "/api/session", R"({"user": "olga", "password": "olga-pw"})", nullptr,
                   "application/json", {{"origin", "http://evil.test"}})
                  .status,
              403);
    // Logged out, the cookie opens nothing.
    EXPECT_EQ(Call("DELETE", "/api/session", {}, &olga).status, 200);
    // The browser may still hold the cookie, so the session itself has to be gone on the server.
    EXPECT_EQ(Call("GET", "/api/screens", {}, &olga).status, 401);
}

TEST_F(Console, ThePageIsInChineseUnlessTheBrowserPrefersEnglish) {
    // The language with the highest weight among those offered wins. In "en;q=0.5,zh-TW;q=0.8"
    // Chinese wins by 0.8 to 0.5 and zh-TW is answered with zh-CN; in "de-DE,en;q=0.7" German is
    // not offered, so English wins despite its lower weight. With neither, or no header, the
    // answer is Chinese.
    const struct {
        QByteArray accept;
        const char* lang;
    } cases[] = {{"", "zh-CN"},
                 {"en-US,en;q=0.9", "en"},
                 {"zh-CN,zh;q=0.9,en;q=0.8", "zh-CN"},
                 {"en;q=0.5,zh-TW;q=0.8", "zh-CN"},
                 {"de-DE,en;q=0.7", "en"},
                 {"fr", "zh-CN"}};
    for (const auto& c : cases) {
        // Asked for without a login, since the login page needs its texts before there is a
        // session.
        const QJsonObject texts =
            JsonOf(Call("GET", "/api/texts", {}, nullptr, {}, {{"accept-language", c.accept}}));
        EXPECT_EQ(texts["lang"].toString(), c.lang) << c.accept.toStdString();
        // One known text is compared too, so that a reply naming the right language with the other
        // one's words would fail.
        EXPECT_EQ(texts["texts"].toObject()["send"].toString(),
                  QString::fromUtf8(QByteArray(c.lang) == "en" ? "Send to the selected screens"
                                                               : "发送到选中的屏"));
    }
}

TEST(Sessions, ExpireAfterTheIdleTimeButNotWhileUsed) {
    ASSERT_TRUE(secrets::Init());
    // The store reads the time through the function it is given, so the test moves `now` forward
    // and half an hour passes without waiting.
    auto now = std::chrono::steady_clock::time_point{};
    SessionStore sessions(std::chrono::minutes(30), [&] { return now; });
    const QByteArray id = sessions.Open("olga", Role::Operator);
    const QByteArray other = sessions.Open("vera", Role::Viewer);
    EXPECT_NE(id, other);
    for (int i = 0; i < 4; ++i) { // used every 20 minutes: kept for 80
        now += std::chrono::minutes(20);
        // Use both looks a session up and restarts its idle time: uses at 20, 40, 60 and 80
        // minutes leave no gap longer than 20, below the limit of 30.
        ASSERT_NE(sessions.Use(id), nullptr) << i;
    }
    EXPECT_EQ(sessions.Use(other), nullptr); // idle for 80
    // The last use was at minute 80, so at 111 the session has been idle for 31 minutes, one more
    // than allowed.
    now += std::chrono::minutes(31);
    EXPECT_EQ(sessions.Use(id), nullptr);
}

// A page whose session ends is closed and hears nothing more: logged out, idle too long, its
// account removed from the users file or given another role.
TEST_F(Console, AnOpenPageIsClosedWhenItsSessionEnds) {
    // The accounts go to a file because the watch follows a path; `users` is the copy loaded from
    // it that both APIs here answer from.
    const QString path = dir.filePath("users");
    QString error;
    ASSERT_TRUE(s_users.Save(path, error));
    UsersFile users;
    ASSERT_TRUE(users.Load(path, error));
    WebApi followed{users, lists, fleet, record, font, {}};
    // Given the sessions of `followed` alone, so a page on `idle` can't be closed by a change to
    // the file, only by its idle time of two seconds.
    UsersWatch watch(path, users, followed.Sessions(), [](const QString&) {});
    WebApi idle{users, lists, fleet, record, font, {false, std::chrono::seconds(2)}};
    WebServer server(followed, fleet, record);
    WebServer idleServer(idle, fleet, record);
    // Port 0 lets the system pick a free port, which Listen returns; a return of 0 means that it
    // failed.
    const quint16 port = server.Listen(QHostAddress::LocalHost, 0);
    const quint16 idlePort = idleServer.Listen(QHostAddress::LocalHost, 0);
    ASSERT_TRUE(port != 0 && idlePort != 0);

    // Kept behind a unique_ptr because the socket's handlers hold a plain pointer to the page: the
    // vector may move its elements as it grows, but the pages stay where they are.
    struct Page {
        const char* who;
        Login login;
        std::unique_ptr<QWebSocket> socket;
        QStringList heard;
        bool opened = false;
        bool ended = false;
    };
    std::vector<std::unique_ptr<Page>> pages;
    // Signs in at the API behind the port the socket will connect to. Sessions belong to one API,
    // so a cookie from `followed` would mean nothing to `idle`.
    const auto open = [&](const char* who, WebApi& to, quint16 at) {
        served = &to;
        auto page = std::make_unique<Page>(Page{who, SignIn(who), nullptr, {}});
        page->socket = OpenPage(at, page->login.cookie);
        Page* p = page.get();
        QObject::connect(p->socket.get(), &QWebSocket::textMessageReceived,
                         [p](const QString& text) { p->heard << text; });
        QObject::connect(p->socket.get(), &QWebSocket::connected, [p] { p->opened = true; });
        QObject::connect(p->socket.get(), &QWebSocket::disconnected, [p] { p->ended = true; });
        pages.push_back(std::move(page));
        return p;
    };
    // loggedOut and sameUser are two sessions of one account. Logging out the first must leave the
    // second open, which the end of the test checks.
    Page* loggedOut = open("olga", followed, port);
    Page* sameUser = open("olga", followed, port);
    Page* removed = open("vera", followed, port);
    Page* demoted = open("adam", followed, port);
    Page* idled = open("olga", idle, idlePort);
    // Four and not five, as the fifth page is on idleServer. `opened` stays true once set, so the
    // wait holds even if the idle page has already been closed by then.
    ASSERT_TRUE(WaitFor([&] {
        return server.Watchers() == 4 &&
               std::all_of(pages.begin(), pages.end(), [](auto& p) { return p->opened; });
    }));
    const auto closed = [&](std::initializer_list<const Page*> which) {
        return WaitFor([&] {
            return std::all_of(which.begin(), which.end(), [](const Page* p) { return p->ended; });
        });
    };

    // The last page opened left `served` at `idle`, where the logout's session would be unknown.
    served = &followed;
    EXPECT_EQ(Call("DELETE", "/api/session", {}, &loggedOut->login).status, 200);
    EXPECT_TRUE(closed({loggedOut}));
    // A copy, as s_users serves the tests that follow. adam keeps his hash, so his role is all
    // that changes.
    UsersFile changed = s_users;
    changed.Set({"adam", Role::Operator, s_users.Find("adam")->hash});
    // Built anew from the accounts to keep, which leaves out vera. One save thus carries both
    // changes: vera removed and adam given another role.
    UsersFile withoutVera;
    for (const auto& [name, user] : changed.All())
        if (name != QLatin1String("vera"))
            withoutVera.Set(user);
    ASSERT_TRUE(withoutVera.Save(path, error));
    EXPECT_TRUE(closed({removed, demoted}));
    // The cookies must stop working too, not just the sockets: otherwise a page could reload and
    // go on with its old role.
    EXPECT_EQ(Call("GET", "/api/screens", {}, &removed->login).status, 401);
    EXPECT_EQ(Call("GET", "/api/screens", {}, &demoted->login).status, 401);
    // Unused for longer than the idle time, though its page stays open.
    EXPECT_TRUE(closed({idled}));
    EXPECT_EQ(idleServer.Watchers(), 0);

    // Messages from before the sessions ended are dropped, so that whatever is heard from here on
    // comes from the event below.
    for (const auto& page : pages)
        page->heard.clear();
    // The fleet isn't started in this test; its signal is raised by hand to make the servers send
    // one event to their pages.
    emit fleet.BrokerChanged(true);
    // Waiting for the page that is still open gives the check below its meaning: the event has
    // gone out by the time the closed pages are found silent.
    ASSERT_TRUE(WaitFor([&] { return !sameUser->heard.isEmpty(); }));
    EXPECT_FALSE(sameUser->ended);
    EXPECT_EQ(server.Watchers(), 1);
    for (const Page* page : {loggedOut, removed, demoted, idled})
        EXPECT_TRUE(page->heard.isEmpty()) << page->who;
}

// A page that reads nothing is closed once it falls too far behind, and holds no more of the
// server's memory than that.
TEST_F(Console, APageThatReadsNothingIsClosedOnceTooFarBehind) {
    WebServer server(api, fleet, record);
    const quint16 port = server.Listen(QHostAddress::LocalHost, 0);
    ASSERT_NE(port, 0);
    const Login olga = SignIn("olga");
    // A second page that does read, to show that the server drops the slow one alone.
    auto reading = OpenPage(port, olga.cookie);
    int heard = 0;
    QObject::connect(reading.get(), &QWebSocket::textMessageReceived, [&] { ++heard; });
    // Waited for before the next client connects, so that a count of 2 later means the silent
    // client has been let in.
    ASSERT_TRUE(WaitFor([&] { return server.Watchers() == 1; }));

    // A client that upgrades and then never reads a byte.
    const int stuck = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(stuck, 0);
    // A small receive buffer, set before connecting, keeps the kernel from taking in much for this
    // client, so that what it doesn't read piles up in the server, where the bound is.
    const int small = 4096;
    ::setsockopt(stuck, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // A plain socket is used because QWebSocket would read by itself. connect succeeds before the
    // server has accepted: the kernel completes it from the listen queue, so the blocked event
    // loop is no obstacle.
    ASSERT_EQ(::connect(stuck, reinterpret_cast<sockaddr*>(&to), sizeof to), 0);
    // The upgrade request written out by hand, with the session's cookie so that the server takes
    // it for a page. Its answer is left unread like the rest.
    const QByteArray upgrade =
        "GET /api/events HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(port) +
        "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
        "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
        "Sec-WebSocket-Version: 13\r\nCookie: " +
        olga.cookie + "\r\n\r\n";
    ASSERT_EQ(::write(stuck, upgrade.constData(), upgrade.size()), upgrade.size());
    ASSERT_TRUE(WaitFor([&] { return server.Watchers() == 2; }));

    // Far more than the bound and the kernel's buffers together.
    constexpr int kMostEvents = 2'000'000;
    int sent = 0;
    // Events go out a thousand at a time, with the loop turned in between so that the reading page
    // can keep up and the server can close the other. The state alternates: event 1 says false,
    // event 2 true.
    while (server.Watchers() == 2 && sent < kMostEvents) {
        for (int i = 0; i < 1000; ++i)
            emit fleet.BrokerChanged(++sent % 2 == 0);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    ::close(stuck);
    // One watcher left means that the page that reads was kept.
    EXPECT_EQ(server.Watchers(), 1) << sent << " events sent";
    // Tells the two ways out of the loop apart: staying below the limit shows that the client was
    // dropped, not that the events ran out.
    EXPECT_LT(sent, kMostEvents);
    // The page that reads goes on hearing.
    EXPECT_TRUE(WaitFor([&] { return heard >= sent; })) << heard << " of " << sent;
}

// Logins are checked off the event loop, a few at once: the server answers other requests
// meanwhile, and a flood of logins is refused beyond what may wait.
TEST_F(Console, TheServerAnswersOthersWhileAPasswordIsChecked) {
    // `checking` counts the password checks that have begun, and `release` holds them until the
    // test lets one go. Both are declared before `slow`, whose checks use them from another
    // thread, so they outlive it.
    QSemaphore checking, release;
    // The check given here reports that it has begun, then waits to be released before it verifies
    // for real. The wait ends by itself after 20 seconds, so a failing test can't leave the thread
    // blocked for good.
    WebApi slow{
        s_users,
        lists,
        fleet,
        record,
        font,
        {false, std::chrono::minutes(30), [&](const QByteArray& hash, const QByteArray& pw) {
             checking.release();
             release.tryAcquire(1, 20'000);
             return secrets::VerifyPassword(hash, pw);
         }}};
    WebServer server(slow, fleet, record);
    const quint16 port = server.Listen(QHostAddress::LocalHost, 0);
    ASSERT_NE(port, 0);
    const QByteArray host = "Host: 127.0.0.1:" + QByteArray::number(port) + "\r\n";
    // Writes a whole request by hand and returns without reading; the answer comes through the
    // readyRead handlers once the loop turns. An empty body still announces a length of 0.
    const auto request = [&](QTcpSocket& socket, const QByteArray& head, const QByteArray& body) {
        socket.connectToHost(QHostAddress::LocalHost, port);
        ASSERT_TRUE(socket.waitForConnected(5000));
        socket.write(head + host + "Content-Type: application/json\r\nContent-Length: " +
                     QByteArray::number(body.size()) + "\r\n\r\n" + body);
    };
    QStringList order;
    QByteArray loginAnswer, textsAnswer;
    QTcpSocket login, texts;
    QObject::connect(&login, &QTcpSocket::readyRead, [&] {
        loginAnswer += login.readAll();
        order << "login";
    });
    QObject::connect(&texts, &QTcpSocket::readyRead, [&] {
        textsAnswer += texts.readAll();
        order << "texts";
    });
    request(login, "POST /api/session HTTP/1.1\r\n", R"({"user": "olga", "password": "olga-pw"})");
    // The password check has to be under way before the second request goes out, or an answer to
    // it would prove nothing.
    ASSERT_TRUE(WaitFor([&] { return checking.available() > 0; }));
    request(texts, "GET /api/texts HTTP/1.1\r\n", {});
    ASSERT_TRUE(WaitFor([&] { return textsAnswer.contains("\r\n\r\n"); }));
    EXPECT_TRUE(textsAnswer.startsWith("HTTP/1.1 200"));
    // The check is still held, so the login can't have been answered when the texts arrived.
    EXPECT_TRUE(loginAnswer.isEmpty()) << loginAnswer.toStdString();

    // Beyond those that may wait, a login is refused at once, before any password is tried.
    int answered = 0;
    // The held login takes one of the kMostWaiting places, so of the kMostWaiting logins sent here
    // all but the last find room. Each has its own user and address, which keeps the slowing of
    // failed logins out of it.
    QList<int> statuses;
    for (int i = 1; i <= PasswordChecks::kMostWaiting; ++i) {
        WebRequest r;
        r.method = "POST";
        r.path = "/api/session";
        r.body = QStringLiteral(R"({"user": "u%1", "password": "x"})").arg(i).toUtf8();
        r.address = QStringLiteral("10.0.0.%1").arg(i);
        slow.Handle(r, [&](const WebReply& reply) {
            ++answered;
            statuses << reply.status;
        });
    }
    // No event has been handled since the loop began, so this also shows that the refusal is given
    // within Handle itself, while the others are still unanswered.
    ASSERT_EQ(statuses, QList<int>{503});
    // Lets one held check go on.
    release.release();
    ASSERT_TRUE(WaitFor([&] { return loginAnswer.contains("\r\n\r\n"); }));
    EXPECT_TRUE(loginAnswer.startsWith("HTTP/1.1 200")) << loginAnswer.toStdString();
    EXPECT_TRUE(loginAnswer.contains("Set-Cookie: barscreen_session="));
    EXPECT_EQ(order.first(), "texts");
    ASSERT_TRUE(WaitFor([&] { return answered == PasswordChecks::kMostWaiting; }));
    // Those that had room were checked after all and failed with 401, their accounts being
    // unknown; the remaining one is the 503 from above.
    EXPECT_EQ(statuses.count(401), PasswordChecks::kMostWaiting - 1);
}

TEST_F(Console, WrongPasswordsTriedAtOnceAreSlowedAsThoseTriedInTurn) {
    QList<int> statuses;
    // The event loop doesn't turn between these requests, so no check has reported a failure when
    // the last two arrive. They can be refused only if a try counts when it is made and not when
    // it has failed.
    for (int i = 0; i < LoginThrottle::kFreeFailures + 2; ++i) {
        WebRequest r;
        r.method = "POST";
        r.path = "/api/session";
        r.body = R"({"user": "olga", "password": "guess"})";
        r.address = QStringLiteral("10.0.0.1");
        api.Handle(r, [&](const WebReply& reply) { statuses << reply.status; });
    }
    ASSERT_TRUE(WaitFor([&] { return statuses.size() == LoginThrottle::kFreeFailures + 2; }));
    // The two tries beyond the free ones are refused with 429; the others are checked and get 401.
    EXPECT_EQ(statuses.count(429), 2);
    EXPECT_EQ(statuses.count(401), LoginThrottle::kFreeFailures);
}

// Behind nginx every request comes from 127.0.0.1: told so, the console slows the client nginx
// names, so that one who guesses does not hold up the others at the desk.
TEST_F(Console, BehindATrustedProxyFailedLoginsSlowTheClientItNamesAlone) {
    WebServer server(api, fleet, record);
    // Set before listening, so that the first request is already read by this rule.
    server.TrustProxy(QHostAddress::LocalHost);
    const quint16 port = server.Listen(QHostAddress::LocalHost, 0);
    ASSERT_NE(port, 0);
    // Logs in through a real socket, as the forwarded header is read by the server and not by the
    // API. Returns the HTTP status, or 0 if no connection was made.
    const auto login = [&](const QByteArray& user, const QByteArray& forwardedFor) {
        // The raw strings are joined around the name: olga gives {"user": "olga", "password":
        // "olga-pw"}, which is right, while a made-up name gives a well-formed login that fails.
        const QByteArray body = R"({"user": ")" + user + R"(", "password": ")" + user + R"(-pw"})";
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, port);
        if (!socket.waitForConnected(5000))
            return 0;
        socket.write("POST /api/session HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(port) +
                     "\r\nX-Forwarded-For: " + forwardedFor +
                     "\r\nContent-Type: application/json\r\nContent-Length: " +
                     QByteArray::number(body.size()) + "\r\n\r\n" + body);
        QByteArray answer;
        QObject::connect(&socket, &QTcpSocket::readyRead, [&] { answer += socket.readAll(); });
        WaitFor([&] { return answer.contains("\r\n\r\n"); });
        // In "HTTP/1.1 401 ..." the status stands at characters 9 to 11. An answer that never came
        // gives 0.
        return answer.mid(9, 3).toInt();
    };
    // Wrong passwords of accounts that do not exist, each once: only the address is slowed.
    for (int i = 0; i < LoginThrottle::kFreeFailures; ++i)
        EXPECT_EQ(login("guess" + QByteArray::number(i), "10.9.9.9, 203.0.113.9"), 401);
    // The same last address, this time without an entry before it, is counted as the same client.
    EXPECT_EQ(login("guess9", "203.0.113.9"), 429);
    // Another client behind the same proxy logs in at once, though its connection comes from the
    // same peer address.
    EXPECT_EQ(login("olga", "198.51.100.7"), 200);
}

TEST(ClientAddressOf, ARequestFromTheTrustedProxyIsTheClientItNamesLastAndNoOtherIs) {
    // The last address counts because the proxy adds it, while those before it came with the
    // request. Spaces around it are dropped, and an IPv4 peer written in IPv6 form still matches
    // the proxy. A header that is empty or holds no address falls back to the peer.
    const struct {
        const char* peer;
        QByteArray forwardedFor;
        bool trusted;
        const char* client;
    } cases[] = {
        {"127.0.0.1", "203.0.113.9", true, "203.0.113.9"},
        {"127.0.0.1", "10.9.9.9, 203.0.113.9", true, "203.0.113.9"}, // the first the client's own
        {"127.0.0.1", " 2001:db8::7 ", true, "2001:db8::7"},
        {"::ffff:127.0.0.1", "203.0.113.9", true, "203.0.113.9"},
        {"127.0.0.1", "", true, "127.0.0.1"},
        {"127.0.0.1", "unknown", true, "127.0.0.1"},
        {"192.0.2.5", "203.0.113.9", true, "192.0.2.5"}, // not the proxy: its own header
        {"127.0.0.1", "203.0.113.9", false, "127.0.0.1"},
    };
    for (const auto& c : cases) {
        // No proxy set is nullopt, and the header is then ignored even when the peer is 127.0.0.1.
        const std::optional<QHostAddress> proxy =
            c.trusted ? std::optional(QHostAddress(QHostAddress::LocalHost)) : std::nullopt;
        EXPECT_EQ(ClientAddress(QHostAddress(QString::fromLatin1(c.peer)), c.forwardedFor, proxy),
                  c.client)
            << c.peer << " " << c.forwardedFor.constData();
    }
}

TEST(WebCommandLine, TheTrustedProxyIsAnAddress) {
    // The options the reader accepts without complaint, so that a refusal below can come from the
    // added one alone.
    const QStringList base = {"barscreen-web", "--broker", "mqtt://127.0.0.1", "--users", "u",
                              "--lists",       "l"};
    // Starts at a value that is no exit status expected here, so the 1 at the end must have been
    // set by the reader.
    int status = -1;
    std::optional<WebOptions> options = ReadWebOptions(base, status);
    ASSERT_TRUE(options);
    EXPECT_FALSE(options->trustedProxy);
    options = ReadWebOptions(base + QStringList{"--trusted-proxy", "::1"}, status);
    ASSERT_TRUE(options);
    EXPECT_EQ(options->trustedProxy, QHostAddress(QHostAddress::LocalHostIPv6));
    // A host name is refused, even one that might resolve: the option takes an address as it
    // stands.
    EXPECT_FALSE(ReadWebOptions(base + QStringList{"--trusted-proxy", "nginx"}, status));
    EXPECT_EQ(status, 1);
}

TEST(LoginSlowing, WaitsDoublePerAccountAndPerAddressAndASuccessClearsThem) {
    auto now = std::chrono::steady_clock::time_point{};
    LoginThrottle throttle([&] { return now; });
    // Each of the first kFreeFailures tries finds no wait before it, so a few slips cost the user
    // nothing.
    for (int i = 0; i < LoginThrottle::kFreeFailures; ++i) {
        EXPECT_EQ(throttle.WaitSeconds("olga", "10.0.0.1"), 0);
        throttle.Failed("olga", "10.0.0.1");
    }
    EXPECT_EQ(throttle.WaitSeconds("olga", "10.0.0.2"), 1); // the account, from anywhere
    EXPECT_EQ(throttle.WaitSeconds("vera", "10.0.0.1"), 1); // and the address, for anyone
    EXPECT_EQ(throttle.WaitSeconds("vera", "10.0.0.2"), 0);
    // One failure beyond the free ones doubles the wait from 1 second to 2.
    throttle.Failed("olga", "10.0.0.1");
    EXPECT_EQ(throttle.WaitSeconds("olga", "10.0.0.1"), 2);
    for (int i = 0; i < 10; ++i)
        throttle.Failed("olga", "10.0.0.1");
    // Ten more doublings would take 2 seconds to 2048; the wait stops at the cap instead.
    EXPECT_EQ(throttle.WaitSeconds("olga", "10.0.0.1"), LoginThrottle::kCapSeconds);
    // The clock has not moved until now, so the full cap has to pass before the next try is let
    // through.
    now += std::chrono::seconds(LoginThrottle::kCapSeconds);
    EXPECT_EQ(throttle.WaitSeconds("olga", "10.0.0.1"), 0);
    throttle.Failed("olga", "10.0.0.1");
    // The failure just before would have brought a long wait back, as the earlier ones still
    // count. The success clears the account and the address together.
    throttle.Succeeded("olga", "10.0.0.1");
    EXPECT_EQ(throttle.WaitSeconds("olga", "10.0.0.1"), 0);
}

TEST(LoginSlowing, AWaitRunsFromWhenASlowCheckFailed) {
    auto now = std::chrono::steady_clock::time_point{};
    LoginThrottle throttle([&] { return now; });
    for (int i = 0; i < LoginThrottle::kFreeFailures; ++i)
        throttle.Failed("olga", "10.0.0.1"); // counted as the tries are made
    // A wait of one second counted from the tries would be over by now, before the client has even
    // been told that it failed.
    now += std::chrono::seconds(5);          // the checks took their time
    EXPECT_EQ(throttle.WaitSeconds("olga", "10.0.0.1"), 0);
    // Starts the wait afresh from this moment without counting another failure: the answer is 1
    // second, where a further failure would have made it 2.
    throttle.CheckFailed("olga", "10.0.0.1");
    EXPECT_EQ(throttle.WaitSeconds("olga", "10.0.0.1"), 1);
    EXPECT_EQ(throttle.WaitSeconds("vera", "10.0.0.2"), 0);
    throttle.CheckFailed("vera", "10.0.0.2"); // never tried: nothing to slow
    EXPECT_EQ(throttle.WaitSeconds("vera", "10.0.0.2"), 0);
}

TEST_F(Console, RepeatedWrongPasswordsAreSlowedEvenForTheRightOne) {
    for (int i = 0; i < LoginThrottle::kFreeFailures; ++i)
        EXPECT_EQ(Call("POST", "/api/session", R"({"user": "olga", "password": "guess"})").status,
                  401);
    // The right password this time, refused without being tried: otherwise a guesser would learn
    // from the answer that it was right.
    const WebReply slowed =
        Call("POST", "/api/session", R"({"user": "olga", "password": "olga-pw"})");
    EXPECT_EQ(slowed.status, 429);
    // The first wait after the free failures is one second, passed on so that the page can say
    // when to try again.
    EXPECT_EQ(HeaderOf(slowed, "Retry-After"), "1");
}

TEST_F(Console, AddUserKeepsOnlyAHashInAFileOfMode0600) {
    const QString users = dir.filePath("users");
    CliRunner web(BARSCREEN_WEB);
    // The password is the first line of the input: the line after it is ignored, and the space
    // inside it belongs to the password.
    EXPECT_EQ(web.Run({"--add-user", "olga", "--role", "operator", "--users", users},
                      "Pa55 word\nignored\n")
                  .status,
              0);
    // A second account goes into the same file, and olga must still be found in it below.
    EXPECT_EQ(web.Run({"--add-user", "vera", "--role", "viewer", "--users", users}, "v\n").status,
              0);
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(users).constData(), &info), 0);
    // The mask takes off the bits for the file's type and leaves the permissions: read and write
    // for the owner, nothing for anyone else.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    QFile file(users);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_FALSE(text.contains("Pa55"));
    UsersFile loaded;
    QString error;
    ASSERT_TRUE(loaded.Load(users, error)) << error.toStdString();
    ASSERT_NE(loaded.Find("olga"), nullptr);
    EXPECT_EQ(loaded.Find("olga")->role, Role::Operator);
    EXPECT_TRUE(loaded.Find("olga")->hash.startsWith("$argon2id$"));
    EXPECT_TRUE(secrets::VerifyPassword(loaded.Find("olga")->hash, "Pa55 word"));
    // The line's end is not part of the password. Had it been hashed along, the login form, which
    // sends none, could not match it.
    EXPECT_FALSE(secrets::VerifyPassword(loaded.Find("olga")->hash, "Pa55 word\n"));

    // A name with a space, a role that doesn't exist and an empty password are each refused with
    // exit status 1.
    const struct {
        QStringList arguments;
        QByteArray input;
    } refused[] = {
        {{"--add-user", "o lga", "--role", "viewer"}, "x\n"},
        {{"--add-user", "olga", "--role", "root"}, "x\n"},
        {{"--add-user", "olga", "--role", "viewer"}, "\n"},
    };
    for (const auto& r : refused)
        EXPECT_EQ(web.Run(r.arguments + QStringList{"--users", users}, r.input).status, 1)
            << r.arguments.join(' ').toStdString();
    // A file others may read is not used.
    file.setPermissions(file.permissions() | QFileDevice::ReadOther);
    // The mode is now 0604. The file loaded a moment ago, so the added permission is the only
    // reason left for the refusal.
    EXPECT_FALSE(loaded.Load(users, error));
}

TEST_F(Console, ListNamesThatAreNoPlainNameAreRefused) {
    const Login olga = SignIn("olga");
    const QByteArray list = QJsonDocument(ListJson({"abc"})).toJson();
    // The separators are percent-encoded so that they survive the splitting of the path and appear
    // once the name is decoded. The others are a leading dot, a zero byte, a backslash, a name one
    // character too long, and bytes that are no UTF-8.
    for (const QByteArray& path :
         {QByteArray("/api/lists/..%2Fescaped"), QByteArray("/api/lists/..%2F..%2Fetc%2Fpasswd"),
          QByteArray("/api/lists/.hidden"), QByteArray("/api/lists/a%00b"),
          QByteArray("/api/lists/a%2Fb"), QByteArray("/api/lists/a%5Cb"),
          "/api/lists/" + QByteArray(65, 'x'), QByteArray("/api/lists/%FF%FE")})
        EXPECT_EQ(Call("PUT", path, list, &olga).status, 400) << path.toStdString();
    // The library is the folder "lists" below this one, so a name that led out of it by one step
    // would show up here as a file.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("escaped.qsd")));
    // 64 characters is the longest name allowed; the 65 above is the first refused.
    EXPECT_EQ(Call("PUT", "/api/lists/" + QByteArray(64, 'x'), list, &olga).status, 200);
    EXPECT_EQ(Call("PUT", "/api/lists/%E6%96%B0%E5%93%81 2", list, &olga).status, 200); // 新品 2
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("lists/新品 2.qsd")));
}

TEST_F(Console, MalformedBodiesAreRefusedAndNothingIsWritten) {
    const Login olga = SignIn("olga");
    // Cut short, an array, a bare string, and an object with more text after it: the body has to
    // be one JSON object and nothing else. What can't be read as that gives 400, while a list that
    // is read but not acceptable gives 422.
    for (const QByteArray& body : {QByteArray("{"), QByteArray("[1, 2]"), QByteArray("\"text\""),
                                   QByteArray("{\"text\": \"a\"} trailing")})
        EXPECT_EQ(Call("PUT", "/api/lists/a", body, &olga).status, 400) << body.toStdString();
    EXPECT_EQ(Call("POST", "/api/check", QByteArray("{"), &olga).status, 400);
    EXPECT_EQ(Call("POST", "/api/session", QByteArray("nope")).status, 400);
    // A data file that is none, and a body above the bound.
    EXPECT_EQ(
        Call("PUT", "/api/lists/a/file", "Wendrell V1.0", &olga, "application/octet-stream").status,
        422);
    // One byte above the bound, the smallest size that must be refused.
    EXPECT_EQ(Call("PUT", "/api/lists/a/file", QByteArray(WebApi::kMaxBody + 1, 'x'), &olga,
                   "application/octet-stream")
                  .status,
              413);
    // None of the refused requests may have left a list behind, not even an empty one.
    EXPECT_TRUE(lists.Lists().empty());
}

TEST_F(Console, AListIsKeptAndGivenBackByteForByteAndItsColoursBySign) {
    const Login olga = SignIn("olga");
    // Painted as the page paints: the first two characters red, the rest green.
    QJsonObject list = ListJson({"今日特价 ok", "第二"}, 1);
    QJsonObject first = list["programs"].toArray()[0].toObject();
    // "今日特价 ok" has seven characters, the space included, so there are seven colours: 2 for the
    // first two and 1 for the rest.
    first["colours"] = QJsonArray{2, 2, 1, 1, 1, 1, 1};
    first["mode"] = 4;
    first["delay"] = 25;
    first["date"] = true;
    list["programs"] = QJsonArray{first, list["programs"].toArray()[1]};
    list["powerOn"] = ListJson({"开机"}, 3)["programs"].toArray()[0];
    ASSERT_EQ(Call("PUT", "/api/lists/sale", list, olga).status, 200);

    const QJsonObject back = JsonOf(Call("GET", "/api/lists/sale", {}, &olga));
    // The whole object is compared, so a field that is lost, changed or added on the way through
    // the file would show.
    EXPECT_EQ(back["programs"].toArray()[0].toObject(), first);
    EXPECT_EQ(back["powerOn"].toObject()["text"].toString(), "开机");
    // Each cell of a double-byte character carries its colour, as the screen reads it.
    const QByteArray file = Call("GET", "/api/lists/sale/file", {}, &olga).body;
    // Byte 1047, where the first ordinary program begins.
    const qsizetype firstProgram = 23 + 1024;       // after the power-on program
    EXPECT_EQ(file[firstProgram + 0], 4);           // flash
    // The file holds the delay times ten, 25 as 250. Read as a signed char that would be -6, hence
    // the cast.
    EXPECT_EQ(quint8(file[firstProgram + 2]), 250); // still
    // Pairs of a colour and the byte it belongs to, of which the loop compares the colours and
    // skips the places for the bytes.
    const char cells[] = {2, 2, 2, 2, 1, 1};        // 今 日 特: colour, byte, ...
    // A double-byte character takes two cells of two bytes, so the colours read are those at
    // offsets 4, 8 and 12 of the program: 2, 2 and 1, for 今, 日 and 特.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(file[firstProgram + 4 + 2 * i * 2], cells[2 * i]) << i;

    // Uploaded and downloaded unchanged.
    const QByteArray other = ListOfPrograms(3, "上传的");
    // Sent as a data file and not as JSON, so its bytes must be stored as they are and not written
    // anew from what was understood.
    ASSERT_EQ(Call("PUT", "/api/lists/up/file", other, &olga, "application/octet-stream").status,
              200);
    const WebReply download = Call("GET", "/api/lists/up/file", {}, &olga);
    EXPECT_EQ(download.body, other);
    EXPECT_TRUE(HeaderOf(download, "Content-Disposition").contains("up.qsd"));
    EXPECT_EQ(JsonOf(Call("DELETE", "/api/lists/up", {}, &olga)).value("name"), "up");
    // Deleting took the file away as well, not just the entry in the library.
    EXPECT_EQ(Call("GET", "/api/lists/up/file", {}, &olga).status, 404);
}

TEST_F(Console, ProgramsTheCoreRefusesAreNamedAndNotSaved) {
    const Login olga = SignIn("olga");
    // One byte more than a program's text may hold, which is 509.
    const QString tooLong(510, 'a');
    const WebReply refused = Call("PUT", "/api/lists/bad",
                                  ListJson({"fine", QString::fromUtf8("emoji 😀"), tooLong}), olga);
    EXPECT_EQ(refused.status, 422);
    const QJsonArray problems = JsonOf(refused)["problems"].toArray();
    // Both bad programs are reported in one answer, counted from 1 as a user counts them. The good
    // first program isn't saved either: a list is kept whole or not at all.
    ASSERT_EQ(problems.size(), 2);
    EXPECT_EQ(problems[0].toObject()["program"].toInt(), 2);
    EXPECT_TRUE(problems[0].toObject()["error"].toString().contains("😀"));
    EXPECT_EQ(problems[1].toObject()["program"].toInt(), 3);
    EXPECT_TRUE(lists.Lists().empty());

    // The field's check as the user types: the same rules, and the byte count.
    const struct {
        QString text;
        bool ok;
        int bytes;
    } checks[] = {{"今日特价", true, 8},
                  {QString(509, 'a'), true, 509},
                  {tooLong, false, 510},
                  {QString::fromUtf8("a 😀"), false, 2},
                  {"", false, 0}};
    for (const auto& c : checks) {
        const QJsonObject answer =
            JsonOf(Call("POST", "/api/check", QJsonObject{{"text", c.text}}, olga));
        EXPECT_EQ(answer["ok"].toBool(), c.ok) << c.text.toStdString();
        EXPECT_EQ(answer["bytes"].toInt(), c.bytes) << c.text.toStdString();
        // There is an error text exactly when the answer isn't ok, so the page can show whatever
        // it gets.
        EXPECT_EQ(answer["error"].toString().isEmpty(), c.ok);
    }
}

TEST_F(Console, ATextIsConvertedAsTheCliConvertsItAndPreviewedAsTheCliDraws) {
    const Login olga = SignIn("olga");
    // The blank line is there on purpose, so that both converters have to treat it alike.
    const QByteArray text = "欢迎光临\nOpen 9-21\n\n今日特价\n";
    QFile in(dir.filePath("news.txt"));
    ASSERT_TRUE(in.open(QIODevice::WriteOnly) && in.write(text) == text.size());
    // Closed before the command-line tool reads it, as the text may still be in QFile's buffer.
    in.close();
    ASSERT_EQ(
        cli.Run({"convert", in.fileName(), "-o", dir.filePath("cli.qsd"), "--width", "10"}).status,
        0);
    ASSERT_EQ(Call("POST", "/api/lists/news/convert?width=10", text, &olga, "text/plain").status,
              200);
    QFile converted(dir.filePath("cli.qsd"));
    ASSERT_TRUE(converted.open(QIODevice::ReadOnly));
    const QByteArray bytes = converted.readAll();
    // Byte for byte the same as the tool's file, so a list may be made in either place with the
    // same result.
    EXPECT_EQ(Call("GET", "/api/lists/news/file", {}, &olga).body, bytes);
    EXPECT_EQ(Call("POST", "/api/lists/x/convert?width=31", text, &olga, "text/plain").status, 400);

    ASSERT_EQ(cli.Run({"preview", dir.filePath("cli.qsd"), "-o", dir.filePath("cli.png")}).status,
              0);
    // The preview is drawn from the JSON the editor holds, not from the stored file, so this also
    // covers the way from JSON back to programs.
    const QJsonObject list = JsonOf(Call("GET", "/api/lists/news", {}, &olga));
    const WebReply png = Call("POST", "/api/preview", QJsonObject{{"list", list}}, olga);
    ASSERT_EQ(png.status, 200);
    EXPECT_EQ(png.type, "image/png");
    // The decoded pictures are compared and not the PNG bytes, which may differ for the same
    // picture.
    EXPECT_EQ(QImage::fromData(png.body, "PNG"), QImage(dir.filePath("cli.png")));
    // One program as the editor holds it; a text the core refuses draws nothing.
    const QJsonObject one = list["programs"].toArray()[0].toObject();
    EXPECT_EQ(
        Call("POST", "/api/preview", QJsonObject{{"program", one}, {"width", 160}}, olga).status,
        200);
    QJsonObject bad = one;
    bad["text"] = QString::fromUtf8("😀");
    // One colour for the one character, so that the refusal is due to the text and not to a count
    // that doesn't match.
    bad["colours"] = QJsonArray{0};
    EXPECT_EQ(Call("POST", "/api/preview", QJsonObject{{"program", bad}}, olga).status, 422);
}

TEST_F(Console, AProgramsEntryIsDrawnFrameByFrameAsTheScreenPlaysIt) {
    const Login olga = SignIn("olga");
    struct Entry {
        int frames = 0;
        std::vector<QImage> images;
    };
    // Asks for the animated preview of one program and cuts the answer into its frames, so that
    // the tests below can compare single moments.
    const auto entry = [&](int mode, int delay) {
        QJsonObject program = ListJson({"今日特价"}, 2)["programs"].toArray()[0].toObject();
        program["mode"] = mode;
        program["delay"] = delay;
        program["speed"] = 9; // a dot column every 10 ms
        const WebReply reply = Call(
            "POST", "/api/preview",
            QJsonObject{{"program", program}, {"width", 128}, {"animate", true}, {"dot", 2}}, olga);
        EXPECT_EQ(reply.status, 200) << reply.body.toStdString();
        // The time from one frame to the next. With a column every 10 ms, neighbouring frames of a
        // moving text lie five columns apart.
        EXPECT_EQ(HeaderOf(reply, "X-Frame-Interval"), "50");
        Entry e{HeaderOf(reply, "X-Frames").toInt(), {}};
        // The frames come as one picture, stacked from top to bottom. With 2 pixels a dot, a
        // screen of 128 by 16 dots is 256 by 32 pixels, so frame i starts at row 32 * i.
        const QImage strip = QImage::fromData(reply.body, "PNG");
        EXPECT_EQ(strip.width(), 128 * 2);
        EXPECT_EQ(strip.height(), e.frames * 16 * 2);
        for (int i = 0; i < e.frames; ++i)
            e.images.push_back(strip.copy(0, i * 32, 256, 32));
        return e;
    };
    const Entry left = entry(0, 1);   // 左移, a second's hold
    const Entry still = entry(3, 25); // 直接显示, held for good
    ASSERT_GT(left.frames, 2);
    // Moving in from the right, then held where the text shown at once stands.
    EXPECT_NE(left.images.front(), left.images.back());
    // The moving text ends exactly where the text shown at once stands, so the two entries agree
    // on the final position.
    EXPECT_EQ(left.images.back(), still.images.front());
    EXPECT_LT(left.frames, EntryFrames::kMaxFrames);
    // What never ends is drawn for as long as a preview runs, all of it the same.
    EXPECT_EQ(still.frames, EntryFrames::kMaxFrames);
    EXPECT_EQ(still.images.front(), still.images.back());
}

// The broker's and the agents' part: two screens, each with its agent.
class ConsoleFleet : public Console {
protected:
    // The order matters: the agents need the broker's address and their screen's, and the fleet
    // connects last. The wait for both to be online lets a test look either screen up and send to
    // it at once.
    void SetUp() override {
        Console::SetUp();
        ASSERT_TRUE(broker.Running());
        for (const char* name : {"shop1/window", "shop2/door"}) {
            screens.push_back(std::make_unique<SimScreen>(FreeLoopbackPort()));
            agents.push_back(std::make_unique<AgentProcess>(
                QStringList{"--broker", QString::fromStdString(broker.Address()), "--name", name,
                            "--port", screens.back()->Address()}));
        }
        QString error;
        ASSERT_TRUE(fleet.Start(
            *MakeBrokerSettings(QString::fromStdString(broker.Address()), {}, {}, error), error));
        ASSERT_TRUE(WaitFor([&] { return Online() == 2; }));
    }
    // The fleet belongs to the base class, so it would be destroyed after the broker declared
    // here. It is stopped first, so that it doesn't outlive its connection.
    void TearDown() override { fleet.Stop(); }

    int Online() const {
        return static_cast<int>(
            std::count_if(fleet.Screens().begin(), fleet.Screens().end(),
                          [](const auto& s) { return s.second.status.online; }));
    }
    // Reads a screen as the page gets it, through the API. A name that isn't listed gives an empty
    // object, whose "holds" reads as false, so waits on it simply go on.
    QJsonObject Screen(const Login& login, const QString& name) {
        for (const QJsonValue s :
             JsonOf(Call("GET", "/api/screens", {}, &login))["screens"].toArray())
            if (s.toObject()["name"].toString() == name)
                return s.toObject();
        return {};
    }

    // Destroyed in reverse order: the agents go first, while the screens they drive and the broker
    // they report to are still there.
    Mosquitto broker;
    std::vector<std::unique_ptr<SimScreen>> screens;
    std::vector<std::unique_ptr<AgentProcess>> agents;
};

TEST_F(ConsoleFleet, AListSentToBothScreensIsHeldByBothAndRecorded) {
    const Login olga = SignIn("olga");
    ASSERT_EQ(Call("PUT", "/api/lists/news", ListJson({"第一条", "second"}, 2), olga).status, 200);
    // The state before sending, so that "holds" turning true later must come from this list.
    const QJsonObject before = Screen(olga, "shop1/window");
    EXPECT_TRUE(before["online"].toBool());
    EXPECT_EQ(before["site"].toString(), "shop1");
    EXPECT_FALSE(before["holds"].toBool());

    const WebReply sent = Call(
        "POST", "/api/publish",
        QJsonObject{{"list", "news"}, {"screens", QJsonArray{"shop1/window", "shop2/door"}}}, olga);
    ASSERT_EQ(sent.status, 200) << sent.body.toStdString();
    const QString digest = JsonOf(sent)["digest"].toString();
    EXPECT_TRUE(JsonOf(sent)["recorded"].toBool());
    // A successful publish means that the list was sent, not that it was taken: "holds" turns true
    // once the agents have reported back.
    ASSERT_TRUE(WaitFor([&] {
        return Screen(olga, "shop1/window")["holds"].toBool() &&
               Screen(olga, "shop2/door")["holds"].toBool();
    }));
    // Applied once by each screen: the list must not be sent to a screen a second time on the way.
    for (const auto& screen : screens)
        EXPECT_EQ(screen->ListsApplied(), 1);
    // Stamped as barscreen-cli publish stamps: the agents report the order they took.
    const ListStamp first = fleet.Screens().at("shop1/window").status.stamp;
    EXPECT_TRUE(first.IsSet());
    const QJsonObject held = Screen(olga, "shop2/door");
    EXPECT_EQ(held["digest"].toString(), digest);
    EXPECT_EQ(held["list"].toObject()["name"].toString(), "news");
    EXPECT_EQ(held["list"].toObject()["by"].toString(), "olga");

    // A list can start from the one a screen holds: the same bytes.
    EXPECT_EQ(
        Call("POST", "/api/lists/copy/from-screen", QJsonObject{{"screen", "shop2/door"}}, olga)
            .status,
        200);
    EXPECT_EQ(Call("GET", "/api/lists/copy/file", {}, &olga).body,
              Call("GET", "/api/lists/news/file", {}, &olga).body);
    // There is nothing to copy from a screen the fleet doesn't know, so this is 404.
    EXPECT_EQ(Call("POST", "/api/lists/none/from-screen", QJsonObject{{"screen", "shop9/x"}}, olga)
                  .status,
              404);

    // Retained, as barscreen-cli publish leaves it: a console started anew sees the same.
    FleetView later;
    QString error;
    ASSERT_TRUE(later.Start(
        *MakeBrokerSettings(QString::fromStdString(broker.Address()), {}, {}, error), error));
    // Two things must agree: the digest that was published for the screen and the one its agent
    // reports holding.
    ASSERT_TRUE(WaitFor([&] {
        const auto it = later.Screens().find("shop1/window");
        return it != later.Screens().end() && it->second.published == digest &&
               it->second.status.digest == digest;
    }));
    later.Stop();

    // The reply is an array at its top level, which JsonOf would turn into an empty object.
    const QJsonArray entries =
        QJsonDocument::fromJson(Call("GET", "/api/record", {}, &olga).body).array();
    ASSERT_EQ(entries.size(), 1);
    const QJsonObject entry = entries[0].toObject();
    EXPECT_EQ(entry["user"].toString(), "olga");
    EXPECT_EQ(entry["command"].toString(), "list");
    EXPECT_EQ(entry["what"].toString(), "news");
    EXPECT_EQ(entry["screens"].toArray().size(), 2);
    // The record's results come from the reports the agents make.
    record.OnStatus("shop1/window", fleet.Screens().at("shop1/window").status, false);
    record.OnStatus("shop2/door", fleet.Screens().at("shop2/door").status, false);
    // Both statuses carry the digest that was sent, so the entry counts as done for each of the
    // screens.
    const QJsonObject results = record.ToJson()[0].toObject()["results"].toObject();
    EXPECT_EQ(results["shop1/window"].toString(), "done");
    EXPECT_EQ(results["shop2/door"].toString(), "done");
    // Written for the next start.
    SendRecord reread(dir.filePath("record.json"));
    ASSERT_TRUE(reread.Load());
    EXPECT_EQ(reread.ToJson(), record.ToJson());
}

// A list sent from the page ends a screen's schedule as barscreen-cli publish does: a schedule
// left retained would be refused as older at each of the agent's reconnects.
TEST_F(ConsoleFleet, AListSentEndsTheScreensRetainedSchedule) {
    const ScreenName window{QStringLiteral("shop1"), QStringLiteral("window")};
    // Has the form of a list's digest, but no list with it is ever sent; the schedule only has to
    // be there to be taken down.
    const QString scheduleList(64, QLatin1Char('a'));
    // A client beside the console, standing for whoever set the schedule from elsewhere.
    MqttClient desk(QStringLiteral("test-desk"));
    QString error;
    ASSERT_TRUE(desk.Start(
        *MakeBrokerSettings(QString::fromStdString(broker.Address()), {}, {}, error), error));
    ASSERT_TRUE(WaitFor([&] { return desk.IsConnected(); }));
    ScheduleMessage schedule;
    schedule.stamp = *ListStamp::FromText(QStringLiteral("1 2027-01-20T07:31:00.000Z"));
    schedule.lists[QStringLiteral("平时.qsd")] = scheduleList;
    schedule.text = QStringLiteral("default = 平时.qsd\n");
    // Published as retained, so the broker gives it again to an agent that reconnects. That is why
    // it has to be removed there and not just overruled once.
    desk.Publish(window.Topic("schedule"), WriteScheduleMessage(schedule), true);
    const auto retained = [&] { return fleet.Screens().at("shop1/window").schedule; };
    // The schedule must have arrived first. Otherwise the check that it is gone would hold before
    // anything had been sent.
    ASSERT_TRUE(WaitFor([&] { return !retained().isEmpty(); }));

    const Login olga = SignIn("olga");
    ASSERT_EQ(Call("PUT", "/api/lists/news", ListJson({"第一条"}), olga).status, 200);
    ASSERT_EQ(Call("POST", "/api/publish",
                   QJsonObject{{"list", "news"}, {"screens", QJsonArray{"shop1/window"}}}, olga)
                  .status,
              200);
    // The empty retained message that takes it down reaches every subscriber.
    EXPECT_TRUE(WaitFor([&] { return retained().isEmpty(); }));
    desk.Stop();
}

TEST_F(ConsoleFleet, MessagesAreCheckedByTheAgentsRulesBeforeTheyAreSent) {
    const Login olga = SignIn("olga");
    const QJsonArray one{"shop1/window"};
    // A text or a colour the screen can't show gives 422: the request was understood, but its
    // content isn't acceptable.
    EXPECT_EQ(Call("POST", "/api/live", QJsonObject{{"screens", one}, {"text", "😀"}}, olga).status,
              422);
    EXPECT_EQ(Call("POST", "/api/live",
                   QJsonObject{{"screens", one}, {"text", "ok"}, {"colour", "blue"}}, olga)
                  .status,
              422);
    // "+" is a wildcard in MQTT topics, so it can't be part of a screen's name. A missing list of
    // screens, in the request after this one, is 400 as well.
    EXPECT_EQ(Call("POST", "/api/live",
                   QJsonObject{{"screens", QJsonArray{"shop1/+"}}, {"text", "x"}}, olga)
                  .status,
              400);
    EXPECT_EQ(Call("POST", "/api/live", QJsonObject{{"text", "x"}}, olga).status, 400);
    EXPECT_EQ(Call("POST", "/api/live",
                   QJsonObject{{"screens", one}, {"text", "欢迎光临"}, {"colour", "red"}}, olga)
                  .status,
              200);
    // The count is exactly one: had a refused message above been sent all the same, this screen
    // would have applied more.
    EXPECT_TRUE(WaitFor([&] { return screens[0]->Applied("LivePlay") == 1; }));
    EXPECT_EQ(screens[1]->Applied("LivePlay"), 0);
    EXPECT_EQ(Call("POST", "/api/reset", QJsonObject{{"screens", one}, {"width", 4}}, olga).status,
              422);
}

TEST_F(ConsoleFleet, ALiveForAWhileComesDownOnTimeAndAWrongLengthSendsNothing) {
    const Login olga = SignIn("olga");
    const QJsonArray one{"shop1/window"};
    // Zero length, an hour more than a week, an unknown unit, an empty text, and a number where a
    // text is expected.
    for (const QJsonValue& length : {QJsonValue("0s"), QJsonValue("169h"), QJsonValue("20x"),
                                     QJsonValue(""), QJsonValue(20)}) {
        const WebReply refused =
            Call("POST", "/api/live", QJsonObject{{"screens", one}, {"text", "x"}, {"for", length}},
                 olga);
        EXPECT_EQ(refused.status, 422) << length.toVariant().toString().toStdString();
        // The message shows how a length is written, so a user who got it wrong sees a right one.
        EXPECT_TRUE(JsonOf(refused)["error"].toString().contains("1h30m"));
    }
    // Taken before the call, so that the end time can be measured from a moment no later than the
    // sending.
    const QDateTime before = QDateTime::currentDateTimeUtc();
    const WebReply sent =
        Call("POST", "/api/live",
             QJsonObject{{"screens", one}, {"text", "暂停服务"}, {"for", "2s"}}, olga);
    ASSERT_EQ(sent.status, 200) << sent.body.toStdString();
    const QDateTime until = QDateTime::fromString(JsonOf(sent)["until"].toString(), Qt::ISODate);
    // Two seconds with one to spare on either side. An end written in whole seconds loses its
    // fraction: sent at 0.9, it would end at 2.9 and read as 2, which is 1.1 seconds away and
    // counts as 1.
    EXPECT_GE(before.secsTo(until), 1);
    EXPECT_LE(before.secsTo(until), 3);
    // The message has to be seen on the screen first, so that its removal afterwards is the end of
    // something that was shown.
    EXPECT_TRUE(WaitFor([&] { return screens[0]->Applied("LivePlay") == 1; }));
    // Taken down by the agent at its end, as barscreen-cli live --for has it.
    EXPECT_TRUE(WaitFor([&] {
        // The agent's last command, as it reports it: the console sends nothing at the end, the
        // agent acts by itself.
        return fleet.Screens().at("shop1/window").status.command == QLatin1String("expire");
    }));
    EXPECT_EQ(screens[0]->Applied("SendScreenNumber"), 1);
    EXPECT_EQ(screens[1]->Applied("LivePlay"), 0);
}

// A thousand pages at once: every one hears the change, and the server lets each go.
TEST_F(ConsoleFleet, AThousandOpenPagesEachHearAChange) {
    constexpr int kPages = 1000;
    // Each page is two descriptors here, its end and the server's.
    rlimit files{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &files), 0);
    // 2000 for the two ends of each page's connection, and 256 over for the broker, the agents and
    // what the process already has open.
    const rlim_t needed = 2 * kPages + 256;
    if (files.rlim_cur < needed) {
        // A process without privileges can raise its soft limit no further than the hard one, so
        // the test is skipped rather than failed on such a system.
        if (files.rlim_max < needed)
            GTEST_SKIP() << "the hard limit of open files is below " << needed;
        files.rlim_cur = needed;
        ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &files), 0);
    }
    WebServer server(api, fleet, record);
    const quint16 port = server.Listen(QHostAddress::LocalHost, 0);
    ASSERT_NE(port, 0);
    const Login olga = SignIn("olga");
    std::vector<std::unique_ptr<QWebSocket>> pages;
    // One mark a page and not a counter: a page that gets several matching messages still counts
    // once. The size is fixed from the start, as the handlers write to it by index.
    std::vector<char> heard(kPages, 0);
    for (int i = 0; i < kPages; ++i) {
        pages.push_back(OpenPage(port, olga.cookie));
        QObject::connect(
            pages.back().get(), &QWebSocket::textMessageReceived, [&heard, i](const QString& text) {
                // Messages about the other screen, or about this one while still online, don't
                // count.
                if (text.contains(R"("name":"shop2/door")") && text.contains(R"("online":false)"))
                    heard[i] = 1;
            });
    }
    // All the pages must be watching before the agent stops, or a late one would miss the change.
    ASSERT_TRUE(WaitFor([&] { return server.Watchers() == kPages; })) << server.Watchers();
    agents[1]->Stop();
    EXPECT_TRUE(WaitFor([&] { return std::count(heard.begin(), heard.end(), 1) == kPages; }))
        << std::count(heard.begin(), heard.end(), 1);
    // Destroying the client sockets closes them. The server has to notice and drop each one, or it
    // would go on holding descriptors for pages that are gone.
    pages.clear();
    EXPECT_TRUE(WaitFor([&] { return server.Watchers() == 0; })) << server.Watchers();
    EXPECT_EQ(Call("GET", "/api/screens", {}, &olga).status, 200);
}

TEST_F(ConsoleFleet, OpenPagesHearOfEveryChangeAndOfTheBrokerGoingAndComing) {
    WebServer server(api, fleet, record);
    const quint16 port = server.Listen(QHostAddress::LocalHost, 0);
    ASSERT_NE(port, 0);
    const Login olga = SignIn("olga");

    // Declared before the page, so that it is still there when the page, whose handler writes to
    // it, is destroyed.
    QStringList heard;
    auto page = OpenPage(port, olga.cookie);
    QObject::connect(page.get(), &QWebSocket::textMessageReceived,
                     [&](const QString& text) { heard << text; });
    ASSERT_TRUE(WaitFor([&] { return server.Watchers() == 1; }));
    // Without a session, or from another site's page, the socket is closed.
    auto stranger = OpenPage(port, {});
    // Has a valid cookie but the wrong origin. A browser sends the cookie whichever site opened
    // the socket, so the origin has to be checked as well.
    auto foreign = OpenPage(port, olga.cookie, "http://evil.test");
    ASSERT_TRUE(WaitFor([&] {
        return stranger->state() == QAbstractSocket::UnconnectedState &&
               foreign->state() == QAbstractSocket::UnconnectedState;
    }));
    // The page opened properly stays, and neither of the other two is counted.
    EXPECT_EQ(server.Watchers(), 1);

    agents[1]->Stop();
    ASSERT_TRUE(WaitFor([&] {
        return heard.join('\n').contains(R"("name":"shop2/door")") &&
               heard.last().contains(R"("online":false)");
    }));
    broker.Stop();
    // Compared as a whole, which works because Qt writes an object's keys in alphabetical order
    // and the message carries nothing else.
    ASSERT_TRUE(WaitFor([&] { return heard.last() == R"({"connected":false,"type":"broker"})"; }));
    EXPECT_FALSE(JsonOf(Call("GET", "/api/screens", {}, &olga))["broker"].toBool());
    // Without a broker nothing can be sent, and the sender is told so with 503 instead of being
    // left to believe that the screens will change.
    EXPECT_EQ(Call("POST", "/api/reset", QJsonObject{{"screens", QJsonArray{"shop1/window"}}}, olga)
                  .status,
              503);
    ASSERT_TRUE(broker.Start());
    // Either sign will do: after the reconnection the screens' own messages may follow the
    // broker's at once, and the last one heard is then no longer the one about the broker.
    ASSERT_TRUE(
        WaitFor([&] { return heard.last().contains(R"("connected":true)") || fleet.Connected(); }));
    EXPECT_TRUE(JsonOf(Call("GET", "/api/screens", {}, &olga))["broker"].toBool());
}

TEST_F(ConsoleFleet, ABodyAboveTheBoundIsRefusedBeforeItIsRead) {
    WebServer server(api, fleet, record);
    const quint16 port = server.Listen(QHostAddress::LocalHost, 0);
    ASSERT_NE(port, 0);
    // Each is refused by its headers alone: a length far above the bound, a body whose length
    // isn't given, and headers one byte too many in a single field.
    const struct {
        QByteArray headers;
        QByteArray status;
    } cases[] = {
        {"Content-Length: 100000000\r\n", "413"},
        {"Transfer-Encoding: chunked\r\n", "411"},
        {"X-Filler: " + QByteArray(BodyGuard::kMaxHeaders + 1, 'x') + "\r\n", "431"},
    };
    for (const auto& c : cases) {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, port);
        ASSERT_TRUE(socket.waitForConnected(5000));
        socket.write("PUT /api/lists/a/file HTTP/1.1\r\nHost: x\r\n" + c.headers + "\r\n");
        // Just 64 KiB of the 100 MB announced in the first case: a server that waited for the
        // whole body would never answer.
        socket.write(QByteArray(64 * 1024, 'x')); // the body starts coming
        QByteArray answer;
        ASSERT_TRUE(WaitFor(
            [&] {
                // The condition reads the socket itself each time it is asked, so no readyRead
                // handler is needed, and an answer that comes in pieces is put together.
                answer += socket.readAll();
                return answer.contains("\r\n\r\n");
            },
            30));
        EXPECT_TRUE(answer.startsWith("HTTP/1.1 " + c.status)) << answer.toStdString();
    }
}

} // namespace
