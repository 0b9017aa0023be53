#pragma once

#include "comm/lines/NetworkPort.h"
#include "sim/screen/FaultPlan.h"

#include <QStringList>

#include <optional>
#include <span>
#include <string>
#include <vector>

// The command line of barscreen-sim.
struct SimOptions {
    enum class Display { Window, Terminal, Headless };
    Display display = Display::Window;
    std::string device;             // a serial device; empty: a new pseudo-terminal
    std::string link;               // a symlink to make to the pseudo-terminal
    std::optional<NetworkPort> tcp; // the line offered on TCP too, as a device server does
    std::vector<int> screens{0};    // the numbers answered to, each a screen on the line

    int baud = 9600;
    int width = 160;
    int dot = 0; // dot pitch in pixels, 0: fit the screen
    std::string log;
    std::string font;
    FaultPlan faults;
};

// An option of the command line, besides --help and --version: its name, its value as the
// help names it (null for a flag) and its help.
struct SimOption {
    const char* name;
    const char* valueName;
    const char* help;
};
std::span<const SimOption> SimOptionTable();

// The options, or nothing and `message` set (the help text or the version, `isHelp`, or what
// is wrong).
std::optional<SimOptions> ParseSimOptions(const QStringList& arguments, std::string& message,
                                          bool& isHelp);
