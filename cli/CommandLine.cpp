#include "cli/CommandLine.h"

#include "cli/Messages.h"
#include "platform/MessageText.h"
#include "res/Strings.h"

#include <cstdio>

namespace {

struct OptionEntry {
    QStringList names;
    const char* valueName; // null: a flag
};

// Every option of every command; each command names those it takes.
const OptionEntry kOptions[] = {
    {{"port"}, "port"},          {{"from"}, "N"},           {{"keep-going"}, nullptr},
    {{"screen"}, "N"},           {{"width"}, "chars"},      {{"colour", "color"}, "colour"},
    {{"mode"}, "mode"},          {{"speed"}, "N"},          {{"delay"}, "seconds"},
    {{"date"}, nullptr},         {{"o", "output"}, "file"}, {{"force"}, nullptr},
    {{"json"}, nullptr},         {{"program"}, "N"},        {{"dot"}, "pixels"},
    {{"font"}, "file"},          {{"q", "quiet"}, nullptr}, {{"h", "help"}, nullptr},
    {{"v", "version"}, nullptr}, {{"to"}, "targets"},       {{"to-file"}, "file"},
    {{"broker"}, "url"},         {{"credentials"}, "file"}, {{"ca-file"}, "file"},
    {{"timeout"}, "seconds"},    {{"for"}, "duration"},
};

struct CommandEntry {
    const char* name;
    int operands;
    QStringList options; // by their first name; --quiet, --help and --version go everywhere
};

const QStringList kProgramOptions = {"screen", "colour", "mode", "speed", "delay", "date"};
const QStringList kBrokerOptions = {"broker", "to", "credentials", "ca-file", "timeout"};

const CommandEntry kCommands[] = {
    {"send", 1, {"port", "from", "keep-going", "to", "to-file", "json"}},
    {"live", 1, QStringList{"port", "for"} + kProgramOptions + kBrokerOptions},
    {"insert", 1, QStringList{"port", "for"} + kProgramOptions + kBrokerOptions},
    {"reset", 0, QStringList{"port", "screen", "width"} + kBrokerOptions},
    {"convert", 1, QStringList{"o", "force", "width"} + kProgramOptions},
    {"show", 1, {"json"}},
    {"preview", 1, {"o", "program", "dot", "font"}},
    {"publish", 1, kBrokerOptions},
    {"status", 0, kBrokerOptions + QStringList{"json"}},
};

const CommandEntry* FindCommand(const QString& name) {
    for (const CommandEntry& c : kCommands)
        if (name == QLatin1String(c.name))
            return &c;
    return nullptr;
}

} // namespace

std::optional<Invocation> ReadCommandLine(const QStringList& arguments, QCommandLineParser& parser,
                                          int& status) {
    status = kExitUsage;
    const auto wrong = [](const QString& text) {
        say::Usage(text);
        return std::nullopt;
    };
    for (const OptionEntry& o : kOptions)
        parser.addOption(o.valueName ? QCommandLineOption(o.names, {}, o.valueName)
                                     : QCommandLineOption(o.names));
    if (!parser.parse(arguments))
        return wrong(parser.errorText());
    if (parser.isSet("help")) {
        std::fputs(str::kSenderHelp, stdout);
        std::fputs(str::kSenderFleetHelp, stdout);
        status = kExitDone;
        return std::nullopt;
    }
    if (parser.isSet("version")) {
        std::printf("barscreen-cli %s\n", BARSCREEN_VERSION);
        status = kExitDone;
        return std::nullopt;
    }

    QStringList operands = parser.positionalArguments();
    if (operands.isEmpty())
        return wrong(Text(str::kSenderNoCommand));
    Invocation run;
    run.command = operands.takeFirst();
    const CommandEntry* command = FindCommand(run.command);
    if (!command)
        return wrong(QString::asprintf(str::kSenderUnknownCommand, qUtf8Printable(run.command)));
    for (const QString& name : parser.optionNames()) {
        // An option by its first name (-o and --output are one), told by its long one.
        const OptionEntry* option = nullptr;
        for (const OptionEntry& o : kOptions)
            if (o.names.contains(name))
                option = &o;
        const QString first = option ? option->names.first() : name;
        if (first != "q" && !command->options.contains(first))
            return wrong(QString::asprintf(str::kSenderOptionNotFor,
                                           qUtf8Printable(option ? option->names.last() : name),
                                           command->name));
    }
    if (operands.size() != command->operands)
        return wrong(QString::asprintf(str::kSenderArguments, command->name, command->operands,
                                       int(operands.size())));
    run.operands = operands;
    run.m_parser = &parser;
    status = kExitDone;
    return run;
}
