#include "cli/Messages.h"

#include "platform/MessageText.h"
#include "res/Strings.h"

#include <cstdio>

namespace say {

QString Joined(const QString& text, const std::string& reason) {
    if (reason.empty())
        return text;
    // After the system's own text, ended by its mark or given a colon.
    const bool ended = text.endsWith(QLatin1Char('!')) || text.endsWith(QChar(0x3002));
    return text + (ended ? QStringLiteral(" ") : QStringLiteral("：")) +
           QString::fromStdString(reason);
}

void Line(const QString& text, const std::string& reason) {
    const QString line = QStringLiteral("barscreen-cli: ") + Joined(text, reason);
    std::fprintf(stderr, "%s\n", line.toUtf8().constData());
}

int Failure(ExitStatus status, const QString& text, const std::string& reason) {
    Line(text, reason);
    return status;
}

int Usage(const QString& text) {
    Line(text);
    Line(Text(str::kSenderSeeHelp));
    return kExitUsage;
}

} // namespace say
