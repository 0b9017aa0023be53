// barscreen-cli and barscreen-agent built over a table in which every failure of a send says
// the same words (BARSCREEN_ONE_TEXT): a port that does not open and a screen that fails must
// still end with their own exit statuses and statuses, told apart by what failed.
#include "comm/protocol/Frame.h"
#include "support/CliRun.h"
#include "support/FleetRig.h"
#include "support/ListFixture.h"
#include "support/Loopback.h"
#include "support/Mosquitto.h"
#include "support/ScreenLink.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <optional>

namespace {

// Used both for the watcher's waits and for the command's own --timeout, so the two give up on the
// same limit.
constexpr int kWait = 120;
// The program's name and the shared text. Failures begin alike, so the wording cannot account for
// a difference in exit status.
const QString kSaid = "barscreen-cli: " + QString::fromUtf8(BARSCREEN_ONE_TEXT);

} // namespace

// Status 3 means that the port did not open, and 4 that the port opened but the screen refused or
// did not answer. The cases cover send, reset, live and insert, since each command has to make
// this distinction itself.
TEST(OneFailureText, TheCliEndsAsEachFailureIsNotAsItIsWorded) {
    ScreenLink link;
    CliRunner cli(BARSCREEN_CLI);
    QTemporaryDir dir;
    List one;
    one.programs = {MakeProgram("ABC", {1})};
    const QString list = Write(dir, "list.qsd", one);
    const QString port = QString::fromStdString(link.com1);
    // A path in the temporary directory at which nothing is created, so opening it as a port
    // fails.
    const QString none = dir.filePath("ttyNone");
    struct Case {
        const char* what;
        // Left empty when the failure comes from the arguments alone: a port that is not there, or
        // screen number 9, which gets no answer.
        std::optional<std::uint8_t> refused; // the call the screen refuses
        QStringList arguments;
        int status;
    };
    const Case cases[] = {
        {"no port to send to", {}, {"send", list, "--port", none}, 3},
        {"parameters refused", frame::kSetProgramCount, {"send", list, "--port", port}, 4},
        {"a screen that does not answer the reset",
         {},
         {"reset", "--port", port, "--screen", "9"},
         4},
        {"no port to reset", {}, {"reset", "--port", none}, 3},
        {"live refused", frame::kLivePlay, {"live", "A", "--port", port}, 4},
        {"no port to insert-play on", {}, {"insert", "A", "--port", none}, 3},
    };
    for (const Case& c : cases) {
        // Armed just before the run, and for one call only. With kSetProgramCount the send opens
        // its port and is then refused, which gives 4 and not 3.
        if (c.refused)
            link.line->WithEngine([&](ScreenEngine& e) { e.RejectNextCall(*c.refused); });
        const CliResult r = cli.Run(c.arguments);
        EXPECT_EQ(r.status, c.status) << c.what << ": " << r.err.toStdString();
        // Only the beginning is compared, so the program may add more after the shared text.
        EXPECT_TRUE(r.err.startsWith(kSaid)) << c.what << ": " << r.err.toStdString();
    }
}

// Sent to many targets, each result is named by what failed: the JSON scripts read.
TEST(OneFailureText, EachTargetsResultIsWhatFailed) {
    ScreenLink link;
    CliRunner cli(BARSCREEN_CLI);
    QTemporaryDir dir;
    List one;
    one.programs = {MakeProgram("ABC", {1})};
    // One refusal is enough: the second target's port never opens, so only the first can use it
    // up.
    link.line->WithEngine([](ScreenEngine& e) { e.RejectNextCall(frame::kSetProgramCount); });
    const CliResult r =
        cli.Run({"send", Write(dir, "list.qsd", one), "--json", "--to",
                 QString::fromStdString(link.com1), "--to", dir.filePath("ttyNone")});
    // One target fails at the screen and the other at its port; the run as a whole ends with the
    // screen's status, 4, and not with 3.
    EXPECT_EQ(r.status, 4) << r.err.toStdString();
    const QJsonArray targets = QJsonDocument::fromJson(r.out).object()["targets"].toArray();
    // Both entries are indexed below, so the test stops here if one is missing.
    ASSERT_EQ(targets.size(), 2) << r.out.toStdString();
    // In the order of the --to arguments: the simulated screen first, then the missing port. The
    // messages are equal, so only the result field separates them.
    const char* results[] = {"screen-failed", "port-failed"};
    for (int k = 0; k < 2; ++k) {
        const QJsonObject target = targets[k].toObject();
        EXPECT_EQ(target["result"].toString().toStdString(), results[k]) << k;
        EXPECT_EQ(target["message"].toString().toStdString(), BARSCREEN_ONE_TEXT) << k;
    }
}

TEST(OneFailureText, TheAgentReportsEachFailureAsWhatItIs) {
    Mosquitto broker;
    // The agents, the watcher and the command all talk through this broker, so nothing further can
    // be tested without it.
    ASSERT_TRUE(broker.Running());
    SimScreen screen(FreeLoopbackPort());
    // Starts an agent under the given name and port; `more` is appended to its arguments. The
    // returned pointer must be kept, as it owns the agent's process object.
    const auto agentOn = [&](const QString& name, const QString& port, QStringList more) {
        return std::make_unique<AgentProcess>(QStringList{"--broker",
                                                          QString::fromStdString(broker.Address()),
                                                          "--name", name, "--port", port} +
                                              more);
    };
    // A screen number no screen on the line answers to, and a port where nothing listens.
    const auto silent = agentOn("shop/silent", screen.Address(), {"--screen", "9"});
    const auto gone =
        agentOn("shop/gone", "tcp://127.0.0.1:" + QString::number(FreeLoopbackPort()), {});
    StatusWatcher watcher(broker.Address());
    // Both agents must be online before the reset is sent, so that it has both to address. An
    // agent whose port cannot be reached is still expected to report itself online.
    ASSERT_TRUE(watcher.WaitUntil(
        [&] {
            return watcher.statuses["shop/silent"].online && watcher.statuses["shop/gone"].online;
        },
        kWait));

    CliRunner cli(BARSCREEN_CLI);
    // In MQTT "+" stands for exactly one topic level, so "shop/+" covers shop/silent and shop/gone
    // with a single command.
    const CliResult reset =
        cli.Run({"reset", "--to", "shop/+", "--broker", QString::fromStdString(broker.Address()),
                 "--timeout", QString::number(kWait)});
    EXPECT_EQ(reset.status, 4) << reset.err.toStdString();
    // Waits for the statuses that name the reset; the ones seen so far may only say that the
    // agents are online, and their results would prove nothing.
    ASSERT_TRUE(watcher.WaitUntil(
        [&] {
            return watcher.statuses["shop/silent"].command == "reset" &&
                   watcher.statuses["shop/gone"].command == "reset";
        },
        kWait));
    // The silent agent reaches a listening port but gets no answer from screen 9, so it has
    // failed; the other cannot connect at all, so it is unreachable.
    const struct {
        const char* name;
        const char* result;
    } expected[] = {{"shop/silent", ScreenStatus::kFailed},
                    {"shop/gone", ScreenStatus::kUnreachable}};
    for (const auto& e : expected) {
        const ScreenStatus& status = watcher.statuses[e.name];
        EXPECT_EQ(status.result.toStdString(), e.result) << e.name;
        EXPECT_EQ(status.message.toStdString(), BARSCREEN_ONE_TEXT) << e.name;
    }
}
