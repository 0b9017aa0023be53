#pragma once

#include "platform/UserPrompt.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

// The prompt of a front end with no one to ask: it answers every question as told, cancels the
// file dialogs, and keeps what it was asked and told, each with a reason taken at that moment
// (the communication control's last error, for instance) for the front end to report.
class AnsweringPrompt final : public IUserPrompt {
public:
    struct Told {
        Prompt prompt;
        std::string reason;
    };

    explicit AnsweringPrompt(bool yes, std::function<std::string()> reason = {})
        : m_yes(yes), m_reason(std::move(reason)) {}

    PromptReply Ask(const Prompt& prompt) override {
        told.push_back({prompt, m_reason ? m_reason() : std::string()});
        return {prompt.kind == Prompt::Question && m_yes, {}};
    }

    // The last failure told; null when none was.
    const Told* LastFailure() const {
        for (auto it = told.rbegin(); it != told.rend(); ++it)
            if (it->prompt.kind == Prompt::Failure)
                return &*it;
        return nullptr;
    }

    std::vector<Told> told;

private:
    bool m_yes;
    std::function<std::string()> m_reason;
};
