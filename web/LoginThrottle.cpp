/*
 * Slows repeated login failures by counting them separately for the account and for the address.
 * WaitSeconds is asked before a password is checked and gives the longer of the two waits; Failed
 * raises both counts, CheckFailed restarts running waits without raising them, and Succeeded
 * clears both.
 */
#include "web/LoginThrottle.h"

#include <algorithm>

namespace {

// Counts beyond this many keys are thinned to those of the last quarter of an hour, so that
// guessed names cannot fill the memory.
constexpr qsizetype kMaxKeys = 10000;
constexpr std::chrono::minutes kRemembered{15};

} // namespace

LoginThrottle::LoginThrottle(Clock clock) : m_clock(std::move(clock)) {}

int LoginThrottle::Wait(const QHash<QString, Count>& counts, const QString& key) const {
    const auto it = counts.find(key);
    if (it == counts.end() || it->failures < kFreeFailures)
        return 0;
    // The first failure that is no longer free costs 1 second, three more make it 8; holding the
    // shift at 6 keeps it from overflowing however many follow, and kCapSeconds bounds the result.
    const int shift = std::min(it->failures - kFreeFailures, 6);
    const auto wait = std::chrono::seconds(std::min(1 << shift, kCapSeconds));
    const auto left = it->last + wait - m_clock();
    if (left <= std::chrono::steady_clock::duration::zero())
        return 0;
    // Rounded up, so 0.2 seconds left reads as 1 and not as free to try.
    return static_cast<int>(std::chrono::ceil<std::chrono::seconds>(left).count());
}

int LoginThrottle::WaitSeconds(const QString& user, const QString& address) const {
    return std::max(Wait(m_accounts, user), Wait(m_addresses, address));
}

void LoginThrottle::Failed(const QString& user, const QString& address) {
    for (auto* counts : {&m_accounts, &m_addresses}) {
        // Thinned before the reference below is taken, since removing entries could invalidate it.
        if (counts->size() >= kMaxKeys)
            Forget(*counts);
        Count& count = (*counts)[counts == &m_accounts ? user : address];
        ++count.failures;
        count.last = m_clock();
    }
}

void LoginThrottle::CheckFailed(const QString& user, const QString& address) {
    const auto now = m_clock();
    // Keys without an entry stay without one.
    for (auto [counts, key] : {std::pair{&m_accounts, &user}, std::pair{&m_addresses, &address}})
        if (const auto it = counts->find(*key); it != counts->end())
            it->last = now;
}

void LoginThrottle::Succeeded(const QString& user, const QString& address) {
    m_accounts.remove(user);
    m_addresses.remove(address);
}

void LoginThrottle::Forget(QHash<QString, Count>& counts) {
    const auto now = m_clock();
    counts.removeIf([&](const auto& item) { return now - item.value().last > kRemembered; });
}
