/*
 * Puts the real window and the model through the same action and throws Mismatch when they part.
 * Step seeds the generators, lets Prepare make files, takes a Snapshot, performs the action on the
 * window and then replays it in the model. The order matters: by the time of the replay the window
 * may have changed the disk, so the model reads the snapshot instead. The log ties the two halves
 * together, as it collects the control calls and prompts of the window and is then handed to the
 * model.
 */
#include "model/Session.h"

#include "model/Content.h"
#include "model/ModelWindow.h"
#include "model/TextConversion.h"
#include "support/FileSizeLimit.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>

#include <sys/stat.h>
#include <unistd.h>

namespace model {

namespace {

// A line fast enough that a run of small programs takes a moment, not a minute.
constexpr int kBaud = 115200;

// Bytes and Path convert between Qt's strings and file name bytes. The model keeps paths as bytes,
// so its length limits count bytes and not characters.
std::string Bytes(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

QString Path(const std::string& bytes) {
    return QFile::decodeName(QByteArray::fromStdString(bytes));
}

void PutBytes(const std::string& path, const std::string& bytes) {
    QFile f(Path(path));
    if (!f.open(QIODevice::WriteOnly) ||
        f.write(bytes.data(), static_cast<qint64>(bytes.size())) !=
            static_cast<qint64>(bytes.size()))
        throw std::runtime_error("the tester cannot write " + path);
}

// Asks the system rather than reading the mode bits, so the answer holds for the user running the
// tests: root passes even for a read-only folder.
bool IsWritableFolder(const std::string& folder) {
    struct stat st {};
    return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
           ::access(folder.c_str(), W_OK) == 0;
}

} // namespace

void Coverage::Add(const Coverage& other) {
    for (const auto& [name, n] : other.actions)
        actions[name] += n;
    states.insert(other.states.begin(), other.states.end());
    calls += other.calls;
    failedCalls += other.failedCalls;
}

// Builds everything the window needs before StartWindow. HOME and XDG_CONFIG_HOME are set first,
// so that what is looked up through them lands in the temporary folder.
Session::Session() : m_home(QDir::tempPath() + "/barscreen-model-XXXXXX") {
    if (!m_home.isValid())
        throw std::runtime_error("no home folder for the tester");
    m_homePath = Bytes(m_home.path());
    qputenv("HOME", m_home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", m_home.path().toUtf8());
    // A folder no file can be saved in, whoever runs the tests: root may write into a
    // read-only folder, but nobody into a plain file.
    QDir(m_home.path()).mkdir("ro");
    QFile::setPermissions(m_home.filePath("ro"), QFile::ReadOwner | QFile::ExeOwner);
    PutBytes(m_homePath + "/plain", "not a folder");
    // A folder so deep that a file in it takes 255 bytes with a name of six, and its new
    // list's name does not fit.
    m_deepFolder = m_homePath + "/" + std::string(247 - m_homePath.size(), 'b');
    // The path comes to 248 bytes whatever the home's length, which must stay below 247. With
    // "/cc.qsd" it makes 255 bytes, with "/ccc.qsd" 256.
    QDir().mkpath(Path(m_deepFolder));

    m_link = std::make_unique<ScreenLink>(FaultPlan{}, 0, kBaud);
    if (!m_link->control)
        throw std::runtime_error("no simulated screen");
    m_tap.forwardTo = m_link->control.get();
    // Calls reach the simulated screen through the tap, which logs each result for the replay and
    // counts it for the coverage.
    m_tap.onResult = [this](const std::string& entry, bool result) {
        m_log.AddCall(entry, result);
        ++coverage.calls;
        if (!result)
            ++coverage.failedCalls;
    };
    m_prompt.log = &m_log;
    m_prompt.rng = &m_answers;
    m_prompt.choosePath = [this](const Prompt& p) { return ChoosePath(p); };
    // The window does not exist yet; the pointer is read only when a tick is delivered.
    m_prompt.tick = [this] { m_window->Tick(); };

    m_model.home = m_homePath;
    m_model.screen.Plugged();
    // What the model wrote during this action hides the snapshot's older file of the same path. A
    // path found in neither place counts as unreadable.
    m_model.disk.read = [this](const std::string& path) -> std::optional<std::string> {
        if (const auto w = m_model.written.find(path); w != m_model.written.end())
            return w->second;
        if (const auto d = m_disk.find(path); d != m_disk.end())
            return d->second;
        return std::nullopt;
    };
    m_model.disk.exists = [this](const std::string& path) {
        return m_model.written.count(path) || m_disk.count(path);
    };
    // A file of exactly the limit still fits. The folder is checked on the real disk, and a file
    // directly under the root gets "/" as its folder instead of an empty name.
    m_model.disk.canWrite = [this](const std::string& path, std::size_t size) {
        const std::size_t slash = path.rfind('/');
        const std::string folder = slash == 0 ? "/" : path.substr(0, slash);
        return (!m_fileLimit || size <= *m_fileLimit) && IsWritableFolder(folder);
    };
    m_model.disk.sameFile = [this](const std::string& a, const std::string& b) {
        return a == b && m_model.disk.exists(a);
    };

    // The log is emptied and the disk recorded before the window starts, so the model's own start
    // is matched with just what the window did in its start.
    m_log.events.clear();
    Snapshot();
    StartWindow();
    m_model.Begin(m_log);
    m_model.Start({}, {});
    m_model.End();
    Check();
}

Session::~Session() {
    // The window goes first, while the generator and the file map behind its prompts still exist:
    // they are declared after it and would otherwise be destroyed before it.
    m_window.reset();
    // With write permission back, the temporary folder can be removed together with whatever is in
    // "ro".
    QFile::setPermissions(m_home.filePath("ro"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

void Session::StartWindow() {
    m_window = std::make_unique<ModelWindow>(&m_tap, m_prompt);
    m_window->OnInitDialog();
    m_window->show();
    QApplication::setActiveWindow(m_window.get());
    QApplication::processEvents(); // the window is active before the user acts
}

// Reads the regular files of the home, "ro" and the deep folder, without going into other
// subfolders. A file that cannot be opened is left out, so for the model it does not exist.
void Session::Snapshot() {
    m_disk.clear();
    for (const QString& folder : {m_home.path(), m_home.filePath("ro"), Path(m_deepFolder)}) {
        const QDir dir(folder);
        for (const QFileInfo& info : dir.entryInfoList(QDir::Files | QDir::Hidden)) {
            QFile f(info.filePath());
            if (f.open(QIODevice::ReadOnly))
                m_disk[Bytes(info.filePath())] = f.readAll().toStdString();
        }
    }
}

// Files the action needs before it starts: a text file to convert, an odd or damaged data
// file to open.
void Session::Prepare(const Action& action) {
    if (action.kind == ActionKind::Convert) {
        static const char* const kNames[] = {"t1.txt", "t2.txt", "t3", "n.4.txt", "文本.txt",
                                             "deep", ""};
        std::string name = kNames[m_content() % 7];
        // The divisor must match the number of names. "deep" and the empty name are markers,
        // replaced below.
        if (name == "deep")
            name = m_deepFolder.substr(m_homePath.size() + 1) + "/t.txt";
        if (name.empty()) {
            // Beside the list's own file, so that the conversion replaces it.
            const std::string own = m_model.filePath;
            // With no "/" in the path, npos + 1 wraps to 0 and the whole string is taken. An empty
            // path thus becomes ".txt" here, and the check below turns it into "t1.txt".
            const std::size_t slash = own.rfind('/');
            name = own.substr(slash + 1);
            // A list saved as "d1.qsd" gives "d1.txt", whose conversion writes "d1.qsd" again.
            // Lists outside the home, or in a folder below it, fall back to "t1.txt".
            name = name.substr(0, name.rfind('.')) + ".txt";
            if (own.compare(0, m_homePath.size() + 1, m_homePath + "/") != 0 ||
                own.find('/', m_homePath.size() + 1) != std::string::npos)
                name = "t1.txt";
        }
        m_textFile = m_homePath + "/" + name;
        PutBytes(m_textFile, TextFileBytes(m_content));
    }
    // A file no editor writes, or a data file cut short, which the Open then mostly picks.
    m_madeFile.clear();
    if (action.kind == ActionKind::FileOpen && m_content() % 2 == 0) {
        std::string bytes = OddDataFile(m_content);
        // The remainder is smaller than the size, so at least one byte is lost and the file may
        // end up empty.
        if (m_content() % 3 == 0)
            bytes.resize(m_content() % bytes.size());
        m_madeFile = m_homePath + "/odd.qsd";
        PutBytes(m_madeFile, bytes);
    }
}

// One draw from 0 to 23 selects the sort of path, and the width of each range is its weight;
// further draws choose within it. Adding or reordering draws changes what an existing seed
// replays.
QString Session::ChoosePath(const Prompt& p) {
    std::mt19937& rng = m_answers;
    auto ending = [&](const char* suffix) {
        // Candidates come from the snapshot in the map's sorted order, not in the order the folder
        // lists them, so a draw picks the same one for the same files.
        std::vector<std::string> found;
        for (const auto& [path, bytes] : m_disk)
            if (path.size() > 4 && path.compare(path.size() - 4, 4, suffix) == 0)
                found.push_back(path);
        return found;
    };
    // Draws nothing when there is no candidate, as a remainder by zero is undefined.
    auto any = [&](const std::vector<std::string>& from, const std::string& otherwise) {
        return from.empty() ? otherwise : from[rng() % from.size()];
    };
    const std::string home = m_homePath + "/";
    const std::vector<std::string> data = ending(".qsd");
    const std::string tooLong = home + std::string(300, 'a') + ".qsd";
    const unsigned pick = rng() % 24;
    std::string chosen;
    if (p.kind == Prompt::SaveFile) {
        static const char* const kOdd[] = {"节目 表.qsd", "q\"b\\c.qsd", "p%s%1.qsd"};
        // Picks 0 to 6 reuse four names, so that saves often meet an existing file. Picks 19 to 23
        // leave the path empty.
        chosen = pick < 7    ? home + "d" + std::to_string(rng() % 4) + ".qsd"
                 : pick < 10 ? any(data, home + "d0.qsd")
                 : pick < 12 ? home + kOdd[rng() % 3]
                 : pick < 13 ? home + "noext" + std::to_string(rng() % 2)
                 : pick < 15 ? home + (rng() % 2 ? "ro/x.qsd" : "plain/x.qsd")
                 : pick < 16 ? home + "missing/x.qsd"
                 : pick < 18 ? m_deepFolder + (rng() % 2 ? "/cc.qsd" : "/ccc.qsd")
                 : pick < 19 ? tooLong
                             : std::string();
    } else if (p.text == QString::fromUtf8("文本文件(*.txt)|*.txt|所有文件|*.*||")) {
        // The "ttttt" path is 254 bytes and has no extension, so it fits itself, but with ".qsd"
        // appended it takes 258.
        chosen = pick < 15   ? m_textFile
                 : pick < 17 ? any(data, m_textFile)
                 : pick < 18 ? home + "none.txt"
                 : pick < 19 ? m_homePath
                 : pick < 20 ? m_deepFolder + "/ttttt"
                 : pick < 21 ? tooLong
                             : std::string();
    } else {
        chosen = pick < 8 && !m_madeFile.empty() ? m_madeFile
                 : pick < 14 ? any(data, home + "none.qsd")
                 : pick < 16 ? any(ending(".txt"), home + "none.qsd")
                 : pick < 17 ? home + "none.qsd"
                 : pick < 18 ? m_homePath
                 : pick < 19 ? tooLong
                             : std::string();
    }
    return Path(chosen);
}

void Session::Step(const Action& action) {
    // Seeding anew at each action makes its answers depend on its own seed alone. Shrink can
    // therefore drop other actions without changing the draws of those that remain.
    m_answers.seed(action.seed);
    // A different seed from the same number keeps the file contents from following the same series
    // as the answers.
    m_content.seed(action.seed ^ 0x9E3779B9u);
    Prepare(action);
    Snapshot();
    m_log.events.clear();
    ++coverage.actions[Name(action.kind)];

    Observed seen;
    {
        std::optional<FileSizeLimit> fullDisk;
        if (action.fullDisk) {
            // The action holds the limit plus one, because 0 means no limit: 1 allows not a single
            // byte, 101 allows 100.
            m_fileLimit = action.fullDisk - 1;
            // The real limit ends with this block, but m_fileLimit stays set until the replay is
            // over, since canWrite reads it there.
            fullDisk.emplace(static_cast<rlim_t>(*m_fileLimit));
        }
        seen = Perform(action);
    }
    m_recentCalls.push_back("(" + Format(action) + ")");
    for (const Event& e : m_log.events)
        if (e.kind == Event::Call) {
            m_recentCalls.push_back(e.call + (e.result ? "" : " -> false"));
            if (m_recentCalls.size() > kRecentCalls)
                m_recentCalls.pop_front();
        }
    try {
        // Earlier writes of the model are dropped, as the new snapshot already holds the files the
        // window really wrote.
        m_model.written.clear();
        m_model.Begin(m_log);
        Replay(action, seen);
        m_model.End();
        m_fileLimit.reset();
        // With MODEL_TRACE set, each action and the state the model expects after it.
        if (qEnvironmentVariableIsSet("MODEL_TRACE"))
            std::fprintf(stderr, "%s -> %s, edit \"%s\" caret %d anchor %d\n",
                         Format(action).c_str(), StateSignature().c_str(),
                         qPrintable(m_model.EditText()), m_model.panel.caret, m_model.panel.anchor);
        Check();
    } catch (const Mismatch& m) {
        // The mismatch is thrown again with the recent calls added to its message; other
        // exceptions pass through unchanged.
        std::string calls;
        for (const std::string& c : m_recentCalls)
            calls += "\n    " + c;
        throw Mismatch(std::string(m.what()) + "\n  the last actions and their calls:" + calls);
    }
    // Reached only when the comparison held, so a state that ended in a mismatch is not counted.
    coverage.states.insert(StateSignature());
}

} // namespace model
