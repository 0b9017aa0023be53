// The schedule format: its mistakes, line by line and as a file, and what is due when, on a
// clock of the test's own in a zone with daylight-saving time.
#include "tools/ScheduleDue.h"
#include "tools/ScheduleFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using schedule::Due;

// For texts that have to be sound: a mistake fails the test with the first one's wording, but the
// schedule is still returned and the test goes on.
schedule::Schedule Parsed(const QString& text) {
    std::vector<schedule::Mistake> mistakes;
    const schedule::Schedule s = schedule::Parse(text, mistakes);
    EXPECT_TRUE(mistakes.empty()) << text.toStdString() << ": "
                                  << (mistakes.empty() ? "" : mistakes[0].what.toStdString());
    return s;
}

// Returns void because the ASSERT macros leave a function with a bare return. Existing contents
// are replaced, so a test can write the same path for each case.
void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

const QTimeZone kBerlin("Europe/Berlin");

// fromString reads the text as the host's local time, so its date and time are taken out and put
// together again in Berlin. The result does not carry the host's zone.
QDateTime Berlin(const char* wall) {
    const QDateTime t = QDateTime::fromString(QString::fromLatin1(wall), "yyyy-MM-dd HH:mm");
    return QDateTime(t.date(), t.time(), kBerlin);
}

// "2027-03-28 03:00 +02:00": a moment as Berlin's wall clock reads it.
QString Wall(const QDateTime& at) {
    const QDateTime local = at.toTimeZone(kBerlin);
    // In minutes: 7200 seconds give 120, printed as +02:00. The sign is printed apart and the
    // digits come from the absolute value. The offset is what tells autumn's two 02:30s from each
    // other.
    const int offset = local.offsetFromUtc() / 60;
    return local.toString("yyyy-MM-dd HH:mm ") +
           QString::asprintf("%c%02d:%02d", offset < 0 ? '-' : '+', std::abs(offset) / 60,
                             std::abs(offset) % 60);
}

} // namespace

TEST(Schedule, EveryMistakeOfFormIsNamedByItsLine) {
    struct Case {
        const char* line;
        const char* said; // the start of the mistake; null: no mistake
    };
    // The sound lines mark the edges of what is allowed: a range of days may wrap round the week
    // (fri-mon), a window may cross midnight, and 24:00 may end a window. As a start 24:00 is
    // refused, and so is a window whose start and end are equal.
    const Case cases[] = {
        {"mon-fri 08:00-18:00 营业.qsd", nullptr},
        {"sat,sun 22:00-02:00 夜间.qsd from 2027-01-20 to 2027-02-05 priority 2  # 周末", nullptr},
        {"fri-mon 00:00-24:00 a.qsd", nullptr},
        {"daily 23:30-00:30 a.qsd", nullptr},
        {"mon-fri 08:00-25:00 a.qsd", "时间段 \"08:00-25:00\" 不对"},
        {"mon-fri 24:00-08:00 a.qsd", "时间段 \"24:00-08:00\" 不对"},
        {"mon-fri 08:60-09:00 a.qsd", "时间段 \"08:60-09:00\" 不对"},
        {"mon-fri 8-9 a.qsd", "时间段 \"8-9\" 不对"},
        {"mon-fri 08:00-08:00 a.qsd", "时间段 \"08:00-08:00\" 开始和结束一样"},
        {"mon-fry 08:00-09:00 a.qsd", "日子 \"mon-fry\" 不对"},
        {"mon-fri 08:00-09:00", "一行要有日子、时间段和节目表"},
        {"mon 08:00-09:00 a.qsd from 2027-02-30", "日期 \"2027-02-30\" 不对"},
        {"mon 08:00-09:00 a.qsd from 2027-02-05 to 2027-01-20", "结束日期 (to) 在开始日期"},
        {"mon 08:00-09:00 a.qsd priority 0", "优先级 \"0\" 不对"},
        {"mon 08:00-09:00 a.qsd priority", "\"priority\" 后面缺少值"},
        {"mon 08:00-09:00 a.qsd until 2027-01-01", "不认识 \"until\""},
        {"default =", "默认节目表 \"\" 不对"},
    };
    for (const Case& c : cases) {
        std::vector<schedule::Mistake> mistakes;
        const QString text = QString::fromUtf8("# 时间表\n\n") + QString::fromUtf8(c.line);
        const schedule::Schedule s = schedule::Parse(text, mistakes);
        if (!c.said) {
            EXPECT_TRUE(mistakes.empty()) << c.line << ": " << mistakes[0].what.toStdString();
            EXPECT_EQ(s.entries.size(), 1u) << c.line;
            continue;
        }
        // One faulty line gives exactly one mistake and leaves no entry behind, so a half-read
        // line cannot take part in the schedule.
        ASSERT_EQ(mistakes.size(), 1u) << c.line;
        EXPECT_EQ(mistakes[0].line, 3) << c.line;
        // Just the beginning is compared, which leaves the rest of the wording free to change.
        EXPECT_TRUE(mistakes[0].what.startsWith(QString::fromUtf8(c.said)))
            << c.line << ": " << mistakes[0].what.toStdString();
        EXPECT_TRUE(s.entries.empty()) << c.line;
    }
}

