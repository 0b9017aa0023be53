#pragma once

#include "platform/UserPrompt.h"

class QWidget;

// The real answers: QMessageBox and QFileDialog, owned by the given window.
class CQtUserPrompt : public IUserPrompt {
public:
    explicit CQtUserPrompt(QWidget* owner = nullptr) : m_owner(owner) {}
    void SetOwner(QWidget* owner) { m_owner = owner; }
    PromptReply Ask(const Prompt& prompt) override;

private:
    QWidget* m_owner;
};
