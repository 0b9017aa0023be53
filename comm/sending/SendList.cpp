#include "comm/sending/SendList.h"

#include "comm/control/ScreenControl.h"
#include "data/ProgramSlots.h"
#include "platform/AnsweringPrompt.h"
#include "platform/MessageText.h"
#include "res/Strings.h"

#include <cstdio>

namespace {

std::string ProgramFailedText(int program) {
    char text[64];
    std::snprintf(text, sizeof text, str::kProgramFailed, program + 1);
    return text;
}

} // namespace

bool IsPortFailure(const AnsweringPrompt::Told* failure) {
    return failure != nullptr && failure->prompt.text == Text(str::kCannotOpenPort);
}

SendReport SendList(IScreenControl& control, const ProgramSlots& programs, const SendTarget& target,
                    const SendOptions& options) {
    AnsweringPrompt prompt(options.keepGoing, [&control] { return control.LastError(); });
    SendingRun run(control, prompt, programs);
    SendReport report;
    int attempts = 0;

    const auto ended = [&](SendReport::Result result) {
        // Each failed program asks its question at once, while the control's reason is its own.
        std::vector<std::string> reasons;
        for (const AnsweringPrompt::Told& t : prompt.told)
            if (t.prompt.kind == Prompt::Question)
                reasons.push_back(t.reason);
        const std::vector<int>& numbers = run.FailedPrograms();
        for (std::size_t k = 0; k < numbers.size() && k < reasons.size(); ++k)
            report.failed.push_back({numbers[k], reasons[k]});
        report.sent = attempts - static_cast<int>(report.failed.size());
        report.result = result;
        if (result == SendReport::ProgramFailed && !report.failed.empty()) {
            report.message = ProgramFailedText(report.failed.back().program);
            report.reason = report.failed.back().reason;
        } else if (const AnsweringPrompt::Told* failure = prompt.LastFailure()) {
            report.message = failure->prompt.text.toStdString();
            report.reason = failure->reason;
        }
        return report;
    };
    // A port that does not open says so in the run's own words; anything else told is the
    // screen's doing.
    const auto failureKind = [&] {
        return IsPortFailure(prompt.LastFailure()) ? SendReport::PortFailed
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
            if (prompt.LastFailure() != nullptr)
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
