/*
 * Turns the JSON of play and reset requests into screen settings, and writes such JSON from
 * settings. The readers go through the fields with small helpers, each of which stores a value or
 * its default, or fails with an error that names the field; the first failure ends the reading.
 * Settings hold positions in tables, while the JSON holds names and plain numbers, so both
 * directions must agree on the offsets. The id is not looked at by the readers: MessageId fetches
 * it separately.
 */
#include "fleet/ScreenMessage.h"

#include "res/Strings.h"
#include "tools/ProgramNames.h"
#include "tools/ProgramText.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>

namespace {

constexpr int kStill = 25; // the delay list's position of "still"

QString BadValue(const char* field, const QString& why) {
    return QString::asprintf(str::kFleetBadField, field, qUtf8Printable(why));
}

// An array is sound JSON but is refused with the same error. `object` is left untouched on
// failure.
bool ReadObject(const QByteArray& json, QJsonObject& object, QString& error) {
    QJsonParseError parse{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &parse);
    if (parse.error != QJsonParseError::NoError || !document.isObject()) {
        error = QString::fromUtf8(str::kFleetNotJson);
        return false;
    }
    object = document.object();
    return true;
}

// A whole number in low-high, or `fallback` when the field is absent.
bool ReadNumber(const QJsonObject& object, const char* field, int low, int high, int fallback,
                int& value, QString& error) {
    const QJsonValue v = object.value(QLatin1String(field));
    // Only a field left out takes the fallback. A null or a quoted "5" is present, and is refused
    // below as no number.
    if (v.isUndefined()) {
        value = fallback;
        return true;
    }
    const double number = v.toDouble(-1);
    if (!v.isDouble() || number != static_cast<int>(number) || number < low || number > high) {
        error = BadValue(field, QString::asprintf(str::kSenderRange, low, high));
        return false;
    }
    value = static_cast<int>(number);
    return true;
}

// Stores the name's position in the table, the first entry when the field is absent. On a miss the
// error lists the table's English names, so that the sender sees the choices.
template <std::size_t N>
bool ReadName(const QJsonObject& object, const char* field, const textconv::Named (&names)[N],
              int& value, QString& error) {
    const QJsonValue v = object.value(QLatin1String(field));
    if (v.isUndefined()) {
        value = 0;
        return true;
    }
    if (const std::optional<int> found = textconv::FindNamed(names, v.toString())) {
        value = *found;
        return true;
    }
    QStringList all;
    for (const textconv::Named& n : names)
        all << QString::fromUtf8(n.english);
    error = BadValue(field, QString::asprintf(str::kSenderOneOf, qUtf8Printable(all.join(' '))));
    return false;
}

// The delay is a number from 0 to 24 or the word for still, in English or as str::kDelayStill,
// which is stored as 25. The number 25 itself is refused.
bool ReadDelay(const QJsonObject& object, int& value, QString& error) {
    const QJsonValue v = object.value(QLatin1String("delay"));
    if (v.isString() && (v.toString() == QLatin1String("still") ||
                         v.toString() == QString::fromUtf8(str::kDelayStill))) {
        value = kStill;
        return true;
    }
    if (ReadNumber(object, "delay", 0, 24, 0, value, error))
        return true;
    // Replaces the error ReadNumber left, which gives only the range 0 to 24 and not the word.
    error = BadValue("delay", QString::fromUtf8(str::kSenderDelayValues));
    return false;
}

} // namespace

