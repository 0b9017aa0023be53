/*
 * Sends one program list to several targets and turns the outcomes into output and an exit status.
 * The overload that takes events does the sending and reports back through callbacks that drive
 * the progress display; its results then feed the JSON or table and the status.
 */
#include "cli/TargetsCommand.h"

#include "cli/ExitStatus.h"
#include "cli/Progress.h"
#include "cli/TargetProgress.h"
#include "cli/TargetReport.h"
#include "cli/TargetSend.h"
#include "res/Strings.h"

#include <algorithm>

int SendToTargets(const Invocation& run, const std::vector<Target>& targets,
                  const qsd::Header& header, const ProgramSlots& programs,
                  const SerialSettings& settings, const SendOptions& options) {
    const SendCount sending(programs, options.from);
    std::vector<TargetResult> results;
    {
        // The callbacks hold `progress` by reference, so the send runs inside this block; the
        // display is gone before the results are printed.
        TargetProgress progress(run.IsSet("quiet"), targets, sending.Total());
        TargetEvents events;
        events.started = [&](std::size_t k) { progress.Start(k); };
        events.stepped = [&](std::size_t k, const SendStep& step, std::uint64_t bytes) {
            if (step.kind == SendStep::Sent)
                progress.Show(k, sending.Done(step), bytes);
        };
        events.ended = [&](std::size_t k, const TargetResult& result) {
            progress.End(k, target_report::ResultText(result.report, true) + QStringLiteral("  ") +
                                QString::asprintf(str::kTargetSeconds, result.seconds));
        };
        results = SendToTargets(targets, programs, header, settings, options, events);
    }
    if (run.IsSet("json"))
        target_report::PrintJson(targets, results);
    else
        target_report::PrintTable(targets, results);
    // One failed target is enough for kExitScreen; an empty result list would count as done.
    const bool all = std::all_of(results.begin(), results.end(), [](const TargetResult& r) {
        return target_report::Sent(r.report);
    });
    return all ? kExitDone : kExitScreen;
}
