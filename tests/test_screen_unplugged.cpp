// The screen unplugged in the middle of a Send all and plugged back in, or its device server
// killed and started again: the main window with the real serial control, over a
// pseudo-terminal or ser2net in front of it, to the simulated screen.
#include "app/ControlFace.h"
#include "comm/protocol/ProgramImage.h"
#include "res/Menu.h"
#include "support/QtPrinters.h"
#include "support/ScreenLink.h"
#include "support/Ser2Net.h"
#include "support/WindowFixture.h"
#include "support/WindowRun.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cstring>

namespace {

// The expected titles rest on this count: with five programs each position is worth 20%, so a run
// that gets past three of them stands at 60%.
constexpr int kPrograms = 5;

// k indexes kTexts, so it must lie in 0 to 4. The two remainders make the records differ in more
// than their text: k = 4 gives 0 for the first and 4 for the second.
ProgramRecord Program(int k) {
    static const char* const kTexts[kPrograms] = {"欢迎光临", "今日特价 ABC", "新鲜水果",
                                                  "营业时间 8:00-22:00", "谢谢惠顾"};
    return MakeProgram(kTexts[k], {static_cast<std::uint8_t>(k % 4), 3, 1, 2},
                       static_cast<std::uint8_t>(k % 5));
}

// How the screen is lost after it took two programs: its line goes dead, or the device
// server in front of it is killed.
enum class Loss { Unplugged, ServerKilled };

class ScreenUnplugged : public WindowFixture, public ::testing::WithParamInterface<Loss> {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        FaultPlan unplug;
        if (GetParam() == Loss::Unplugged)
            unplug.hangUpAfter = 2;
        link = std::make_unique<ScreenLink>(unplug);
        // A fatal failure in SetUp makes googletest skip the test body, so the test does not go on
        // to use a window that was not opened.
        ASSERT_TRUE(link->line);
        if (GetParam() == Loss::ServerKilled) {
            server = std::make_unique<Ser2Net>(link->line->Path(), Ser2Net::Mode::Raw);
            ASSERT_TRUE(server->Running()) << server->Log();
            link->UseDevice(server->Address());
            // The counter lives in the closure and counts SendProgram calls alone. Positions 0 and
            // 1 get through, and the call for position 2 kills the server, which is why the first
            // question names 003.
            control.onCall = [this, programs = 0](const std::string& call) mutable {
                if (call.rfind("SendProgram(", 0) == 0 && ++programs == 3)
                    server->Kill();
            };
        }
        control.forwardTo = link->control.get();
        CBarScreenDlg& w = Open();
        w.m_nScreenNo = 0;
        w.m_nCommPort = 1;
        w.m_nWidth = 192;
        for (int k = 0; k < kPrograms; ++k)
            w.m_slots[k] = Program(k);
        // The slots were written directly, so the list is rebuilt from them. The flag is cleared
        // after that and the titles are connected last, which leaves both to tell of the run
        // alone.
        w.RebuildList(0, 1);
        w.m_bModified = 0;
        QObject::connect(&w, &QWidget::windowTitleChanged,
                         [this](const QString& t) { titles << t; });
    }
    // The window belongs to the base class and would outlive link, server and titles, which its
    // control and its title handler still use. It has to go first.
    void TearDown() override { dlg.reset(); }

    // The screen or its server back where it was; the screen is a new one after a replug.
    void BringBack() {
        if (GetParam() == Loss::Unplugged) {
            link->Replug();
            return;
        }
        control.onCall = nullptr;
        ASSERT_TRUE(server->Start()) << server->Log();
    }

    std::unique_ptr<ScreenLink> link;
    std::unique_ptr<Ser2Net> server;
    QStringList titles;
};

} // namespace

TEST_P(ScreenUnplugged, NextSendAllCompletesOnceTheScreenIsBack) {
    CBarScreenDlg& w = *dlg;
    const std::vector<ProgramRecord> before(std::begin(w.m_slots), std::end(w.m_slots));

    // The user lets the run go on once, then gives up.
    prompt.Yes();
    prompt.No();
    QElapsedTimer broken;
    broken.start();
    window_run::Issue(w, res::kCmdSendAll);
    ASSERT_TRUE(window_run::RunUntilIdle(w));
    EXPECT_LT(broken.elapsed(), 3000) << "a dead line fails at once, it does not time out";
    // Only the unplugged line is closed itself. With the server killed, the line behind it is
    // still there.
    EXPECT_EQ(link->line->Closed(), GetParam() == Loss::Unplugged);
    ASSERT_EQ(prompt.shown.size(), 2u);
    EXPECT_EQ(prompt.shown[0].text, "发送节目003失败, 继续下面的发送吗?");
    EXPECT_EQ(prompt.shown[1].text, "发送节目004失败, 继续下面的发送吗?");
    const std::string error = link->control->LastError();
    EXPECT_NE(error, "");
    if (server) {
        EXPECT_NE(error.find("127.0.0.1:" + std::to_string(server->Port())), std::string::npos)
            << error;
    }
    EXPECT_FALSE(link->control->IsPortOpen());
    EXPECT_FALSE(w.Face()->IsLit());
    EXPECT_EQ(w.Face()->toolTip(), QString("串口未打开\n") + QString::fromStdString(error))
        << "the lamp tells why the run stopped";
    // Yes after position 2 still moves the progress to 3 of 5, 60%. No after position 3 ends the
    // run before a title of 80%.
    EXPECT_EQ(titles.back(), "60% 已发送") << "a stopped run keeps its progress";

    BringBack();
    prompt.shown.clear();
    titles.clear();
    control.log.clear();
    window_run::Issue(w, res::kCmdSendAll);
    ASSERT_TRUE(window_run::RunUntilIdle(w));

    QStringList shown;
    // Collected as texts, so that a failing comparison prints the unexpected messages.
    for (const Prompt& p : prompt.shown)
        shown << p.text;
    EXPECT_EQ(shown, QStringList());
    EXPECT_EQ(titles,
              QStringList({"20% 已发送", "40% 已发送", "60% 已发送", "80% 已发送", "100% 已发送",
                           "中文条屏 V1.22 - [" + QString::fromUtf8(w.m_szFilePath) + "]"}));
    EXPECT_EQ(std::count(control.log.begin(), control.log.end(), "ResetScreen(0)"), 1);
    EXPECT_FALSE(link->control->IsPortOpen());
    EXPECT_EQ(link->control->LastError(), "");
    link->line->WithEngine([&](ScreenEngine& e) {
        const ScreenState& s = e.State();
        for (int k = 0; k < kPrograms; ++k) {
            // The screen's copy is compared with what AsReceived makes of the slot, not with the
            // slot itself.
            const ProgramRecord sent = program_image::AsReceived(w.m_slots[k]);
            EXPECT_EQ(std::memcmp(&s.programs[k], &sent, sizeof sent), 0) << k;
        }
        EXPECT_EQ(s.count, kPrograms);
        EXPECT_EQ(s.width, 192);
    });
    // The first, broken run and the second, complete one must both leave the slots byte for byte
    // as they were.
    EXPECT_EQ(std::memcmp(before.data(), w.m_slots, sizeof w.m_slots), 0);
    EXPECT_EQ(w.m_bModified, 0);
}

INSTANTIATE_TEST_SUITE_P(Losses, ScreenUnplugged,
                         ::testing::Values(Loss::Unplugged, Loss::ServerKilled),
                         [](const auto& info) {
                             return info.param == Loss::Unplugged ? "Unplugged" : "ServerKilled";
                         });
