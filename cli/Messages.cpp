/*
 * Writes messages to standard error as UTF-8 lines with the program's name in front. Failure and
 * Usage both print through Line and return a status, so that a caller can report and leave in one
 * statement.
 */
#include "cli/Messages.h"

#include "platform/MessageText.h"
#include "res/Strings.h"

#include <cstdio>

namespace say {

void Line(const QString& text, const std::string& reason) {
    QString line = QStringLiteral("barscreen-cli: ") + text;
    if (!reason.empty()) {
        // After the system's own text, ended by its mark or given a colon.
        const bool ended = text.endsWith(QLatin1Char('!')) || text.endsWith(QChar(0x3002));
        line +=
            (ended ? QStringLiteral(" ") : QStringLiteral("：")) + QString::fromStdString(reason);
    }
    std::fprintf(stderr, "%s\n", line.toUtf8().constData());
}

int Failure(ExitStatus status, const QString& text, const std::string& reason) {
    Line(text, reason);
    return status;
}

// Prints two lines, each with the prefix: the fault, then the advice.
int Usage(const QString& text) {
    Line(text);
    Line(Text(str::kSenderSeeHelp));
    return kExitUsage;
}

} // namespace say
