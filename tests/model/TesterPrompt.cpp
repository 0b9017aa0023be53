/*
 * Answers prompts from the action's generator and completes their log entries.
 */
#include "model/TesterPrompt.h"

namespace model {

PromptReply TesterPrompt::Ask(const Prompt& prompt) {
    const std::size_t at = log->AddAsk(prompt);
    // About one prompt in six gets one or two ticks; without a tick function nothing is drawn.
    const int ticks = tick && (*rng)() % 6 == 0 ? 1 + static_cast<int>((*rng)() % 2) : 0;
    for (int i = 0; i < ticks; ++i)
        tick();
    PromptReply reply;
    if (prompt.kind == Prompt::Question)
        reply.yes = (*rng)() % 2 == 0;
    else if (prompt.kind != Prompt::Failure)
        reply.path = choosePath(prompt);
    // Ticks may have logged more events since, so the entry is found by its index.
    log->events[at].reply = reply;
    log->events[at].ticksInside = ticks;
    return reply;
}

} // namespace model
