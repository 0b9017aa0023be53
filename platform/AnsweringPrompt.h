#pragma once

#include "platform/UserPrompt.h"

#include <vector>

// The prompt of a front end with no one to ask: it answers every question as told, cancels the
// file dialogs, and keeps what it was asked and told for the front end to report.
class AnsweringPrompt final : public IUserPrompt {
public:
    explicit AnsweringPrompt(bool yes) : m_yes(yes) {}

    PromptReply Ask(const Prompt& prompt) override {
        told.push_back(prompt);
        return {prompt.kind == Prompt::Question && m_yes, {}};
    }

    // The last failure told; null when none was.
    const Prompt* LastFailure() const {
        for (auto it = told.rbegin(); it != told.rend(); ++it)
            if (it->kind == Prompt::Failure)
                return &*it;
        return nullptr;
    }

    std::vector<Prompt> told;

private:
    bool m_yes;
};
