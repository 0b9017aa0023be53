/*
 * Adds up the hours, minutes and seconds that one pattern finds in a text, each part optional but
 * in that order.
 */
#include "fleet/MessageLength.h"

#include <QRegularExpression>

std::optional<std::chrono::seconds> ParseMessageLength(const QString& text) {
    static const QRegularExpression form(
        QStringLiteral("^(?:(\\d{1,6})h)?(?:(\\d{1,6})m)?(?:(\\d{1,6})s)?$"));
    const QRegularExpressionMatch match = form.match(text);
    const std::chrono::seconds length = std::chrono::hours(match.captured(1).toLongLong()) +
                                        std::chrono::minutes(match.captured(2).toLongLong()) +
                                        std::chrono::seconds(match.captured(3).toLongLong());
    // An absent part counts as 0, so empty text matches and only the zero test refuses it; 1h30m
    // gives 3600 + 1800 = 5400.
    if (!match.hasMatch() || length <= std::chrono::seconds(0) || length > kLongestMessage)
        return std::nullopt;
    return length;
}
