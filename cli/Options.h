#pragma once

#include "cli/CommandLine.h"
#include "comm/protocol/PortChoice.h"
#include "tools/TextConvert.h"

#include <optional>

// The values of the options, each read from `run`: `fallback` when the option is not given,
// nothing (the fault said, as a wrong command line) when its value is wrong.
namespace options {

std::optional<int> Number(const Invocation& run, const char* option, int low, int high,
                          int fallback);
// --delay: the position in the delay list, 0-24 seconds and 25 for still.
std::optional<int> Delay(const Invocation& run);
// --colour: the colour code 0-3.
std::optional<int> Colour(const Invocation& run);
// --mode: the position of the entry mode in `modes`, a list of the five in some order (the
// window's or the conversion dialog's).
std::optional<int> Mode(const Invocation& run, const char* const (&modes)[5]);
// --port: without it, the port of the settings (CommPort), as the window starts with.
std::optional<PortChoice> Port(const Invocation& run);

// 0 when `port` names no device or one that exists; a path that names nothing is said (exit
// status 3) by its own name.
int DeviceFound(const PortChoice& port);

// --encoding: how convert takes the text, auto (the conversion decides) if not given.
std::optional<textconv::TextSource::Encoding> Encoding(const Invocation& run);

// The width a new list has in the window, for commands that name none.
inline constexpr int kDefaultWidthChars = 8;
// --width: the width in characters of 16 dots, 5-30.
std::optional<int> WidthChars(const Invocation& run);

// The attributes of programs made from the command line, with the screen they go to; the
// entry mode as its position in `modes`.
struct ProgramChoices {
    int screen;
    int colour;
    int mode;
    int speed;
    int delay; // position in the delay list: 25 is still
    int date;
};
std::optional<ProgramChoices> Program(const Invocation& run, const char* const (&modes)[5]);
// The choices as the conversion takes them, with the width in characters.
textconv::ConvertSettings Settings(const ProgramChoices& choices, int widthChars);

// A program named by its number as the list shows it, from 1 up to `count`, or 224 for the
// power-on program when `powerOn`; the wrong number said as a wrong command line.
std::optional<int> ListNumber(const Invocation& run, const char* option, int count, bool powerOn);

} // namespace options