std::optional<ScreenMessage> ReadPlayMessage(const QByteArray& json, QString& error) {
    QJsonObject object;
    if (!ReadObject(json, object, error))
        return std::nullopt;
    ScreenMessage message;
    textconv::ConvertSettings& s = message.settings;
    // The index counts from a width of 5 characters: 5 is 0 and 30 is 25.
    s.widthIndex = ScreenMessage::kDefaultWidthChars - 5;
    s.screenIndex = 0;
    const QJsonValue text = object.value(QLatin1String("text"));
    if (!text.isString()) {
        error = BadValue("text", QString::fromUtf8(str::kFleetNeedsText));
        return std::nullopt;
    }
    // The chain stops at the first field that fails, so `error` speaks of that one and no later
    // check overwrites it.
    if (!textconv::ProgramTextBytes(text.toString(), message.gbk, error) ||
        !ReadName(object, "colour", textconv::kColourNames, s.colourIndex, error) ||
        !ReadName(object, "mode", textconv::kModeNames, s.modeIndex, error) ||
        !ReadNumber(object, "speed", 0, 9, 0, s.speedIndex, error) ||
        !ReadDelay(object, s.delayIndex, error))
        return std::nullopt;
    const QJsonValue date = object.value(QLatin1String("date"));
    if (!date.isUndefined() && !date.isBool()) {
        error = BadValue("date", QStringLiteral("true / false"));
        return std::nullopt;
    }
    s.dateFlag = date.toBool() ? 1 : 0;
    const QJsonValue until = object.value(QLatin1String("until"));
    if (!until.isUndefined()) {
        // UTC only: a time without its zone would mean another moment on another machine.
        message.until = QDateTime::fromString(until.toString(), Qt::ISODateWithMs);
        // A time with an offset such as +08:00 parses as well, so the Z is looked for in the text
        // itself. A value that is no string reads as empty and fails here.
        if (!until.toString().endsWith('Z') || !message.until.isValid()) {
            error = BadValue("until", QString::fromUtf8(str::kFleetUtcTime));
            return std::nullopt;
        }
    }
    return message;
}

std::optional<ScreenMessage> ReadResetMessage(const QByteArray& json, QString& error) {
    QJsonObject object;
    // An empty payload is a valid reset: the object stays empty and the width falls back to the
    // default.
    if (!json.trimmed().isEmpty() && !ReadObject(json, object, error))
        return std::nullopt;
    ScreenMessage message;
    int width = 0;
    if (!ReadNumber(object, "width", 5, 30, ScreenMessage::kDefaultWidthChars, width, error))
        return std::nullopt;
    message.settings.widthIndex = width - 5;
    return message;
}

// The colour and mode indices are used on the name tables unchecked, so the caller must pass
// settings within them.
QByteArray WritePlayMessage(const QString& text, const textconv::ConvertSettings& s,
                            const QDateTime& until, const QString& id) {
    QJsonObject object{{"text", text},
                       {"colour", QLatin1String(textconv::kColourNames[s.colourIndex].english)},
                       {"mode", QLatin1String(textconv::kModeNames[s.modeIndex].english)},
                       {"speed", s.speedIndex},
                       {"date", s.dateFlag != 0}};
    // Position 25 has to go out as the word, since ReadDelay takes no number above 24.
    object["delay"] = s.delayIndex == kStill ? QJsonValue("still") : QJsonValue(s.delayIndex);
    // The conversion to UTC gives the closing Z that ReadPlayMessage insists on. Milliseconds are
    // dropped: 10:00:00.750 goes out as 10:00:00Z.
    if (until.isValid())
        object["until"] = until.toUTC().toString(Qt::ISODate);
    if (!id.isEmpty())
        object["id"] = id;
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// Takes the width in characters, not the index; ReadResetMessage takes the 5 off and refuses a
// width outside 5 to 30.
QByteArray WriteResetMessage(int widthChars, const QString& id) {
    QJsonObject object{{"width", widthChars}};
    if (!id.isEmpty())
        object["id"] = id;
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// Gives an empty text for broken JSON, for a missing id and for one that is no string, so it can
// also be asked about a payload the readers refused.
QString MessageId(const QByteArray& json) {
    return QJsonDocument::fromJson(json).object().value(QLatin1String("id")).toString();
}

// A random UUID, so publishers need not agree on a counter to keep their ids apart.
QString NewMessageId() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}
