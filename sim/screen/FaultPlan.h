#pragma once

#include "comm/protocol/Frame.h"

#include <cstdint>
#include <random>

// Faults the simulated screen puts on its line, for tests. Every choice comes from a
// generator seeded with `seed`, so that a run can be repeated.
struct FaultPlan {
    std::uint32_t seed = 1;
    double corruptBytes = 0; // fraction of bytes changed, both directions
    double dropBytes = 0;    // fraction of bytes lost, both directions
    double dropFrames = 0;   // fraction of sound frames ignored as if never received
    double dropReplies = 0;  // fraction of acknowledgements (ACK or NAK) not sent
    int replyDelayMs = 0;    // every reply waits this long before it goes out
    int silentAfter = -1;    // after this many frames the screen answers nothing
    int hangUpAfter = -1;    // the frame after this many makes the screen hang up
    int refuseProgram = -1;  // every part of this program is refused (NAK "bad arguments")
    bool noClock = false;    // an older screen's firmware: SetClock is a command it does not know

    bool Any() const {
        return corruptBytes > 0 || dropBytes > 0 || dropFrames > 0 || dropReplies > 0 ||
               replyDelayMs > 0 || silentAfter >= 0 || hangUpAfter >= 0 || refuseProgram >= 0 ||
               noClock;
    }
};

// Damages bytes in one direction of the line.
class ByteFaults {
public:
    ByteFaults(std::uint32_t seed, double corrupt, double drop)
        : m_rng(seed), m_corrupt(corrupt), m_drop(drop) {}

    frame::Bytes Apply(const std::uint8_t* data, std::size_t size) {
        frame::Bytes out;
        out.reserve(size);
        for (std::size_t i = 0; i < size; ++i) {
            if (m_drop > 0 && m_unit(m_rng) < m_drop)
                continue;
            std::uint8_t byte = data[i];
            if (m_corrupt > 0 && m_unit(m_rng) < m_corrupt)
                byte ^= static_cast<std::uint8_t>(1 + m_rng() % 255);
            out.push_back(byte);
        }
        return out;
    }

private:
    std::mt19937 m_rng;
    std::uniform_real_distribution<double> m_unit{0.0, 1.0};
    double m_corrupt;
    double m_drop;
};