TEST(Schedule, AFileIsCheckedForListsOverlapsAndItsSize) {
    QTemporaryDir dir;
    const QDir folder(dir.path());
    ASSERT_TRUE(folder.mkdir("lists"));
    // The names in the schedule are found relative to the folder of plan.txt, also in a folder
    // below it. These files hold nothing but the word "list", and the sound schedule still passes
    // with them.
    for (const char* list : {"营业.qsd", "平时.qsd", "lists/午餐.qsd"})
        WriteFile(folder.filePath(QString::fromUtf8(list)), "list");
    const QString path = folder.filePath("plan.txt");

    struct Case {
        const char* what;
        QByteArray text;
        std::vector<int> lines; // of the mistakes, in order; 0 the file
    };
    // An overlap is reported at the later of the two lines. The sound schedule has lunch inside
    // the opening hours, which is allowed because its priority differs. Its Friday night entry
    // last starts on 29 January 2027 and ends on Saturday the 30th, while the Saturday entry first
    // runs on 6 February, so their hours cross but their days do not. In the case of days neither
    // runs, both ranges hold 20 to 23 January, Wednesday to Saturday, and both entries are for
    // Mondays.
    const Case cases[] = {
        {"a sound schedule",
         "default = 平时.qsd\n"
         "mon-fri 08:00-18:00 营业.qsd\n"
         "mon-fri 11:30-13:30 lists/午餐.qsd priority 2\n"
         "sat,sun 10:00-16:00 营业.qsd\n"
         "fri 22:00-02:00 营业.qsd from 2027-01-01 to 2027-01-31\n"
         "sat 01:00-03:00 营业.qsd from 2027-02-01\n",
         {}},
        {"an unknown list, entry and default",
         "default = 没有.qsd\nmon 08:00-09:00 也没有.qsd\n",
         {1, 2}},
        {"overlap at one priority",
         "mon-fri 08:00-18:00 营业.qsd\nwed 17:00-19:00 平时.qsd\n",
         {2}},
        {"overlap across midnight", "sun 22:00-02:00 营业.qsd\nmon 01:00-03:00 平时.qsd\n", {2}},
        {"overlap in a date range of both",
         "mon 08:00-09:00 营业.qsd from 2027-01-01 to 2027-01-31\n"
         "mon 08:30-10:00 平时.qsd from 2027-01-25\n",
         {2}},
        {"date ranges that do not meet",
         "mon 08:00-09:00 营业.qsd to 2027-01-24\nmon 08:30-10:00 平时.qsd from 2027-01-25\n",
         {}},
        {"date ranges that meet only on days neither runs",
         "mon 08:00-09:00 营业.qsd from 2027-01-20 to 2027-01-24\n"
         "mon 08:30-10:00 平时.qsd from 2027-01-19 to 2027-01-23\n",
         {}},
        {"an empty file", "", {0}},
        {"only comments", "# nothing yet\n\n", {0}},
        {"not UTF-8", "default = \xff.qsd\n", {0}},
        {"a 25:00 among sound lines", "default = 平时.qsd\nmon 08:00-25:00 营业.qsd\n", {2}},
    };
    for (const Case& c : cases) {
        WriteFile(path, c.text);
        const schedule::FileCheck check = schedule::ReadFile(path);
        std::vector<int> lines;
        for (const schedule::Mistake& m : check.mistakes)
            lines.push_back(m.line);
        // The whole list is compared, so an extra mistake, a missing one or another order fails
        // too.
        EXPECT_EQ(lines, c.lines) << c.what
                                  << (check.mistakes.empty()
                                          ? ""
                                          : ": " + check.mistakes[0].what.toStdString());
    }

    // Ten megabytes are refused unread.
    QByteArray large = "default = 平时.qsd\n";
    // 10 << 20 is 10,485,760 bytes. They form one comment line after a sound default, so the size
    // is the sole ground for refusal.
    large += QByteArray(10 << 20, '#');
    WriteFile(path, large);
    const schedule::FileCheck check = schedule::ReadFile(path);
    ASSERT_EQ(check.mistakes.size(), 1u);
    EXPECT_EQ(check.mistakes[0].line, 0);
    EXPECT_TRUE(check.mistakes[0].what.startsWith(QString::fromUtf8("文件太大")));
    // A file that does not exist is reported as a mistake and does not pass as an empty schedule.
    EXPECT_FALSE(schedule::ReadFile(folder.filePath("none.txt")).mistakes.empty());

    // More entries than any site needs are refused at the first too many, before the pairs
    // of them are checked.
    QByteArray many;
    // The <= writes one entry more than the limit. The entries are all alike and so overlap one
    // another: had the pairs been compared, there would be many mistakes instead of the single one
    // expected below.
    for (std::size_t k = 0; k <= schedule::kMaxEntries; ++k)
        many += "mon 08:00-09:00 营业.qsd from 2027-01-01 to 2027-01-01\n";
    WriteFile(path, many);
    const schedule::FileCheck tooMany = schedule::ReadFile(path);
    ASSERT_EQ(tooMany.mistakes.size(), 1u);
    // With one entry a line and nothing before them, the first entry over the limit stands on line
    // kMaxEntries + 1.
    EXPECT_EQ(tooMany.mistakes[0].line, int(schedule::kMaxEntries) + 1);
}

