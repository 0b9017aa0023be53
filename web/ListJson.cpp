/*
 * Converts between the binary data file and the page's JSON, going through ProgramSlots both ways.
 * ToJson reads the file into slots and writes each record out as an object; FromJson checks each
 * object into a slot and has qsd::Write produce the bytes. Colours are one a character in JSON but
 * one a cell in a record, and delays are ten times larger in the record, so both are converted in
 * each direction. OneProgram wraps a single program as a list and takes the same path.
 */
#include "web/ListJson.h"

#include "data/ListFile.h"
#include "data/ProgramSlots.h"
#include "platform/Gbk.h"
#include "res/Strings.h"
#include "tools/ProgramText.h"

#include <QBuffer>
#include <QJsonArray>

#include <cstring>

namespace weblist {

namespace {

// In the page's units; the record holds ten times as much, so 25 is stored as 250.
constexpr int kStillDelay = 25;
constexpr int kMaxWidth = 1024;
constexpr std::uint8_t kModeBits = 0x7F; // the top bit is the screen's and kept

QJsonObject ProgramJson(const ProgramRecord& record) {
    char text[ProgramRecord::kCells];
    record.GetText(text);
    const std::string_view bytes(text, record.TextLength());
    QJsonArray colours;
    // One colour a character: a double-byte character's two cells share it.
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        colours.append(record.GetCellColour(static_cast<std::uint16_t>(i)) & 3);
        // Steps over the second cell of a double-byte character, so three cells holding one ASCII
        // and one Chinese character give two colours. A lead byte that ends the text counts as a
        // character by itself.
        if (gbk::IsLeadByte(static_cast<unsigned char>(bytes[i])) && i + 1 < bytes.size())
            ++i;
    }
    return {{"text", gbk::Decode(bytes)},
            {"colours", colours},
            {"mode", record.GetEntryMode() & kModeBits},
            {"speed", record.GetSpeed()},
            {"delay", record.GetDelay() / 10},
            {"date", record.GetDateTimeFlag() != 0}};
}

// Reads a whole number from low to high. A missing field is not an error but takes `low`, which is
// how OneProgram can leave "screen" out; null, a string, or a fraction such as 2.5 is refused.
bool Number(const QJsonObject& o, const char* field, int low, int high, int& value,
            QString& error) {
    const QJsonValue v = o.value(QLatin1String(field));
    const double number = v.toDouble(-1);
    if (v.isUndefined()) {
        value = low;
        return true;
    }
    if (!v.isDouble() || number != static_cast<int>(number) || number < low || number > high) {
        error = QString::asprintf(str::kWebBadValue, field,
                                  qUtf8Printable(QString::asprintf(str::kSenderRange, low, high)));
        return false;
    }
    value = static_cast<int>(number);
    return true;
}

// The record of a program in JSON by the editor's rules: the text checked as the sender checks
// it, each character's cells painted its colour.
bool MakeRecord(const QJsonObject& o, ProgramRecord& record, QString& error) {
    const QString text = o.value("text").toString();
    std::string gbk;
    if (!textconv::ProgramTextBytes(text, gbk, error))
        return false;
    int mode = 0, speed = 0, delay = 0;
    if (!Number(o, "mode", 0, 4, mode, error) || !Number(o, "speed", 0, 9, speed, error) ||
        !Number(o, "delay", 0, kStillDelay, delay, error))
        return false;
    // Counted in code points, so a character that takes two UTF-16 units in `text` still needs
    // just one colour.
    const QList<uint> characters = text.toUcs4();
    const QJsonArray colours = o.value("colours").toArray();
    if (colours.size() != characters.size()) {
        error = QString::asprintf(str::kWebBadValue, "colours", str::kWebColoursRule);
        return false;
    }
    record.Clear();
    record.SetEntryMode(static_cast<std::uint8_t>(mode));
    record.SetSpeed(static_cast<std::uint8_t>(speed));
    record.SetDelay(static_cast<std::uint8_t>(delay * 10));
    record.SetDateTimeFlag(o.value("date").toBool() ? 1 : 0);
    // Zeroed first, so the cells after the text are null. The memcpy has no bound of its own: it
    // relies on ProgramTextBytes accepting no text longer than kCells.
    char cells[ProgramRecord::kCells] = {};
    std::memcpy(cells, gbk.data(), gbk.size());
    record.SetText(cells);
    std::uint16_t cell = 0;
    for (qsizetype i = 0; i < characters.size(); ++i) {
        const int colour = colours[i].toInt(-1);
        if (!colours[i].isDouble() || colour < 0 || colour > 3) {
            error = QString::asprintf(str::kWebBadValue, "colours", str::kWebColoursRule);
            return false;
        }
        // Must match the bytes each character took in `gbk`, or later colours would slide onto the
        // wrong cells. One ASCII, one Chinese and one ASCII character with colours 1, 2, 3 paint
        // the cells 1, 2, 2, 3.
        const int width = characters[i] < 0x80 ? 1 : 2;
        for (int k = 0; k < width; ++k)
            record.SetCellColour(cell++, static_cast<std::uint8_t>(colour));
    }
    return true;
}

// The power-on slot is passed on even when it is unused; the header's last field tells whether the
// list has one.
QByteArray Bytes(const qsd::Header& header, const ProgramSlots& programs) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    qsd::Write(buffer, header, programs.m_slots, programs.m_slots[ProgramSlots::kSlotPowerOn]);
    return bytes;
}

} // namespace

