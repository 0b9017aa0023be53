#pragma once

#include "platform/UserPrompt.h"

#include <deque>
#include <functional>
#include <vector>

// Answers the program's questions from a script and keeps every prompt it was shown.
// Questions without a scripted answer get No; file dialogs without one are cancelled.
class ScriptedPrompt : public IUserPrompt {
public:
    std::vector<Prompt> shown;
    std::deque<PromptReply> replies;
    // Runs while a prompt is "open", before it is answered (e.g. a nested event loop).
    std::function<void(const Prompt&)> whileOpen;

    void Yes() { replies.push_back({true, {}}); }
    void No() { replies.push_back({false, {}}); }
    void Path(const QString& path) { replies.push_back({false, path}); }

    PromptReply Ask(const Prompt& prompt) override {
        shown.push_back(prompt);
        if (whileOpen)
            whileOpen(prompt);
        if (prompt.kind == Prompt::Failure || replies.empty())
            return {};
        PromptReply r = replies.front();
        replies.pop_front();
        return r;
    }
};
