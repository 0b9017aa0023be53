#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The password for --add-user: from the terminal, not shown, typed twice; or, when standard
// input is no terminal, its first line. Nothing, `error` in the system's words, when the two
// differ or it is empty.
std::optional<QByteArray> ReadNewPassword(QString& error);
