#pragma once

#include "comm/protocol/SerialControl.h"
#include "sim/screen/ScreenLine.h"

#include <cstdio>
#include <memory>

// The simulated screen 0 on a pseudo-terminal, pacing its bytes at `baud`, and the real control
// with COM1 on it; both null, the reason printed, when no pseudo-terminal can be made.
struct BenchLine {
    explicit BenchLine(int baud) {
        std::string error;
        std::optional<LineDevice> device = OpenPseudoTerminal(error);
        if (!device) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return;
        }
        const std::string path = device->path;
        line = std::make_unique<ScreenLine>(std::move(*device), baud, 0, 160);
        line->Start();
        m_baud = baud;
        UseDevice(path);
    }

    // The control's COM1 is `device` from now on: a device server in front of the line, say.
    void UseDevice(const std::string& device) {
        SerialSettings settings;
        settings.devices[0] = device;
        settings.baudRate = m_baud;
        control = std::make_unique<SerialControl>(settings,
                                                  [](const std::string&) { return std::nullopt; });
    }

    // Declared in this order so that the control, which holds the line's other end, goes first.
    std::unique_ptr<ScreenLine> line;
    std::unique_ptr<SerialControl> control;

private:
    int m_baud = 0;
};
