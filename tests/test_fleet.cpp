// The fleet end to end: a broker of the test's own, simulated screens on TCP, an agent beside
// each, and barscreen-cli publishing to them.
#include "agent/BrokerLog.h"
#include "fleet/ClientWait.h"
#include "fleet/ListDigest.h"
#include "fleet/ScreenMessage.h"
#include "fleet/ScreenName.h"
#include "support/CliRun.h"
#include "support/FleetRig.h"
#include "support/Loopback.h"
#include "support/Mosquitto.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <future>
#include <memory>
#include <thread>
#include <vector>

#include <condition_variable>
#include <csignal>
#include <dlfcn.h>
#include <mutex>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Generous bounds: a sanitizer build on a busy machine is many times slower than needed.
constexpr int kWait = 120;

QStringList AgentArguments(const std::string& broker, const QString& name, const QString& port,
                           QStringList more = {}) {
    return QStringList{"--broker", QString::fromStdString(broker), "--name", name, "--port", port} +
           more;
}

// For what the broker does not tell: what a screen applied, looked at every few milliseconds.
bool PollUntil(const std::function<bool()>& done, int seconds) {
    // QDeadlineTimer counts in milliseconds, hence the factor. The loop sleeps the calling thread
    // and runs no event loop, so a condition that depends on signals delivered to this thread
    // needs WaitUntil or WaitOnClient instead.
    const QDeadlineTimer deadline(seconds * 1000);
    // The condition comes before the deadline in the test, so a bound of 0 seconds still gives it
    // one look.
    while (!done() && !deadline.hasExpired())
        QThread::msleep(5);
    // Asked once more, so that a condition that came true during the last sleep counts. It is
    // therefore called again after it has succeeded: `done` must stay true and may not change
    // anything by being asked.
    return done();
}

// Once the broker has let the agent of `name` go (the log from `from` on), whether it said
// goodbye: a DISCONNECT, so that the broker drops its will.
bool SaidGoodbye(const Mosquitto& broker, std::size_t from, const QString& name) {
    // The agent's client id as the broker writes it in its log, the same one the test of two
    // clients with one id uses.
    const std::string client = "barscreen-agent/" + name.toStdString();
    // The log is read anew at each call. Searching from `from` leaves out an earlier connection of
    // the same client, so the caller takes the log's size before it stops the agent.
    const auto logged = [&](const std::string& line) {
        return broker.Log().find(line, from) != std::string::npos;
    };
    // Just the first line is waited for. The second is looked up once, after it, which relies on
    // the broker logging a DISCONNECT it received before it logs the client as gone.
    return PollUntil([&] { return logged("Client " + client + " disconnected"); }, kWait) &&
           logged("Received DISCONNECT from " + client);
}

// Holds a client's network thread inside its connection attempt, where the library has made
// its queue ready for the new connection and has no socket yet: it looks up the broker's
// address there. Set by a test and left at once.
struct ResolverHold {
    // Guards both flags. The test's thread and the client's network thread meet here, the latter
    // in getaddrinfo at the end of the file.
    std::mutex mutex;
    // Serves both directions: a lookup tells the test that it is held, and the test tells a lookup
    // to go on. Each side waits with its own predicate, so a wake meant for the other does no
    // harm.
    std::condition_variable changed;
    // While true, a lookup that enters getaddrinfo waits there.
    bool holding = false;
    bool held = false; // a lookup is waiting
} g_resolver;

// Clearing `held` at both switches keeps an earlier lookup from satisfying the next wait, so the
// wait has to come before the release. A held lookup waits without a time limit: whoever passes
// true must pass false on every way out, or the network thread stays stuck.
void HoldResolving(bool hold) {
    const std::lock_guard lock(g_resolver.mutex);
    g_resolver.holding = hold;
    g_resolver.held = false;
    g_resolver.changed.notify_all();
}

// False when no lookup arrived within the bound. The predicate is looked at before waiting, so a
// lookup that was held before this call is seen too.
bool WaitUntilResolvingIsHeld(int seconds) {
    std::unique_lock lock(g_resolver.mutex);
    return g_resolver.changed.wait_for(lock, std::chrono::seconds(seconds),
                                       [] { return g_resolver.held; });
}

// Gives each test a new directory and a runner for the command. Brokers, screens and agents are
// locals of the tests, and C++ destroys them in reverse order: declared broker, screen, agent,
// watcher, they go down from the watcher back to the broker.
class Fleet : public ::testing::Test {
protected:
    // Adds the broker's address after the command and its own options, so the calls below list
    // just what differs between them.
    QStringList Cli(const std::string& broker, QStringList arguments) const {
        return arguments + QStringList{"--broker", QString::fromStdString(broker)};
    }
    // A name no status has come for yet counts as offline. Looking with find keeps the query from
    // adding empty entries to the watcher's map.
    bool AllOnline(const StatusWatcher& watcher, const std::vector<QString>& names) const {
        for (const QString& name : names) {
            const auto it = watcher.statuses.find(name);
            if (it == watcher.statuses.end() || !it->second.online)
                return false;
        }
        return true;
    }
    // Compares the digest each screen last reported and does not ask whether it is online. A
    // screen without a status does not hold the list, so this can be polled from the moment the
    // watcher starts.
    bool AllHold(const StatusWatcher& watcher, const std::vector<QString>& names,
                 const QString& digest) const {
        for (const QString& name : names) {
            const auto it = watcher.statuses.find(name);
            if (it == watcher.statuses.end() || it->second.digest != digest)
                return false;
        }
        return true;
    }

    // Removed with its content when the fixture goes, so list files, state directories and the
    // notification socket need no cleaning up in the tests.
    QTemporaryDir dir;
    CliRunner cli{BARSCREEN_CLI};
};

// Counts what the screens applied rather than what they ended with: a list sent twice leaves the
// same digest as one sent once. Three lists of one program each must come to three lists and three
// SendProgram on every screen.
TEST_F(Fleet, TwentyScreensTakeEachListOnceThoughTheBrokerRestartsMidWay) {
    Mosquitto broker;
    ASSERT_TRUE(broker.Running());
    // Declared before the agents so that the screens outlive them: the agents are destroyed first
    // and do not meet a screen that has gone.
    std::vector<std::unique_ptr<SimScreen>> screens;
    std::vector<std::unique_ptr<AgentProcess>> agents;
    std::vector<QString> names;
    for (int i = 0; i < 20; ++i) {
        screens.push_back(std::make_unique<SimScreen>(FreeLoopbackPort()));
        // Spreads the twenty over four sites, five to a site: i = 6 becomes site2/screen6, and
        // site0 gets the screens 0, 4, 8, 12 and 16.
        names.push_back(QStringLiteral("site%1/screen%2").arg(i % 4).arg(i));
        agents.push_back(std::make_unique<AgentProcess>(
            AgentArguments(broker.Address(), names.back(), screens.back()->Address())));
    }
    StatusWatcher watcher(broker.Address());
    // The first publish has to find all twenty agents connected, since the checks after it expect
    // a report from each.
    ASSERT_TRUE(watcher.WaitUntil([&] { return AllOnline(watcher, names); }, kWait));

    const QByteArray first = ListOfPrograms(1, "第一个节目表");
    const CliResult published =
        cli.Run(Cli(broker.Address(), {"publish", WriteList(dir.filePath("first.qsd"), first),
                                       "--to", "+/+", "--timeout", QString::number(kWait)}));
    EXPECT_EQ(published.status, 0) << published.err.toStdString();
    // A report line is the screen's name, a tab and the outcome, so twenty tabs stand for twenty
    // reports.
    EXPECT_EQ(published.out.count("\t"), 20) << published.out.toStdString();
    for (const auto& screen : screens)
        EXPECT_EQ(screen->ListsApplied(), 1);

    // The second list is still on its way to the screens when the broker goes down; the
    // agents reconnect and are handed both lists again, retained.
    const QByteArray second = ListOfPrograms(1, "第二个节目表");
    // The two filters overlap: the five screens of site0 match both, and the counts at the end
    // show that this did not make them apply the list twice. With --timeout 0 the command does not
    // wait for the screens, which leaves the list under way for the stop below.
    const CliResult queued =
        cli.Run(Cli(broker.Address(), {"publish", WriteList(dir.filePath("second.qsd"), second),
                                       "--to", "site0/+,+/+", "--timeout", "0"}));
    EXPECT_EQ(queued.status, 0) << queued.err.toStdString();
    broker.Stop();
    // Agents and watcher were given the address once, at their start, so the broker has to come
    // back on the same one for them to find it.
    ASSERT_TRUE(broker.Start()) << broker.Log();
    ASSERT_TRUE(
        watcher.WaitUntil([&] { return AllHold(watcher, names, ListDigest(second)); }, kWait));
    // A list applied after the agents have had it again: each was applied once.
    const QByteArray third = ListOfPrograms(1, "第三个节目表");
    // Waiting for the third list's reports puts a mark behind the retained copies of the earlier
    // ones: whatever an agent did with those is in the counts by now.
    const CliResult last =
        cli.Run(Cli(broker.Address(), {"publish", WriteList(dir.filePath("third.qsd"), third),
                                       "--to", "+/+", "--timeout", QString::number(kWait)}));
    EXPECT_EQ(last.status, 0) << last.err.toStdString();
    for (const auto& screen : screens) {
        // One for each of the three lists. Applying a retained copy again after the reconnect
        // would make it four or more.
        EXPECT_EQ(screen->ListsApplied(), 3);
        EXPECT_EQ(screen->Applied("SendProgram"), 3);
    }
}

