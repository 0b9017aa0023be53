#pragma once

#include "model/Events.h"
#include "platform/UserPrompt.h"

#include <functional>
#include <random>

// The user at the program's questions and file dialogs: answers drawn from the action's
// generator, now and then a tick or two delivered while a question is open (as the window's
// timer goes on behind a message box), and every prompt with its answer kept in the log.
namespace model {

class TesterPrompt : public IUserPrompt {
public:
    EventLog* log = nullptr;
    std::mt19937* rng = nullptr;
    std::function<QString(const Prompt&)> choosePath;
    std::function<void()> tick; // empty while the window's timer is stopped

    PromptReply Ask(const Prompt& prompt) override;
};

} // namespace model
