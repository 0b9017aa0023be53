#pragma once

#include <QByteArrayView>
#include <QFile>
#include <QString>

// What the user is shown: the system's own texts (res/Strings.h) are UTF-8, and a path in a
// message is the file system's bytes, never GBK.
inline QString Text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// A message with one path in it, in place of its "%s".
inline QString WithPath(const char* format, QByteArrayView path) {
    return Text(format).replace(QLatin1String("%s"), QFile::decodeName(path.toByteArray()));
}
