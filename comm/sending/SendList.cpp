/*
 * Drives a whole sending run in one blocking call and sums it up in a report. The run is started
 * either from a given program or from the beginning, then stepped until it finishes, stops on a
 * failure or is abandoned at the caller's request. Each way out goes through one closing function,
 * which draws the failures from the run's own record.
 */
#include "comm/sending/SendList.h"

#include "comm/control/ScreenControl.h"
#include "data/ProgramSlots.h"
#include "platform/AnsweringPrompt.h"
#include "res/Strings.h"

#include <cstdio>

namespace {

std::string ProgramFailedText(int program) {
    char text[64];
    std::snprintf(text, sizeof text, str::kProgramFailed, program + 1);
    return text;
}

} // namespace

SendReport SendList(IScreenControl& control, const ProgramSlots& programs, const SendTarget& target,
                    const SendOptions& options) {
    AnsweringPrompt prompt(options.keepGoing);
    SendingRun run(control, prompt, programs);
    SendReport report;
    int attempts = 0;

    // To be called once, on the way out, since it appends to the report. A failed program must
    // already be in attempts: five attempts with two failures give three sent.
    const auto ended = [&](SendReport::Result result) {
        for (const RunFailure& failure : run.Failures())
            if (failure.kind == RunFailure::ProgramFailed)
                report.failed.push_back({failure.program, failure.reason});
        report.sent = attempts - static_cast<int>(report.failed.size());
        report.result = result;
        // What ended the run is the last failure met; programs passed over end nothing.
        if (const RunFailure* failure = run.LastFailure(); failure && result != SendReport::Done) {
            report.message = failure->kind == RunFailure::ProgramFailed
                                 ? ProgramFailedText(failure->program)
                                 : failure->message;
            report.reason = failure->reason;
            report.call = failure->call;
        }
        return report;
    };
    const auto portFailed = [&] {
        // SendAll and a Finished step each fail for more than one reason; the kind of the last
        // failure tells a port that would not open from the rest.
        const RunFailure* failure = run.LastFailure();
        return failure != nullptr && failure->kind == RunFailure::PortNotOpened;
    };

    if (options.from >= 0) {
        if (options.from >= programs.GetCount())
            return ended(SendReport::NoProgram);
        if (!run.SendFrom(options.from, target))
            return ended(SendReport::PortFailed);
    } else {
        const bool powerOn = programs.m_bPowerOn != 0;
        if (!run.SendAll(target)) {
            if (portFailed())
                return ended(SendReport::PortFailed);
            // Counts the failed power-on program, so that sent comes to 1 - 1 = 0 and not to -1.
            attempts = 1;
            return ended(SendReport::ProgramFailed); // the power-on program
        }
        attempts = powerOn ? 1 : 0;
    }

    while (run.IsRunning()) {
        // Asked between steps only, so a step under way is completed before the run is abandoned.
        if (options.stop && options.stop()) {
            run.Abandon();
            return ended(SendReport::Stopped);
        }
        const SendStep step = run.Step(target);
        if (options.onStep)
            options.onStep(step);
        switch (step.kind) {
        case SendStep::Sent:
            ++attempts;
            break;
        case SendStep::Stopped:
            // The program that stopped the run was attempted too, and is subtracted again as a
            // failure.
            ++attempts;
            return ended(SendReport::ProgramFailed);
        case SendStep::Finished:
            if (step.done)
                return ended(SendReport::Done);
            return ended(portFailed() ? SendReport::PortFailed : SendReport::FinishFailed);
        case SendStep::Idle:
        case SendStep::Busy:
            break;
        }
    }
    return ended(SendReport::Done);
}
