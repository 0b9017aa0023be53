// The whole main window driven at random for a long, mixed use, against a model of what it
// must do: a person editing, saving, converting and sending while the disk fills up and the
// line to the screen corrupts, drops and hangs up. Each seed is a run of its own; a failure
// prints the seed and the shortest sequence found that still fails.
//
// MODEL_ACTIONS actions per seed (default 800), MODEL_SEEDS seeds (default 4) from MODEL_SEED
// (default 1); MODEL_SECONDS runs seeds until that time has passed instead, and
// MODEL_REPORT names a file for the actions and states covered. MODEL_REPLAY runs one
// sequence as a failure printed it; MODEL_TRACE prints each action and the state the model
// expects after it.
#include "model/Runner.h"

#include <QElapsedTimer>
#include <QFile>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

long Setting(const char* name, long otherwise) {
    const QByteArray value = qgetenv(name);
    return value.isEmpty() ? otherwise : std::strtol(value.constData(), nullptr, 10);
}

void WriteReport(const QString& path, long seeds, const model::Coverage& c, double seconds) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Text))
        return;
    long total = 0;
    for (const auto& [name, n] : c.actions)
        total += n;
    QByteArray out;
    out += "seeds " + QByteArray::number(seeds) + ", actions " + QByteArray::number(total) +
           ", seconds " + QByteArray::number(seconds, 'f', 0) + ", distinct states " +
           QByteArray::number(static_cast<qlonglong>(c.states.size())) +
           ", calls to the control " + QByteArray::number(c.calls) + ", of which failed " +
           QByteArray::number(c.failedCalls) + "\n\nactions:\n";
    for (const auto& [name, n] : c.actions)
        out += "  " + QByteArray::fromStdString(name) + " " + QByteArray::number(n) + "\n";
    out += "\nstates:\n";
    for (const std::string& s : c.states)
        out += "  " + QByteArray::fromStdString(s) + "\n";
    f.write(out);
}

} // namespace

TEST(RandomWindowUse, TheWindowKeepsToTheModel) {
    const QByteArray replay = qgetenv("MODEL_REPLAY");
    if (!replay.isEmpty()) {
        model::Coverage coverage;
        const auto actions = model::ParseSequence(replay.toStdString());
        if (const auto failure = model::RunActions(actions, coverage))
            ADD_FAILURE() << "action " << failure->index << ": " << failure->message;
        return;
    }

    const int actions = static_cast<int>(Setting("MODEL_ACTIONS", 800));
    const long seeds = Setting("MODEL_SEEDS", 4);
    const long seconds = Setting("MODEL_SECONDS", 0);
    const double shrinkSeconds = static_cast<double>(Setting("MODEL_SHRINK_SECONDS", 120));
    QElapsedTimer clock;
    clock.start();
    model::Coverage coverage;
    long run = 0;
    for (auto seed = static_cast<std::uint32_t>(Setting("MODEL_SEED", 1));
         seconds > 0 ? clock.elapsed() < seconds * 1000 : run < seeds; ++seed, ++run) {
        const std::vector<model::Action> drawn = model::DrawActions(seed, actions);
        const auto failure = model::RunActions(drawn, coverage);
        if (!failure)
            continue;
        std::vector<model::Action> failing(drawn.begin(), drawn.begin() + failure->index + 1);
        const std::vector<model::Action> shrunk = model::Shrink(failing, shrinkSeconds);
        model::Coverage ignored;
        const auto again = model::RunActions(shrunk, ignored);
        ADD_FAILURE() << model::Describe(seed, *failure, shrunk,
                                         again.value_or(model::RunFailure{-1, "passes alone"}));
    }
    const QString report = qEnvironmentVariable("MODEL_REPORT");
    if (!report.isEmpty())
        WriteReport(report, run, coverage, static_cast<double>(clock.elapsed()) / 1000);
}
