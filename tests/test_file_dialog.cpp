#include "platform/QtUserPrompt.h"
#include "support/ModalWindow.h"
#include "support/QtPrinters.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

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
    for (int tries = 0; tries < 100 && names.isEmpty(); ++tries) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        const QModelIndex root = view->rootIndex();
        for (int r = 0; r < view->model()->rowCount(root); ++r)
            names << view->model()->index(r, 0, root).data().toString();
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
