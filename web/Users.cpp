/*
 * Turns the users file into a map of accounts and back. Load checks the file's type, mode and
 * size, then each line, and takes over the result only if all of it passes. Save writes the map
 * through ReplaceFile, and the role names are shared by both directions.
 */
#include "web/Users.h"

#include "platform/MessageText.h"
#include "platform/ReplaceFile.h"
#include "res/Strings.h"

#include <QFile>
#include <QFileDevice>
#include <QRegularExpression>

#include <sys/stat.h>

namespace {

constexpr qint64 kMaxFile = 1024 * 1024;
// In the order of enum Role: ParseRole casts the index to a Role and RoleName indexes by it, so a
// new role must go at the same place in both.
constexpr const char* kRoleNames[] = {"viewer", "operator", "admin"};

} // namespace

std::optional<Role> ParseRole(const QString& name) {
    for (int i = 0; i < 3; ++i)
        if (name == QLatin1String(kRoleNames[i]))
            return static_cast<Role>(i);
    return std::nullopt;
}

QString RoleName(Role role) {
    return QLatin1String(kRoleNames[static_cast<int>(role)]);
}

bool UsersFile::ValidName(const QString& name) {
    // The space, which parts a line's fields, and '#', which starts a comment, are not in the set.
    static const QRegularExpression rule(QStringLiteral("^[A-Za-z0-9._@-]{1,64}$"));
    return rule.match(name).hasMatch();
}

bool UsersFile::Load(const QString& path, QString& error) {
    const QByteArray name = QFile::encodeName(path);
    struct stat info {};
    if (::stat(name.constData(), &info) != 0 || !S_ISREG(info.st_mode)) {
        error = WithPath(str::kWebNoUsers, name);
        return false;
    }
    // Any bit for group or others refuses the file: 0640 leaves 040 under the mask 077, 0600
    // leaves 0.
    if ((info.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        error = WithPath(str::kWebUsersOpen, name);
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxFile) {
        error = WithPath(str::kWebNoUsers, name);
        return false;
    }
    // Filled apart from m_users, so an error on a late line leaves the earlier accounts in place.
    std::map<QString, User> users;
    int number = 0;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        // Counted before blank and comment lines are skipped, so the error names the line an
        // editor shows.
        ++number;
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const QStringList parts = line.split(' ', Qt::SkipEmptyParts);
        const std::optional<Role> role = parts.size() == 3 ? ParseRole(parts[1]) : std::nullopt;
        // A line without exactly three fields has no role, so this stops before it reaches
        // parts[2].
        if (!role || !ValidName(parts[0]) || !parts[2].startsWith(QLatin1String("$argon2id$"))) {
            error = QString::asprintf(str::kWebBadUsersLine, name.constData(), number);
            return false;
        }
        // When a name appears twice, the later line wins.
        users[parts[0]] = User{parts[0], *role, parts[2].toLatin1()};
    }
    m_users = std::move(users);
    return true;
}

bool UsersFile::Save(const QString& path, QString& error) const {
    // Only the header and the accounts are written; comment lines that Load skipped are not
    // carried over.
    QByteArray text = str::kWebUsersHeader;
    for (const auto& [name, user] : m_users)
        text += name.toUtf8() + ' ' + RoleName(user.role).toLatin1() + ' ' + user.hash + '\n';
    const bool written = ReplaceFile(path, [&](QIODevice& out) {
        // Before the first byte: the hashes are never readable by others, not even for a moment.
        auto* file = qobject_cast<QFileDevice*>(&out);
        return file && file->setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) &&
               out.write(text) == text.size();
    });
    if (!written)
        error = WithPath(str::kWebUsersNotSaved, QFile::encodeName(path));
    return written;
}

const User* UsersFile::Find(const QString& name) const {
    const auto it = m_users.find(name);
    // Points into the map: it outlasts a Set, but not a Load or an assignment to this object.
    return it == m_users.end() ? nullptr : &it->second;
}

void UsersFile::Set(const User& user) {
    m_users[user.name] = user;
}
