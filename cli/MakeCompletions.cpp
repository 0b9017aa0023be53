// Writes the bash and zsh completions of barscreen-cli and barscreen-sim into the folder its
// argument names, from the programs' own tables of commands and options.
#include "cli/CommandTable.h"
#include "platform/ReplaceFile.h"
#include "platform/ShellCompletion.h"
#include "sim/SimOptions.h"

#include <QCoreApplication>
#include <QDir>
#include <QIODevice>

#include <cstdio>

namespace {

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

completion::Program Sender() {
    completion::Program program{QStringLiteral("barscreen-cli"), {}, {}, {}};
    for (const command_table::Option& o : command_table::Options()) {
        program.options.push_back({o.names, ValueOf(o.value), o.choices,
                                   QString::fromUtf8(o.help ? o.help : o.fleetHelp)});
        if (o.everywhere)
            program.everywhere << o.names.first();
    }
    for (const command_table::Command& c : command_table::Commands())
        program.commands.push_back({QString::fromLatin1(c.name), QString::fromUtf8(c.help),
                                    c.options, ValueOf(c.operand)});
    return program;
}

completion::Program Simulator() {
    completion::Program program{QStringLiteral("barscreen-sim"), {}, {}, {}};
    program.options.push_back({{"h", "help"}, completion::Value::None, {}, "Show the help."});
    program.options.push_back({{"v", "version"}, completion::Value::None, {}, "Show the version."});
    for (const SimOption& o : SimOptionTable()) {
        const QString value = QString::fromLatin1(o.valueName ? o.valueName : "");
        const completion::Value kind =
            !o.valueName ? completion::Value::None
            : value == QLatin1String("path") || value == QLatin1String("file")
                ? completion::Value::File
                : completion::Value::Word;
        program.options.push_back(
            {{QString::fromLatin1(o.name)}, kind, {}, QString::fromUtf8(o.help)});
    }
    return program;
}

bool Put(const QString& path, const QString& text) {
    const QByteArray bytes = text.toUtf8();
    return ReplaceFile(path, [&](QIODevice& file) { return file.write(bytes) == bytes.size(); });
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 2) {
        std::fprintf(stderr, "usage: make_completions FOLDER\n");
        return 1;
    }
    const QDir folder(arguments[1]);
    if (!folder.mkpath(QStringLiteral("bash")) || !folder.mkpath(QStringLiteral("zsh")))
        return 1;
    for (const completion::Program& program : {Sender(), Simulator()})
        if (!Put(folder.filePath(QStringLiteral("bash/") + program.name),
                 completion::Bash(program)) ||
            !Put(folder.filePath(QStringLiteral("zsh/_") + program.name),
                 completion::Zsh(program))) {
            std::fprintf(stderr, "make_completions: cannot write into %s\n", argv[1]);
            return 1;
        }
    return 0;
}
