/*
 * Reads --for through ParseMessageLength and reports a bad value itself, so RunImmediate only has
 * to return kExitUsage; on zero it sends no end time.
 */
#include "cli/ForOption.h"

#include "cli/Messages.h"
#include "fleet/MessageLength.h"
#include "res/Strings.h"

std::optional<std::chrono::seconds> options::For(const Invocation& run) {
    if (!run.IsSet("for"))
        return std::chrono::seconds(0);
    const QString value = run.Value("for");
    const std::optional<std::chrono::seconds> length = ParseMessageLength(value);
    if (!length)
        say::Usage(QString::asprintf(str::kSenderBadValue, "for", qUtf8Printable(value),
                                     str::kSenderForValues));
    return length;
}
