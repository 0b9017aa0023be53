// The agent's rules in process: a fake broker client and a recording control in place of the
// broker and the screen, so that each rule is driven in a moment (the fleet's tests run the
// real programs against a real broker).
#include "agent/Agent.h"
#include "agent/Discovery.h"
#include "fleet/ListDigest.h"
#include "fleet/ListMessage.h"
#include "support/ControlledClock.h"
#include "support/FakeBrokerClient.h"
#include "support/FleetRig.h"
#include "support/RecordingControl.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <memory>
#include <set>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const QString kName = "shop1/window";
const QString kList = "barscreen/shop1/window/list";
const QString kLive = "barscreen/shop1/window/live";
const QString kStatus = "barscreen/shop1/window/status";

QByteArray Stamped(const QByteArray& qsd, qint64 sequence, const char* time) {
    return WriteListMessage(
        {{sequence, QDateTime::fromString(QString::fromLatin1(time), Qt::ISODateWithMs)}, qsd});
}

int Count(const std::vector<std::string>& log, const std::string& call) {
    return static_cast<int>(std::count_if(log.begin(), log.end(), [&](const std::string& entry) {
        return entry.rfind(call + "(", 0) == 0;
    }));
}

class AgentRules : public ::testing::Test {
protected:
    // An agent on the state folder `folder` (the test's own unless named), connected.
    std::unique_ptr<Agent> MakeAgent(const QString& folder = {}, int screen = -1,
                                     AgentClock* clock = nullptr) {
        AgentOptions options;
        options.name = *ParseScreenName(kName);
        options.stateFolder = folder.isEmpty() ? state.path() : folder;
        options.screen = screen;
        auto agent = std::make_unique<Agent>(options, client, control, clock);
        agent->Start();
        client.Connect();
        return agent;
    }
    ScreenStatus Status() const { return client.LastStatus(kStatus).value_or(ScreenStatus{}); }
    // Until the last status reports a list's outcome.
    bool ListReported() {
        return SpinUntil([&] { return Status().command == "list"; });
    }
    QString StateFile() const { return state.filePath("shop1%2Fwindow.digest"); }
    QByteArray StateText() const {
        QFile file(StateFile());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir state;
    FakeBrokerClient client;
    RecordingControl control;
};

TEST_F(AgentRules, AListIsSentOnceAndAgainAfterARestartOnlyWhenChanged) {
    auto agent = MakeAgent();
    const QByteArray list = ListOfPrograms(2, "一次");
    client.Deliver(kList, list, true);
    ASSERT_TRUE(ListReported());
    EXPECT_EQ(Status().result, "done");
    EXPECT_EQ(Status().digest, ListDigest(list));
    EXPECT_EQ(Count(control.log, "SendProgram"), 2);

    // The same list at a reconnect, and after a restart: nothing goes out.
    client.Deliver(kList, list, true);
    agent = MakeAgent();
    client.Deliver(kList, list, true);
    SpinFor(200);
    EXPECT_EQ(Count(control.log, "SendProgram"), 2);
    // A list cleared leaves the screen and the status as they are; another screen's is not ours.
    client.Deliver(kList, {}, true);
    client.Deliver("barscreen/shop2/door/list", ListOfPrograms(1, "别的屏"), true);
    SpinFor(200);
    EXPECT_EQ(Count(control.log, "SendProgram"), 2);
    EXPECT_EQ(Status().digest, ListDigest(list));
}

TEST_F(AgentRules, TheStateIsUnknownFromTheFirstProgramUntilTheListIsWhole) {
    auto agent = MakeAgent();
    const QByteArray a = ListOfPrograms(2, "节目表A");
    client.Deliver(kList, a, true);
    ASSERT_TRUE(ListReported());
    ASSERT_TRUE(StateText().startsWith(ListDigest(a).toLatin1()));

    // B is cut short by a kill in its second program: the state is what a kill leaves.
    QTemporaryDir killed;
    std::vector<QByteArray> seen;
    control.onCall = [&](const std::string& entry) {
        if (entry.rfind("SendProgram(0,1", 0) == 0) {
            seen.push_back(StateText());
            QFile::copy(StateFile(), killed.filePath("shop1%2Fwindow.digest"));
        }
    };
    client.Deliver(kList, ListOfPrograms(3, "节目表B"), true);
    ASSERT_TRUE(SpinUntil([&] { return Status().digest != ListDigest(a); }));
    ASSERT_TRUE(SpinUntil([&] { return !StateText().startsWith("unknown"); }));
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_TRUE(seen[0].startsWith("unknown\n")) << seen[0].toStdString();
    control.onCall = nullptr;

    // Started on what the kill left, it sends the retained A again, the screen holding part of B.
    agent.reset();
    control.log.clear();
    client.published.clear();
    agent = MakeAgent(killed.path());
    EXPECT_EQ(Status().digest, "");
    client.Deliver(kList, a, true);
    ASSERT_TRUE(ListReported());
    EXPECT_EQ(Count(control.log, "SendProgram"), 2);
    EXPECT_EQ(Status().digest, ListDigest(a));
}

TEST_F(AgentRules, AFailedSendIsRetriedAndAPortThatDidNotOpenKeepsTheDigest) {
    auto agent = MakeAgent();
    const QByteArray a = ListOfPrograms(1, "在屏上");
    client.Deliver(kList, a, true);
    ASSERT_TRUE(ListReported());

    // The port does not open: nothing reached the screen, which still holds A.
    control.Fail("OpenPort");
    client.published.clear();
    const QByteArray b = ListOfPrograms(2, "新的");
    client.Deliver(kList, b, true);
    ASSERT_TRUE(ListReported());
    EXPECT_EQ(Status().result, "unreachable");
    EXPECT_EQ(Status().digest, ListDigest(a));
    EXPECT_TRUE(StateText().startsWith(ListDigest(a).toLatin1()));

    // Tried again a second later, it fails part-way: the screen's list is unknown.
    control.Fail("SendProgram");
    ASSERT_TRUE(SpinUntil([&] { return Status().result == "failed"; }, 5000));
    EXPECT_EQ(Status().digest, "");
    EXPECT_EQ(Status().failed, std::vector<int>{1});
    EXPECT_TRUE(StateText().startsWith("unknown"));
    // Then taken.
    ASSERT_TRUE(SpinUntil([&] { return Status().result == "done"; }, 8000));
    EXPECT_EQ(Status().digest, ListDigest(b));
}

TEST_F(AgentRules, AnOlderListIsRefusedAndSaidSoAlsoAfterARestart) {
    auto agent = MakeAgent();
    const QByteArray b = ListOfPrograms(1, "B");
    client.Deliver(kList, Stamped(b, 5, "2026-12-19T10:00:00.000Z"), true);
    ASSERT_TRUE(ListReported());
    ASSERT_EQ(Status().stamp.sequence, 5);

    const struct {
        qint64 sequence;
        const char* time;
    } older[] = {{9, "2026-12-19T09:59:59.999Z"}, {4, "2026-12-19T10:00:00.000Z"}};
    for (const auto& c : older) {
        client.published.clear();
        client.Deliver(kList, Stamped(ListOfPrograms(1, "A"), c.sequence, c.time), true);
        ASSERT_TRUE(ListReported());
        EXPECT_EQ(Status().result, "refused") << c.sequence;
        EXPECT_TRUE(Status().message.contains("旧")) << Status().message.toStdString();
        EXPECT_EQ(Status().digest, ListDigest(b));
        agent = MakeAgent(); // the stamp is kept with the digest
    }
    EXPECT_EQ(Count(control.log, "SendProgram"), 1);

    // A newer one, or a list without a stamp (published by hand), is taken.
    client.Deliver(kList, Stamped(ListOfPrograms(1, "C"), 5, "2026-12-19T10:00:00.001Z"), true);
    ASSERT_TRUE(SpinUntil([&] { return Count(control.log, "SendProgram") == 2; }));
    client.Deliver(kList, ListOfPrograms(1, "D"), true);
    ASSERT_TRUE(SpinUntil([&] { return Count(control.log, "SendProgram") == 3; }));
    // A stamp that does not read is refused, not taken for a data file.
    client.published.clear();
    client.Deliver(kList, "{\"sequence\":\"x\"}\n" + b, true);
    ASSERT_TRUE(ListReported());
    EXPECT_EQ(Status().result, "refused");
}

TEST_F(AgentRules, AListNoScreenCanTakeIsRefusedOnceAndNotRetried) {
    const struct {
        std::uint16_t screen;
        std::uint16_t width;
        const char* said;
    } cases[] = {{0, 0, "屏宽 0"}, {0, 65535, "屏宽 65535"}, {64, 160, "屏号 64"}};
    for (const auto& c : cases) {
        auto agent = MakeAgent();
        client.published.clear();
        // The screen's clock is set at start: the calls that follow are the list's alone.
        ASSERT_TRUE(SpinUntil([&] { return !Status().clock.isEmpty(); }));
        control.log.clear();
        client.Deliver(kList, ListOfPrograms(1, "不行", c.screen, c.width), true);
        ASSERT_TRUE(ListReported());
        EXPECT_EQ(Status().result, "refused");
        EXPECT_TRUE(Status().message.contains(QString::fromUtf8(c.said)))
            << Status().message.toStdString();
    }
    SpinFor(1500); // past the first retry
    EXPECT_TRUE(control.log.empty()) << control.log.front();
    const auto reports = std::count_if(client.published.begin(), client.published.end(),
                                       [](const auto& m) { return m.topic == kStatus; });
    EXPECT_EQ(reports, 3); // connected, the clock set, refused
}

TEST_F(AgentRules, AListTheScreenRefusesForWhatItHoldsIsReportedOnceAndNotRetried) {
    auto agent = MakeAgent();
    control.scriptedFailure = {CallFailure::Refused, engine::kNakBadArguments};
    control.FailCall("SendProgram", 1);
    const QByteArray list = ListOfPrograms(3, "不收");
    client.Deliver(kList, list, true);
    ASSERT_TRUE(ListReported());
    EXPECT_EQ(Status().result, "refused");
    EXPECT_EQ(Status().failed, std::vector<int>{2});
    EXPECT_EQ(Status().digest, "");
    EXPECT_TRUE(StateText().startsWith("unknown"));
    // Past the first retries, and the same message again at a reconnect: nothing goes out.
    SpinFor(3500);
    client.Deliver(kList, list, true);
    SpinFor(200);
    EXPECT_EQ(Count(control.log, "SendProgram"), 2);
    const auto reports =
        std::count_if(client.published.begin(), client.published.end(), [](const auto& m) {
            return m.topic == kStatus && ReadScreenStatus(m.payload)->command == "list";
        });
    EXPECT_EQ(reports, 1);
    // A list published again is a new request: the screen, mended meanwhile, takes it.
    client.Deliver(kList, Stamped(list, 1, "2026-12-19T10:00:00.000Z"), true);
    ASSERT_TRUE(SpinUntil([&] { return Status().result == "done"; }));
    EXPECT_EQ(Status().digest, ListDigest(list));
}

TEST_F(AgentRules, AMessageTheScreenRefusesForWhatItHoldsIsReportedRefusedAndOneUnansweredFailed) {
    auto agent = MakeAgent();
    const struct {
        const char* command;
        const char* call;
        CallFailure failure;
        const char* result;
    } cases[] = {
        {"live", "LivePlay", {CallFailure::Refused, engine::kNakBadArguments}, "refused"},
        {"insert", "InsertPlay", {CallFailure::Refused, engine::kNakBadArguments}, "refused"},
        {"reset", "ResetScreen", {CallFailure::Refused, engine::kNakBadArguments}, "refused"},
        {"live", "LivePlay", {CallFailure::Silent}, "failed"},
        {"reset", "ResetScreen", {CallFailure::Silent}, "failed"},
    };
    for (const auto& c : cases) {
        control.scriptedFailure = c.failure;
        control.Fail(c.call);
        client.published.clear();
        const QString topic = QStringLiteral("barscreen/shop1/window/") + c.command;
        client.Deliver(topic, c.command == std::string("reset") ? QByteArray()
                                                                : QByteArray(R"({"text":"不收"})"));
        ASSERT_TRUE(SpinUntil([&] {
            return !client.published.empty() && Status().command == c.command;
        })) << c.command
            << " " << c.result;
        EXPECT_EQ(Status().result, c.result) << c.command;
        EXPECT_FALSE(Status().message.isEmpty()) << c.command;
    }
}

TEST_F(AgentRules, ALiveGoesOutBetweenTwoProgramsOfAListTheNewestOfABurst) {
    auto agent = MakeAgent();
    control.onCall = [&](const std::string& entry) {
        if (entry.rfind("SendProgram(0,1", 0) != 0)
            return;
        for (const char* text : {"第一条", "第二条", "最新的"})
            client.Deliver(kLive, QStringLiteral(R"({"text":"%1"})").arg(text).toUtf8());
        client.Deliver("barscreen/shop1/window/reset", {});
    };
    client.Deliver(kList, ListOfPrograms(4, "节目"), true);
    ASSERT_TRUE(SpinUntil([&] { return Count(control.log, "ResetScreen") == 2; }));

    std::vector<std::string> calls;
    for (const std::string& entry : control.log)
        if (entry.rfind("SendProgram", 0) == 0 || entry.rfind("LivePlay", 0) == 0 ||
            entry.rfind("ResetScreen", 0) == 0)
            calls.push_back(entry.substr(0, entry.find(',')));
    const std::vector<std::string> expected = {
        "SendProgram(0",  "SendProgram(0", "LivePlay(0", "SendProgram(0", "SendProgram(0",
        "ResetScreen(0)", // the list's finish
        "ResetScreen(0)", // the reset message, after the list
    };
    EXPECT_EQ(calls, expected);
    EXPECT_EQ(Status().shown, "最新的"); // the one played

    // A live the broker kept is old news at a reconnect.
    client.Deliver(kLive, R"({"text":"旧的"})", true);
    SpinFor(200);
    EXPECT_EQ(Count(control.log, "LivePlay"), 1);
}

TEST_F(AgentRules, AStateFileThatIsAPipeIsNotWaitedOn) {
    ASSERT_EQ(::mkfifo(QFile::encodeName(StateFile()).constData(), 0600), 0);
    DigestStore store(state.path(), kName);
    auto load = std::async(std::launch::async, [&] { return store.Load(); });
    if (load.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
        // Let the blocked open go before failing.
        ::close(::open(QFile::encodeName(StateFile()).constData(), O_WRONLY | O_NONBLOCK));
        FAIL() << "the state file was waited on";
    }
    EXPECT_FALSE(load.get());

    // The agent then knows nothing of its screen and sends the list.
    auto agent = MakeAgent();
    client.Deliver(kList, ListOfPrograms(1, "管道"), true);
    ASSERT_TRUE(ListReported());
    EXPECT_EQ(Count(control.log, "SendProgram"), 1);
}

TEST_F(AgentRules, AHugeStateFileIsNotReadWhole) {
    // 300 MB, sparse, after a digest: read whole it would not fit the room given below.
    const QByteArray digest = ListDigest("x").toLatin1();
    {
        QFile file(StateFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(digest + '\n');
        ASSERT_TRUE(file.resize(300LL * 1024 * 1024));
    }
    DigestStore store(state.path(), kName);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Room for 200 MB more than the process has now.
        QFile statm("/proc/self/statm");
        statm.open(QIODevice::ReadOnly);
        const rlim_t pages = statm.readAll().split(' ').value(0).toULongLong();
        const rlim_t room = pages * ::sysconf(_SC_PAGESIZE) + 200 * 1024 * 1024;
        const rlimit limit{room, room};
        ::setrlimit(RLIMIT_AS, &limit);
        try {
            const std::optional<HeldList> held = store.Load();
            ::_exit(held && held->digest == QString::fromLatin1(digest) ? 0 : 1);
        } catch (...) {
            ::_exit(2);
        }
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

TEST_F(AgentRules, TemporaryStateFilesOfItsOwnNameAreRemovedAtStart) {
    const QStringList files = {"shop1%2Fwindow.digest.Ab12Cd", "shop2%2Fdoor.digest.Ab12Cd",
                               "shop1%2Fwindow.digest.notes"};
    for (const QString& name : files) {
        QFile file(state.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    auto agent = MakeAgent();
    EXPECT_FALSE(QFile::exists(state.filePath(files[0])));
    EXPECT_TRUE(QFile::exists(state.filePath(files[1]))); // another screen's, maybe being written
    EXPECT_TRUE(QFile::exists(state.filePath(files[2])));
}

TEST_F(AgentRules, AStopWaitsForTheGoodbyeOnlyWhileTheBrokerIsThere) {
    // Whatever the client tells during the wait ends it; an event seen before Stop returns
    // shows that it waited at all.
    struct Case {
        bool connected;
        void (IBrokerClient::*told)();
        bool waits;
    };
    for (const Case& row :
         {Case{true, &IBrokerClient::AllAcknowledged, true}, Case{true, &IBrokerClient::Lost, true},
          Case{false, &IBrokerClient::AllAcknowledged, false}}) {
        const std::unique_ptr<Agent> agent = MakeAgent();
        SpinUntil([&] { return Status().online; });
        client.connected = row.connected;
        client.unacknowledged = 1;
        bool waited = false;
        QTimer::singleShot(0, &client, [&] {
            waited = true;
            emit(client.*row.told)();
        });
        agent->Stop(600000);
        EXPECT_EQ(waited, row.waits) << row.connected;
        EXPECT_FALSE(Status().online);
        QCoreApplication::processEvents(); // the timer of a row that did not wait
    }
}

TEST_F(AgentRules, ItTakesEveryTopicOfItsScreenAndSendsListsToTheScreenItIsTold) {
    auto agent = MakeAgent({}, 5);
    for (const char* leaf : {"list", "live", "insert", "reset"})
        EXPECT_TRUE(client.subscribed.contains(QStringLiteral("barscreen/shop1/window/") + leaf))
            << leaf;
    EXPECT_EQ(client.will.topic, kStatus);
    client.Deliver(kList, ListOfPrograms(1, "五号屏", 0, 160), true);
    ASSERT_TRUE(ListReported());
    EXPECT_EQ(std::count_if(control.log.begin(), control.log.end(),
                            [](const std::string& e) { return e.rfind("SendProgram(5,", 0) == 0; }),
              1);
    client.Deliver("barscreen/shop1/window/reset", {});
    ASSERT_TRUE(SpinUntil([&] { return Status().command == "reset"; }));
    EXPECT_EQ(Status().result, "done");
}

TEST(AgentOptions, TheCommandLineWinsOverTheConfigurationFile) {
    QTemporaryDir dir;
    QFile config(dir.filePath("agent.conf"));
    ASSERT_TRUE(config.open(QIODevice::WriteOnly));
    config.write("broker = mqtt://127.0.0.1\nname = a/b\nport = COM2\nscreen = 4\n");
    config.close();
    int status = -1;
    const std::optional<AgentOptions> options = ReadAgentOptions(
        {"barscreen-agent", "--config", config.fileName(), "--name", "c/d", "--screen", "5"},
        status);
    ASSERT_TRUE(options);
    EXPECT_EQ(options->name.Text(), "c/d");
    EXPECT_EQ(options->screen, 5);
    EXPECT_EQ(options->port.port, 2); // from the file
}

TEST(Discovery, IdsAreApartForEveryNameAndTheTextFitsWhatTheAgentTakes) {
    const auto ids = [](const char* name) {
        const std::vector<DiscoveryConfig> configs = DiscoveryConfigs(*ParseScreenName(name));
        return QJsonDocument::fromJson(configs[0].payload).object();
    };
    const char* names[] = {"北京/门", "上海/门", "a_b/c", "a/b_c", "a-b/c", "shop1/window"};
    std::set<QString> seen;
    for (const char* name : names) {
        const QJsonObject text = ids(name);
        const QString id = text["unique_id"].toString();
        EXPECT_TRUE(seen.insert(id).second) << name << " " << id.toStdString();
        EXPECT_TRUE(QRegularExpression("^[A-Za-z0-9_-]+$").match(id).hasMatch())
            << id.toStdString();
        EXPECT_EQ(text["state_topic"].toString(), ParseScreenName(name)->Topic("status"));
        // Two bytes at most a character: a text of `max` characters always fits 509 bytes.
        EXPECT_LE(text["max"].toInt() * 2, 509);
        EXPECT_GT(text["max"].toInt(), 0);
    }
    // Names of letters and digits keep the ids they were announced under.
    EXPECT_EQ(ids("shop1/window")["unique_id"].toString(), "barscreen_shop1_window_live");
}

TEST(Discovery, TheEarlierIdIsEmptiedWhereItDiffersAndIsNoOtherScreensId) {
    const struct {
        const char* name;
        const char* earlier; // null: nothing emptied
    } cases[] = {
        {"北京/门", "barscreen_____"}, {"a_b/c", "barscreen_a_b_c"},
        {"a-b/c", "barscreen_a-b_c"},  {"shop1/window", nullptr}, // the same id as now
        {"a-20-b/c", nullptr},                                    // "a b/c" has that id now
    };
    for (const auto& c : cases) {
        const std::vector<DiscoveryConfig> configs = DiscoveryConfigs(*ParseScreenName(c.name));
        std::vector<QString> emptied;
        for (const DiscoveryConfig& config : configs)
            if (config.payload.isEmpty())
                emptied.push_back(config.topic);
        const std::vector<QString> expected =
            c.earlier ? std::vector<QString>{QStringLiteral("homeassistant/text/%1/live/config")
                                                 .arg(c.earlier),
                                             QStringLiteral("homeassistant/sensor/%1/status/config")
                                                 .arg(c.earlier)}
                      : std::vector<QString>{};
        EXPECT_EQ(emptied, expected) << c.name;
        EXPECT_FALSE(configs[0].payload.isEmpty()) << c.name;
    }
}

} // namespace

// A live with an end, on the controlled clock: the take-down is SendScreenNumber, the one
// command that ends a live and changes nothing else.
class ExpiringLive : public AgentRules {
protected:
    std::unique_ptr<Agent> MakeTimedAgent() { return MakeAgent({}, -1, &clock); }
    // A live of `text` ending `minutes` from the clock's now (none when 0), played.
    void PlayLive(const char* text, int minutes, const QString& topic = kLive) {
        QJsonObject live{{"text", QString::fromUtf8(text)}};
        if (minutes > 0)
            live["until"] = clock.now.addSecs(minutes * 60).toString(Qt::ISODate);
        const int before = static_cast<int>(control.log.size());
        client.Deliver(topic, QJsonDocument(live).toJson());
        ASSERT_TRUE(SpinUntil([&] {
            return std::any_of(control.log.begin() + before, control.log.end(), [](auto& e) {
                return e.rfind("LivePlay", 0) == 0 || e.rfind("InsertPlay", 0) == 0;
            });
        }));
        SpinFor(50);
    }
    int TakeDowns() const { return Count(control.log, "SendScreenNumber"); }
    QString TakeDownFile() const { return state.filePath("shop1%2Fwindow.takedown"); }

    ControlledClock clock;
};

TEST_F(ExpiringLive, ComesDownAtItsEndAndNotBefore) {
    auto agent = MakeTimedAgent();
    PlayLive("3 号窗口暂停服务", 20);
    EXPECT_EQ(Status().shown, "3 号窗口暂停服务");
    EXPECT_TRUE(QFileInfo::exists(TakeDownFile()));
    clock.Advance(20 * 60 - 1);
    SpinFor(100);
    EXPECT_EQ(TakeDowns(), 0);
    clock.Advance(1);
    ASSERT_TRUE(SpinUntil([&] { return TakeDowns() == 1; }));
    ASSERT_TRUE(SpinUntil([&] { return Status().command == "expire"; }));
    EXPECT_EQ(Status().result, "done");
    EXPECT_EQ(Status().shown, "");
    EXPECT_EQ(Status().time, "2027-01-20T08:20:00Z");
    EXPECT_FALSE(QFileInfo::exists(TakeDownFile()));
    EXPECT_EQ(Count(control.log, "ResetScreen"), 0); // the list goes on where it was
}

TEST_F(ExpiringLive, ANewerLiveOrInsertReplacesTheEndWithItsOwnOrNone) {
    const struct {
        const char* topic;
        int minutes; // the newer one's end; 0: none
        int downAt;  // minutes after the start when it comes down; 0: not in the hour
    } cases[] = {
        {"barscreen/shop1/window/live", 30, 35},
        {"barscreen/shop1/window/live", 2, 7},
        {"barscreen/shop1/window/live", 0, 0},
        {"barscreen/shop1/window/insert", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.topic + std::to_string(c.minutes));
        control.log.clear();
        const QDateTime start = clock.now;
        auto agent = MakeTimedAgent();
        PlayLive("旧的", 10);
        clock.Advance(5 * 60);
        PlayLive("新的", c.minutes, c.topic);
        int downAt = 0;
        for (int minute = 6; minute <= 60 && downAt == 0; ++minute) {
            clock.Advance(60);
            SpinFor(20);
            if (TakeDowns() > 0)
                downAt = static_cast<int>(start.secsTo(clock.now) / 60);
        }
        EXPECT_EQ(downAt, c.downAt);
        EXPECT_LE(TakeDowns(), 1);
        agent.reset();
        QFile::remove(TakeDownFile());
    }
}

TEST_F(ExpiringLive, AListPublishedMeanwhileGoesOutAndTheLiveStillComesDown) {
    auto agent = MakeTimedAgent();
    PlayLive("暂停服务", 20);
    const QByteArray list = ListOfPrograms(2, "平时");
    client.Deliver(kList, list, true);
    ASSERT_TRUE(ListReported());
    EXPECT_EQ(Status().digest, ListDigest(list));
    const int before = TakeDowns(); // the list's own finish sends the number too
    clock.Advance(20 * 60);
    ASSERT_TRUE(SpinUntil([&] { return TakeDowns() == before + 1; }));
    EXPECT_EQ(Count(control.log, "SendProgram"), 2); // the list is not sent again
}

TEST_F(ExpiringLive, AnAgentRestartedMeanwhileTakesItDownOnTimeOrAtOnceWhenPast) {
    for (const int awayMinutes : {5, 30}) {
        SCOPED_TRACE(awayMinutes);
        control.log.clear();
        const QDateTime start = clock.now;
        auto agent = MakeTimedAgent();
        PlayLive("暂停服务", 20);
        agent.reset();
        clock.Advance(awayMinutes * 60);
        agent = MakeTimedAgent();
        SpinFor(100);
        if (awayMinutes < 20) {
            EXPECT_EQ(TakeDowns(), 0);
            EXPECT_EQ(clock.AlarmAt(), start.addSecs(20 * 60));
            clock.Advance((20 - awayMinutes) * 60);
        }
        ASSERT_TRUE(SpinUntil([&] { return TakeDowns() == 1; }));
        agent.reset();
        EXPECT_FALSE(QFileInfo::exists(TakeDownFile()));
    }
}

TEST_F(ExpiringLive, AScreenAwayAtTheEndGetsTheTakeDownWhenBackAndAPastEndIsNotShown) {
    auto agent = MakeTimedAgent();
    PlayLive("暂停服务", 20);
    control.Fail("OpenPort");
    clock.Advance(20 * 60);
    ASSERT_TRUE(SpinUntil([&] { return Status().command == "expire"; }));
    EXPECT_EQ(Status().result, "unreachable");
    EXPECT_TRUE(QFileInfo::exists(TakeDownFile()));
    clock.Advance(Agent::kTakeDownRetry);
    ASSERT_TRUE(SpinUntil([&] { return TakeDowns() == 1; }));

    // A message that comes after its end is not put up at all.
    QJsonObject late{{"text", "迟到的"}, {"until", clock.now.addSecs(-1).toString(Qt::ISODate)}};
    client.Deliver(kLive, QJsonDocument(late).toJson());
    ASSERT_TRUE(SpinUntil([&] { return Status().result == "refused"; }));
    EXPECT_EQ(Count(control.log, "LivePlay"), 1);
}
