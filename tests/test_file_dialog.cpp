#include "platform/widgets/QtUserPrompt.h"
#include "support/ModalWindow.h"
#include "support/QtPrinters.h"

#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <sys/inotify.h>
#include <unistd.h>

namespace {

constexpr char kOpenFilter[] = "VovAve file(*.QSD)|*.qsd|所有文件|*.*||";
constexpr char kSaveFilter[] = "条屏数据文件(*.QSD)|*.qsd|所有文件|*.*||";

QStringList FilterTexts(QFileDialog* d) {
    auto* combo = d->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    QStringList out;
    for (int i = 0; combo && i < combo->count(); ++i)
        out << combo->itemText(i);
    return out;
}

void ChooseFilter(QFileDialog* d, int index) {
    auto* combo = d->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    combo->setCurrentIndex(index);
    emit combo->activated(index); // as the user's choice does
}

QLineEdit* NameEdit(QFileDialog* d) {
    return d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
}

// The names the dialog lists in its folder, once the file system model has loaded them.
QStringList Listed(QFileDialog* d) {
    auto* view = d->findChild<QListView*>(QStringLiteral("listView"));
    QStringList names;
    // The model reads the folder on a thread of its own: wait for its rows by the clock, not by
    // a count of passes, which a loaded machine runs through before the first row comes.
    QTimer wake; // the wait below returns at least this often
    wake.start(20);
    const QDeadlineTimer deadline(10000);
    while (names.isEmpty() && !deadline.hasExpired()) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        const QModelIndex root = view->rootIndex();
        for (int r = 0; r < view->model()->rowCount(root); ++r)
            names << view->model()->index(r, 0, root).data().toString();
        if (names.isEmpty())
            QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    names.sort();
    return names;
}

class FileDialog : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"a.QSD", "b.qsd", "c.txt", "README"}) {
            QFile f(dir.filePath(name));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
    }
    QTemporaryDir dir;
    CQtUserPrompt prompt;
};

} // namespace

TEST_F(FileDialog, OpenShowsTheFilterTextsAndFindsExtensionsInBothCases) {
    QStringList filters, qsdFiles, allFiles;
    QString folder, name;
    WhenOnTop<QFileDialog>([&](QFileDialog* d) {
        filters = FilterTexts(d);
        folder = d->directory().path();
        name = NameEdit(d)->text();
        qsdFiles = Listed(d);
        ChooseFilter(d, 1);
        allFiles = Listed(d);
        NameEdit(d)->setText(QStringLiteral("b.qsd"));
        QMetaObject::invokeMethod(d, "accept", Qt::QueuedConnection);
    });
    const QString path = prompt.Ask({Prompt::OpenFile, kOpenFilter, {}, dir.path(), {}}).path;
    EXPECT_EQ(filters, QStringList({"VovAve file(*.QSD)", "所有文件"}));
    EXPECT_EQ(folder, dir.path());
    EXPECT_EQ(name, "");
    EXPECT_EQ(qsdFiles, QStringList({"a.QSD", "b.qsd"}));
    EXPECT_EQ(allFiles, QStringList({"README", "a.QSD", "b.qsd", "c.txt"}));
    EXPECT_EQ(path, dir.filePath("b.qsd"));
}

TEST_F(FileDialog, SaveStartsWithTheNameAndAddsNoExtension) {
    QStringList filters;
    QString folder, name, afterSwitching;
    WhenOnTop<QFileDialog>([&](QFileDialog* d) {
        filters = FilterTexts(d);
        folder = d->directory().path();
        name = NameEdit(d)->text();
        ChooseFilter(d, 1);
        ChooseFilter(d, 0);
        afterSwitching = NameEdit(d)->text();
        NameEdit(d)->setText(QStringLiteral("shows"));
        QMetaObject::invokeMethod(d, "accept", Qt::QueuedConnection);
    });
    const QString path =
        prompt.Ask({Prompt::SaveFile, kSaveFilter, {}, dir.path(), dir.filePath("noname.QSD")})
            .path;
    EXPECT_EQ(filters, QStringList({"条屏数据文件(*.QSD)", "所有文件"}));
    EXPECT_EQ(folder, dir.path());
    EXPECT_EQ(name, "noname.QSD");
    // Qt's own dialog puts the filter's extension on a typed one; it must stay a plain name.
    EXPECT_EQ(afterSwitching.toLower(), "noname.qsd");
    EXPECT_EQ(path, dir.filePath("shows"));
}

TEST_F(FileDialog, SaveAsksBeforeReplacingAFile) {
    QString question;
    WhenOnTop<QFileDialog>([&](QFileDialog* d) {
        NameEdit(d)->setText(QStringLiteral("b.qsd"));
        WhenOnTop<QMessageBox>([&](QMessageBox* box) {
            question = box->text();
            box->button(QMessageBox::No)->click();
            // Still choosing: the dialog stays, and is then cancelled.
            WhenOnTop<QFileDialog>([](QFileDialog* again) { again->reject(); });
        });
        QMetaObject::invokeMethod(d, "accept", Qt::QueuedConnection);
    });
    const QString path =
        prompt.Ask({Prompt::SaveFile, kSaveFilter, {}, dir.path(), dir.filePath("noname.QSD")})
            .path;
    EXPECT_TRUE(question.contains("b.qsd")) << question.toStdString();
    EXPECT_EQ(path, "");
}

