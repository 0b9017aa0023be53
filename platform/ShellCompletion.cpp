/*
 * Generates bash and zsh completion scripts from a Program, its table of commands and options, and
 * writes them to disk. WriteCompletions builds each script in memory with Bash or Zsh and saves it
 * through ReplaceFile. Both generators look options up by name with Find and spell them with
 * Dashed. The bash script finds the command and picks the matches in its own shell code, while the
 * zsh one hands specs built by ZshSpecs to _arguments.
 */
#include "platform/ShellCompletion.h"

#include "platform/ReplaceFile.h"

#include <QDir>
#include <QFileInfo>
#include <QIODevice>

#include <algorithm>
#include <cstdio>

namespace completion {
namespace {

// A one-letter name gets one dash, a longer one two: o becomes -o, output becomes --output.
QString Dashed(const QString& name) {
    return (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
}

// A program named bar-screen gives _bar_screen. The script defines the function under this name
// and refers to it again in its last line, so both must agree.
QString FunctionName(const Program& program) {
    return QLatin1Char('_') + QString(program.name).replace(QLatin1Char('-'), QLatin1Char('_'));
}

const Option* Find(const Program& program, const QString& name) {
    const auto it = std::find_if(program.options.begin(), program.options.end(),
                                 [&](const Option& o) { return o.names.contains(name); });
    return it == program.options.end() ? nullptr : &*it;
}

// Every name, dashed, of the options `names` (any of their names) and `everywhere`.
QString OptionWords(const Program& program, const QStringList& names) {
    QStringList words;
    for (const QString& name : names + program.everywhere)
        if (const Option* o = Find(program, name))
            for (const QString& n : o->names)
                if (!words.contains(Dashed(n)))
                    words << Dashed(n);
    return words.join(QLatin1Char(' '));
}

// Takes the first name of each option, so an option needs at least one; that name is enough for
// Find to reach the others.
QStringList AllNames(const Program& program) {
    QStringList names;
    for (const Option& o : program.options)
        names << o.names.first();
    return names;
}

// A text for zsh's single quotes and its [description].
QString ZshText(QString text) {
    text = text.section(QLatin1Char('\n'), 0, 0);
    // A closing bracket would end the description and a bare colon could split the spec, so
    // brackets become parentheses and colons are escaped. A quote closes the string, adds an
    // escaped quote and opens a new string: don't is written don'\''t.
    text.replace(QLatin1Char('['), QLatin1Char('(')).replace(QLatin1Char(']'), QLatin1Char(')'));
    text.replace(QLatin1Char(':'), QStringLiteral("\\:"));
    return text.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
}

QString ZshAction(Value value, const QStringList& choices) {
    switch (value) {
    case Value::None:
        return {};
    case Value::Word:
        return QStringLiteral(":value: ");
    case Value::File:
        return QStringLiteral(":file:_files");
    case Value::Choice:
        return QStringLiteral(":value:(") + choices.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return {};
}

// The _arguments specs of the options `names` and `everywhere`, one a line, each going on
// to the next.
QString ZshSpecs(const Program& program, const QStringList& names) {
    QString specs;
    QStringList done;
    for (const QString& name : names + program.everywhere) {
        const Option* o = Find(program, name);
        // An option listed by both the command and `everywhere`, or under two of its names, gets
        // its specs once; a name without an option is skipped.
        if (!o || done.contains(o->names.first()))
            continue;
        done << o->names.first();
        QStringList dashed;
        for (const QString& n : o->names)
            dashed << Dashed(n);
        // The list in front tells _arguments which names to stop offering once one is used: -o and
        // --output give '(-o --output)-o[...]' and '(-o --output)--output[...]'.
        const QString exclusive =
            dashed.size() > 1 ? QLatin1Char('(') + dashed.join(QLatin1Char(' ')) + QLatin1Char(')')
                              : QString();
        for (const QString& d : dashed)
            specs += QStringLiteral("    '") + exclusive + d + QLatin1Char('[') + ZshText(o->help) +
                     QLatin1Char(']') + ZshAction(o->value, o->choices) + QStringLiteral("' \\\n");
    }
    return specs;
}

} // namespace

QString Bash(const Program& program) {
    const QString function = FunctionName(program);
    QStringList valued, files, words;
    QString choiceCases;
    for (const Option& o : program.options) {
        QStringList dashed;
        for (const QString& n : o.names)
            dashed << Dashed(n);
        if (o.value != Value::None)
            valued << dashed;
        if (o.value == Value::File)
            files << dashed;
        if (o.value == Value::Word)
            words << dashed;
        // Both places are filled by one arg call, so a %1 inside a choice is not taken for a place
        // to fill.
        if (o.value == Value::Choice)
            choiceCases += QStringLiteral("    %1) COMPREPLY=($(compgen -W \"%2\" -- \"$cur\")); "
                                          "return ;;\n")
                               .arg(dashed.join(QLatin1Char('|')), o.choices.join(' '));
    }
    QStringList commandNames;
    QString commandCases;
    for (const Command& c : program.commands) {
        commandNames << c.name;
        commandCases +=
            QStringLiteral("    %1) options=\"%2\"; files=%3 ;;\n")
                .arg(c.name, OptionWords(program, c.options),
                     c.operand == Value::File ? QStringLiteral("1") : QStringLiteral("0"));
    }
    QString s;
    s += QStringLiteral("# bash completion for %1, made from its own table of commands and "
                        "options.\n")
             .arg(program.name);
    s += function + QStringLiteral("() {\n");
    s += QStringLiteral(
        "    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}\n");
    // The list is padded with a space at both ends so that the pattern matches whole words: -o is
    // not found within --output.
    s += QStringLiteral("    local valued=\" %1 \" command=\"\" i\n").arg(valued.join(' '));
    // Finds the first word that is neither an option nor an option's argument. In `-o x build`,
    // where -o takes an argument, the extra i++ steps over x and command becomes build.
    s += QStringLiteral("    for ((i = 1; i < COMP_CWORD; i++)); do\n"
                        "        if [[ $valued == *\" ${COMP_WORDS[i]} \"* ]]; then\n"
                        "            ((i++))\n"
                        "        elif [[ ${COMP_WORDS[i]} != -* ]]; then\n"
                        "            command=${COMP_WORDS[i]}\n"
                        "            break\n"
                        "        fi\n"
                        "    done\n");
    s += QStringLiteral("    case $prev in\n");
    // An empty list would leave a case branch with no pattern, which the shell rejects as a syntax
    // error; the same holds for `words` below.
    if (!files.isEmpty())
        s += QStringLiteral("    %1) COMPREPLY=($(compgen -f -- \"$cur\")); return ;;\n")
                 .arg(files.join(QLatin1Char('|')));
    s += choiceCases;
    if (!words.isEmpty())
        s += QStringLiteral("    %1) COMPREPLY=(); return ;;\n").arg(words.join(QLatin1Char('|')));
    s += QStringLiteral("    esac\n");
    // Before the command any option may stand.
    s += QStringLiteral("    local options=\"%1\" files=0\n")
             .arg(OptionWords(program, AllNames(program)));
    // Once a command is known, its own options and file setting replace the defaults set just
    // above.
    if (!commandCases.isEmpty())
        s += QStringLiteral("    case $command in\n") + commandCases + QStringLiteral("    esac\n");
    // The order decides: a word starting with a dash gets options, then a missing command gets
    // command names, and only then do file names come in.
    s += QStringLiteral("    if [[ $cur == -* ]]; then\n"
                        "        COMPREPLY=($(compgen -W \"$options\" -- \"$cur\"))\n");
    if (!commandNames.isEmpty())
        s += QStringLiteral("    elif [[ -z $command ]]; then\n"
                            "        COMPREPLY=($(compgen -W \"%1\" -- \"$cur\"))\n")
                 .arg(commandNames.join(' '));
    s += QStringLiteral("    elif ((files)); then\n"
                        "        COMPREPLY=($(compgen -f -- \"$cur\"))\n"
                        "    fi\n"
                        "}\n");
    s += QStringLiteral("complete -o filenames -F %1 %2\n").arg(function, program.name);
    return s;
}

QString Zsh(const Program& program) {
    const QString function = FunctionName(program);
    QString s = QStringLiteral("#compdef %1\n# zsh completion for %1, made from its own table of "
                               "commands and options.\n")
                    .arg(program.name);
    s += function + QStringLiteral("() {\n");
    if (program.commands.empty()) {
        // Each spec ends in a backslash and newline, so the && on the next line still belongs to
        // the _arguments call.
        s += QStringLiteral("  _arguments \\\n") + ZshSpecs(program, AllNames(program)) +
             QStringLiteral("    && return 0\n}\n");
    } else {
        s += QStringLiteral("  local -a commands\n  commands=(\n");
        for (const Command& c : program.commands)
            s += QStringLiteral("    '%1:%2'\n").arg(c.name, ZshText(c.help));
        s += QStringLiteral("  )\n  local curcontext=$curcontext state line\n"
                            "  _arguments -C \\\n");
        s += ZshSpecs(program, AllNames(program));
        // The first operand sets the state to command, later ones to argument. The double colon
        // cuts `words` down to the operands, so $words[1] in the inner case is the command.
        s += QStringLiteral("    '1:command:->command' '*::argument:->argument' && return\n"
                            "  case $state in\n"
                            "  command) _describe command commands ;;\n"
                            "  argument)\n"
                            "    case $words[1] in\n");
        for (const Command& c : program.commands) {
            s += QStringLiteral("    %1) _arguments \\\n").arg(c.name);
            s += ZshSpecs(program, c.options);
            s += c.operand == Value::File   ? QStringLiteral("    '*:file:_files' ;;\n")
                 : c.operand == Value::Word ? QStringLiteral("    '*:text: ' ;;\n")
                                            : QStringLiteral("    ;;\n");
        }
        s += QStringLiteral("    esac ;;\n  esac\n}\n");
    }
    // zsh loads the file as a function on first use, so it has to call what it has just defined
    // for that first completion to work.
    return s + function + QStringLiteral(" \"$@\"\n");
}

int WriteCompletions(const Program& program, const QStringList& arguments) {
    if (arguments.size() != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", qUtf8Printable(arguments.value(0)));
        return 1;
    }
    const QDir folder(arguments[1]);
    // `name` holds a subfolder, bash/ or zsh/, which is made first because ReplaceFile puts its
    // new file beside the target.
    const auto put = [&](const QString& name, const QString& text) {
        const QByteArray bytes = text.toUtf8();
        return folder.mkpath(QFileInfo(folder.filePath(name)).path()) &&
               ReplaceFile(folder.filePath(name),
                           [&](QIODevice& file) { return file.write(bytes) == bytes.size(); });
    };
    // A failed bash file stops before the zsh one; when only zsh fails, the bash file already
    // written stays.
    if (put(QStringLiteral("bash/") + program.name, Bash(program)) &&
        put(QStringLiteral("zsh/_") + program.name, Zsh(program)))
        return 0;
    std::fprintf(stderr, "%s: cannot write into %s\n", qUtf8Printable(arguments[0]),
                 qUtf8Printable(arguments[1]));
    return 1;
}

} // namespace completion