std::optional<QJsonObject> ToJson(const QByteArray& qsd) {
    QByteArray copy = qsd;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    qsd::Header header{};
    auto programs = std::make_unique<ProgramSlots>();
    if (qsd::ReadList(buffer, header, *programs) != qsd::Result::Ok)
        return std::nullopt;
    QJsonArray list;
    for (int i = 0; i < programs->GetCount(); ++i)
        list.append(ProgramJson(programs->m_slots[i]));
    QJsonObject json{{"screen", header.screenNo}, {"width", header.width}, {"programs", list}};
    json["powerOn"] = programs->m_bPowerOn != 0
                          ? QJsonValue(ProgramJson(programs->m_slots[ProgramSlots::kSlotPowerOn]))
                          : QJsonValue(QJsonValue::Null);
    return json;
}

// Faults come back by two ways: `error` for the screen, the width or too many programs, which end
// the work at once, and `problems` for single programs, all of which are checked so the page can
// mark each one. `problems` must be empty on entry, since anything already in it makes the result
// nothing.
std::optional<QByteArray> FromJson(const QJsonObject& list, std::vector<Problem>& problems,
                                   QString& error) {
    int screen = 0, width = 0;
    if (!Number(list, "screen", 0, 63, screen, error) ||
        !Number(list, "width", 1, kMaxWidth, width, error))
        return std::nullopt;
    const QJsonArray programs = list.value("programs").toArray();
    // Checked before the loop, which uses the index straight into m_slots.
    if (programs.size() > ProgramSlots::kMaxPrograms) {
        error = QString::fromUtf8(str::kListFull);
        return std::nullopt;
    }
    auto made = std::make_unique<ProgramSlots>();
    for (qsizetype i = 0; i < programs.size(); ++i) {
        QString why;
        if (!MakeRecord(programs[i].toObject(), made->m_slots[i], why))
            problems.push_back({static_cast<int>(i) + 1, why});
    }
    const QJsonValue powerOn = list.value("powerOn");
    // Null, a missing field or any other type means no power-on program, and the header then says
    // 0.
    if (powerOn.isObject()) {
        QString why;
        if (!MakeRecord(powerOn.toObject(), made->m_slots[ProgramSlots::kSlotPowerOn], why))
            problems.push_back({ProgramSlots::kSlotPowerOn + 1, why});
    }
    if (!problems.empty())
        return std::nullopt;
    const qsd::Header header{static_cast<std::uint16_t>(screen), static_cast<std::uint16_t>(width),
                             static_cast<int>(programs.size()), powerOn.isObject() ? 1u : 0u};
    return Bytes(header, *made);
}

std::optional<QByteArray> OneProgram(const QJsonObject& program, int width, QString& error) {
    std::vector<Problem> problems;
    const QJsonObject list{{"width", width}, {"programs", QJsonArray{program}}};
    const std::optional<QByteArray> bytes = FromJson(list, problems, error);
    // Brings both kinds of fault into `error`, as the caller has no list of problems to look at; a
    // bad width has already put its text there.
    if (!problems.empty())
        error = problems.front().error;
    return bytes;
}

} // namespace weblist
