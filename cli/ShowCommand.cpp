// show: the list as a person reads it, or as JSON for scripts.
#include "cli/CommandLine.h"
#include "cli/Commands.h"
#include "cli/ExitStatus.h"
#include "cli/Inputs.h"
#include "data/ProgramSlots.h"
#include "platform/Gbk.h"
#include "res/Strings.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>
#include <iterator>
#include <string_view>
#include <vector>

namespace {

// Cells of one colour, one after another.
struct ColourRun {
    // The offset of the run's first cell in the text, in bytes and not in characters.
    std::uint16_t first;
    // A two-byte character counts twice here.
    std::uint16_t bytes;
    // The value as the cell holds it; it may lie outside the table of names, which ColourName
    // allows for.
    std::uint8_t colour;
};

// Goes over the cells once and opens a run where the colour differs from the last run's. Cells
// coloured 1, 1, 2 give the runs {0, 2, 1} and {2, 1, 2}; an empty text gives none.
std::vector<ColourRun> ColourRuns(const ProgramRecord& record) {
    std::vector<ColourRun> runs;
    for (std::uint16_t i = 0; i < record.TextLength(); ++i) {
        // The test for empty comes first because back() needs a run to look at.
        if (runs.empty() || record.GetCellColour(i) != runs.back().colour)
            runs.push_back({i, 0, record.GetCellColour(i)});
        // A new run starts with 0 bytes, so this line counts its first cell as well.
        ++runs.back().bytes;
    }
    return runs;
}

// The bytes stay undecoded, so that an index into the string is also the index of the cell; the
// offsets of the colour runs depend on it.
std::string TextBytes(const ProgramRecord& record) {
    std::string text;
    for (std::uint16_t i = 0; i < record.TextLength(); ++i)
        text.push_back(static_cast<char>(record.GetCellChar(i)));
    return text;
}

// A colour past the end of the table is named by its number, so that an unusual list can still be
// shown.
QString ColourName(std::uint8_t colour) {
    return colour < std::size(str::kColours) ? QString::fromUtf8(str::kColours[colour])
                                             : QString::asprintf(str::kShowColourNumber, colour);
}

// An empty name means that the mode is not in the table; Attributes then writes the number, and
// ProgramJson a null.
QString ModeName(std::uint8_t mode) {
    return mode < std::size(str::kEntryModes) ? QString::fromUtf8(str::kEntryModes[mode])
                                              : QString();
}

// `text` with its control characters (ESC, BEL, a line end, ...) written as \xHH, so that a
// program's text cannot work the terminal it is shown on.
QString Readable(const QString& text) {
    QString out;
    for (const QChar c : text) {
        const ushort u = c.unicode();
        // This covers the controls below 0x20, DEL, and 0x80 to 0x9F, which some terminals obey
        // too. ESC comes out as \x1B.
        if (u < 0x20 || (u >= 0x7F && u < 0xA0))
            out += QString::asprintf("\\x%02X", u);
        else
            out += c;
    }
    return out;
}

// The text with a colour mark such as {红色} where the colour changes, from its first
// character on; a character whose two bytes differ in colour is marked with both, {红色/绿色}.
QString MarkedText(const ProgramRecord& record) {
    const std::uint16_t length = record.TextLength();
    const std::string bytes = TextBytes(record);
    QString out;
    // No colour is -1, so the first character always gets a mark.
    int current = -1;
    for (std::uint16_t i = 0; i < length;) {
        // A lead byte in the last cell has no second byte and is taken as one byte, which keeps i
        // + n within the text.
        const std::uint16_t n = gbk::IsLeadByte(record.GetCellChar(i)) && i + 1 < length ? 2 : 1;
        const std::uint8_t first = record.GetCellColour(i);
        // For a single byte this is the same cell as first, so the two can differ only in a
        // two-byte character.
        const std::uint8_t last = record.GetCellColour(static_cast<std::uint16_t>(i + n - 1));
        if (first != last)
            out += QLatin1Char('{') + ColourName(first) + QLatin1Char('/') + ColourName(last) +
                   QLatin1Char('}');
        else if (first != current)
            out += QLatin1Char('{') + ColourName(first) + QLatin1Char('}');
        // After a character of two colours the second one counts as current: red/green followed by
        // green gets no further mark.
        current = last;
        out += Readable(gbk::Decode(std::string_view(bytes).substr(i, n)));
        i = static_cast<std::uint16_t>(i + n);
    }
    return out;
}

QString Attributes(const ProgramRecord& record) {
    QStringList parts;
    const QString mode = ModeName(record.GetEntryMode());
    // A mode without a name is shown as its number in parentheses.
    parts << (mode.isEmpty() ? QStringLiteral("(%1)").arg(record.GetEntryMode()) : mode);
    // 255: no speed was chosen in the editor.
    parts << (record.GetSpeed() == 0xFF ? QString::fromUtf8(str::kShowNoSpeed)
                                        : QString::asprintf(str::kShowSpeed, record.GetSpeed()));
    // The delay is split into whole units and tenths: 30 is shown as 3, and 25 as 2 and 5. From
    // 250 on it means standing still, which has to be tested first or 250 would be shown as 25.
    const int delay = record.GetDelay();
    if (delay >= 250)
        parts << QString::fromUtf8(str::kShowDelayStill);
    else if (delay % 10 == 0)
        parts << QString::asprintf(str::kShowDelay, delay / 10);
    else
        parts << QString::asprintf(str::kShowDelayTenths, delay / 10, delay % 10);
    if (record.GetDateTimeFlag() != 0)
        parts << QString::fromUtf8(str::kShowDateTime);
    return parts.join(QLatin1Char(' '));
}

// The caller gives the number, counted from 1, since the record does not supply it here.
QJsonObject ProgramJson(const ProgramRecord& record, int number) {
    const std::string bytes = TextBytes(record);
    QJsonArray colours;
    for (const ColourRun& run : ColourRuns(record))
        colours.append(QJsonObject{
            {"colour", run.colour},
            {"name", ColourName(run.colour)},
            {"first", run.first},
            {"bytes", run.bytes},
            {"text", gbk::Decode(std::string_view(bytes).substr(run.first, run.bytes))}});
    const QString mode = ModeName(record.GetEntryMode());
    // The raw values stand beside what is derived from them, so a script need not know the tables.
    // The limit of 250 for still is the one Attributes uses, and both must change together.
    return QJsonObject{{"number", number},
                       {"text", gbk::Decode(bytes)},
                       {"bytes", record.TextLength()},
                       {"mode", record.GetEntryMode()},
                       {"modeName", mode.isEmpty() ? QJsonValue() : QJsonValue(mode)},
                       {"speed", record.GetSpeed()},
                       {"delay", record.GetDelay()},
                       {"still", record.GetDelay() >= 250},
                       {"dateTime", record.GetDateTimeFlag() != 0},
                       {"colours", colours}};
}

// The output is UTF-8 whatever the locale.
void Print(const QString& line) {
    std::printf("%s\n", line.toUtf8().constData());
}

} // namespace

