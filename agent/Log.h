#pragma once

#include <QString>

#include <cstdio>

// What barscreen-agent tells, one line on standard error (the journal under systemd), after
// its name. Never a password: nothing told holds one.
namespace agentlog {

inline void Say(const QString& text) {
    std::fprintf(stderr, "barscreen-agent: %s\n", qUtf8Printable(text));
    std::fflush(stderr);
}

} // namespace agentlog
