#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

// A configuration file of the fleet's programs (--config): one `option = value` a line, by the
// options' long names; # starts a comment line. False, `error` in the system's words, when it
// cannot be read or a line names no option of `names`.
bool ReadOptionsFile(const QString& path, const QStringList& names, QHash<QString, QString>& values,
                     QString& error);
