#pragma once

#include <QString>
#include <QStringList>

#include <vector>

// Completion scripts for bash and zsh, made from a program's own table of commands and
// options, so that what a shell offers is what the program takes.
namespace completion {

enum class Value { None, Word, File, Choice };

struct Option {
    QStringList names; // without dashes: one letter is a short option
    Value value = Value::None;
    QStringList choices; // Choice: the values
    QString help;        // its first line, for zsh
};

struct Command {
    QString name;
    QString help;
    QStringList options; // by any of their names
    Value operand = Value::None;
};

// A program's options, taken by every command when `commands` is empty and otherwise by
// those that name them; `everywhere` are taken by every command (--help, ...).
struct Program {
    QString name;
    std::vector<Option> options;
    std::vector<Command> commands;
    QStringList everywhere;
};

// For /usr/share/bash-completion/completions/<name>; it needs only bash itself.
QString Bash(const Program& program);
// For a folder of $fpath as _<name>.
QString Zsh(const Program& program);

// The main of a build tool that writes both into the folder its one argument names, as
// bash/<name> and zsh/_<name>; its exit status.
int WriteCompletions(const Program& program, const QStringList& arguments);

} // namespace completion
