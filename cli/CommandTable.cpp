/*
 * Describes the command line of barscreen-cli as two constant tables, one of options and one of
 * commands, and answers questions about them. The lookups hand out pointers and views into the
 * tables, so an address found stays good while the program runs. A command refers to options by
 * their first name, which is the link Takes follows. HelpText walks the same tables in row order,
 * so moving a row moves its entry in the help.
 */
#include "cli/CommandTable.h"

#include "cli/Commands.h"
#include "cli/TextColumns.h"
#include "res/Strings.h"
#include "tools/ProgramNames.h"

#include <algorithm>
#include <vector>

namespace command_table {
namespace {

namespace h = str::help;

// The array's length is deduced, so a name added to a textconv table becomes a choice here with no
// further change, in the same order.
template <std::size_t N> QStringList English(const textconv::Named (&names)[N]) {
    QStringList all;
    for (const textconv::Named& n : names)
        all << QString::fromUtf8(n.english);
    return all;
}

// Fields stand in the order of Option. A null help followed by a fleet text, as for broker, keeps
// a row out of the first part of the help; only "to" has both texts, with a value name for each. A
// row needs at least one of the two to be listed at all.
const std::vector<Option> kOptions = {
    {{"port"}, h::kPort, Value::File, {}, h::kPortOption},
    {{"from"}, h::kNumber, Value::Word, {}, h::kFromOption},
    {{"keep-going"}, nullptr, Value::None, {}, h::kKeepGoingOption},
    {{"to"}, h::kTargets, Value::Word, {}, h::kToOption, h::kScreensOption, false, h::kScreens},
    {{"to-file"}, h::kFile, Value::File, {}, h::kToFileOption},
    {{"json"}, nullptr, Value::None, {}, h::kJsonOption},
    {{"screen"}, h::kNumber, Value::Word, {}, h::kScreenOption},
    {{"width"}, h::kChars, Value::Word, {}, h::kWidthOption},
    {{"colour", "color"},
     h::kColour,
     Value::Choice,
     English(textconv::kColourNames),
     h::kColourOption},
    {{"mode"}, h::kMode, Value::Choice, English(textconv::kModeNames), h::kModeOption},
    {{"speed"}, h::kNumber, Value::Word, {}, h::kSpeedOption},
    {{"delay"}, h::kSeconds, Value::Word, {}, h::kDelayOption},
    {{"date"}, nullptr, Value::None, {}, h::kDateOption},
    {{"for"}, h::kDuration, Value::Word, {}, h::kForOption},
    {{"o", "output"}, h::kFile, Value::File, {}, h::kOutputOption},
    {{"force"}, nullptr, Value::None, {}, h::kForceOption},
    {{"strict"}, nullptr, Value::None, {}, h::kStrictOption},
    {{"encoding"}, h::kEncoding, Value::Choice, {"auto", "utf-8", "gbk"}, h::kEncodingOption},
    {{"program"}, h::kNumber, Value::Word, {}, h::kProgramOption},
    {{"dot"}, h::kPixels, Value::Word, {}, h::kDotOption},
    {{"font"}, h::kFile, Value::File, {}, h::kFontOption},
    {{"at"}, h::kAtValue, Value::Word, {}, h::kAtOption},
    {{"library"}, h::kFolder, Value::File, {}, h::kLibraryOption},
    {{"q", "quiet"}, nullptr, Value::None, {}, h::kQuietOption, nullptr, true},
    {{"h", "help"}, nullptr, Value::None, {}, h::kHelpOption, nullptr, true},
    {{"v", "version"}, nullptr, Value::None, {}, h::kVersionOption, nullptr, true},
    {{"broker"}, h::kAddress, Value::Word, {}, nullptr, h::kBrokerOption},
    {{"credentials"}, h::kFile, Value::File, {}, nullptr, h::kCredentialsOption},
    {{"ca-file"}, h::kFile, Value::File, {}, nullptr, h::kCaFileOption},
    {{"timeout"}, h::kSeconds, Value::Word, {}, nullptr, h::kTimeoutOption},
};

// These lists stand above kCommands because its rows copy them while being built, and such objects
// within one file are initialised in the order they are defined.
const QStringList kProgramOptions = {"screen", "colour", "mode", "speed", "delay", "date"};
const QStringList kBrokerOptions = {"broker", "to", "credentials", "ca-file", "timeout"};

// The rows that take kBrokerOptions are the ones with a function in overBroker, and the two must
// change together. publish and status name RunOverBroker twice, so that without --broker it still
// runs and answers with its usage error. The closing 1 of schedule is fewestOperands: it takes one
// or two operands.
const std::vector<Command> kCommands = {
    {"send",
     1,
     h::kListFile,
     Value::File,
     {"port", "from", "keep-going", "to", "to-file", "json"},
     RunSend,
     nullptr,
     Group::Local,
     h::kSend},
    {"live", 1, h::kText, Value::Word,
     QStringList{"port", "for"} + kProgramOptions + kBrokerOptions, RunLive, RunOverBroker,
     Group::Local, h::kLive},
    {"insert", 1, h::kText, Value::Word,
     QStringList{"port", "for"} + kProgramOptions + kBrokerOptions, RunInsert, RunOverBroker,
     Group::Local, h::kInsert},
    {"reset", 0, nullptr, Value::None, QStringList{"port", "screen", "width"} + kBrokerOptions,
     RunReset, RunOverBroker, Group::Local, h::kReset},
    {"convert", 1, h::kTextFile, Value::File,
     QStringList{"o", "force", "strict", "encoding", "width"} + kProgramOptions, RunConvert,
     nullptr, Group::Local, h::kConvert},
    {"show", 1, h::kListFile, Value::File, {"json"}, RunShow, nullptr, Group::Local, h::kShow},
    {"preview",
     1,
     h::kPreviewOperands,
     Value::File,
     {"o", "force", "program", "dot", "font"},
     RunPreview,
     nullptr,
     Group::Local,
     h::kPreview},
    {"clock", 0, nullptr, Value::None, {"port", "screen", "to", "to-file", "at"}, RunClock, nullptr,
     Group::Local, h::kClock},
    {"schedule", 2, h::kScheduleOperands, Value::File,
     QStringList{"at", "library"} + kBrokerOptions, RunSchedule, RunScheduleOverBroker,
     Group::Local, h::kSchedule, 1},
    {"publish", 1, h::kPublishOperands, Value::File, kBrokerOptions, RunOverBroker, RunOverBroker,
     Group::Fleet, h::kPublish},
    {"status", 0, nullptr, Value::None, kBrokerOptions + QStringList{"json"}, RunOverBroker,
     RunOverBroker, Group::Fleet, h::kStatus},
};

// The column the texts of the help start at.
constexpr int kTextColumn = 25;

// `entry` then `text`, whose lines all start at the text column.
QString Entry(const QString& entry, const char* text) {
    const QString indent(kTextColumn, QLatin1Char(' '));
    QString out = QStringLiteral("  ") + entry;
    const int width = columns::Width(out);
    // At least two blanks part the entry from its text, or the text starts on a line of its own.
    // An entry 23 wide gets 25 - 23 = 2 blanks; at 24, 24 + 1 < 25 fails and the text moves down.
    out += width + 1 < kTextColumn ? QString(kTextColumn - width, QLatin1Char(' '))
                                   : QStringLiteral("\n") + indent;
    // Only breaks inside the text are indented. A text ending in one would leave a line of blanks,
    // since the closing break is added below.
    out += QString::fromUtf8(text).replace(QLatin1Char('\n'), QStringLiteral("\n") + indent);
    return out + QLatin1Char('\n');
}

// The value name is passed in, not read from the row, because the two parts of the help may show
// different ones. With FILE, the row of "o" and "output" gives "-o, --output FILE".
QString OptionEntry(const Option& o, const char* valueName) {
    QStringList names;
    for (const QString& name : o.names)
        if (name != QLatin1String("color")) // the other spelling goes without saying
            names << (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
    QString entry = names.join(QStringLiteral(", "));
    if (valueName)
        entry += QLatin1Char(' ') + QString::fromUtf8(valueName);
    return entry;
}

QString CommandEntry(const Command& c) {
    return QString::fromLatin1(c.name) +
           (c.syntax ? QLatin1Char(' ') + QString::fromUtf8(c.syntax) : QString());
}

} // namespace

// A view of the table, not a copy. Another file's static initialiser must not call this, as it may
// run before the table is built.
std::span<const Option> Options() {
    return kOptions;
}

std::span<const Command> Commands() {
    return kCommands;
}

// The name comes without its dashes. Both "colour" and "color" lead to the same row.
const Option* FindOption(const QString& name) {
    const auto it = std::find_if(kOptions.begin(), kOptions.end(),
                                 [&](const Option& o) { return o.names.contains(name); });
    return it == kOptions.end() ? nullptr : &*it;
}

const Command* FindCommand(const QString& name) {
    const auto it = std::find_if(kCommands.begin(), kCommands.end(),
                                 [&](const Command& c) { return name == QLatin1String(c.name); });
    return it == kCommands.end() ? nullptr : &*it;
}

// Compares first names only: --output is looked for as "o", so a command row listing "output"
// would never match.
bool Takes(const Command& command, const Option& option) {
    return option.everywhere || command.options.contains(option.names.first());
}

QString HelpText() {
    QString text = QString::fromUtf8(str::kSenderUsage) + QLatin1Char('\n') +
                   QString::fromUtf8(str::kSenderCommandsHeading) + QLatin1Char('\n');
    // The group alone decides the part, so live, insert, reset and schedule are listed here
    // although they can also go over the broker.
    for (const Command& c : kCommands)
        if (c.group == Group::Local)
            text += Entry(CommandEntry(c), c.help);
    text += QLatin1Char('\n') + QString::fromUtf8(str::kSenderStdinNote) + QStringLiteral("\n\n") +
            QString::fromUtf8(str::kSenderOptionsHeading) + QLatin1Char('\n');
    for (const Option& o : kOptions)
        if (o.help)
            text += Entry(OptionEntry(o, o.valueName), o.help);
    text += QLatin1Char('\n') + QString::fromUtf8(str::kSenderExitStatuses) + QLatin1Char('\n') +
            QString::fromUtf8(str::kSenderFleetHeading) + QLatin1Char('\n');
    for (const Command& c : kCommands)
        if (c.group == Group::Fleet)
            text += Entry(CommandEntry(c), c.help);
    text += QString::fromUtf8(str::kSenderFleetImmediate) + QStringLiteral("\n\n");
    // Options have no group: fleetHelp brings them here, so "to" appears a second time, now with
    // kScreens instead of kTargets. broker has no fleetValueName and falls back to kAddress.
    for (const Option& o : kOptions)
        if (o.fleetHelp)
            text += Entry(OptionEntry(o, o.fleetValueName ? o.fleetValueName : o.valueName),
                          o.fleetHelp);
    return text + QString::fromUtf8(str::kSenderFleetExit) + QLatin1Char('\n');
}

} // namespace command_table
