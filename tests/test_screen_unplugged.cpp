// The screen unplugged in the middle of a Send all and plugged back in: the main window with the
// real serial control, over a pseudo-terminal, to the simulated screen.
#include "comm/ProgramImage.h"
#include "res/Menu.h"
#include "support/QtPrinters.h"
#include "support/ScreenLink.h"
#include "support/WindowFixture.h"
#include "support/WindowRun.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cstring>

namespace {

constexpr int kPrograms = 5;

ProgramRecord Program(int k) {
    static const char* const kTexts[kPrograms] = {"欢迎光临", "今日特价 ABC", "新鲜水果",
                                                  "营业时间 8:00-22:00", "谢谢惠顾"};
    return MakeProgram(kTexts[k], {static_cast<std::uint8_t>(k % 4), 3, 1, 2},
                       static_cast<std::uint8_t>(k % 5));
}

class ScreenUnplugged : public WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        // The screen answers the first two programs, then its line goes dead.
        FaultPlan unplug;
        unplug.hangUpAfter = 2;
        link = std::make_unique<ScreenLink>(unplug);
        ASSERT_TRUE(link->control);
        control.forwardTo = link->control.get();
        CBarScreenDlg& w = Open();
        w.m_nScreenNo = 0;
        w.m_nCommPort = 1;
        w.m_nWidth = 192;
        for (int k = 0; k < kPrograms; ++k)
            w.m_slots[k] = Program(k);
        w.RebuildList(0, 1);
        w.m_bModified = 0;
        QObject::connect(&w, &QWidget::windowTitleChanged,
                         [this](const QString& t) { titles << t; });
    }
    void TearDown() override { dlg.reset(); }

    std::unique_ptr<ScreenLink> link;
    QStringList titles;
};

} // namespace

TEST_F(ScreenUnplugged, NextSendAllCompletesOnceTheScreenIsBack) {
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
    EXPECT_TRUE(link->line->Closed());
    ASSERT_EQ(prompt.shown.size(), 2u);
    EXPECT_EQ(prompt.shown[0].text, "发送节目003失败, 继续下面的发送吗?");
    EXPECT_EQ(prompt.shown[1].text, "发送节目004失败, 继续下面的发送吗?");
    EXPECT_NE(link->control->LastError(), "");
    EXPECT_FALSE(link->control->IsPortOpen());
    EXPECT_EQ(titles.back(), "60% 已发送") << "a stopped run keeps its progress";

    // A new screen, with nothing stored, where the old one was.
    link->Replug();
    prompt.shown.clear();
    titles.clear();
    control.log.clear();
    window_run::Issue(w, res::kCmdSendAll);
    ASSERT_TRUE(window_run::RunUntilIdle(w));

    QStringList shown;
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
            const ProgramRecord sent = program_image::AsReceived(w.m_slots[k]);
            EXPECT_EQ(std::memcmp(&s.programs[k], &sent, sizeof sent), 0) << k;
        }
        EXPECT_EQ(s.count, kPrograms);
        EXPECT_EQ(s.width, 192);
    });
    EXPECT_EQ(std::memcmp(before.data(), w.m_slots, sizeof w.m_slots), 0);
    EXPECT_EQ(w.m_bModified, 0);
}
