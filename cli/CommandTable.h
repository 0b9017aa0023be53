#pragma once

#include <QString>
#include <QStringList>

#include <span>

class Invocation;

// Every command and option of barscreen-cli in one place: what the command line takes, what
// runs, and what --help, the manual page's check and the shell completions are made from.
namespace command_table {

using Run = int (*)(const Invocation&);

// What an option's value or a command's operand is, for completion to offer.
enum class Value {
    None,   // a flag: no value
    Word,   // anything: nothing to offer
    File,   // a file name
    Choice, // one of the option's choices
};

// The part of the help an entry is in.
enum class Group { Local, Fleet };

struct Option {
    QStringList names;               // a short name first when it has one; the first name names it
    const char* valueName = nullptr; // as the help shows the value; null for a flag
    Value value = Value::None;
    QStringList choices;                  // Choice: the values taken
    const char* help = nullptr;           // in the first part of the help, null when not there
    const char* fleetHelp = nullptr;      // in the fleet's part, null when not there
    bool everywhere = false;              // taken by every command
    const char* fleetValueName = nullptr; // the value in the fleet's part, when another
};

struct Command {
    const char* name;
    int operands;
    const char* syntax;  // the operands as the help shows them, null when none
    Value operand;       // what an operand is
    QStringList options; // by their first name, besides those taken everywhere
    Run run;
    Run overBroker; // with --broker; null when the command does not take it
    Group group;
    const char* help;
    int fewestOperands = -1; // when it may take fewer than `operands`
};

std::span<const Option> Options();
std::span<const Command> Commands();
// By any of its names, null when there is none.
const Option* FindOption(const QString& name);
const Command* FindCommand(const QString& name);
bool Takes(const Command& command, const Option& option);

// The whole --help text.
QString HelpText();

} // namespace command_table
