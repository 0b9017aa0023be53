#pragma once

#include <QByteArray>
#include <QString>

#include <map>
#include <optional>

// What a person may do in the console: a viewer sees, an operator also edits lists and sends,
// an admin also sees the accounts.
enum class Role { Viewer, Operator, Admin };

std::optional<Role> ParseRole(const QString& name);
QString RoleName(Role role);

struct User {
    QString name;
    Role role = Role::Viewer;
    QByteArray hash; // Argon2id, as the users file keeps it
};

// The users file: one account a line, "NAME ROLE HASH"; # starts a comment line. It holds no
// password in the clear and is kept at mode 0600.
class UsersFile {
public:
    // Letters, digits and . _ - @, 1-64 of them.
    static bool ValidName(const QString& name);

    // False, `error` in the system's words, when it cannot be read, has a damaged line or may
    // be read or written by others than its owner.
    bool Load(const QString& path, QString& error);
    // Written with the no-loss writer at mode 0600.
    bool Save(const QString& path, QString& error) const;

    const User* Find(const QString& name) const;
    void Set(const User& user); // added, or in place of the account of that name
    const std::map<QString, User>& All() const { return m_users; }

private:
    std::map<QString, User> m_users;
};
