// barscreen-cli schedule check and show: the file and line of each mistake, what is due.
#include "support/CliRun.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Runs the schedule check and schedule show commands of the command-line program on small plan
// files and compares exit status and text. SetUp puts two empty programme lists in a temporary
// directory, Plan writes the timetable beside them, and each test hands that path to the runner.
// Both tests share one plan path, so a later Plan call replaces what an earlier one wrote.
class CliSchedule : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* list : {"营业.qsd", "平时.qsd"}) {
            QFile f(QDir(dir.path()).filePath(QString::fromUtf8(list)));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        // The expected output names CET, so the zone can't be left to the machine running the
        // test.
        cli.env.insert("TZ", "Europe/Berlin");
    }
    QString Plan(const QByteArray& text) {
        const QString path = QDir(dir.path()).filePath("plan.txt");
        QFile f(path);
        // EXPECT, because ASSERT returns without a value and so won't compile in a function
        // returning QString.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        return path;
    }

    QTemporaryDir dir;
    CliRunner cli{BARSCREEN_CLI};
};

} // namespace

TEST_F(CliSchedule, CheckNamesTheFileAndLineOfEveryMistake) {
    const QString plan = Plan("default = 平时.qsd\n"
                              "mon-fri 08:00-25:00 营业.qsd\n"
                              "sat 10:00-12:00 没有.qsd\n"
                              "sat 11:00-13:00 营业.qsd\n");
    const CliResult r = cli.Run({"schedule", "check", plan});
    EXPECT_EQ(r.status, 2);
    const QStringList lines = r.err.trimmed().split('\n');
    // Stops here on a wrong count, since the checks below index three lines.
    ASSERT_EQ(lines.size(), 3) << r.err.toStdString();
    EXPECT_TRUE(lines[0].startsWith("barscreen-cli: " + plan + ":2: 时间段 \"08:00-25:00\" 不对"))
        << lines[0].toStdString();
    EXPECT_TRUE(lines[1].startsWith("barscreen-cli: " + plan + ":3: 找不到节目表 \"没有.qsd\""))
        << lines[1].toStdString();
    EXPECT_TRUE(lines[2].startsWith("barscreen-cli: " + plan + ":4: 和第 3 行的时间重叠"))
        << lines[2].toStdString();

    // Plan empties the same file, so the old path in plan still matches the message.
    const CliResult empty = cli.Run({"schedule", "check", Plan("")});
    EXPECT_EQ(empty.status, 2);
    EXPECT_TRUE(empty.err.startsWith("barscreen-cli: " + plan + ": 时间表是空的"))
        << empty.err.toStdString();

    const CliResult fine =
        cli.Run({"schedule", "check", Plan("default = 平时.qsd\nmon-fri 08:00-18:00 营业.qsd\n")});
    EXPECT_EQ(fine.status, 0) << fine.err.toStdString();
    // The default line isn't counted among the entries, hence 1.
    EXPECT_EQ(QString::fromUtf8(fine.out), plan + ": 没有错误 (1 个条目, 有默认节目表)。\n");
}

TEST_F(CliSchedule, ShowTellsWhatIsDueAndWhatComesNext) {
    const QString plan = Plan("default = 平时.qsd\nmon-fri 08:00-18:00 营业.qsd\n");
    CliResult r = cli.Run({"schedule", "show", plan, "--at", "2027-01-08 17:00:00"});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(QString::fromUtf8(r.out), "现在 2027-01-08 17:00:00 CET: 营业.qsd (第 2 行)\n"
                                        "然后 2027-01-08 18:00:00 CET 起: 平时.qsd (默认)\n");

    // Without --at the answer depends on the clock, so only its first word is checked.
    r = cli.Run({"schedule", "show", plan});
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_TRUE(QString::fromUtf8(r.out).startsWith("现在 ")) << r.out.toStdString();

    struct Case {
        QStringList arguments;
        int status;
        QString said;
    };
    // A wrong command line gives 1, a timetable that can't be read gives 2. February 30 has the
    // right form but is no real date.
    const Case cases[] = {
        {{"schedule", "show", plan, "--at", "2027-02-30 08:00:00"},
         1,
         "选项 --at 的值 \"2027-02-30 08:00:00\" 不对"},
        {{"schedule", "check", plan, "--at", "2027-01-08 08:00:00"},
         1,
         "--at 只用于 schedule show。"},
        {{"schedule", "publish", plan}, 1, "缺少选项 --broker (命令 schedule publish)。"},
        {{"schedule", "run", plan}, 1, "schedule 后面要 check、show 或 publish, 不是 \"run\"。"},
        {{"schedule", "show"}, 1, "schedule show 后面要时间表文件。"},
        {{"schedule", "show", plan + ".none"}, 2, plan + ".none: 读不了"},
    };
    for (const Case& c : cases) {
        const CliResult e = cli.Run(c.arguments);
        EXPECT_EQ(e.status, c.status) << c.arguments.join(' ').toStdString();
        EXPECT_TRUE(e.err.startsWith("barscreen-cli: " + c.said))
            << c.arguments.join(' ').toStdString() << ": " << e.err.toStdString();
    }
}
