#pragma once

#include <QDeadlineTimer>
#include <QHostAddress>
#include <QList>

#include <string>

// The addresses of `host` (a name or a literal address), found before `deadline`. Empty and
// `timedOut` false when the name does not resolve; empty and `timedOut` true when the lookup
// did not finish in time (a name server that does not answer), which then goes on alone and
// is forgotten.
QList<QHostAddress> LookUpHost(const std::string& host, QDeadlineTimer deadline, bool& timedOut);
