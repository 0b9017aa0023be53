// Writes the bash and zsh completions of barscreen-sim into the folder its argument names,
// from its table of options.
#include "platform/ShellCompletion.h"
#include "sim/SimOptions.h"

#include <QCoreApplication>

// Turns each row of the table into a completion entry, so a new option there is completed without
// a change here.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    completion::Program program{QStringLiteral("barscreen-sim"), {}, {}, {}};
    // --help and --version are not in the table; the parser adds them itself, so they are listed
    // by hand.
    program.options.push_back({{"h", "help"}, completion::Value::None, {}, "Show the help."});
    program.options.push_back({{"v", "version"}, completion::Value::None, {}, "Show the version."});
    for (const SimOption& o : SimOptionTable()) {
        const QString value = QString::fromLatin1(o.valueName ? o.valueName : "");
        // Decided by the value's name in the help: "path" and "file" complete to file names,
        // others such as "rate" to a plain word. Renaming a value in the table can change its
        // completion.
        const bool file = value == QLatin1String("path") || value == QLatin1String("file");
        program.options.push_back({{QString::fromLatin1(o.name)},
                                   !o.valueName ? completion::Value::None
                                   : file       ? completion::Value::File
                                                : completion::Value::Word,
                                   {},
                                   QString::fromUtf8(o.help)});
    }
    return completion::WriteCompletions(program, QCoreApplication::arguments());
}
