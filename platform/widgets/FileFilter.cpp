/*
 * Splits the string at its bars and rebuilds each pair of text and patterns as one filter.
 */
#include "platform/widgets/FileFilter.h"

QStringList ToQtNameFilters(const QString& oneString) {
    QStringList parts = oneString.split(QLatin1Char('|'));
    QStringList filters;
    // "Text|*.a;*.b||" gives "Text (*.a *.b)"; the empty text after it ends the list, and a last
    // part without a partner is ignored.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].isEmpty())
            break;
        QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString& p : patterns) {
            p = p.trimmed();
            if (p == QLatin1String("*.*"))
                p = QStringLiteral("*");
        }
        filters << parts[i] + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) +
                       QLatin1Char(')');
    }
    return filters;
}
