#include "fleet/OptionsFile.h"

#include "platform/MessageText.h"
#include "res/Strings.h"

#include <QFile>

bool ReadOptionsFile(const QString& path, const QStringList& names, QHash<QString, QString>& values,
                     QString& error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        error = WithPath(str::kAgentNoConfig, QFile::encodeName(path));
        return false;
    }
    int number = 0;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        ++number;
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const qsizetype equals = line.indexOf('=');
        const QString name = line.left(equals).trimmed();
        if (equals < 0 || !names.contains(name)) {
            error = QString::asprintf(str::kAgentBadConfigLine, qUtf8Printable(path), number);
            return false;
        }
        values.insert(name, line.mid(equals + 1).trimmed());
    }
    return true;
}
