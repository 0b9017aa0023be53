#pragma once

#include <QDeadlineTimer>
#include <QHostAddress>
#include <QList>

#include <functional>
#include <string>

// The addresses `host` resolves to, found by whatever is asked; empty when it does not resolve.
using Resolver = std::function<QList<QHostAddress>(const std::string& host)>;
// The system's resolver (getaddrinfo), which cannot be given a time limit.
QList<QHostAddress> SystemResolve(const std::string& host);

// The addresses of `host` (a name or a literal address), found before `deadline`. Empty and
// `timedOut` false when the name does not resolve; empty and `timedOut` true when the lookup
// did not finish in time (a name server that does not answer), which then goes on alone and
// is forgotten. `resolve` is asked on a thread of its own.
QList<QHostAddress> LookUpHost(const std::string& host, QDeadlineTimer deadline, bool& timedOut,
                               const Resolver& resolve = SystemResolve);
