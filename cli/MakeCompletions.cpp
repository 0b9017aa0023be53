// Writes the bash and zsh completions of barscreen-cli into the folder its argument names,
// from the command table.
#include "cli/CommandTable.h"
#include "platform/ShellCompletion.h"

#include <QCoreApplication>

namespace {

// Matches the two enums by name, so their members may stand in different orders. The switch has no
// default, which lets a compiler warn of a kind left out; the return after it covers a value
// outside the enumerators.
completion::Value ValueOf(command_table::Value value) {
    switch (value) {
    case command_table::Value::None:
        return completion::Value::None;
    case command_table::Value::Word:
        return completion::Value::Word;
    case command_table::Value::File:
        return completion::Value::File;
    case command_table::Value::Choice:
        return completion::Value::Choice;
    }
    return completion::Value::None;
}

} // namespace

int main(int argc, char** argv) {
    // QCoreApplication::arguments() at the end needs this object to exist.
    QCoreApplication app(argc, argv);
    completion::Program program{QStringLiteral("barscreen-cli"), {}, {}, {}};
    for (const command_table::Option& o : command_table::Options()) {
        // An option without general help is described by its fleet help.
        program.options.push_back({o.names, ValueOf(o.value), o.choices,
                                   QString::fromUtf8(o.help ? o.help : o.fleetHelp)});
        // Just the first spelling goes in here; the entry pushed above holds every one.
        if (o.everywhere)
            program.everywhere << o.names.first();
    }
    for (const command_table::Command& c : command_table::Commands())
        program.commands.push_back({QString::fromLatin1(c.name), QString::fromUtf8(c.help),
                                    c.options, ValueOf(c.operand)});
    return completion::WriteCompletions(program, QCoreApplication::arguments());
}
