#pragma once

#include <QString>

// Everything the logic asks of the user goes through this one method, so that tests can
// answer instead of a person: questions (question icon, Yes / No), failures (stop icon, OK)
// and the open and save file dialogs.
struct Prompt {
    enum Kind { Question, Failure, OpenFile, SaveFile };
    Kind kind;
    QString text;    // message text; for the file dialogs the filter, in the one-string form
    QString caption; // box caption; empty for the file dialogs
    QString folder;  // file dialogs: where they start
    QString name;    // save dialog: initial file name
};

struct PromptReply {
    bool yes = false; // Question: Yes pressed
    QString path;     // file dialogs: the chosen path, empty when cancelled
};

class IUserPrompt {
public:
    virtual ~IUserPrompt() = default;
    virtual PromptReply Ask(const Prompt& prompt) = 0;
};

// Shorthands used by the handlers.
inline bool AskYesNo(IUserPrompt& p, const QString& text, const QString& caption) {
    return p.Ask({Prompt::Question, text, caption, {}, {}}).yes;
}
inline void ShowFailure(IUserPrompt& p, const QString& text, const QString& caption) {
    p.Ask({Prompt::Failure, text, caption, {}, {}});
}
inline QString ChooseOpenPath(IUserPrompt& p, const QString& filter, const QString& folder) {
    return p.Ask({Prompt::OpenFile, filter, {}, folder, {}}).path;
}
inline QString ChooseSavePath(IUserPrompt& p, const QString& filter, const QString& folder,
                              const QString& name) {
    return p.Ask({Prompt::SaveFile, filter, {}, folder, name}).path;
}
