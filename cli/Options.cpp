/*
 * Turns the text of command-line options into checked values. A reader returns its default when
 * the option is absent, and goes through Wrong when the text does not fit, which prints the fault
 * and yields an empty optional; the caller then has only to return the usage status. Program runs
 * the readers for a program's attributes together, and Settings reshapes its result for the
 * conversion. Apart from the settings read for the port and the lookup of a device path, nothing
 * outside the command line is consulted.
 */
#include "cli/Options.h"

#include "cli/Messages.h"
#include "comm/lines/NetworkPort.h"
#include "data/ProgramSlots.h"
#include "platform/MessageText.h"
#include "platform/RegSettings.h"
#include "res/Strings.h"
#include "tools/ProgramNames.h"

#include <QFile>
#include <QFileInfo>

#include <iterator>

namespace options {
namespace {

using textconv::FindNamed;
using textconv::kColourNames;
using textconv::kModeNames;
using textconv::Named;

// Returns nullopt_t rather than an optional, so that readers of any value type can return the call
// directly.
std::nullopt_t Wrong(const Invocation& run, const char* option, const QString& why) {
    say::Usage(QString::asprintf(str::kSenderBadValue, option, qUtf8Printable(run.Value(option)),
                                 qUtf8Printable(why)));
    return std::nullopt;
}

// Taking the array by reference lets N be deduced. Both spellings of each entry are listed, the
// English one first.
template <std::size_t N> QString Choices(const Named (&names)[N]) {
    QStringList all;
    for (const Named& n : names)
        all << QString::fromUtf8(n.english) << QString::fromUtf8(n.name);
    return QString::asprintf(str::kSenderOneOf, qUtf8Printable(all.join(' ')));
}

} // namespace

// Both bounds are allowed. Text that is not wholly a number, such as "8x", fails in toInt and gets
// the same message as one out of range. The fallback is returned unchecked, so a caller must pass
// one that suits it.
std::optional<int> Number(const Invocation& run, const char* option, int low, int high,
                          int fallback) {
    if (!run.IsSet(option))
        return fallback;
    bool ok = false;
    const int value = run.Value(option).toInt(&ok);
    if (!ok || value < low || value > high)
        return Wrong(run, option, QString::asprintf(str::kSenderRange, low, high));
    return value;
}

// Still has the position just after the seconds 0-24, and is reached by its word alone: "24" gives
// 24, "still" gives 25, but "25" is refused.
std::optional<int> Delay(const Invocation& run) {
    const QString value = run.Value("delay");
    if (value == QLatin1String("still") || value == QString::fromUtf8(str::kDelayStill))
        return 25;
    bool ok = false;
    const int seconds = value.toInt(&ok);
    if (run.IsSet("delay") && (!ok || seconds < 0 || seconds > 24))
        return Wrong(run, "delay", QString::fromUtf8(str::kSenderDelayValues));
    return run.IsSet("delay") ? seconds : 0;
}

std::optional<int> Colour(const Invocation& run) {
    if (!run.IsSet("colour"))
        return 0;
    if (std::optional<int> colour = FindNamed(kColourNames, run.Value("colour")))
        return colour;
    return Wrong(run, "colour", Choices(kColourNames));
}

std::optional<int> Mode(const Invocation& run, const char* const (&modes)[5]) {
    if (!run.IsSet("mode"))
        return 0;
    // FindNamed gives an index into kModeNames, whose order need not be that of `modes`, so the
    // entry is looked up again by its name. A mode standing third in `modes` gives 2, wherever
    // kModeNames has it. One that `modes` lacks falls through to the refusal.
    if (std::optional<int> named = FindNamed(kModeNames, run.Value("mode")))
        for (std::size_t i = 0; i < std::size(modes); ++i)
            if (QByteArrayView(modes[i]) == QByteArrayView(kModeNames[*named].name))
                return static_cast<int>(i);
    return Wrong(run, "mode", Choices(kModeNames));
}

std::optional<PortChoice> Port(const Invocation& run) {
    if (!run.IsSet("port")) {
        CRegSettings settings;
        settings.Open("Wendrell", false); // read, never made: the window's file
        const auto port = static_cast<std::uint16_t>(settings.GetUInt("CommPort", 1));
        settings.Close();
        // The empty device marks a port known by its number, which DeviceFound lets pass.
        return PortChoice{port, {}};
    }
    if (std::optional<PortChoice> choice = ParsePortChoice(run.Value("port").toStdString()))
        return choice;
    return Wrong(run, "port", QString::fromUtf8(str::kSenderBadPort));
}

int DeviceFound(const PortChoice& port) {
    const std::string& device = port.device;
    // Network ports are sorted out before the file test, since they are no paths on this machine.
    if (device.empty() || IsNetworkPort(device) ||
        QFileInfo::exists(QFile::decodeName(device.c_str())))
        return kExitDone;
    // Named here: the control would take it for the settings' device of COM1.
    return say::Failure(kExitPort, Text(str::kCannotOpenPort),
                        QString::asprintf(str::kSenderNoDevice, device.c_str()).toStdString());
}

std::optional<textconv::TextSource::Encoding> Encoding(const Invocation& run) {
    using E = textconv::TextSource::Encoding;
    // Lowered first, so "UTF-8" and "utf-8" are the same.
    const QString value = run.Value("encoding").toLower();
    if (!run.IsSet("encoding") || value == QLatin1String("auto"))
        return E::Auto;
    if (value == QLatin1String("utf-8") || value == QLatin1String("utf8"))
        return E::Utf8;
    if (value == QLatin1String("gbk"))
        return E::Gbk;
    return Wrong(run, "encoding", QString::asprintf(str::kSenderOneOf, "auto utf-8 gbk"));
}

std::optional<int> WidthChars(const Invocation& run) {
    return Number(run, "width", 5, 30, kDefaultWidthChars);
}

std::optional<ProgramChoices> Program(const Invocation& run, const char* const (&modes)[5]) {
    // All five are read before any is tested, so one run reports every wrong value and not just
    // the first.
    const std::optional<int> screen = Number(run, "screen", 0, 63, 0);
    const std::optional<int> colour = Colour(run);
    const std::optional<int> mode = Mode(run, modes);
    const std::optional<int> speed = Number(run, "speed", 0, 9, 0);
    const std::optional<int> delay = Delay(run);
    if (!screen || !colour || !mode || !speed || !delay)
        return std::nullopt;
    return ProgramChoices{*screen, *colour, *mode, *speed, *delay, run.IsSet("date") ? 1 : 0};
}

textconv::ConvertSettings Settings(const ProgramChoices& c, int widthChars) {
    // The fields are matched by position, and the order differs from that of ProgramChoices. The
    // width becomes a position counted from the narrowest, 5: a width of 8 gives 3, and 30 gives
    // 25.
    return {c.screen, widthChars - 5, c.mode, c.speed, c.delay, c.date, c.colour};
}

// Does not ask whether the option is set, so the caller has to. The number returned still counts
// from 1.
std::optional<int> ListNumber(const Invocation& run, const char* option, int count, bool powerOn) {
    bool ok = false;
    const int number = run.Value(option).toInt(&ok);
    if (!ok)
        return Wrong(run, option, Text(str::kSenderWholeNumber));
    // With 3 programs, 1 to 3 pass and 0 and 4 do not; in an empty list no number passes here. The
    // power-on program lies outside this range and needs its own test.
    const bool listed = number >= 1 && number <= count;
    if (ok && (listed || (powerOn && number == ProgramSlots::kSlotPowerOn + 1)))
        return number;
    say::Usage(QString::asprintf(str::kSenderNoProgram, number, count));
    return std::nullopt;
}

} // namespace options
