#pragma once

#include "comm/protocol/SerialControl.h"
#include "data/ProgramRecord.h"
#include "sim/screen/ScreenLine.h"

#include <QTemporaryDir>

#include <memory>
#include <string>
#include <vector>

// With BARSCREEN_CAPTURE naming a folder, the bytes that crossed the line each way are
// written there when the link ends, one file a direction and test: seeds for the fuzzers.
struct LineCapture {
    LineCapture();
    ~LineCapture();
    LineCapture(const LineCapture&) = delete;
    LineCapture& operator=(const LineCapture&) = delete;

    QString folder; // empty: nothing is kept
    frame::Bytes toScreen;
    frame::Bytes toControl;
};

// The real control on COM1, a pseudo-terminal, and the simulated screen on its other end.
// COM1 is a symbolic link to the pseudo-terminal, as `barscreen-sim --link` makes one, so that
// a screen plugged in anew is found at the same path.
struct ScreenLink {
    explicit ScreenLink(const FaultPlan& faults = {}, std::uint8_t screen = 0, int baud = 9600)
        : ScreenLink(faults, std::vector<std::uint8_t>{screen}, baud) {}
    // Several screens on the line, as on a bus: each answers only its own number.
    ScreenLink(const FaultPlan& faults, std::vector<std::uint8_t> screens, int baud = 9600);

    // The screen is unplugged (its line closes, as a pulled adapter's does) and a new one,
    // with nothing stored, is plugged in behind COM1.
    void Replug(const FaultPlan& faults = {});
    // The control's COM1 is `device` from now on: a device server's address in front of the
    // line, say.
    void UseDevice(const std::string& device);

    // In this order so that the line's thread stops before the log and capture it writes go
    // away, and the link's folder goes last.
    QTemporaryDir folder;
    std::string com1;             // the link
    std::vector<QJsonObject> log; // filled with the engine locked; read it through Log()
    LineCapture capture;
    std::unique_ptr<ScreenLine> line;
    std::unique_ptr<SerialControl> control;

    std::vector<QJsonObject> Log();
    // Log entries of one event and outcome ("frame"/"damaged", "state"/"").
    int CountLog(const char* event, const char* outcome);

private:
    bool PlugIn(const FaultPlan& faults);

    std::vector<std::uint8_t> m_screens;
    int m_baud;
};

// A record with `utf8` as its text and colours cycling through `colours` byte by byte.
ProgramRecord MakeProgram(const char* utf8, std::vector<std::uint8_t> colours,
                          std::uint8_t mode = 0, std::uint8_t speed = 5, std::uint8_t delay = 30,
                          std::uint8_t dateTime = 0);

// No environment: the tests' own mapping holds whatever the shell has set.
std::optional<std::string> NoEnv(const std::string&);
