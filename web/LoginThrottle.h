#pragma once

#include <QHash>
#include <QString>

#include <chrono>
#include <functional>

// Failed logins slowed per account and per address: after a few failures each next try must
// wait, the wait doubling up to a cap; a success clears the account's and the address's count.
class LoginThrottle {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    static constexpr int kFreeFailures = 3;
    static constexpr int kCapSeconds = 60;

    explicit LoginThrottle(Clock clock = std::chrono::steady_clock::now);

    // Seconds before `user` from `address` may try again; 0 for now.
    int WaitSeconds(const QString& user, const QString& address) const;
    void Failed(const QString& user, const QString& address);
    // A try counted as failed when it was made, whose check has now failed: its wait runs
    // from now, however long the check took.
    void CheckFailed(const QString& user, const QString& address);
    void Succeeded(const QString& user, const QString& address);

private:
    struct Count {
        int failures = 0;
        std::chrono::steady_clock::time_point last;
    };
    int Wait(const QHash<QString, Count>& counts, const QString& key) const;
    void Forget(QHash<QString, Count>& counts);

    Clock m_clock;
    QHash<QString, Count> m_accounts;
    QHash<QString, Count> m_addresses;
};
