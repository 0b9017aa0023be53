#pragma once

#include "comm/SerialControl.h"
#include "data/ProgramRecord.h"
#include "sim/ScreenLine.h"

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
struct ScreenLink {
    explicit ScreenLink(const FaultPlan& faults = {}, std::uint8_t screen = 0, int baud = 9600);

    // In this order so that the line's thread stops before the log and capture it writes go.
    std::vector<QJsonObject> log; // filled with the engine locked; read it through Log()
    LineCapture capture;
    std::unique_ptr<ScreenLine> line;
    std::unique_ptr<SerialControl> control;

    std::vector<QJsonObject> Log();
    // Log entries of one event and outcome ("frame"/"damaged", "state"/"").
    int CountLog(const char* event, const char* outcome);
};

// A record with `utf8` as its text and colours cycling through `colours` byte by byte.
ProgramRecord MakeProgram(const char* utf8, std::vector<std::uint8_t> colours,
                          std::uint8_t mode = 0, std::uint8_t speed = 5, std::uint8_t delay = 30,
                          std::uint8_t dateTime = 0);

// No environment: the tests' own mapping holds whatever the shell has set.
std::optional<std::string> NoEnv(const std::string&);
