/*
 * Turns alternating texts and patterns into one Qt filter for each pair: "Lists|*.a;*.b||" becomes
 * "Lists (*.[aA] *.[bB])".
 */
#include "platform/FileFilter.h"

namespace {

// "*.qsd" -> "*.[qQ][sS][dD]"
QString CaseFreePattern(const QString& pattern) {
    QString out;
    for (QChar c : pattern) {
        if (c.isLetter() && c.toLower() != c.toUpper())
            out += QLatin1Char('[') + c.toLower() + c.toUpper() + QLatin1Char(']');
        else
            out += c;
    }
    return out;
}

} // namespace

QStringList ToQtNameFilters(const QString& oneString) {
    QStringList parts = oneString.split(QLatin1Char('|'));
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        // The closing || leaves empty parts behind, so an empty text ends the list; the loop's
        // bound leaves out a last text that has no pattern.
        if (parts[i].isEmpty())
            break;
        QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString& p : patterns)
            p = CaseFreePattern(p.trimmed());
        filters << parts[i] + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) +
                       QLatin1Char(')');
    }
    return filters;
}
