#pragma once

#include "platform/UserPrompt.h"

#include <string>
#include <vector>

// What the world did during one action, in the order it happened: each call the window made
// on the communication control with the result the line gave, and each question or file
// dialog with the answer the tester chose and the ticks it delivered while it was open.
// The model replays an action against these: the line and the user are its inputs,
// everything else it predicts.
namespace model {

struct Event {
    enum Kind { Call, Ask };
    Kind kind;
    std::string call; // Call: as RecordingControl writes it, "SendProgram(0,5,text)"
    bool result = false;
    ::Prompt prompt{};
    PromptReply reply;
    int ticksInside = 0; // Ask: ticks delivered before it was answered
};

struct EventLog {
    std::vector<Event> events;

    void AddCall(const std::string& entry, bool result) {
        events.push_back({Event::Call, entry, result, {}, {}, 0});
    }
    std::size_t AddAsk(const ::Prompt& p) {
        events.push_back({Event::Ask, {}, false, p, {}, 0});
        return events.size() - 1;
    }
};

} // namespace model