// Takes one list through a kill, a restart, a second publish of the same bytes and an orderly
// stop. SendProgram must stay at 1 throughout.
TEST_F(Fleet, AnAgentLostOrRestartedDoesNotSendTheListAgain) {
    Mosquitto broker;
    ASSERT_TRUE(broker.Running());
    SimScreen screen(FreeLoopbackPort());
    const QString name = "shop1/window";
    AgentProcess agent(AgentArguments(broker.Address(), name, screen.Address(), {"--discovery"}));
    StatusWatcher watcher(broker.Address());
    // Messages on topics other than the statuses are kept in watcher.others under their topic,
    // where the announcements are looked up further down.
    watcher.Subscribe("homeassistant/#");
    ASSERT_TRUE(watcher.WaitUntil([&] { return AllOnline(watcher, {name}); }, kWait));

    const QByteArray list = ListOfPrograms(1, "只发一次");
    const QString path = WriteList(dir.filePath("list.qsd"), list);
    const CliResult published =
        cli.Run(Cli(broker.Address(), {"publish", path, "--to", name, "--timeout", "120"}));
    ASSERT_EQ(published.status, 0) << published.err.toStdString();
    // Compared whole, so that a second line for the screen or a stray message on the output fails
    // the test as well.
    EXPECT_EQ(published.out, "shop1/window\t完成\n");

    // Killed, its will says so; started again, it finds the list it applied in its state.
    agent.Kill();
    ASSERT_TRUE(watcher.WaitUntil([&] { return !watcher.statuses[name].online; }, kWait));
    // A will is handed to the broker when the client connects, before this list was applied, so it
    // cannot name the list. The orderly stop at the end differs in exactly this.
    EXPECT_EQ(watcher.statuses[name].digest, "");
    const CliResult crashed = cli.Run(Cli(broker.Address(), {"status", "--json"}));
    EXPECT_TRUE(crashed.out.contains(R"("online": false)")) << crashed.out.toStdString();
    agent.Start();
    ASSERT_TRUE(watcher.WaitUntil([&] { return watcher.statuses[name].online; }, kWait));
    // No further wait stands between the two lines, so the digest has to come with the status that
    // says online, out of the saved state.
    EXPECT_EQ(watcher.statuses[name].digest, ListDigest(list));
    // Messages are taken in order: once the live message is played, the retained list is done.
    const CliResult live = cli.Run(Cli(broker.Address(), {"live", "欢迎光临", "--to", name,
                                                          "--colour", "red", "--timeout", "120"}));
    EXPECT_EQ(live.status, 0) << live.err.toStdString();
    EXPECT_EQ(screen.Applied("LivePlay"), 1);
    EXPECT_EQ(screen.ListsApplied(), 1);

    // The same list published again changes nothing on the screen either.
    const CliResult again =
        cli.Run(Cli(broker.Address(), {"publish", path, "--to", "shop1/+", "--timeout", "120"}));
    EXPECT_EQ(again.status, 0) << again.err.toStdString();
    // Counts since the screen was started: the first publish sent the one program, and neither the
    // retained copy after the restart nor this second publish added to it.
    EXPECT_EQ(screen.Applied("SendProgram"), 1);

    // Home Assistant finds a text entity that plays live and a sensor of the status.
    const QJsonObject text =
        QJsonDocument::fromJson(
            watcher.others["homeassistant/text/barscreen_shop1_window/live/config"])
            .object();
    // The slash of the name becomes an underscore in the announcement's id, while the topic the
    // entity sends to keeps the name as it is.
    EXPECT_EQ(text["command_topic"].toString(), "barscreen/shop1/window/live");
    const QJsonObject sensor =
        QJsonDocument::fromJson(
            watcher.others["homeassistant/sensor/barscreen_shop1_window/status/config"])
            .object();
    EXPECT_EQ(sensor["state_topic"].toString(), "barscreen/shop1/window/status");

    // Stopped as a service is stopped, it says goodbye itself: once the broker has let it go,
    // what stays is its goodbye, with the list it holds, not its will.
    const std::size_t logged = broker.Log().size();
    agent.Stop();
    EXPECT_TRUE(watcher.WaitUntil([&] { return !watcher.statuses[name].online; }, kWait));
    // Being offline alone would hold for the will as well. The broker's log decides which it was,
    // read from `logged` on so that the kill above is not found instead.
    EXPECT_TRUE(SaidGoodbye(broker, logged, name))
        << broker.Log().substr(logged) << agent.Log().toStdString();
    const CliResult status = cli.Run(Cli(broker.Address(), {"status", "--json"}));
    EXPECT_EQ(status.status, 0);
    EXPECT_TRUE(status.out.contains(R"("online": false)")) << status.out.toStdString();
    // The goodbye is written by an agent that knows what it applied, so it carries the digest,
    // where the will after the kill had an empty one.
    EXPECT_TRUE(status.out.contains(ListDigest(list).toUtf8())) << status.out.toStdString();
}

TEST_F(Fleet, AScreenDownWhenTheListComesGetsItOnceItAnswers) {
    Mosquitto broker;
    ASSERT_TRUE(broker.Running());
    // The port is chosen now but nothing listens on it yet, so the agent's calls fail until the
    // simulated screen is started on the same port below.
    const std::uint16_t port = FreeLoopbackPort();
    const QString name = "shop2/door";
    AgentProcess agent(
        AgentArguments(broker.Address(), name, "tcp://127.0.0.1:" + QString::number(port)));
    StatusWatcher watcher(broker.Address());
    // Online speaks of the agent's connection to the broker, not of the screen: the agent gets
    // there although its screen does not answer.
    ASSERT_TRUE(watcher.WaitUntil([&] { return AllOnline(watcher, {name}); }, kWait));

    const QByteArray list = ListOfPrograms(1, "屏回来了");
    const CliResult published =
        cli.Run(Cli(broker.Address(), {"publish", WriteList(dir.filePath("list.qsd"), list), "--to",
                                       name, "--timeout", "3"}));
    // The command ends with 4 when a screen has not done what was asked. The line it printed still
    // says why, here that the agent could not reach it.
    EXPECT_EQ(published.status, 4);
    EXPECT_TRUE(published.out.startsWith("shop2/door\tunreachable")) << published.out.toStdString();

    // Nothing is published again from here on. The agent must keep the list it could not deliver
    // and try by itself until the port answers.
    SimScreen screen(port);
    ASSERT_TRUE(
        watcher.WaitUntil([&] { return watcher.statuses[name].digest == ListDigest(list); }, kWait))
        << agent.Log().toStdString();
    EXPECT_EQ(screen.ListsApplied(), 1);
    EXPECT_EQ(watcher.statuses[name].result, "done");
}

// A list published while the screen's agent is away waits, retained, for it.
TEST_F(Fleet, AnAgentStartedAfterThePublishGetsTheList) {
    Mosquitto broker;
    ASSERT_TRUE(broker.Running());
    SimScreen screen(FreeLoopbackPort());
    const QString name = "shop3/late";
    const QByteArray list = ListOfPrograms(1, "后来的代理");
    const CliResult published =
        cli.Run(Cli(broker.Address(), {"publish", WriteList(dir.filePath("list.qsd"), list), "--to",
                                       name, "--timeout", "0"}));
    // Nobody is there to report, and that is no error: with --timeout 0 it is enough that the
    // broker has the list.
    ASSERT_EQ(published.status, 0) << published.err.toStdString();

    AgentProcess agent(AgentArguments(broker.Address(), name, screen.Address()));
    StatusWatcher watcher(broker.Address());
    EXPECT_TRUE(
        watcher.WaitUntil([&] { return AllHold(watcher, {name}, ListDigest(list)); }, kWait))
        << agent.Log().toStdString();
    // The agent meets the list first as a retained message, with no state from an earlier run, and
    // sends it once.
    EXPECT_EQ(screen.ListsApplied(), 1);
}

// live to two screens, one of them silent: the command waits for the slower report too,
// tells each, and ends with status 4.
TEST_F(Fleet, ALiveMessageToAScreenThatIsDownFails) {
    Mosquitto broker;
    ASSERT_TRUE(broker.Running());
    SimScreen up(FreeLoopbackPort());
    SilentListener silent; // a device server whose screen never answers
    const std::vector<QString> names{"shop4/up", "shop4/down"};
    AgentProcess upAgent(AgentArguments(broker.Address(), names[0], up.Address()));
    AgentProcess downAgent(AgentArguments(broker.Address(), names[1],
                                          "tcp://127.0.0.1:" + QString::number(silent.Port())));
    StatusWatcher watcher(broker.Address());
    // The agent of the silent screen is online too, so the pattern shop4/+ finds both and the
    // command has two reports to wait for.
    ASSERT_TRUE(watcher.WaitUntil([&] { return AllOnline(watcher, names); }, kWait));

    const CliResult r = cli.Run(Cli(broker.Address(), {"live", "请 A012 号", "--to", "shop4/+",
                                                       "--timeout", QString::number(kWait)}));
    // One failure is enough for status 4, even though the other screen played the message. The
    // output below tells the two apart.
    EXPECT_EQ(r.status, 4) << r.err.toStdString();
    const QString out = QString::fromUtf8(r.out);
    EXPECT_TRUE(out.contains("shop4/up\t完成")) << out.toStdString();
    EXPECT_TRUE(out.contains("shop4/down\tfailed")) << out.toStdString();
    EXPECT_EQ(up.Applied("LivePlay"), 1);
}