int RunShow(const Invocation& run) {
    qsd::Header header{};
    ProgramSlots programs;
    if (const int status = inputs::ReadList(run.operands[0], header, programs))
        return status;
    const bool powerOn = programs.m_bPowerOn != 0;
    // The reference is taken whether or not the flag is set, but the record is shown only when it
    // is.
    const ProgramRecord& powerOnProgram = programs.m_slots[ProgramSlots::kSlotPowerOn];
    // Numbers as the list shows them, from 1; the power-on program's is 224.
    const int powerOnNumber = ProgramSlots::kSlotPowerOn + 1;

    // JSON is one document with the same keys for each list: without a power-on program, powerOn
    // is null and not left out.
    if (run.IsSet("json")) {
        QJsonArray list;
        for (int i = 0; i < programs.GetCount(); ++i)
            list.append(ProgramJson(programs.m_slots[i], i + 1));
        const QJsonObject document{
            {"screen", header.screenNo},
            {"width", header.width},
            {"count", programs.GetCount()},
            {"powerOn",
             powerOn ? QJsonValue(ProgramJson(powerOnProgram, powerOnNumber)) : QJsonValue()},
            {"programs", list}};
        std::fputs(QJsonDocument(document).toJson(QJsonDocument::Indented).constData(), stdout);
        return kExitDone;
    }

    // The width is printed as stored and again in characters, 16 to each: 128 gives 8.
    Print(QString::asprintf(str::kShowHeader, header.screenNo, header.width, header.width / 16,
                            programs.GetCount()));
    const auto line = [](const QString& number, const ProgramRecord& record) {
        Print(number + QLatin1Char(' ') + Attributes(record) + QStringLiteral(" | ") +
              MarkedText(record));
    };
    if (powerOn)
        line(QString::fromUtf8(str::kShowPowerOn) + QStringLiteral(" %1").arg(powerOnNumber),
             powerOnProgram);
    // The number is padded to three digits, 7 as 007, so that the rows line up.
    for (int i = 0; i < programs.GetCount(); ++i)
        line(QStringLiteral("%1").arg(i + 1, 3, 10, QLatin1Char('0')), programs.m_slots[i]);
    return kExitDone;
}
