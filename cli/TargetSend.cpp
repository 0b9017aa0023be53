/*
 * Sends one list to many targets, with a thread for each line and the targets of a line in turn.
 * The targets are grouped by their line first; each thread then runs SendOne for its group, and
 * the caller waits for all of them. The threads share the programs, header and settings, and the
 * event callbacks may be called from several threads at once.
 */
#include "cli/TargetSend.h"

#include "comm/protocol/SerialControl.h"

#include <QElapsedTimer>
#include <QThread>

#include <map>
#include <memory>

namespace {

// The options come by value, so each target sets its own onStep without touching those of another
// thread.
void SendOne(const Target& target, std::size_t index, const ProgramSlots& programs,
             const qsd::Header& header, const SerialSettings& settings, SendOptions options,
             const TargetEvents& events, TargetResult& result) {
    if (events.started)
        events.started(index);
    QElapsedTimer clock;
    clock.start();
    SerialControl control(settings, EnvironmentFor(target.port));
    options.onStep = [&](const SendStep& step) {
        if (events.stepped)
            events.stepped(index, step, control.BytesWritten());
    };
    // The target's own screen number goes before the one in the list's header.
    result.screen = target.screen.value_or(header.screenNo);
    result.report =
        SendList(control, programs, {target.port.port, result.screen, header.width}, options);
    result.seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
    if (events.ended)
        events.ended(index, result);
}

} // namespace

std::vector<TargetResult> SendToTargets(const std::vector<Target>& targets,
                                        const ProgramSlots& programs, const qsd::Header& header,
                                        const SerialSettings& settings, const SendOptions& options,
                                        const TargetEvents& events) {
    // Sized in advance and never resized: each thread writes only the elements of its own targets,
    // so no lock is needed.
    std::vector<TargetResult> results(targets.size());
    // The targets of each line, in the order given.
    std::map<std::string, std::vector<std::size_t>> lines;
    for (std::size_t k = 0; k < targets.size(); ++k)
        lines[targets[k].line].push_back(k);

    // A QThread each, not a bare one: the serial port and the socket want the event
    // dispatcher such a thread has, though the control only ever waits on them.
    std::vector<std::unique_ptr<QThread>> threads;
    for (const auto& [line, members] : lines) {
        // The group is copied into the thread's function, because the loop's variables go before
        // the thread ends. The rest is captured by reference.
        threads.emplace_back(QThread::create([&, members = members] {
            for (const std::size_t k : members)
                SendOne(targets[k], k, programs, header, settings, options, events, results[k]);
        }));
        threads.back()->start();
    }
    // All threads must end before the return, since they still refer to the results and the
    // arguments.
    for (const std::unique_ptr<QThread>& thread : threads)
        thread->wait();
    return results;
}
