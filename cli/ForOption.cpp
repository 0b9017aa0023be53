#include "cli/ForOption.h"

#include "cli/Messages.h"
#include "res/Strings.h"

#include <QRegularExpression>

std::optional<std::chrono::seconds> options::For(const Invocation& run) {
    if (!run.IsSet("for"))
        return std::chrono::seconds(0);
    const QString value = run.Value("for");
    static const QRegularExpression form(
        QStringLiteral("^(?:(\\d{1,6})h)?(?:(\\d{1,6})m)?(?:(\\d{1,6})s)?$"));
    const QRegularExpressionMatch match = form.match(value);
    const std::chrono::seconds length = std::chrono::hours(match.captured(1).toLongLong()) +
                                        std::chrono::minutes(match.captured(2).toLongLong()) +
                                        std::chrono::seconds(match.captured(3).toLongLong());
    if (!match.hasMatch() || length <= std::chrono::seconds(0) || length > kLongestFor) {
        say::Usage(QString::asprintf(str::kSenderBadValue, "for", qUtf8Printable(value),
                                     str::kSenderForValues));
        return std::nullopt;
    }
    return length;
}
