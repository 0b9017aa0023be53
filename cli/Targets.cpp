#include "cli/Targets.h"

#include "cli/ExitStatus.h"
#include "cli/Inputs.h"
#include "cli/Messages.h"
#include "comm/lines/NetworkPort.h"
#include "platform/MessageText.h"
#include "res/Strings.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

// Far more than any list of screens; a file or pipe that goes on is not read further.
constexpr qint64 kMaxTargetFile = 4 * 1024 * 1024;

// The line behind `port`: one device reached by several paths (a link in /dev/serial/by-id)
// is one line, and so is one host and port, whatever the protocol or the case of its name.
std::string LineOf(const PortChoice& port, const SerialSettings& settings, const EnvLookup& env) {
    const std::string device = ResolvePortDevice(port.port, settings, EnvironmentFor(port, env));
    if (const std::optional<NetworkPort> address = ParseNetworkPort(device))
        return QString::fromStdString(address->HostPort()).toLower().toStdString();
    const QString canonical = QFileInfo(QFile::decodeName(device.c_str())).canonicalFilePath();
    return canonical.isEmpty() ? device : QFile::encodeName(canonical).toStdString();
}

} // namespace

std::optional<Target> ParseTarget(const QString& text, const SerialSettings& settings,
                                  const EnvLookup& env, QString& why) {
    Target target;
    target.name = target.text = text;
    QString port = text;
    // A trailing "@N" is the screen number, and so is anything after the last "@" that is
    // no part of a path or an address; an "@" elsewhere belongs to the port's name.
    static const QRegularExpression kScreen(QStringLiteral("@([^@/:]*)$"));
    const QRegularExpressionMatch screen = kScreen.match(text);
    if (screen.hasMatch()) {
        bool ok = false;
        const int number = screen.captured(1).toInt(&ok);
        if (!ok || number > 63) {
            why = Text(str::kTargetBadScreen);
            return std::nullopt;
        }
        target.screen = static_cast<std::uint16_t>(number);
        port.chop(screen.capturedLength());
    }
    const std::string name = port.toStdString();
    const std::optional<PortChoice> choice = ParsePortChoice(name);
    if (text.trimmed().isEmpty() || port.isEmpty()) {
        why = Text(str::kTargetEmpty);
        return std::nullopt;
    }
    if (!choice || (IsNetworkPort(name) && !ParseNetworkPort(name))) {
        why = Text(str::kTargetBadPort);
        return std::nullopt;
    }
    target.port = *choice;
    target.line = LineOf(target.port, settings, env);
    return target;
}

int ReadTargets(const Invocation& run, const SerialSettings& settings,
                std::vector<Target>& targets) {
    // What is wrong with `text`, or nothing once it is added.
    const auto add = [&](const QString& text, const QString& name) -> std::optional<QString> {
        QString why;
        std::optional<Target> target = ParseTarget(text, settings, ProcessEnv, why);
        if (!target)
            return QString::asprintf(str::kTargetBad, qUtf8Printable(text), qUtf8Printable(why));
        if (!name.isEmpty())
            target->name = name;
        targets.push_back(std::move(*target));
        return std::nullopt;
    };

    for (const QString& list : run.Values("to"))
        for (const QString& text : list.split(QLatin1Char(',')))
            if (const std::optional<QString> wrong = add(text.trimmed(), {}))
                return say::Usage(*wrong);
    if (run.IsSet("to-file")) {
        const QString path = run.Value("to-file");
        QByteArray bytes;
        if (const int status = inputs::ReadBytes(path, kMaxTargetFile, bytes))
            return status;
        static const QRegularExpression kBlank(QStringLiteral("\\s"));
        const QList<QByteArray> lines = bytes.split('\n');
        for (int number = 1; number <= lines.size(); ++number) {
            const QString line = QString::fromUtf8(lines[number - 1]).trimmed();
            if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
                continue;
            // The target, then its name: the rest of the line.
            const qsizetype blank = line.indexOf(kBlank);
            const QString target = blank < 0 ? line : line.left(blank);
            const QString name = blank < 0 ? QString() : line.mid(blank).trimmed();
            if (const std::optional<QString> wrong = add(target, name))
                return say::Usage(QString::asprintf(str::kTargetFileLine, qUtf8Printable(path),
                                                    number, qUtf8Printable(*wrong)));
        }
    }
    if (targets.empty())
        return say::Usage(Text(str::kTargetNone));
    return kExitDone;
}
