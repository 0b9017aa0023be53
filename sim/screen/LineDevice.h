#pragma once

#include <optional>
#include <string>

// The screen's end of a line: a pseudo-terminal it creates, or a serial device.
struct LineDevice {
    int fd = -1;        // the end the screen reads and writes
    int keepAlive = -1; // pseudo-terminal: its other end, held open (see LineDevice.cpp)
    std::string path;   // the path the editor opens
    bool pseudoTerminal = false;
};

// A new pseudo-terminal in raw mode; nothing and `error` set when none can be made.
std::optional<LineDevice> OpenPseudoTerminal(std::string& error);
// A serial device set to `baud`, 8 data bits, no parity, 1 stop bit.
std::optional<LineDevice> OpenSerialDevice(const std::string& path, int baud, std::string& error);
void CloseLineDevice(LineDevice& device);
// Removes the symbolic link at `link` when it still leads to `target`.
void RemoveLinkTo(const std::string& link, const std::string& target);