// Runs the sample access list with two accounts, the desk that publishes and the agent of one
// screen, and tries what each may do, as well as no account and a wrong password.
TEST_F(Fleet, OnlyAnAccountWithItsPasswordGetsIn) {
    QFile acl(BARSCREEN_SAMPLE_ACL);
    ASSERT_TRUE(acl.open(QIODevice::ReadOnly));
    const Mosquitto::Account desk{"fleet", "desk-secret"};
    const Mosquitto::Account window{"shop1-window", "window-secret"};
    // The braces are, in order, the accounts, the access list, whether to offer TLS, further
    // configuration lines and the broker to bridge to. The tests below fill in the last three one
    // at a time.
    Mosquitto broker({{desk, window}, acl.readAll().toStdString(), false, {}, {}});
    ASSERT_TRUE(broker.Running());
    const QString deskFile = broker.CredentialsFile(desk);

    const CliResult anonymous = cli.Run(Cli(broker.Address(), {"status"}));
    // Status 3 stands for a broker that would not let the command in, apart from 4 for a screen
    // that failed and 2 for a file that cannot be used.
    EXPECT_EQ(anonymous.status, 3);
    EXPECT_TRUE(anonymous.err.contains("拒绝连接")) << anonymous.err.toStdString();
    const CliResult wrong = cli.Run(Cli(
        broker.Address(), {"status", "--credentials", broker.CredentialsFile({"fleet", "guess"})}));
    EXPECT_EQ(wrong.status, 3);

    // A password others may read is not used at all.
    QFile::setPermissions(deskFile, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                        QFileDevice::ReadOther);
    const CliResult open = cli.Run(Cli(broker.Address(), {"status", "--credentials", deskFile}));
    // Status 2 and not 3: the account and password in the file are right and would be let in, so
    // it is the command that turns the file down over its permissions.
    EXPECT_EQ(open.status, 2);
    EXPECT_TRUE(open.err.contains("chmod 600")) << open.err.toStdString();
    // Put back to the owner alone, since the commands below read the same file and have to get in.
    QFile::setPermissions(deskFile, QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    SimScreen screen(FreeLoopbackPort());
    AgentProcess agent(AgentArguments(broker.Address(), "shop1/window", screen.Address(),
                                      {"--credentials", broker.CredentialsFile(window)}));
    const CliResult published =
        cli.Run(Cli(broker.Address(),
                    {"publish", WriteList(dir.filePath("list.qsd"), ListOfPrograms(1, "有账号")),
                     "--to", "shop1/window", "--credentials", deskFile, "--timeout", "120"}));
    EXPECT_EQ(published.status, 0) << published.err.toStdString() << agent.Log().toStdString();
    EXPECT_EQ(screen.ListsApplied(), 1);

    // The agent's account may not publish lists, not even to its own screen: the broker drops
    // it. A live message from the desk after it shows the agent has had all there was.
    StatusWatcher own(broker.Address(), broker.CredentialsFile(window));
    // Goes out under the window's account, to that screen's own list topic, and retained: if the
    // broker accepted it, the running agent would be handed it.
    own.Client().Publish("barscreen/shop1/window/list", ListOfPrograms(1, "自己发"), true);
    // An acknowledgement says that the broker has dealt with the message, not that it passed it
    // on. It is waited for so that the live message below reaches the broker after this one.
    ASSERT_TRUE(own.WaitUntil([&] { return own.Client().Unacknowledged() == 0; }, kWait));
    const CliResult live =
        cli.Run(Cli(broker.Address(),
                    {"live", "只有服务台能发", "--to", "shop1/window", "--credentials", deskFile}));
    EXPECT_EQ(live.status, 0) << live.err.toStdString();
    EXPECT_EQ(screen.Applied("LivePlay"), 1);
    // Still the desk's list alone. A list from the agent's own account that got through would have
    // made it two.
    EXPECT_EQ(screen.ListsApplied(), 1);

    // An agent whose password the broker refuses stops, saying why.
    AgentProcess refused(
        AgentArguments(broker.Address(), "shop2/door", screen.Address(),
                       {"--credentials", broker.CredentialsFile({"shop2-door", "guess"})}));
    // A refused password does not mend by trying again, so the agent ends with status 3, where it
    // keeps trying a broker that is merely down.
    EXPECT_EQ(refused.WaitForExit(kWait), 3);
    // Exactly once: the reason is logged and not repeated on the way out.
    EXPECT_EQ(refused.Log().count("拒绝连接"), 1) << refused.Log().toStdString();
}

// The agent and the command both reach the broker over TLS with the authority's file, then the
// command is tried with another authority and with none.
TEST_F(Fleet, ListsGoOverTlsToABrokerTheAuthorityVouchesFor) {
    Mosquitto broker({{}, {}, true, {}, {}});
    ASSERT_TRUE(broker.Running());
    SimScreen screen(FreeLoopbackPort());
    AgentProcess agent(AgentArguments(broker.TlsAddress(), "shop3/till", screen.Address(),
                                      {"--ca-file", broker.CaFile()}));
    const QString path = WriteList(dir.filePath("list.qsd"), ListOfPrograms(1, "加密"));
    const CliResult published =
        cli.Run(Cli(broker.TlsAddress(), {"publish", path, "--to", "shop3/till", "--ca-file",
                                          broker.CaFile(), "--timeout", "120"}));
    EXPECT_EQ(published.status, 0) << published.err.toStdString() << agent.Log().toStdString();
    EXPECT_EQ(screen.ListsApplied(), 1);

    // This authority did not sign the broker's certificate, so the connection must fail with the
    // same status 3 as a refused password.
    const CliResult stranger =
        cli.Run(Cli(broker.TlsAddress(), {"status", "--ca-file", broker.OtherCaFile()}));
    EXPECT_EQ(stranger.status, 3);
    // Without --ca-file nothing tells the command of the test's own authority, so the certificate
    // cannot be vouched for either.
    const CliResult plain = cli.Run(Cli(broker.TlsAddress(), {"status"}));
    EXPECT_EQ(plain.status, 3);
}

// A is applied, B is broken off by a kill, and A is published again. The screen then holds part of
// B although A was the last list it finished, so the agent may not take A for already done after
// its restart.
TEST_F(Fleet, AnAgentKilledMidListSendsTheRetainedListAgainAtItsRestart) {
    Mosquitto broker;
    ASSERT_TRUE(broker.Running());
    SimScreen screen(FreeLoopbackPort());
    const QString name = "shop4/hall";
    AgentProcess agent(AgentArguments(broker.Address(), name, screen.Address()));
    StatusWatcher watcher(broker.Address());
    ASSERT_TRUE(watcher.WaitUntil([&] { return AllOnline(watcher, {name}); }, kWait));

    const QString a = WriteList(dir.filePath("a.qsd"), ListOfPrograms(1, "节目表A"));
    const CliResult first =
        cli.Run(Cli(broker.Address(), {"publish", a, "--to", name, "--timeout", "120"}));
    ASSERT_EQ(first.status, 0) << first.err.toStdString();
    // B is cut short by a kill after a few of its programs.
    const CliResult second = cli.Run(
        Cli(broker.Address(), {"publish", WriteList(dir.filePath("b.qsd"), ListOfPrograms(41, "B")),
                               "--to", name, "--timeout", "0"}));
    ASSERT_EQ(second.status, 0) << second.err.toStdString();
    // One SendProgram belongs to A, so four mean that at least three of B's 41 programs have
    // reached the screen.
    ASSERT_TRUE(PollUntil([&] { return screen.Applied("SendProgram") >= 4; }, kWait));
    agent.Kill();
    // A and the whole of B would make 1 + 41 = 42. Fewer shows that the kill really came in the
    // middle of B; otherwise the rest of the test would prove nothing.
    ASSERT_LT(screen.Applied("SendProgram"), 42);
    // Published while the agent is dead. A broker keeps one retained message for a topic, so this
    // replaces B, and the restarted agent is handed A alone.
    const CliResult again =
        cli.Run(Cli(broker.Address(), {"publish", a, "--to", name, "--timeout", "0"}));
    ASSERT_EQ(again.status, 0) << again.err.toStdString();

    agent.Start();
    // The first is A before the kill, the second A after it. B does not count, as its end never
    // reached the screen.
    ASSERT_TRUE(PollUntil([&] { return screen.ListsApplied() == 2; }, 30))
        << agent.Log().toStdString();
    ASSERT_TRUE(watcher.WaitUntil(
        [&] { return watcher.statuses[name].digest == ListDigest(ListOfPrograms(1, "节目表A")); },
        kWait));
}

// Here the agent is stopped in good order, so besides the screen's state the test looks at the
// exit status and at what the goodbye says.
TEST_F(Fleet, AStopDuringAListEndsItBetweenTwoProgramsAndTheNextStartSendsItWhole) {
    Mosquitto broker;
    ASSERT_TRUE(broker.Running());
    SimScreen screen(FreeLoopbackPort());
    const QString name = "shop4/door";
    AgentProcess agent(AgentArguments(broker.Address(), name, screen.Address()));
    StatusWatcher watcher(broker.Address());
    ASSERT_TRUE(watcher.WaitUntil([&] { return AllOnline(watcher, {name}); }, kWait));

    const QByteArray list = ListOfPrograms(40, "停在中间");
    const CliResult published =
        cli.Run(Cli(broker.Address(), {"publish", WriteList(dir.filePath("list.qsd"), list), "--to",
                                       name, "--timeout", "0"}));
    ASSERT_EQ(published.status, 0) << published.err.toStdString();
    // Three of the forty programs are out: the list is surely begun, and with many still to go the
    // stop falls inside it.
    ASSERT_TRUE(PollUntil([&] { return screen.Applied("SendProgram") >= 3; }, kWait));
    const std::size_t logged = broker.Log().size();
    agent.Stop();
    // A bound of 0 asks without waiting: by the time Stop returns the agent has ended, with status
    // 0, although a list was broken off.
    EXPECT_EQ(agent.WaitForExit(0), 0);
    // Stopped before the list's end, and without its finish: the screen keeps its old list.
    EXPECT_LT(screen.Applied("SendProgram"), 40);
    // ListsApplied counts finished lists, so the programs sent so far do not show in it.
    EXPECT_EQ(screen.ListsApplied(), 0);
    // The goodbye, not the will, and it says no list is known.
    ASSERT_TRUE(watcher.WaitUntil([&] { return !watcher.statuses[name].online; }, kWait));
    EXPECT_EQ(watcher.statuses[name].digest, "");
    EXPECT_TRUE(SaidGoodbye(broker, logged, name))
        << broker.Log().substr(logged) << agent.Log().toStdString();

    agent.Start();
    // The broker still has the list retained and hands it over again. One finished list means it
    // was sent from the start to its end this time.
    ASSERT_TRUE(PollUntil([&] { return screen.ListsApplied() == 1; }, kWait))
        << agent.Log().toStdString();
    EXPECT_TRUE(watcher.WaitUntil([&] { return watcher.statuses[name].digest == ListDigest(list); },
                                  kWait));
}

TEST_F(Fleet, BridgedBrokersDoNotTakeAScreenBackToAnOlderList) {
    Mosquitto desk;
    ASSERT_TRUE(desk.Running());
    Mosquitto site({{}, {}, false, {}, desk.Address().substr(std::string("mqtt://").size())});
    ASSERT_TRUE(site.Running());
    SimScreen screen(FreeLoopbackPort());
    const QString name = "site1/gate";
    AgentProcess agent(AgentArguments(site.Address(), name, screen.Address()));
    StatusWatcher watcher(site.Address());
    ASSERT_TRUE(watcher.WaitUntil([&] { return AllOnline(watcher, {name}); }, kWait));

    // A from the desk, over the bridge.
    const QByteArray a = ListOfPrograms(1, "总部的");
    const CliResult fromDesk =
        cli.Run(Cli(desk.Address(), {"publish", WriteList(dir.filePath("a.qsd"), a), "--to", name,
                                     "--timeout", "120"}));
    // The command waited at the desk for the screen's report, so this also shows that statuses
    // come back over the bridge and not just that lists go out.
    ASSERT_EQ(fromDesk.status, 0) << fromDesk.err.toStdString() << site.Log();
    // The link is down while the site publishes B; when it is back, the desk hands A back.
    desk.Stop();
    const QByteArray b = ListOfPrograms(1, "现场的");
    // The agent and the screen hang on the site's broker, which is still up, so B is applied and
    // reported with the desk gone.
    const CliResult atSite =
        cli.Run(Cli(site.Address(), {"publish", WriteList(dir.filePath("b.qsd"), b), "--to", name,
                                     "--timeout", "120"}));
    ASSERT_EQ(atSite.status, 0) << atSite.err.toStdString();
    ASSERT_TRUE(desk.Start()) << desk.Log();
    // The refusal is the sign that A has arrived and been turned down. Without waiting for it the
    // two checks below would pass before A had come at all.
    ASSERT_TRUE(
        watcher.WaitUntil([&] { return watcher.statuses[name].result == "refused"; }, kWait))
        << agent.Log().toStdString() << site.Log();
    EXPECT_EQ(watcher.statuses[name].digest, ListDigest(b));
    // A from the desk and B from the site. A third would be the older list put back on the screen.
    EXPECT_EQ(screen.ListsApplied(), 2);
}

TEST_F(Fleet, AListNoScreenCanTakeIsRefusedOnceAndAnnouncementsAreApart) {
    Mosquitto broker;
    ASSERT_TRUE(broker.Running());
    SimScreen screen(FreeLoopbackPort());
    // Both agents serve the same simulated screen. Their names differ in letters outside ASCII
    // alone, which is what the ids of the announcements have to keep apart.
    AgentProcess beijing(
        AgentArguments(broker.Address(), "北京/门", screen.Address(), {"--discovery"}));
    AgentProcess shanghai(
        AgentArguments(broker.Address(), "上海/门", screen.Address(), {"--discovery"}));
    StatusWatcher watcher(broker.Address());
    watcher.Subscribe("homeassistant/#");
    // Each has said it set the screen's clock, before the reports are counted.
    ASSERT_TRUE(watcher.WaitUntil(
        [&] {
            return AllOnline(watcher, {"北京/门", "上海/门"}) &&
                   !watcher.statuses["北京/门"].clock.isEmpty() &&
                   !watcher.statuses["上海/门"].clock.isEmpty();
        },
        kWait));
    // Each announces two, and empties the two they shared under the earlier form of the ids.
    const auto announced = [&] {
        // Announcements are taken back by an empty message on their topic, and such topics stay in
        // the map with an empty payload. Counting the filled ones gives what is still announced.
        return std::count_if(watcher.others.begin(), watcher.others.end(),
                             [](const auto& o) { return !o.second.isEmpty(); });
    };
    ASSERT_TRUE(watcher.WaitUntil([&] { return announced() == 4; }, kWait));

    // Published by hand, past barscreen-cli's own refusal: the agent refuses it, once.
    int reports = 0;
    // Adds up the statuses of both agents. It starts after the clock reports have come in, so that
    // the refusal is the one status still expected.
    QObject::connect(&watcher.Client(), &MqttClient::MessageArrived, &watcher.Client(),
                     [&](const QString& topic) { reports += topic.endsWith("status") ? 1 : 0; });
    // The last two arguments of ListOfPrograms are the screen number and the width. A width of
    // 65535 is more than the agent accepts for a screen, and its message has to name the number.
    watcher.Client().Publish(ScreenName{"北京", "门"}.Topic("list"),
                             ListOfPrograms(1, "太宽", 0, 65535), true);
    ASSERT_TRUE(
        watcher.WaitUntil([&] { return watcher.statuses["北京/门"].result == "refused"; }, kWait));
    EXPECT_TRUE(watcher.statuses["北京/门"].message.contains("65535"));
    // The condition can never hold, so this runs the client's events for the full three seconds. A
    // second refusal arriving in that time would be counted.
    watcher.WaitUntil([] { return false; }, 3); // past two retries
    EXPECT_EQ(reports, 1);
    EXPECT_EQ(screen.Applied("SendProgram"), 0);

    // A retired screen's announcements taken back.
    beijing.Stop();
    // With --forget the agent needs neither a screen nor a port: it takes back what the name had
    // announced and ends.
    AgentProcess forget(
        {"--broker", QString::fromStdString(broker.Address()), "--name", "北京/门", "--forget"});
    EXPECT_EQ(forget.WaitForExit(kWait), 0) << forget.Log().toStdString();
    // Four less the two of the screen that was forgotten. The other agent still runs and keeps its
    // own two.
    ASSERT_TRUE(watcher.WaitUntil([&] { return announced() == 2; }, kWait));
    // A payload is empty exactly when the topic lacks the code of the other screen's name. That
    // covers the forgotten screen's topics and also the old shared ones, which carry no such code.
    for (const auto& [topic, payload] : watcher.others)
        EXPECT_EQ(payload.isEmpty(), !topic.contains("4e0a")) << topic.toStdString(); // 上
}

TEST_F(Fleet, AListTheScreenRefusesForWhatItHoldsIsReportedOnceAndNotSentAgain) {
    Mosquitto broker;
    ASSERT_TRUE(broker.Running());
    // The screen takes program 1's frames whole and refuses them for what they carry.
    SimScreen screen(FreeLoopbackPort(), {"--refuse-program", "1"});
    AgentProcess agent(AgentArguments(broker.Address(), "shop/door", screen.Address()));
    StatusWatcher watcher(broker.Address());
    ASSERT_TRUE(watcher.WaitUntil([&] { return AllOnline(watcher, {"shop/door"}); }, kWait));
    int reports = 0; // of the list, besides the clock's
    QObject::connect(&watcher.Client(), &MqttClient::MessageArrived, &watcher.Client(),
                     [&](const QString& topic, const QByteArray& payload) {
                         // A payload that cannot be read as a status gives no value and is not
                         // counted. The agent also reports on the same topic that it set the
                         // clock, hence the look at the command.
                         const std::optional<ScreenStatus> s = ReadScreenStatus(payload);
                         reports += topic.endsWith("status") && s && s->command == "list";
                     });

    // publish says so as soon as the screen refused it, long before its timeout.
    const QString list = WriteList(dir.filePath("three.qsd"), ListOfPrograms(3, "内容"));
    // The long timeout is the point: a command that did not take the refusal as its answer would
    // sit here for an hour.
    const CliResult published =
        cli.Run(Cli(broker.Address(), {"publish", list, "--to", "shop/door", "--timeout", "3600"}));
    EXPECT_EQ(published.status, 4) << published.err.toStdString();
    EXPECT_TRUE(published.out.contains("参数不对")) << published.out.toStdString();
    // The watcher has a connection of its own, so the report that ended the command may not have
    // reached it yet.
    ASSERT_TRUE(
        watcher.WaitUntil([&] { return watcher.statuses["shop/door"].command == "list"; }, kWait));
    const ScreenStatus status = watcher.statuses["shop/door"];
    EXPECT_EQ(status.result, "refused");
    EXPECT_TRUE(status.reason.contains("参数不对")) << status.reason.toStdString();
    // The screen's option counts programs from 0 and the report from 1, so the refused program 1
    // is listed as 2.
    EXPECT_EQ(status.failed, std::vector<int>{2});
    EXPECT_EQ(status.digest, "");               // the screen holds part of it
    watcher.WaitUntil([] { return false; }, 4); // past the first three retries
    EXPECT_EQ(reports, 1);
    // Of the three programs the first was taken, the second refused and the third not applied. A
    // retry would have sent the first again and made this two.
    EXPECT_EQ(screen.Applied("SendProgram"), 1);
}

TEST_F(Fleet, AnnouncementsUnderTheEarlierIdAreTakenBackAtStartAndByForget) {
    Mosquitto broker;
    ASSERT_TRUE(broker.Running());
    SimScreen screen(FreeLoopbackPort());
    StatusWatcher watcher(broker.Address());
    // What an agent of "a_b/c" announced before its id became barscreen_a-5f-b_c.
    const QString earlier[] = {"homeassistant/text/barscreen_a_b_c/live/config",
                               "homeassistant/sensor/barscreen_a_b_c/status/config"};
    // The earlier form turned both the slash and the underscore into an underscore, so a_b/c and
    // a/b_c would have shared one id. Now an underscore inside a name is written as its hex code,
    // -5f-, and the two stay apart.
    const QString current[] = {"homeassistant/text/barscreen_a-5f-b_c/live/config",
                               "homeassistant/sensor/barscreen_a-5f-b_c/status/config"};
    const auto announceEarlier = [&] {
        for (const QString& topic : earlier)
            watcher.Client().Publish(topic, R"({"name":"Live"})", true);
        // ASSERT_TRUE returns from the lambda alone: the test is marked as failed but goes on
        // after the call.
        ASSERT_TRUE(
            watcher.WaitUntil([&] { return watcher.Client().Unacknowledged() == 0; }, kWait));
    };
    // What the broker keeps under homeassistant/: subscribed again, it sends every one anew.
    const auto kept = [&](std::size_t expected) {
        // Emptied before subscribing, so that what is found below was sent for this subscription
        // and not left over from an earlier look.
        watcher.others.clear();
        watcher.Subscribe("homeassistant/#");
        // Waits for a number of topics, not for certain ones; the caller compares the names. With
        // 0 expected it returns at once, and the second's wait below is what would let a leftover
        // show itself.
        watcher.WaitUntil([&] { return watcher.others.size() >= expected; }, kWait);
        watcher.WaitUntil([] { return false; }, 1); // any retained one besides
        std::vector<QString> topics;
        for (const auto& [topic, payload] : watcher.others)
            if (!payload.isEmpty())
                topics.push_back(topic);
        return topics;
    };
    // The old announcements have to be at the broker before the agent starts, as it is the start
    // that should clear them away.
    announceEarlier();

    AgentProcess agent(
        AgentArguments(broker.Address(), "a_b/c", screen.Address(), {"--discovery"}));
    ASSERT_TRUE(watcher.WaitUntil([&] { return AllOnline(watcher, {"a_b/c"}); }, kWait));
    // The topics come back sorted, and "sensor" sorts before "text": hence the second entry first.
    EXPECT_EQ(kept(2), (std::vector<QString>{current[1], current[0]}));

    agent.Stop();
    // Put back with the agent stopped, so that --forget has both forms to remove, the old ones
    // just published and the current ones the agent left.
    announceEarlier();
    AgentProcess forget(
        {"--broker", QString::fromStdString(broker.Address()), "--name", "a_b/c", "--forget"});
    EXPECT_EQ(forget.WaitForExit(kWait), 0) << forget.Log().toStdString();
    EXPECT_EQ(kept(0), std::vector<QString>{});
}

TEST_F(Fleet, ACommandThroughTheBrokerTakesOnlyTheStatusThatAnswersItAsItsReport) {
    Mosquitto broker;
    ASSERT_TRUE(broker.Running());
    // The screen's agent played by the test: to every message it first says how another
    // command went and how an earlier message of the same command went, then answers it.
    const ScreenName name{"site", "a"};
    MqttClient agent(QStringLiteral("test-agent"));
    QString error;
    const std::optional<BrokerSettings> settings =
        MakeBrokerSettings(QString::fromStdString(broker.Address()), {}, {}, error);
    // The order matters: if the settings could not be made, the && stops before they are
    // dereferenced, and `error` holds the reason.
    ASSERT_TRUE(settings && agent.Start(*settings, error)) << error.toStdString();
    ScreenStatus status;
    status.online = true;
    // Retained, so that a command which connects later still finds the screen online.
    agent.Publish(name.Topic("status"), status.ToJson(), true);
    QObject::connect(&agent, &MqttClient::MessageArrived, &agent,
                     [&](const QString& topic, const QByteArray& payload) {
                         QString command;
                         ScreenOfTopic(topic, command);
                         // For a live message the answers are: list failed, live failed but for
                         // another message, live done for this one. Taking either of the first two
                         // as its report would make the command end with a failure.
                         const struct {
                             QString command;
                             const char* result;
                             QString answers;
                         } said[] = {{"list", "failed", {}},
                                     {command, "failed", "an-earlier-one"},
                                     {command, "done", MessageId(payload)}};
                         for (const auto& s : said) {
                             // One status object is filled anew for each answer and sent retained,
                             // so the last one, done, is what the broker keeps between two
                             // commands.
                             status.command = s.command;
                             status.result = s.result;
                             status.answers = s.answers;
                             agent.Publish(name.Topic("status"), status.ToJson(), true);
                         }
                     });
    for (const char* command : {"live", "insert", "reset"})
        agent.Subscribe(name.Topic(command));
    // The status published above must be at the broker before the first command looks for the
    // screen.
    ASSERT_TRUE(WaitOnClient(
        agent, [&] { return agent.Unacknowledged() == 0; }, kWait));

    for (const QStringList& command :
         {QStringList{"live", "你好"}, QStringList{"insert", "你好"}, QStringList{"reset"}}) {
        // The command runs on a thread of its own because this one has to process the messages of
        // the agent it plays. Called directly, the command would wait for an answer that nobody
        // sends.
        std::future<CliResult> run = std::async(std::launch::async, [&] {
            return cli.Run(Cli(broker.Address(), command + QStringList{"--to", "site/a"}));
        });
        // Asks the future without blocking, while WaitOnClient keeps the played agent answering.
        // If the bound runs out, the future's destructor still waits for the command to end.
        ASSERT_TRUE(WaitOnClient(
            agent,
            [&] { return run.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
            kWait));
        const CliResult result = run.get();
        EXPECT_EQ(result.status, 0) << command[0].toStdString() << result.err.toStdString();
        // One line and no more: neither of the two foreign statuses may be printed as a report.
        EXPECT_EQ(result.out, "site/a\t完成\n") << command[0].toStdString();
    }
    agent.Stop();
}

TEST_F(Fleet, APublishMadeWhileTheClientConnectsIsAcknowledged) {
    Mosquitto broker;
    ASSERT_TRUE(broker.Running());
    MqttClient client(QStringLiteral("test-early"));
    QString error;
    const std::optional<BrokerSettings> settings =
        MakeBrokerSettings(QString::fromStdString(broker.Address()), {}, {}, error);
    ASSERT_TRUE(settings);
    bool heardBack = false;
    QObject::connect(&client, &MqttClient::MessageArrived, &client,
                     [&](const QString& topic) { heardBack = topic == "test/early"; });
    // Has to be set before Start, which sets off the connection attempt and with it the lookup
    // that is to be caught.
    HoldResolving(true);
    ASSERT_TRUE(client.Start(*settings, error)) << error.toStdString();
    // Kept and checked later. A failing assertion here would leave the test with the hold still on
    // and the client's thread stuck in its lookup.
    const bool held = WaitUntilResolvingIsHeld(kWait);
    client.Subscribe("test/early");
    // Made in the narrow time between the start of the attempt and its socket. The message must be
    // queued there and go out once connected, not be lost with the preparation of the new
    // connection.
    EXPECT_TRUE(client.Publish("test/early", "1", true));
    HoldResolving(false);
    // Checked after the release. If no lookup had been held, the publish would not have fallen
    // into the moment this test is about.
    ASSERT_TRUE(held);
    EXPECT_TRUE(WaitOnClient(
        client, [&] { return client.Unacknowledged() == 0; }, kWait));
    // The message coming back shows that the subscription made during the lookup reached the
    // broker as well.
    EXPECT_TRUE(WaitOnClient(
        client, [&] { return heardBack; }, kWait));
    client.Stop();
}

TEST_F(Fleet, ALiveGoesOutWhileAListIsBeingSent) {
    Mosquitto broker;
    ASSERT_TRUE(broker.Running());
    SimScreen screen(FreeLoopbackPort());
    const QString name = "shop5/door";
    AgentProcess agent(AgentArguments(broker.Address(), name, screen.Address()));
    StatusWatcher watcher(broker.Address());
    const QString liveTopic = ScreenName{"shop5", "door"}.Topic("live");
    // The watcher listens on the live topic to learn when the broker has the message, which the
    // command itself does not say until the screen has reported.
    watcher.Subscribe(liveTopic);
    ASSERT_TRUE(watcher.WaitUntil([&] { return AllOnline(watcher, {name}); }, kWait));

    const CliResult published = cli.Run(Cli(
        broker.Address(), {"publish", WriteList(dir.filePath("long.qsd"), ListOfPrograms(40, "长")),
                           "--to", name, "--timeout", "0"}));
    ASSERT_EQ(published.status, 0) << published.err.toStdString();
    // Two programs are on the screen, so the list is under way when the agent is halted.
    ASSERT_TRUE(PollUntil([&] { return screen.Applied("SendProgram") >= 2; }, kWait));
    // The agent is held still until the live is at the broker, so that the live comes while
    // the list is on its way however late the command starts.
    ASSERT_EQ(::kill(static_cast<pid_t>(agent.Pid()), SIGSTOP), 0);
    // Written by the thread below and read after its join, so no lock is needed.
    CliResult live;
    // The command waits for a report the halted agent cannot give, so it cannot run on the thread
    // that has to wake the agent again.
    std::thread command([&] {
        live = cli.Run(Cli(broker.Address(), {"live", "插播", "--to", name}));
    });
    // Kept instead of asserted: returning here would leave the agent halted and destroy a thread
    // that is still joinable, which ends the whole program. The agent is woken and the thread
    // joined first.
    const bool atBroker =
        watcher.WaitUntil([&] { return watcher.others.count(liveTopic) > 0; }, kWait);
    ::kill(static_cast<pid_t>(agent.Pid()), SIGCONT);
    command.join();
    ASSERT_TRUE(atBroker);
    EXPECT_EQ(live.status, 0) << live.err.toStdString();
    EXPECT_EQ(screen.Applied("LivePlay"), 1);
    // What the screen had applied when the live was played: the list goes on after it.
    const std::vector<SimScreen::Frame> frames = screen.AppliedFrames();
    // The frames are in the order the screen applied them, so the place of the live message
    // divides the list into what came before it and what came after.
    const auto played = std::find_if(frames.begin(), frames.end(), [](const SimScreen::Frame& f) {
        return f.command == "LivePlay";
    });
    // Counts from the first frame up to, but not including, the live message.
    const auto before = [&](const char* command) {
        return std::count_if(frames.begin(), played,
                             [&](const SimScreen::Frame& f) { return f.command == command; });
    };
    EXPECT_EQ(before("ResetScreen"), 0); // the list is still on its way
    // Had the agent finished the list first, all forty programs would stand before the live
    // message.
    EXPECT_LT(before("SendProgram"), 40);
}

TEST_F(Fleet, ALiveForAWhileComesDownByTheAgentOnTime) {
    Mosquitto broker;
    ASSERT_TRUE(broker.Running());
    SimScreen screen(FreeLoopbackPort());
    const QString name = "shop7/window";
    AgentProcess agent(AgentArguments(broker.Address(), name, screen.Address(),
                                      {"--state", dir.filePath("state")}));
    StatusWatcher watcher(broker.Address());
    const QString liveTopic = ScreenName{"shop7", "window"}.Topic("live");
    // The message itself is needed below, because it carries the end that the command worked out
    // from --for.
    watcher.Subscribe(liveTopic);
    ASSERT_TRUE(watcher.WaitUntil([&] { return AllOnline(watcher, {name}); }, kWait));

    const CliResult live =
        cli.Run(Cli(broker.Address(), {"live", "暂停服务", "--to", name, "--for", "2s"}));
    ASSERT_EQ(live.status, 0) << live.err.toStdString();
    EXPECT_EQ(screen.Applied("LivePlay"), 1);
    ASSERT_TRUE(watcher.WaitUntil([&] { return watcher.others.count(liveTopic) > 0; }, kWait));
    // The end travels in the message as a point in time, not as a duration, so the test can
    // compare it directly with the time of the agent's own report.
    const QDateTime until = QDateTime::fromString(
        QJsonDocument::fromJson(watcher.others[liveTopic]).object()["until"].toString(),
        Qt::ISODate);
    ASSERT_TRUE(until.isValid());
    ASSERT_TRUE(watcher.WaitUntil(
        [&] {
            // The first report is for the live message. The agent reports again, as "expire", when
            // it takes the message down unasked, and that is the one waited for.
            const auto it = watcher.statuses.find(name);
            return it != watcher.statuses.end() && it->second.command == "expire";
        },
        kWait));
    EXPECT_EQ(watcher.statuses[name].result, "done");
    // Taken down at its end, not before, however long the command took to come back.
    EXPECT_GE(QDateTime::fromString(watcher.statuses[name].time, Qt::ISODate), until);
    // One SendScreenNumber takes the message down. No ResetScreen may appear, which the list test
    // above treats as part of finishing a list.
    EXPECT_EQ(screen.Applied("SendScreenNumber"), 1);
    EXPECT_EQ(screen.Applied("ResetScreen"), 0);
}

TEST_F(Fleet, AnAgentPastItsFileSizeLimitGoesOnWithoutItsState) {
    Mosquitto broker;
    ASSERT_TRUE(broker.Running());
    SimScreen screen(FreeLoopbackPort());
    const QString name = "shop6/till";
    // The empty braces are the agent's environment and 16 is its file size limit, too little for
    // the state it wants to save under the directory given with --state.
    AgentProcess agent(AgentArguments(broker.Address(), name, screen.Address(),
                                      {"--state", dir.filePath("state")}),
                       {}, 16);
    StatusWatcher watcher(broker.Address());
    ASSERT_TRUE(watcher.WaitUntil([&] { return AllOnline(watcher, {name}); }, kWait));
    const QByteArray list = ListOfPrograms(1, "写不下");
    const CliResult published =
        cli.Run(Cli(broker.Address(), {"publish", WriteList(dir.filePath("l.qsd"), list), "--to",
                                       name, "--timeout", "120"}));
    EXPECT_EQ(published.status, 0) << published.err.toStdString();
    // On Linux, writing past the limit raises SIGXFSZ, which ends a process that does not deal
    // with it. Still running after a successful publish is therefore what this test is after.
    EXPECT_EQ(agent.WaitForExit(1), -1); // still running
    // The slash of the name is written %2F, so that shop6/till makes one file name and not a
    // directory. No half-written state may be left under it.
    EXPECT_FALSE(QFile::exists(dir.filePath("state/shop6%2Ftill.digest")));
    EXPECT_TRUE(watcher.statuses[name].online);
}

TEST_F(Fleet, PublishesMadeWhileTheBrokerIsAwayAreAllAcknowledgedOnceItIsBack) {
    Mosquitto broker;
    ASSERT_TRUE(broker.Running());
    StatusWatcher watcher(broker.Address());
    watcher.Subscribe("test/ready");
    watcher.Client().Publish("test/ready", "1", true);
    // The message has gone to the broker and come back, so the client is connected and has nothing
    // outstanding when the broker is stopped.
    ASSERT_TRUE(watcher.WaitUntil([&] { return watcher.others.count("test/ready") > 0; }, kWait));

    broker.Stop();
    // Counts from here, after the first publish has been settled, so its acknowledgement does not
    // get into the number.
    int told = 0;
    QObject::connect(&watcher.Client(), &MqttClient::AllAcknowledged, &watcher.Client(),
                     [&] { ++told; });
    watcher.Client().Publish("test/a", "a", true);
    watcher.Client().Publish("test/b", "b", true);
    // Both count as unacknowledged at once, although there is no connection to send them over.
    EXPECT_EQ(watcher.Client().Unacknowledged(), 2);
    ASSERT_TRUE(broker.Start()) << broker.Log();
    ASSERT_TRUE(watcher.WaitUntil([&] { return watcher.Client().Unacknowledged() == 0; }, kWait));
    // Runs the events for another second, in which a second signal would be delivered and counted.
    watcher.WaitUntil([] { return false; }, 1);
    EXPECT_EQ(told, 1); // when the last was taken, not at the first

    // A publish to two screens that does not wait for them ends once the broker has both.
    SimScreen one(FreeLoopbackPort());
    SimScreen two(FreeLoopbackPort());
    AgentProcess first(AgentArguments(broker.Address(), "shop7/a", one.Address()));
    AgentProcess second(AgentArguments(broker.Address(), "shop7/b", two.Address()));
    ASSERT_TRUE(watcher.WaitUntil(
        [&] {
            return AllOnline(watcher, {"shop7/a", "shop7/b"});
        },
        kWait));
    const QByteArray list = ListOfPrograms(1, "两块屏");
    const CliResult published =
        cli.Run(Cli(broker.Address(), {"publish", WriteList(dir.filePath("l.qsd"), list), "--to",
                                       "shop7/+", "--timeout", "0"}));
    EXPECT_EQ(published.status, 0) << published.err.toStdString();
    EXPECT_TRUE(watcher.WaitUntil(
        [&] {
            return AllHold(watcher, {"shop7/a", "shop7/b"}, ListDigest(list));
        },
        kWait));
}

TEST_F(Fleet, AnAgentStartedBeforeTheBrokerConnectsWhenItComesUp) {
    Mosquitto broker;
    ASSERT_TRUE(broker.Running());
    // Starting the broker and stopping it again gives an address that is settled but where nobody
    // listens, and the broker can come up there later.
    broker.Stop();
    const QString name = "shop4/hall";
    AgentProcess agent(AgentArguments(broker.Address(), name, "tcp://127.0.0.1:1"));
    // Attempts at 0 s, 1 s and 3 s fail; only the first is said.
    QThread::sleep(4);
    ASSERT_TRUE(broker.Start()) << broker.Log();
    StatusWatcher watcher(broker.Address());
    // The wait between two attempts grows up to the cap, so twice the cap leaves room for one full
    // wait and for the connection itself.
    EXPECT_TRUE(watcher.WaitUntil([&] { return AllOnline(watcher, {name}); },
                                  2 * MqttClient::kReconnectCap))
        << agent.Log().toStdString();
    const QString log = agent.Log();
    // One line for three failed attempts: the later ones fall within the minute in which repeats
    // are not logged.
    EXPECT_EQ(log.count("失败"), 1) << log.toStdString();
    EXPECT_TRUE(log.contains("Connection refused")) << log.toStdString();
    EXPECT_TRUE(log.contains("已连接服务器")) << log.toStdString();

    // Once connected, a broker that restarts is tried again from the first wait (1 s), not
    // from where the waits before the connection had got to (8 s).
    broker.Stop();
    ASSERT_TRUE(broker.Start()) << broker.Log();
    // Two such lines are the first connection and the one after the restart. Six seconds are ample
    // for a first wait of one second and too short for one of eight, so going on from the old
    // waits would fail here.
    EXPECT_TRUE(watcher.WaitUntil([&] { return agent.Log().count("已连接服务器") == 2; }, 6))
        << agent.Log().toStdString();
}

// Each agent sets its screen's clock once it reaches it, and again when the screen behind its
// device server, restarted, answers anew; an older screen without the clock is asked once, the
// refusal told once, and its lists go on.
TEST_F(Fleet, AgentsSetTheirScreensClocksAndAnOldScreenIsToldOnce) {
    Mosquitto broker;
    ASSERT_TRUE(broker.Running());
    const std::uint16_t port = FreeLoopbackPort();
    // Held by pointer so that it can be destroyed and built again on the same port, the way a
    // screen goes away and returns behind one address.
    auto screen = std::make_unique<SimScreen>(port);
    SimScreen old(FreeLoopbackPort(), {"--no-clock"});
    const std::vector<QString> names{"shop8/new", "shop8/old"};
    // A second of slack: the reported clock may be cut to whole seconds and would then lie before
    // a start taken within the same second. Set at 10.9 and started at 10.7, it would read 10.
    const QDateTime start = QDateTime::currentDateTimeUtc().addSecs(-1);
    AgentProcess agent(AgentArguments(broker.Address(), names[0], screen->Address()));
    AgentProcess oldAgent(AgentArguments(broker.Address(), names[1], old.Address()));
    StatusWatcher watcher(broker.Address());
    // Both outcomes are awaited together, the new screen's time and the old screen's refusal. A
    // name without a status yet gives an empty one here, which satisfies neither.
    ASSERT_TRUE(watcher.WaitUntil(
        [&] {
            return !watcher.statuses[names[0]].clock.isEmpty() &&
                   watcher.statuses[names[1]].clockRefused;
        },
        kWait))
        << agent.Log().toStdString() << oldAgent.Log().toStdString();
    const QDateTime set = QDateTime::fromString(watcher.statuses[names[0]].clock, Qt::ISODate);
    EXPECT_GE(set, start);
    EXPECT_LE(set, QDateTime::currentDateTimeUtc());
    EXPECT_EQ(screen->Applied("SetClock"), 1);
    EXPECT_FALSE(watcher.statuses[names[0]].clockRefused);

    const CliResult published = cli.Run(Cli(
        broker.Address(), {"publish", WriteList(dir.filePath("old.qsd"), ListOfPrograms(1, "旧屏")),
                           "--to", names[1]}));
    EXPECT_EQ(published.status, 0) << published.out.toStdString();
    EXPECT_EQ(old.ListsApplied(), 1);
    // Still one after a whole list has gone through, so the refusal was remembered and the clock
    // not offered again with the list.
    EXPECT_EQ(old.Refused("SetClock"), 1);
    EXPECT_EQ(oldAgent.Log().count(QString::fromUtf8("屏不接受校时")), 1)
        << oldAgent.Log().toStdString();

    // Away when a live comes, then back: the agent saw its call fail and sets the clock anew.
    screen.reset();
    const CliResult live = cli.Run(Cli(broker.Address(), {"live", "请稍候", "--to", names[0]}));
    EXPECT_EQ(live.status, 4) << live.out.toStdString();
    // A new simulated screen starts with its counters at zero, so one SetClock here is a second
    // one from the agent's side.
    screen = std::make_unique<SimScreen>(port);
    EXPECT_TRUE(PollUntil([&] { return screen->Applied("SetClock") == 1; }, kWait))
        << agent.Log().toStdString();
}

TEST(FailureLog, SaysTheFirstFailureThenOnceAMinute) {
    FailureLog log;
    // Starts at a value that is no count, so that the check below shows it was really written.
    int unsaid = -1;
    // The times are handed in as milliseconds, so the test covers two minutes without waiting for
    // them.
    const struct {
        qint64 atMs;
        FailureLog::Say say;
    } failures[] = {
        {0, FailureLog::Say::First},       {1000, FailureLog::Say::Nothing},
        {30000, FailureLog::Say::Nothing}, {60000, FailureLog::Say::Again},
        {61000, FailureLog::Say::Nothing}, {119999, FailureLog::Say::Nothing},
    };
    // A minute is counted from the last failure that was said: 60000 is said again for the one at
    // 0, and 119999 stays quiet because just 59999 ms have passed since then.
    for (const auto& f : failures)
        EXPECT_EQ(log.Failed(f.atMs, unsaid), f.say) << f.atMs;
    EXPECT_EQ(log.Failed(120000, unsaid), FailureLog::Say::Again);
    // The two kept quiet since the last one said, at 61000 and at 119999. Those before 60000 are
    // no longer in it.
    EXPECT_EQ(unsaid, 2);
    // Connected in between: the next failure is news again.
    log.Connected();
    // One second after a failure that was said this would be kept quiet, had the connection not
    // started the count afresh.
    EXPECT_EQ(log.Failed(121000, unsaid), FailureLog::Say::First);
}

TEST_F(Fleet, AnAgentWhoseBrokerCertificateIsRefusedExitsSayingWhy) {
    Mosquitto broker({{}, {}, true, {}, {}});
    ASSERT_TRUE(broker.Running());
    // The last piece after a colon is the port, which is needed to reach the same broker under
    // another host name.
    const QString port = QString::fromStdString(broker.TlsAddress()).section(':', -1);
    // Two ways for a certificate to be wrong: signed by an authority that was not named, and
    // signed by the right one but not made out to localhost.
    const struct {
        const char* what;
        std::string address;
        QString caFile;
    } cases[] = {
        {"another authority", broker.TlsAddress(), broker.OtherCaFile()},
        {"another name", "mqtts://localhost:" + port.toStdString(), broker.CaFile()},
    };
    for (const auto& c : cases) {
        AgentProcess agent(
            AgentArguments(c.address, "shop3/till", "tcp://127.0.0.1:1", {"--ca-file", c.caFile}));
        // It ends with 3 instead of trying again, as a certificate that does not fit will not fit
        // a moment later either. Nothing answers at the screen's port, and that plays no part
        // here.
        EXPECT_EQ(agent.WaitForExit(kWait), 3) << c.what << agent.Log().toStdString();
        EXPECT_EQ(agent.Log().count("证书不可信"), 1) << c.what << agent.Log().toStdString();
    }
}

TEST_F(Fleet, AnAgentPushedOffByItsOwnClientIdBacksOff) {
    const QString name = "shop1/window";
    const QString id = "barscreen-agent/" + name;
    // Lets a second client use the agent's id and returns whether the agent's log says it was
    // pushed off. An empty account stands for connecting without credentials.
    const auto pushesOff = [&](Mosquitto& broker, const QString& agentAccount,
                               const QString& otherAccount) {
        SimScreen screen(FreeLoopbackPort());
        QStringList more;
        if (!agentAccount.isEmpty())
            more = QStringList{"--credentials", agentAccount};
        AgentProcess agent(AgentArguments(broker.Address(), name, screen.Address(), more));
        {
            // In a block of its own, so that the watcher is gone before the second client appears.
            // It has done its work once the agent is known to be connected.
            StatusWatcher watcher(broker.Address(), otherAccount);
            EXPECT_TRUE(watcher.WaitUntil([&] { return AllOnline(watcher, {name}); }, kWait));
        }
        // Another client with the agent's id, which comes back whenever it is pushed off.
        MqttClient other(id);
        // Both signals are counted, because the client may learn that it was replaced or merely
        // find its connection closed.
        int pushedOff = 0;
        QObject::connect(&other, &MqttClient::TakenOver, &other, [&] { ++pushedOff; });
        QObject::connect(&other, &MqttClient::Lost, &other, [&] { ++pushedOff; });
        QString error;
        const std::optional<BrokerSettings> settings =
            MakeBrokerSettings(QString::fromStdString(broker.Address()), otherAccount, {}, error);
        EXPECT_TRUE(settings && other.Start(*settings, error)) << error.toStdString();
        bool connected = false;
        QObject::connect(&other, &MqttClient::Connected, &other, [&] { connected = true; });
        EXPECT_TRUE(WaitOnClient(
            other, [&] { return connected; }, kWait));
        // Pushed off without a word, the agent cannot tell the broker from a rival until its
        // next connection is closed too: it takes the id back once, then leaves it.
        const auto never = [] { return false; };
        // Ten seconds in which the two would go on pushing each other off if the agent came back
        // each time.
        WaitOnClient(other, never, 10);
        other.Stop();
        // At most once: the agent may take the id back a single time. A higher count means the two
        // are fighting over it.
        EXPECT_LE(pushedOff, 1) << agent.Log().toStdString();
        return agent.Log().contains("挤掉");
    };
    {
        Mosquitto broker;
        ASSERT_TRUE(broker.Running());
        // Without accounts the broker goes by the id alone, so the second client does displace the
        // agent and the log must say so.
        EXPECT_TRUE(pushesOff(broker, {}, {}));
    }
    // With the broker naming each client by its account, another account cannot take the id.
    QFile acl(BARSCREEN_SAMPLE_ACL);
    ASSERT_TRUE(acl.open(QIODevice::ReadOnly));
    const Mosquitto::Account desk{"fleet", "desk-secret"};
    const Mosquitto::Account window{"shop1-window", "window-secret"};
    // With this setting the broker uses the account's name as the client id. The two are then
    // "shop1-window" and "fleet", whatever id they ask for, and do not collide.
    Mosquitto broker({{desk, window},
                      acl.readAll().toStdString(),
                      false,
                      "use_username_as_clientid true\n",
                      {}});
    ASSERT_TRUE(broker.Running());
    EXPECT_FALSE(pushesOff(broker, broker.CredentialsFile(window), broker.CredentialsFile(desk)));
}

// What a service manager hears from the agent on its notification socket, as systemd sets
// it up for Type=notify with WatchdogSec=.
class NotifySocket {
public:
    explicit NotifySocket(const QString& path) : m_path(path.toUtf8()) {
        // A datagram socket keeps messages apart, so one recv gives exactly one notification.
        m_fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // The structure is zeroed and the last byte left alone, so the path ends in a zero. It has
        // to fit into sun_path, or the socket would be bound under another name than the agent is
        // told.
        std::strncpy(address.sun_path, m_path.constData(), sizeof(address.sun_path) - 1);
        // EXPECT and not ASSERT, because the latter returns from the function, which a constructor
        // does not allow.
        EXPECT_EQ(::bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    }
    // Closing leaves the socket's file in place; the fixture's temporary directory takes it away.
    ~NotifySocket() { ::close(m_fd); }
    // The next message within `ms`, or nothing.
    QByteArray Next(int ms) {
        pollfd waiting{m_fd, POLLIN, 0};
        // Anything but one ready descriptor, be it the time running out or an error, is given back
        // as an empty message.
        if (::poll(&waiting, 1, ms) != 1)
            return {};
        char buffer[512];
        const ssize_t n = ::recv(m_fd, buffer, sizeof(buffer), 0);
        return n > 0 ? QByteArray(buffer, n) : QByteArray();
    }

private:
    QByteArray m_path;
    int m_fd = -1;
};

TEST_F(Fleet, AnAgentTellsSystemdItIsUpAndItsLoopTurns) {
    Mosquitto broker;
    ASSERT_TRUE(broker.Running());
    // Bound before the agent is started, since a notification sent while no socket is there would
    // not be kept for later.
    NotifySocket manager(dir.filePath("notify"));
    QProcessEnvironment environment;
    environment.insert("NOTIFY_SOCKET", dir.filePath("notify"));
    // In microseconds: 0.4 s. An agent that reports twice in each period sends one about every 0.2
    // s, well inside the second each look below allows.
    environment.insert("WATCHDOG_USEC", "400000");
    AgentProcess agent(AgentArguments(broker.Address(), "shop5/gate", "tcp://127.0.0.1:1"),
                       environment);
    // The first message must be the ready one, and it comes although the agent's screen at port 1
    // does not answer.
    EXPECT_EQ(manager.Next(kWait * 1000), "READY=1");
    // Twice a period: a second brings four or five.
    int fed = 0;
    for (int i = 0; i < 4; ++i)
        fed += manager.Next(1000) == "WATCHDOG=1" ? 1 : 0;
    EXPECT_EQ(fed, 4);
    agent.Stop();
    QByteArray last;
    // Reads on until a second passes in silence, as watchdog messages sent before the stop may
    // still be queued. What remains in `last` is the final word.
    for (QByteArray message = manager.Next(1000); !message.isEmpty(); message = manager.Next(1000))
        last = message;
    EXPECT_EQ(last, "STOPPING=1");
}

TEST(FleetCommandLines, WrongOnesAreRefusedInPlainWords) {
    QTemporaryDir dir;
    QFile config(dir.filePath("agent.conf"));
    ASSERT_TRUE(config.open(QIODevice::WriteOnly));
    config.write("broker = mqtt://127.0.0.1:1\npassword = secret\n");
    config.close();
    const QString agent = BARSCREEN_AGENT;
    const QString sender = BARSCREEN_CLI;
    // One list for each bound a screen sets: no width, a width that is too large, and a screen
    // number of 64 with an ordinary width.
    const QString narrow = WriteList(dir.filePath("0.qsd"), ListOfPrograms(1, "x", 0, 0));
    const QString wide = WriteList(dir.filePath("65535.qsd"), ListOfPrograms(1, "x", 0, 65535));
    const QString far = WriteList(dir.filePath("64.qsd"), ListOfPrograms(1, "x", 64, 160));
    // Status 1 is for a command line or configuration that is wrong, 2 for a list that cannot be
    // read or that no screen can take. `said` is a piece of the error text that points to the
    // cause.
    const struct {
        QString program;
        QStringList arguments;
        int status;
        const char* said;
    } cases[] = {
        {agent, {"--name", "a/b", "--port", "COM1"}, 1, "--broker"},
        {agent, {"--broker", "http://x", "--name", "a/b", "--port", "COM1"}, 1, "mqtt://"},
        {agent, {"--broker", "mqtt://x", "--name", "a/+", "--port", "COM1"}, 1, "站点/屏名"},
        {agent, {"--broker", "mqtt://x", "--name", "a", "--port", "COM1"}, 1, "站点/屏名"},
        {agent, {"--config", config.fileName(), "--name", "a/b", "--port", "COM1"}, 1, "第 2 行"},
        {agent,
         {"--broker", "mqtt://x", "--name", "a/b", "--port", "COM1", "--ca-file", "/x"},
         1,
         "mqtts://"},
        {sender, {"publish", "x.qsd", "--to", "a/b"}, 1, "--broker"},
        {sender, {"status", "--broker", "mqtt://127.0.0.1:1", "--to", "a/#"}, 1, "--to"},
        {sender, {"live", "x", "--broker", "mqtt://x", "--port", "COM1"}, 1, "--port"},
        {sender, {"reset", "--broker", "mqtt://x", "--to", "a/b", "--screen", "3"}, 1, "--screen"},
        {sender,
         {"publish", "/nonexistent.qsd", "--broker", "mqtt://x", "--to", "a/b"},
         2,
         "/nonexistent.qsd"},
        // No screen takes these: refused before the broker is asked.
        {sender, {"publish", narrow, "--broker", "mqtt://x", "--to", "a/b"}, 2, "屏宽 0 点"},
        {sender, {"publish", wide, "--broker", "mqtt://x", "--to", "a/b"}, 2, "屏宽 65535 点"},
        {sender, {"publish", far, "--broker", "mqtt://x", "--to", "a/b"}, 2, "屏号 64"},
    };
    for (const auto& c : cases) {
        QProcess process;
        process.start(c.program, c.arguments);
        // Also false when the program could not be started, so a wrong path fails here and not
        // with a puzzling exit code.
        ASSERT_TRUE(process.waitForFinished(60000));
        const QString err = QString::fromUtf8(process.readAllStandardError());
        // EXPECT lets the remaining cases run after one has failed, and the arguments in the
        // message say which it was.
        EXPECT_EQ(process.exitCode(), c.status)
            << c.arguments.join(' ').toStdString() << ": " << err.toStdString();
        EXPECT_TRUE(err.contains(QString::fromUtf8(c.said))) << err.toStdString();
    }
}

} // namespace

// The library's lookups come here first, so that a test can hold one (above).
extern "C" int getaddrinfo(const char* node, const char* service, const addrinfo* hints,
                           addrinfo** result) {
    {
        // The block ends before the real lookup, so the mutex is not kept during it and other
        // threads can look up at the same time.
        std::unique_lock lock(g_resolver.mutex);
        if (g_resolver.holding) {
            g_resolver.held = true;
            g_resolver.changed.notify_all();
            // Waiting gives the mutex back, which is what lets HoldResolving take it and clear the
            // flag.
            g_resolver.changed.wait(lock, [] { return !g_resolver.holding; });
        }
    }
    using Lookup = int (*)(const char*, const char*, const addrinfo*, addrinfo**);
    // RTLD_NEXT finds the definition after this one, the system's own. Calling getaddrinfo by name
    // would come back here without end. The pointer is looked up once, and C++ makes that first
    // time orderly between threads.
    static const auto next = reinterpret_cast<Lookup>(dlsym(RTLD_NEXT, "getaddrinfo"));
    return next(node, service, hints, result);
}
