#pragma once

#include <QCommandLineParser>
#include <QString>
#include <QStringList>

#include <optional>

namespace command_table {
struct Command;
}

// One run of barscreen-cli as its command line asks for it: the command, its operands and
// its options, which may stand before or after the operands.
class Invocation {
public:
    QString command;
    QStringList operands;

    bool IsSet(const char* option) const { return m_parser->isSet(QString::fromLatin1(option)); }
    QString Value(const char* option) const { return m_parser->value(QString::fromLatin1(option)); }
    // Every value of an option given more than once, in order.
    QStringList Values(const char* option) const {
        return m_parser->values(QString::fromLatin1(option));
    }

    // Runs the command as its table entry says, giving its exit status.
    int Run() const;

private:
    friend std::optional<Invocation> ReadCommandLine(const QStringList&, QCommandLineParser&, int&);
    const QCommandLineParser* m_parser = nullptr;
    const command_table::Command* m_command = nullptr;
};

// Reads the command line into `parser`. Nothing to run when it was --help or --version
// (answered on standard output, `status` 0) or is wrong (said, `status` 1): a command
// unknown, an option the command does not take, the wrong number of operands.
std::optional<Invocation> ReadCommandLine(const QStringList& arguments, QCommandLineParser& parser,
                                          int& status);
