#include "comm/SendList.h"

#include "comm/ScreenControl.h"
#include "data/ProgramSlots.h"
#include "platform/MessageText.h"
#include "platform/UserPrompt.h"
#include "res/Strings.h"

#include <cstdio>

namespace {

// Answers the run's question after a failed program as told, and keeps what the run tells
// with the control's reason: the reason of each failed program, and the last failure.
class HeadlessPrompt final : public IUserPrompt {
public:
    HeadlessPrompt(const IScreenControl& control, bool goOn) : m_control(control), m_goOn(goOn) {}

    PromptReply Ask(const Prompt& prompt) override {
        if (prompt.kind == Prompt::Question) {
            // Asked right after the program failed: the control's reason is still its own.
            programReasons.push_back(m_control.LastError());
            return {m_goOn, {}};
        }
        if (prompt.kind == Prompt::Failure) {
            failure = prompt.text;
            reason = m_control.LastError();
        }
        return {};
    }

    std::vector<std::string> programReasons;
    QString failure; // the last one told; empty when none
    std::string reason;

private:
    const IScreenControl& m_control;
    bool m_goOn;
};

std::string ProgramFailedText(int program) {
    char text[64];
    std::snprintf(text, sizeof text, str::kProgramFailed, program + 1);
    return text;
}

} // namespace

SendReport SendList(IScreenControl& control, const ProgramSlots& programs, const SendTarget& target,
                    const SendOptions& options) {
    HeadlessPrompt prompt(control, options.keepGoing);
    SendingRun run(control, prompt, programs);
    SendReport report;
    int attempts = 0;

    const auto ended = [&](SendReport::Result result) {
        const std::vector<int>& numbers = run.FailedPrograms();
        for (std::size_t k = 0; k < numbers.size() && k < prompt.programReasons.size(); ++k)
            report.failed.push_back({numbers[k], prompt.programReasons[k]});
        report.sent = attempts - static_cast<int>(report.failed.size());
        report.result = result;
        if (result == SendReport::ProgramFailed) {
            report.message = ProgramFailedText(report.failed.back().program);
            report.reason = report.failed.back().reason;
        } else if (result != SendReport::Done && result != SendReport::NoProgram) {
            report.message = prompt.failure.toStdString();
            report.reason = prompt.reason;
        }
        return report;
    };
    // A port that does not open says so in the run's own words; anything else told is the
    // screen's doing.
    const auto failureKind = [&] {
        return prompt.failure == Text(str::kCannotOpenPort) ? SendReport::PortFailed
                                                            : SendReport::FinishFailed;
    };

    if (options.from >= 0) {
        if (options.from >= programs.GetCount())
            return ended(SendReport::NoProgram);
        if (!run.SendFrom(options.from, target))
            return ended(SendReport::PortFailed);
    } else {
        const bool powerOn = programs.m_bPowerOn != 0;
        if (!run.SendAll(target)) {
            if (!prompt.failure.isEmpty())
                return ended(SendReport::PortFailed);
            attempts = 1;
            return ended(SendReport::ProgramFailed); // the power-on program
        }
        attempts = powerOn ? 1 : 0;
    }

    while (run.IsRunning()) {
        const SendStep step = run.Step(target);
        if (options.onStep)
            options.onStep(step);
        switch (step.kind) {
        case SendStep::Sent:
            ++attempts;
            break;
        case SendStep::Stopped:
            ++attempts;
            return ended(SendReport::ProgramFailed);
        case SendStep::Finished:
            return ended(step.done ? SendReport::Done : failureKind());
        case SendStep::Idle:
        case SendStep::Busy:
            break;
        }
    }
    return ended(SendReport::Done);
}
