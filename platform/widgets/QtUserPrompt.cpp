#include "platform/widgets/QtUserPrompt.h"

#include "platform/widgets/FileColumns.h"
#include "platform/widgets/FileFilter.h"
#include "platform/widgets/NameIconProvider.h"

#include <QDir>
#include <QFileDialog>
#include <QKeyEvent>
#include <QMessageBox>

namespace {

// A question with Yes and No. Qt's box answers Escape with No; a Windows one has no Escape
// answer, so that a stray key cannot answer for the user.
class QuestionBox : public QMessageBox {
public:
    QuestionBox(const Prompt& p, QWidget* owner)
        : QMessageBox(QMessageBox::Question, p.caption, p.text, QMessageBox::Yes | QMessageBox::No,
                      owner) {}

protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (!event->matches(QKeySequence::Cancel))
            QMessageBox::keyPressEvent(event);
    }
};

QString RunFileDialog(QWidget* owner, const Prompt& p) {
    CNameIconProvider icons; // outlives the dialog that uses it
    QFileDialog dialog(owner);
    // Qt's own dialog, the one that takes a proxy model.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setProxyModel(new CFileColumns(&dialog)); // the dialog's child
    dialog.setIconProvider(&icons);
    dialog.setNameFilters(ToQtNameFilters(p.text));
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    // Patterns match in both letter cases, as on the file systems the filters come from.
    dialog.setFilter(dialog.filter() & ~QDir::CaseSensitive);
    dialog.setDirectory(p.folder);
    dialog.setDefaultSuffix(QString());
    if (p.kind == Prompt::SaveFile) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        // Asks before replacing an existing file.
        dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
        if (!p.name.isEmpty())
            dialog.selectFile(p.name);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::AnyFile);
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

} // namespace

PromptReply CQtUserPrompt::Ask(const Prompt& p) {
    PromptReply reply;
    switch (p.kind) {
    case Prompt::Question: {
        QuestionBox box(p, m_owner);
        reply.yes = box.exec() == QMessageBox::Yes;
        break;
    }
    case Prompt::Failure: {
        QMessageBox box(QMessageBox::Critical, p.caption, p.text, QMessageBox::Ok, m_owner);
        box.exec();
        break;
    }
    case Prompt::OpenFile:
    case Prompt::SaveFile:
        reply.path = RunFileDialog(m_owner, p);
        break;
    }
    return reply;
}