TEST(Schedule, WhatIsDueAndWhenItChanges) {
    // The numbers at the right are the lines of the text, which the Due values below repeat to say
    // which entry is meant.
    const schedule::Schedule s = Parsed(QString::fromUtf8(
        "default = 平时.qsd\n"                                                  // 1
        "mon-fri 08:00-18:00 营业.qsd\n"                                        // 2
        "mon-fri 11:30-13:30 午餐.qsd priority 2\n"                             // 3
        "fri,sat 22:00-02:00 夜间.qsd\n"                                        // 4
        "daily 09:00-17:00 活动.qsd from 2027-01-20 to 2027-01-22 priority 3\n" // 5
        "sun 02:30-03:30 夜班.qsd\n"));                                         // 6
    const Due byDefault{"平时.qsd", 0};
    const Due open{"营业.qsd", 2};
    const Due lunch{"午餐.qsd", 3};
    const Due night{"夜间.qsd", 4};
    const Due campaign{"活动.qsd", 5};
    const Due early{"夜班.qsd", 6};
    struct Case {
        const char* what;
        const char* at; // Berlin's wall clock
        Due now;
        const char* nextAt; // Berlin's wall clock, with its offset
        Due next;
    };
    // A window holds its first minute but not its end: at 17:59 the shop's list is due, at 18:00
    // the default. 4 January 2027 is a Monday. A change hidden under a higher priority is passed
    // over: on the 20th at 12:00 the next one is the campaign's end at 17:00, not lunch's at
    // 13:30. On the 19th at 20:00 it is the 08:00 opening of the 20th, an hour before the campaign
    // begins. In spring the night's end at 02:00 and the start at 02:30 fall on the same moment,
    // so no default comes between.
    const Case cases[] = {
        {"a window's first minute", "2027-01-04 08:00", open, "2027-01-04 11:30 +01:00", lunch},
        {"its last minute", "2027-01-04 17:59", open, "2027-01-04 18:00 +01:00", byDefault},
        {"its end", "2027-01-04 18:00", byDefault, "2027-01-05 08:00 +01:00", open},
        {"a priority entry within another", "2027-01-04 12:00", lunch, "2027-01-04 13:30 +01:00",
         open},
        {"before midnight, across it", "2027-01-08 23:00", night, "2027-01-09 02:00 +01:00",
         byDefault},
        {"after midnight, the day after its start", "2027-01-09 01:00", night,
         "2027-01-09 02:00 +01:00", byDefault},
        {"not the morning after a day it does not start on", "2027-01-08 01:00", byDefault,
         "2027-01-08 08:00 +01:00", open},
        {"Saturday night reaches into Sunday", "2027-01-10 01:00", night, "2027-01-10 02:00 +01:00",
         byDefault},
        {"a weekend's default until Monday", "2027-01-10 12:00", byDefault,
         "2027-01-11 08:00 +01:00", open},
        {"a date range before it starts", "2027-01-19 12:00", lunch, "2027-01-19 13:30 +01:00",
         open},
        {"the next change is the range's start", "2027-01-19 20:00", byDefault,
         "2027-01-20 08:00 +01:00", open},
        {"in the range, over every other", "2027-01-20 12:00", campaign, "2027-01-20 17:00 +01:00",
         open},
        {"its last day", "2027-01-22 16:59", campaign, "2027-01-22 17:00 +01:00", open},
        {"a range that has ended", "2027-01-23 12:00", byDefault, "2027-01-23 22:00 +01:00", night},
        // Spring: 2027-03-28 02:00 +01:00 is 03:00 +02:00; the window of 02:30 starts then.
        {"spring: before the skipped hour", "2027-03-28 01:00", night, "2027-03-28 03:00 +02:00",
         early},
        {"spring: the window's end keeps the wall clock", "2027-03-28 03:10", early,
         "2027-03-28 03:30 +02:00", byDefault},
    };
    for (const Case& c : cases) {
        const schedule::Outlook o = schedule::Look(s, Berlin(c.at), kBerlin);
        EXPECT_EQ(o.now, c.now) << c.what << ": " << o.now.list.toStdString();
        // Compared as text with the offset, so a right wall time on the wrong side of a clock
        // change fails.
        EXPECT_EQ(Wall(o.nextAt), QString::fromLatin1(c.nextAt)) << c.what;
        EXPECT_EQ(o.next, c.next) << c.what << ": " << o.next.list.toStdString();
    }

    // Autumn: 2027-10-31 03:00 +02:00 is 02:00 +01:00, and 02:30-03:30 comes twice.
    struct Autumn {
        const char* what;
        QTime utc;
        Due now;
        const char* nextAt;
        Due next;
    };
    // Given in UTC because a wall time between 02:00 and 03:00 would name two moments here. 00:45
    // UTC is 02:45 +02:00, inside the window; at 01:00 UTC the clock reads 02:00 again and the
    // window is left after half an hour. 01:15 UTC is 02:15 +01:00, and the window opens a second
    // time at 02:30.
    const Autumn autumn[] = {
        {"before the first 02:30", QTime(0, 10), byDefault, "2027-10-31 02:30 +02:00", early},
        {"the clock goes back out of the window", QTime(0, 45), early, "2027-10-31 02:00 +01:00",
         byDefault},
        {"the second 02:30 starts it again", QTime(1, 15), byDefault, "2027-10-31 02:30 +01:00",
         early},
    };
    for (const Autumn& c : autumn) {
        const schedule::Outlook o =
            schedule::Look(s, QDateTime(QDate(2027, 10, 31), c.utc, Qt::UTC), kBerlin);
        EXPECT_EQ(o.now, c.now) << c.what << ": " << o.now.list.toStdString();
        EXPECT_EQ(Wall(o.nextAt), QString::fromLatin1(c.nextAt)) << c.what;
        EXPECT_EQ(o.next, c.next) << c.what << ": " << o.next.list.toStdString();
    }

    // A wall time as a person gives it: the hour skipped in spring is an hour later, the hour
    // repeated in autumn its first time.
    EXPECT_EQ(Wall(schedule::AtWallTime(QDate(2027, 3, 28), QTime(2, 30), kBerlin)),
              "2027-03-28 03:30 +02:00");
    EXPECT_EQ(Wall(schedule::AtWallTime(QDate(2027, 10, 31), QTime(2, 30), kBerlin)),
              "2027-10-31 02:30 +02:00");
    // An ordinary day, where the wall time is kept as given.
    EXPECT_EQ(Wall(schedule::AtWallTime(QDate(2027, 1, 4), QTime(8, 0), kBerlin)),
              "2027-01-04 08:00 +01:00");

    // A schedule of a default alone never changes; one with nothing at all has nothing due.
    EXPECT_FALSE(schedule::Look(Parsed("default = a.qsd"), Berlin("2027-01-04 08:00"), kBerlin)
                     .nextAt.isValid());
    // At 10:00 the one window has closed and no default takes over, so the result is an empty Due.
    EXPECT_EQ(
        schedule::Look(Parsed("mon 08:00-09:00 a.qsd"), Berlin("2027-01-04 10:00"), kBerlin).now,
        Due{});
}
