#pragma once

#include "engine/Clock.h"
#include "engine/Codes.h"
#include "engine/Playback.h"
#include "engine/Program.h"

#include <cstddef>
#include <cstdint>

// The screen's rules for the frames addressed to it: the parameters and their bounds, a
// program's parts put together and checked, the programs kept, repeats, the NAK reasons, and
// the play-out told of each. Framing, the line and what is logged are the caller's.
namespace engine {

inline constexpr std::uint16_t kMaxWidth = 1024;
inline constexpr std::size_t kPartSize = 128;
inline constexpr std::size_t kMaxParts = 9;
inline constexpr Millis kRepeatWindow = 10000;

inline bool CarriesProgram(std::uint8_t command) {
    return command == kSendProgram || command == kLivePlay || command == kInsertPlay;
}

// A program's numbers: 0-221 in the list, and the power-on program.
inline bool IsProgramNumber(std::uint16_t n) {
    return n < kListSize || n == kPowerOn;
}

// One part of a program's image as a frame carries it.
struct ProgramPart {
    bool hasNumber = false; // SendProgram only
    std::uint16_t number = 0;
    std::uint8_t index = 0;
    std::uint8_t last = 0;
    const std::uint8_t* bytes = nullptr;
    std::size_t size = 0;
};
// False for a frame that carries no part the screen can take (too short, a part byte out of
// bounds, more than kPartSize bytes).
bool ReadProgramPart(std::uint8_t command, const std::uint8_t* payload, std::size_t size,
                     ProgramPart& part);

struct Parameters {
    std::uint16_t value = 0;
    std::uint16_t count = 0;
    std::uint16_t width = 160;
};

// What the screen keeps: its programs and parameters.
class IScreenState : public IPrograms {
public:
    // Program `number` (IsProgramNumber) received: decoded, and the image it came in. False
    // when it cannot be kept (no room): the frame is refused.
    virtual bool Put(std::uint16_t number, const Program& program, const std::uint8_t* image,
                     std::size_t size) = 0;
    virtual Parameters Params() const = 0;
    virtual void SetParams(const Parameters& params) = 0;

protected:
    ~IScreenState() = default;
};

// What a frame did.
struct Outcome {
    enum class Kind : std::uint8_t { Applied, Part, Refused };
    enum class Change : std::uint8_t {
        None,
        Value,
        Count,
        Width,
        Program,
        Reset,
        Live,
        Insert,
        Clock,
    };
    Kind kind = Kind::Refused;
    std::uint8_t reason = 0; // the NAK's reason when refused
    Change change = Change::None;
    int argument = -1; // a parameter frame's argument, -1 when it has none
    bool hasPart = false;
    ProgramPart part;         // its bytes are not kept
    std::uint16_t length = 0; // of a program taken whole
    ClockSetting clock;       // a SetClock frame's, possible or not
    bool hasClock = false;
    bool Taken() const { return kind != Kind::Refused; }
};

class Screen {
public:
    Screen(IScreenState& state, Playback& playback) : state_(state), playback_(playback) {}

    // Applies a sound frame addressed to this screen that is no repeat.
    Outcome Apply(std::uint8_t command, const std::uint8_t* payload, std::size_t size, Millis now);

    // True when a frame of `sequence` and `crc` repeats the frame taken last, within the
    // repeat window: acknowledged again, not applied again.
    bool Repeats(std::uint8_t sequence, std::uint16_t crc, Millis now) const;
    // A frame taken: the one the next repeat is measured against. A refused frame is not
    // taken, so a copy of the frame taken before it is still a repeat.
    void Took(std::uint8_t sequence, std::uint16_t crc, Millis now);

private:
    Outcome ApplyProgramPart(std::uint8_t command, const std::uint8_t* payload, std::size_t size,
                             Millis now);

    IScreenState& state_;
    Playback& playback_;

    struct Last {
        bool valid = false;
        std::uint8_t sequence = 0;
        std::uint16_t crc = 0;
        Millis time = 0;
    } last_;

    // A program arriving in parts.
    struct Assembly {
        bool active = false;
        std::uint8_t command = 0;
        bool hasNumber = false;
        std::uint16_t number = 0;
        std::uint8_t last = 0; // index of the last part
        std::uint8_t next = 0;
        std::size_t size = 0;
    } assembly_;
    std::uint8_t image_[kMaxParts * kPartSize] = {};
    Program program_ = {};
};

} // namespace engine
