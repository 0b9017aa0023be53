/*
 * Turns the program's arguments into an Invocation checked against the command table, and runs it.
 * ReadCommandLine parses the options, answers --help and --version itself, then checks the
 * command, its options and its number of operands. Run later picks between the command's two
 * functions.
 */
#include "cli/CommandLine.h"

#include "cli/CommandTable.h"
#include "cli/Messages.h"
#include "platform/MessageText.h"
#include "res/Strings.h"

#include <cstdio>

using command_table::FindCommand;
using command_table::FindOption;

// A command with no `overBroker` function goes to `run` even when --broker is set.
int Invocation::Run() const {
    return IsSet("broker") && m_command->overBroker ? m_command->overBroker(*this)
                                                    : m_command->run(*this);
}

std::optional<Invocation> ReadCommandLine(const QStringList& arguments, QCommandLineParser& parser,
                                          int& status) {
    // Set first, so that each wrong() below returns with it. No Invocation together with kExitDone
    // means help or the version was printed.
    status = kExitUsage;
    const auto wrong = [](const QString& text) {
        say::Usage(text);
        return std::nullopt;
    };
    for (const command_table::Option& o : command_table::Options())
        parser.addOption(o.valueName ? QCommandLineOption(o.names, {}, o.valueName)
                                     : QCommandLineOption(o.names));
    if (!parser.parse(arguments))
        return wrong(parser.errorText());
    if (parser.isSet("help")) {
        std::fputs(command_table::HelpText().toUtf8().constData(), stdout);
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
    const command_table::Command* command = FindCommand(run.command);
    if (!command)
        return wrong(QString::asprintf(str::kSenderUnknownCommand, qUtf8Printable(run.command)));
    for (const QString& name : parser.optionNames()) {
        // An option by its first name (-o and --output are one), told by its long one.
        const command_table::Option* option = FindOption(name);
        if (option && !Takes(*command, *option))
            return wrong(QString::asprintf(str::kSenderOptionNotFor,
                                           qUtf8Printable(option->names.last()), command->name));
    }
    // A negative `fewestOperands` asks for the exact number: with `operands` 2, -1 allows only 2,
    // while 1 allows 1 or 2.
    const int fewest = command->fewestOperands >= 0 ? command->fewestOperands : command->operands;
    if (operands.size() < fewest || operands.size() > command->operands)
        return wrong(QString::asprintf(str::kSenderArguments, command->name, command->operands,
                                       int(operands.size())));
    run.operands = operands;
    // Only a pointer is kept, so the caller's parser must outlive the Invocation.
    run.m_parser = &parser;
    run.m_command = command;
    status = kExitDone;
    return run;
}
