#pragma once

#include <QCommandLineParser>
#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The command line of a fleet's program: its options, --config, --help and --version, and no
// operand.
struct ProgramOptions {
    QStringList values;     // options with a value that the configuration file may hold too
    QStringList flags;      // flags that the configuration file may hold too
    QStringList lineValues; // options with a value that only the command line takes
    QStringList lineFlags;  // flags that only the command line takes
    const char* help;       // what --help prints
    const char* version;    // what --version prints
};

// The values of `program.values` and `program.flags`: the configuration file's (--config: one
// `option = value` a line, by the options' long names; # starts a comment line), the command
// line's values in their place. The command line's flags and its own options are read from
// `parser`. Nothing with `status` 0 after --help or --version (printed on standard output), or
// with `status` 1 and the reason given to `say` in the system's words: a wrong command line, a
// file that cannot be read or a line that names no option the file may hold.
std::optional<QHash<QString, QString>>
ReadProgramOptions(QCommandLineParser& parser, const QStringList& arguments,
                   const ProgramOptions& program, int& status,
                   const std::function<void(const QString&)>& say);
