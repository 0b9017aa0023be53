#pragma once

#include "tools/TextConvert.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>
#include <string>

// What the live, insert and reset topics carry, as JSON objects:
//   live, insert: {"text": "…", "colour": "red", "mode": "direct", "speed": 5,
//                  "delay": 3 | "still", "date": true,
//                  "until": "2027-01-20T08:20:00Z"}      (all but the text may be left out)
//   reset:        {"width": 8}                             (characters; may be left out)
// Colours and modes by their English or Chinese names, as barscreen-cli takes them. "until"
// (UTC) is when the message comes down and the list goes on: a time, not a duration, so that an
// agent restarted meanwhile still ends it on time. Any of them may carry "id", a text the
// sender chose, which the agent's status names as the message its result answers.
struct ScreenMessage {
    static constexpr int kDefaultWidthChars = 8;

    std::string gbk;                    // the text as the screen is sent it
    textconv::ConvertSettings settings; // its attributes; the width for a reset
    QDateTime until;                    // when a live or insert comes down; invalid: never
};

// The message of a live or insert topic; nothing, `error` in the system's words, when it is
// no such object or a value is wrong.
std::optional<ScreenMessage> ReadPlayMessage(const QByteArray& json, QString& error);
// The message of the reset topic; an empty payload is a reset at the default width.
std::optional<ScreenMessage> ReadResetMessage(const QByteArray& json, QString& error);

// The payload for a play message: `text` in UTF-8 with the attributes by their English names,
// and its end when `until` is valid.
QByteArray WritePlayMessage(const QString& text, const textconv::ConvertSettings& settings,
                            const QDateTime& until = {}, const QString& id = {});
QByteArray WriteResetMessage(int widthChars, const QString& id = {});
// The "id" of a message, whatever else it holds; empty when it has none.
QString MessageId(const QByteArray& json);
// A new id, unlike any other sender's.
QString NewMessageId();
