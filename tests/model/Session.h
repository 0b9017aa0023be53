#pragma once

#include "model/Actions.h"
#include "model/Events.h"
#include "model/Model.h"
#include "model/TesterPrompt.h"
#include "support/RecordingControl.h"
#include "support/ScreenLink.h"

#include <QTemporaryDir>

#include <deque>
#include <functional>

#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <string>

class QDialog;
class QWidget;

namespace model {

class ModelWindow;

// What a run went through: how often each action was made, the distinct states the model
// was in after them, and how many calls went to the control and how many the line failed.
struct Coverage {
    std::map<std::string, long> actions;
    std::set<std::string> states;
    long calls = 0;
    long failedCalls = 0;
    void Add(const Coverage& other);
};

// One run of the tester: a home folder of its own (the settings and the files), the
// simulated screen on a pseudo-terminal behind the real serial control, the main window on
// the offscreen platform, and the model beside it. Each Step makes one action on the window
// with real widget events, replays it in the model and compares the two.
class Session {
public:
    Session();
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Throws Mismatch when the window does what the model does not expect.
    void Step(const Action& action);

    Coverage coverage;

private:
    // What an action met that only the window can tell the model: where the platform's edit
    // put the caret, how many ticks a run took, whether the window closed.
    struct Observed {
        bool clickedEdit = false; // the edit had no focus, and the user clicked into it first
        int clickCaret = 0, clickAnchor = 0;
        int caret = 0, anchor = 0;
        int ticks = 0;
        bool closed = false;
        std::u32string text;
        std::vector<DialogStep> steps;
    };

    void StartWindow();
    void Prepare(const Action& action);
    void Snapshot();
    Observed Perform(const Action& action);
    void Replay(const Action& action, const Observed& seen);
    void Check();
    void CheckScreen();
    std::string StateSignature() const;
    QString ChoosePath(const Prompt& prompt);
    // Gives `command` and, once its dialog is up, runs `inside` in the dialog's own loop.
    void RunModal(int command, const std::function<void(QDialog&)>& inside);
    void RunSteps(QDialog& dialog, const std::vector<DialogStep>& steps);
    void RunConvertDialog(const std::vector<DialogStep>& steps);
    void RunScreenDialog(const std::vector<DialogStep>& steps);
    // Keys go to the control that has the focus: the edit gets it from a click, which puts the
    // caret where it lands; a list gets it as the Tab key gives it.
    void FocusEdit(Observed& seen);
    void FocusControl(QWidget* control);

    QTemporaryDir m_home;
    std::string m_homePath;
    std::string m_deepFolder;
    std::unique_ptr<ScreenLink> m_link;
    RecordingControl m_tap;
    TesterPrompt m_prompt;
    EventLog m_log;
    std::unique_ptr<ModelWindow> m_window;
    Model m_model;

    // The current action's generators: the user's answers, and its own content.
    std::mt19937 m_answers;
    std::mt19937 m_content;
    std::optional<std::size_t> m_fileLimit; // a full disk during the action
    std::map<std::string, std::string> m_disk; // the regular files before the action
    std::string m_textFile;                    // the text file made for a conversion
    std::string m_madeFile;                    // a data file made for an Open
    // The calls of the last actions, for a failure's report.
    static constexpr std::size_t kRecentCalls = 150;
    std::deque<std::string> m_recentCalls;
};

} // namespace model
