/*
 * Gathers a program's option values into one map, the configuration file's first and the command
 * line's laid over them. The parser is filled and run here, and the caller then asks it for the
 * flags and the options that only the command line takes.
 */
#include "fleet/OptionsFile.h"

#include "platform/MessageText.h"
#include "res/Strings.h"

#include <QFile>

#include <cstdio>

namespace {

bool ReadOptionsFile(const QString& path, const QStringList& names, QHash<QString, QString>& values,
                     QString& error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        error = WithPath(str::kAgentNoConfig, QFile::encodeName(path));
        return false;
    }
    // Counts blank and comment lines too, so that the number in the error is the line's place in
    // the file.
    int number = 0;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        ++number;
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const qsizetype equals = line.indexOf('=');
        const QString name = line.left(equals).trimmed();
        // Without an equals sign left(-1) gives the whole line, so a known name standing alone
        // would pass the name test.
        if (equals < 0 || !names.contains(name)) {
            error = QString::asprintf(str::kAgentBadConfigLine, qUtf8Printable(path), number);
            return false;
        }
        // Only the first equals sign splits: `a = b=c` gives "b=c". A name given twice keeps its
        // last value.
        values.insert(name, line.mid(equals + 1).trimmed());
    }
    return true;
}

} // namespace

std::optional<QHash<QString, QString>>
ReadProgramOptions(QCommandLineParser& parser, const QStringList& arguments,
                   const ProgramOptions& program, int& status,
                   const std::function<void(const QString&)>& say) {
    // Failure is the outcome until shown otherwise; only help and version set 0.
    status = 1;
    const auto wrong = [&](const QString& text) {
        say(text);
        return std::nullopt;
    };
    for (const QString& name : program.values + program.lineValues)
        parser.addOption(QCommandLineOption(name, {}, name));
    for (const QString& name : program.flags + program.lineFlags)
        parser.addOption(QCommandLineOption(name));
    parser.addOption(QCommandLineOption("config", {}, "file"));
    parser.addOption(QCommandLineOption(QStringList{"h", "help"}));
    parser.addOption(QCommandLineOption(QStringList{"v", "version"}));
    if (!parser.parse(arguments))
        return wrong(parser.errorText());
    if (parser.isSet("help") || parser.isSet("version")) {
        std::fputs(parser.isSet("help") ? program.help : program.version, stdout);
        status = 0;
        return std::nullopt;
    }
    if (!parser.positionalArguments().isEmpty())
        return wrong(QString::asprintf(str::kAgentOperand,
                                       qUtf8Printable(parser.positionalArguments().first())));
    QHash<QString, QString> values;
    QString error;
    if (parser.isSet("config") &&
        !ReadOptionsFile(parser.value("config"), program.values + program.flags, values, error))
        return wrong(error);
    // Must follow the file's reading, as insert replaces what the file gave. Options not set are
    // passed over, or their empty values would wipe the file's.
    for (const QString& name : program.values)
        if (parser.isSet(name))
            values.insert(name, parser.value(name));
    return values;
}
