#include "platform/widgets/QtUserPrompt.h"
#include "support/ModalWindow.h"
#include "support/UserInput.h"

#include <QMessageBox>
#include <QPushButton>

#include <gtest/gtest.h>

// A Windows box with Yes and No has no Escape answer: a stray Escape must not answer a
// question such as whether to go on sending. A failure's OK box still ends with Escape.
TEST(QuestionBox, EscapeDoesNotAnswerAQuestion) {
    CQtUserPrompt prompt;
    bool openAfterEscape = false;
    WhenOnTop<QMessageBox>([&](QMessageBox* box) {
        input::Key(box->focusWidget() ? box->focusWidget() : box, Qt::Key_Escape);
        openAfterEscape = box->isVisible() && box->result() == 0;
        box->button(QMessageBox::Yes)->click();
    });
    EXPECT_TRUE(AskYesNo(prompt, "继续下面的发送吗?", "发送"));
    EXPECT_TRUE(openAfterEscape);

    bool closedByEscape = false;
    WhenOnTop<QMessageBox>([&](QMessageBox* box) {
        input::Key(box->focusWidget() ? box->focusWidget() : box, Qt::Key_Escape);
        closedByEscape = box->result() == QMessageBox::Ok;
        if (!closedByEscape)
            box->button(QMessageBox::Ok)->click();
    });
    ShowFailure(prompt, "失败!", "发送");
    EXPECT_TRUE(closedByEscape);
}
