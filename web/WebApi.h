#pragma once

#include "web/FleetView.h"
#include "web/ListLibrary.h"
#include "web/LoginThrottle.h"
#include "web/PasswordChecks.h"
#include "web/Secrets.h"
#include "web/SendRecord.h"
#include "web/Sessions.h"
#include "web/Users.h"
#include "web/WebRequest.h"

#include <QJsonObject>

#include <optional>

class DotFont;

// The JSON API under /api/ (docs/web-api.md) and the page's own files: every request of the
// console, its session and CSRF checks, and the work each asks for through the core and the
// fleet's broker.
class WebApi {
public:
    // The largest body a request may carry: a data file, or a text to convert, with room.
    static constexpr qsizetype kMaxBody = 1024 * 1024;

    struct Setup {
        bool secureCookie = false; // under TLS, or behind a proxy that speaks it
        std::chrono::seconds idle{30 * 60};
        PasswordChecks::Verify verify = secrets::VerifyPassword;
    };
    using Reply = std::function<void(const WebReply&)>;

    WebApi(const UsersFile& users, ListLibrary& lists, FleetView& fleet, SendRecord& record,
           const DotFont& font, Setup setup);

    // Gives `done` the reply: at once, or for a login once its password is checked off the
    // event loop (never, should this object go first).
    void Handle(const WebRequest& request, const Reply& done);

    // The session an event socket may be opened for: a live session's cookie, from the page's
    // origin; empty when none.
    QByteArray Watcher(const QByteArray& cookie, const QByteArray& origin, const QByteArray& host);
    QJsonObject ScreenJson(const FleetView::Screen& screen) const;
    SessionStore& Sessions() { return m_sessions; }

private:
    struct Caller {
        const SessionStore::Session* session = nullptr;
        QByteArray id;
    };
    std::optional<WebReply> Refusal(const WebRequest& request, Caller& caller, bool change,
                                    Role needed);

    std::optional<WebReply> Answer(const WebRequest& request, const Reply& done);
    std::optional<WebReply> Login(const WebRequest& request, const Reply& done);
    WebReply LoggedIn(const QString& name, const QByteArray& checked, bool matches,
                      const QString& address, bool tls);
    WebReply SessionInfo(const Caller& caller) const;
    WebReply Screens() const;
    WebReply Texts(const WebRequest& request) const;
    WebReply Asset(const QByteArray& path) const;
    WebReply Lists(const WebRequest& request, const QList<QString>& parts);
    WebReply Check(const QJsonObject& body) const;
    WebReply Preview(const QJsonObject& body) const;
    WebReply Publish(const QJsonObject& body, const Caller& caller);
    WebReply Message(const QByteArray& command, QJsonObject body, const Caller& caller);
    WebReply Users() const;

    const UsersFile& m_users;
    ListLibrary& m_lists;
    FleetView& m_fleet;
    SendRecord& m_record;
    const DotFont& m_font;
    Setup m_setup;
    SessionStore m_sessions;
    LoginThrottle m_throttle;
    PasswordChecks m_checks;
};
