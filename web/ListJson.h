#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <optional>
#include <vector>

// A list as the page edits it, in JSON:
//   {"screen": 0, "width": 128, "powerOn": PROGRAM | null, "programs": [PROGRAM, ...]}
//   PROGRAM: {"text": "…", "colours": [0, 2, …] (one a character, 0-3 as the screen's
//             codes), "mode": 0-4 (the editor's order), "speed": 0-9, "delay": 0-25 (25 still),
//             "date": false}
// The width is in dots, as the data file keeps it.
namespace weblist {

// A program the rules refuse: its number as the list shows it (224 the power-on program) and
// why, in the system's words.
struct Problem {
    int program = 0;
    QString error;
};

// The data file's bytes in JSON; nothing for bytes that are no data file.
std::optional<QJsonObject> ToJson(const QByteArray& qsd);

// The data file for a list in JSON, made by the core's rules; nothing, with each refused
// program in `problems` or the fault of the whole in `error`, when it cannot be one.
std::optional<QByteArray> FromJson(const QJsonObject& list, std::vector<Problem>& problems,
                                   QString& error);

// The program alone, as a list of one for a preview; the same faults.
std::optional<QByteArray> OneProgram(const QJsonObject& program, int width, QString& error);

} // namespace weblist