// Drawing the list reads no file: in /proc a read of kmsg blocks for good, and Qt's own look
// at each file for its icon and type would hang the program with it.
TEST_F(FileDialog, ListsAFolderWithoutReadingItsFiles) {
    if (geteuid() != 0)
        GTEST_SKIP() << "only root may read /proc/kmsg, the file whose reading blocks";
    if (!QFileInfo::exists(QStringLiteral("/proc/kmsg")))
        GTEST_SKIP() << "no /proc/kmsg";
    // A hang is reported as such rather than waited out.
    std::signal(SIGALRM, [](int) {
        constexpr char kHung[] = "the file dialog hung on a file in /proc\n";
        (void)!write(2, kHung, sizeof kHung - 1);
        _exit(1);
    });
    alarm(60);
    QString kmsgType;
    WhenOnTop<QFileDialog>([&](QFileDialog* d) {
        ChooseFilter(d, 1);
        EXPECT_TRUE(Listed(d).contains("kmsg"));
        auto* model = d->findChild<QFileSystemModel*>();
        kmsgType = model->type(model->index(QStringLiteral("/proc/kmsg")));
        d->reject();
    });
    prompt.Ask({Prompt::OpenFile, kOpenFilter, {}, QStringLiteral("/proc"), {}});
    alarm(0);
    std::signal(SIGALRM, SIG_DFL);
    EXPECT_FALSE(kmsgType.isEmpty()) << "its type is found from its name";
}

// The same anywhere, without root: the dialog opens none of the files it lists (inotify
// reports every open in the folder), also those whose names leave their type open.
TEST_F(FileDialog, OpensNoFileItLists) {
    for (const char* name : {"notes", "data.1"}) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\necho\n");
    }
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, QFile::encodeName(dir.path()).constData(), IN_OPEN), 0);
    QStringList types;
    WhenOnTop<QFileDialog>([&](QFileDialog* d) {
        ChooseFilter(d, 1);
        auto* model = d->findChild<QFileSystemModel*>();
        for (const QString& name : Listed(d))
            types << model->type(model->index(dir.filePath(name)));
        d->reject();
    });
    prompt.Ask({Prompt::OpenFile, kOpenFilter, {}, dir.path(), {}});

    QStringList opened;
    alignas(inotify_event) char events[4096];
    for (ssize_t got; (got = read(watch, events, sizeof events)) > 0;) {
        for (char* at = events; at < events + got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(at);
            if (event->len > 0) // a file in the folder; the folder itself has no name
                opened << QString::fromUtf8(event->name);
            at += sizeof(inotify_event) + event->len;
        }
    }
    close(watch);
    EXPECT_EQ(types.size(), 6);
    EXPECT_FALSE(types.contains(QString())) << "every file has its type";
    EXPECT_EQ(opened, QStringList());
}

// Under any locale the list speaks Chinese, as the rest of the program does: the columns,
// a folder's type, the files' types, sizes and dates.
TEST_F(FileDialog, ListsInChinese) {
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("sub")));
    {
        QFile f(dir.filePath("c.txt"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(5000, 'x'));
    }
    QStringList headers;
    QMap<QString, QStringList> rows; // name: size, type, date
    WhenOnTop<QFileDialog>([&](QFileDialog* d) {
        ChooseFilter(d, 1);
        Listed(d);
        auto* tree = d->findChild<QTreeView*>(QStringLiteral("treeView"));
        const QAbstractItemModel* model = tree->model();
        for (int c = 0; c < 4; ++c)
            headers << model->headerData(c, Qt::Horizontal).toString();
        const QModelIndex root = tree->rootIndex();
        for (int r = 0; r < model->rowCount(root); ++r)
            for (int c = 1; c < 4; ++c)
                rows[model->index(r, 0, root).data().toString()]
                    << model->index(r, c, root).data().toString();
        d->reject();
    });
    prompt.Ask({Prompt::OpenFile, kOpenFilter, {}, dir.path(), {}});
    EXPECT_EQ(headers, QStringList({"名称", "体积", "类型", "修改日期"}));
    ASSERT_EQ(rows.size(), 5);
    EXPECT_EQ(rows["sub"][1], "文件夹");
    EXPECT_EQ(rows["c.txt"][0], "4.88 kB");
    EXPECT_EQ(rows["c.txt"][1], "纯文本文档");
    EXPECT_EQ(rows["a.QSD"][0], "0 字节");
    const QRegularExpression chineseDate(R"(^\d{4}/\d{1,2}/\d{1,2} \d{1,2}:\d{2}$)");
    for (auto row = rows.cbegin(); row != rows.cend(); ++row)
        EXPECT_TRUE(chineseDate.match(row.value()[2]).hasMatch())
            << row.key().toStdString() << ": " << row.value()[2].toStdString();
    // What Qt writes under the C locale.
    const QRegularExpression latin("Folder|[Uu]nknown|KiB|bytes|document");
    for (auto row = rows.cbegin(); row != rows.cend(); ++row)
        EXPECT_FALSE(latin.match(row.value().join(' ')).hasMatch())
            << row.key().toStdString() << ": " << row.value().join(" | ").toStdString();
}
