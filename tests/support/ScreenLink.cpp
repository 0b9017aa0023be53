/*
 * Joins a SerialControl to a simulated screen over a pseudo-terminal. PlugIn opens the terminal,
 * points a symbolic link at it and sets the line's callbacks before starting the line; the
 * constructor then builds the control on the link's path. As that path outlives any one terminal,
 * Replug can swap the line behind it. The callbacks fill the log and the capture buffers, which
 * LineCapture writes out when it is destroyed.
 */
#include "support/ScreenLink.h"

#include "platform/Gbk.h"

#include <QDir>
#include <QSaveFile>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <unistd.h>

std::optional<std::string> NoEnv(const std::string&) {
    return std::nullopt;
}

namespace {

void WriteCapture(const QString& path, const frame::Bytes& bytes) {
    // QSaveFile puts the file in place only at commit, so a failed write leaves no partial
    // capture.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<qint64>(bytes.size())) != static_cast<qint64>(bytes.size()) ||
        !file.commit())
        ADD_FAILURE() << "cannot write the capture " << path.toStdString();
}

} // namespace

LineCapture::LineCapture() : folder(qEnvironmentVariable("BARSCREEN_CAPTURE")) {}

LineCapture::~LineCapture() {
    const QDir dir(folder);
    // An empty folder is ruled out before mkpath, since QDir takes an empty path as the current
    // directory.
    if (folder.isEmpty() || !dir.mkpath("."))
        return;
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const QString base =
        test ? QString("%1.%2").arg(test->test_suite_name(), test->name()) : QString("link");
    // A test with several links keeps each.
    QString name = base;
    // Either file alone makes a name taken, as a direction without bytes writes none: after
    // Suite.Test.to-screen the next link gets Suite.Test-2.
    for (int n = 2; dir.exists(name + ".to-screen") || dir.exists(name + ".to-control"); ++n)
        name = QString("%1-%2").arg(base).arg(n);
    if (!toScreen.empty())
        WriteCapture(dir.filePath(name + ".to-screen"), toScreen);
    if (!toControl.empty())
        WriteCapture(dir.filePath(name + ".to-control"), toControl);
}

ScreenLink::ScreenLink(const FaultPlan& faults, std::vector<std::uint8_t> screens, int baud)
    : com1(folder.filePath("com1").toStdString()), m_screens(std::move(screens)), m_baud(baud) {
    if (folder.isValid() && PlugIn(faults))
        UseDevice(com1);
}

void ScreenLink::UseDevice(const std::string& device) {
    SerialSettings settings;
    settings.devices[0] = device;
    settings.baudRate = m_baud;
    control = std::make_unique<SerialControl>(settings, NoEnv);
}

void ScreenLink::Replug(const FaultPlan& faults) {
    // The old line ends before the new one starts, so the two never write the log and capture at
    // once; both keep what they already hold.
    line.reset();
    PlugIn(faults);
}

bool ScreenLink::PlugIn(const FaultPlan& faults) {
    std::string error;
    std::optional<LineDevice> device = OpenPseudoTerminal(error);
    if (!device) {
        ADD_FAILURE() << error;
        return false;
    }
    // A new link put in the old one's place at once, as barscreen-sim --link does.
    const std::string fresh = com1 + ".new";
    // symlink fails on a name that exists while rename replaces it, so the link is made aside and
    // moved over com1.
    if (::symlink(device->path.c_str(), fresh.c_str()) != 0 ||
        std::rename(fresh.c_str(), com1.c_str()) != 0) {
        ADD_FAILURE() << "cannot link " << com1 << " to " << device->path;
        CloseLineDevice(*device);
        return false;
    }
    // Copied out first, as the device is moved from on the next line.
    const std::string path = device->path;
    line = std::make_unique<ScreenLine>(std::move(*device), m_baud, m_screens, 160, faults);
    // A screen that hangs up leaves no name behind that leads to its freed pseudo-terminal,
    // which another test may be given next.
    line->SetOnClose([link = com1, path] { RemoveLinkTo(link, path); });
    line->SetLog([this](const QJsonObject& entry) { log.push_back(entry); });
    if (!capture.folder.isEmpty())
        line->SetTap([this](ScreenLine::Way way, const frame::Bytes& bytes) {
            frame::Bytes& kept =
                way == ScreenLine::Way::ToScreen ? capture.toScreen : capture.toControl;
            kept.insert(kept.end(), bytes.begin(), bytes.end());
        });
    line->Start();
    return true;
}

std::vector<QJsonObject> ScreenLink::Log() {
    return line->WithEngine([this](ScreenEngine&) { return log; });
}

// An empty outcome counts the event's entries whatever their outcome.
int ScreenLink::CountLog(const char* event, const char* outcome) {
    int n = 0;
    for (const QJsonObject& entry : Log())
        if (entry["event"].toString() == event &&
            (*outcome == 0 || entry["outcome"].toString() == outcome))
            ++n;
    return n;
}

ProgramRecord MakeProgram(const char* utf8, std::vector<std::uint8_t> colours, std::uint8_t mode,
                          std::uint8_t speed, std::uint8_t delay, std::uint8_t dateTime) {
    ProgramRecord r;
    r.Clear();
    r.SetEntryMode(mode);
    r.SetSpeed(speed);
    r.SetDelay(delay);
    r.SetDateTimeFlag(dateTime);
    const std::string text = gbk::EncodeUtf8(utf8);
    char buffer[ProgramRecord::kCells] = {};
    std::memcpy(buffer, text.data(), std::min(text.size(), sizeof buffer));
    r.SetText(buffer);
    // Cells past the text get a colour too. `colours` must not be empty, as its size is the
    // divisor. A Chinese character takes two bytes in GBK, so {0, 0, 2, 2} gives such characters
    // colours 0 and 2 in turn.
    for (std::uint16_t i = 0; i < ProgramRecord::kCells; ++i)
        r.SetCellColour(i, colours[i % colours.size()]);
    return r;
}
