/*
 * Makes the random content the actions work with: characters, text files, list files, line faults
 * and the steps taken in dialogs. Everything comes from the caller's generator, or in LineFaults
 * from one seeded on the spot, so a seed gives the same content again. This makes the order and
 * number of draws part of the result: one draw more or less changes whatever is drawn after it
 * from the same generator. The character functions feed the two file makers.
 */
#include "model/Content.h"

#include <Qt>

namespace model {

namespace {

// The vector must not be empty, since the size is the divisor.
template <class T> const T& Pick(std::mt19937& rng, const std::vector<T>& from) {
    return from[rng() % from.size()];
}

} // namespace

// With foreign set, ten characters hold on average four ASCII, four Chinese, one foreign and one
// tab. Without it the draw stops at 8, leaving ASCII and Chinese in equal parts.
std::u32string RandomChars(std::mt19937& rng, int count, bool foreign) {
    std::u32string out;
    for (int i = 0; i < count; ++i) {
        const unsigned kind = rng() % (foreign ? 10 : 8);
        if (kind < 4)
            out += Pick(rng, AsciiGlyphs()).cp;
        else if (kind < 8)
            out += Pick(rng, ChineseGlyphs()).cp;
        else if (kind == 8)
            out += Pick(rng, ForeignGlyphs()).cp;
        else
            out += U'\t';
    }
    return out;
}

// Fills the byte count exactly, taking a Chinese character as 2 bytes and an ASCII one as 1. From
// 3, a Chinese character leaves 1, where only ASCII still fits. A count of zero or less gives an
// empty string.
std::u32string CharsOfBytes(std::mt19937& rng, int bytes) {
    std::u32string out;
    while (bytes > 0) {
        const bool chinese = bytes >= 2 && rng() % 3 != 0;
        out += chinese ? Pick(rng, ChineseGlyphs()).cp : Pick(rng, AsciiGlyphs()).cp;
        bytes -= chinese ? 2 : 1;
    }
    return out;
}

std::string TextFileBytes(std::mt19937& rng) {
    static const std::vector<std::string> kBreaks = {"\r\n", "\n", "\r", "\t", "\x01", "\r\n\r\n"};
    const bool utf8 = rng() % 3 == 0;
    const bool many = rng() % 12 == 0; // more lines than a list holds
    const int lines = many ? 225 + static_cast<int>(rng() % 10) : static_cast<int>(rng() % 6);
    // About half of the UTF-8 files start with a byte order mark.
    std::string out = utf8 && rng() % 2 ? "\xEF\xBB\xBF" : "";
    if (rng() % 4 == 0)
        out += "\r\n\x02";
    for (int i = 0; i < lines; ++i) {
        // Now and then a line longer than a program, which goes on as the next program.
        const int length = !many && rng() % 8 == 0 ? 500 + static_cast<int>(rng() % 200)
                                                   : static_cast<int>(rng() % 12);
        std::u32string line;
        // The length is counted in GBK bytes even for a UTF-8 file. A line may pass its target by
        // one byte: with a length of 5, three Chinese characters give 6.
        for (int bytes = 0; bytes < length;) {
            const std::u32string c = RandomChars(rng, 1);
            line += c;
            bytes += c[0] < 0x80 ? 1 : 2;
        }
        if (utf8)
            out += Utf8Of(line);
        else
            for (char32_t cp : line)
                out += GbkOf(cp);
        out += Pick(rng, kBreaks);
    }
    return out;
}

std::string OddDataFile(std::mt19937& rng) {
    static const std::vector<std::uint16_t> kScreens = {0, 0, 0, 70};
    static const std::vector<std::uint16_t> kWidths = {128, 160, 0, 2000, 100};
    static const std::vector<std::uint32_t> kFlags = {0, 1, 2, 0x01000000};
    ListFile f;
    f.screenNo = Pick(rng, kScreens);
    f.width = Pick(rng, kWidths);
    f.powerOnFlag = Pick(rng, kFlags);
    // Builds a record with attributes and colours that are mostly small numbers but now and then
    // any byte value. An empty record lacks only the text; its attributes and colours are still
    // random.
    auto record = [&](bool empty) {
        Record r = Cleared();
        for (int i = 0; i < 4; ++i)
            r[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(rng() % 3 ? rng() % 12 : rng());
        for (int cell = 0; cell < kCells; ++cell)
            Colour(r, cell) = static_cast<std::uint8_t>(rng() % 4 ? rng() % 4 : rng());
        std::string text;
        // One character in eight is a control byte from 1 to 31; zero is never drawn for it.
        for (int n = empty ? 0 : 1 + static_cast<int>(rng() % 30); n > 0; --n)
            text += rng() % 8 ? GbkOf(RandomChars(rng, 1)[0]) : std::string(1, char(1 + rng() % 31));
        PutText(r, text);
        return r;
    };
    if (f.powerOnFlag)
        f.powerOn = record(false);
    // One file in five has 223 to 242 records, the others 0 to 5.
    const int count = rng() % 5 == 0 ? 223 + static_cast<int>(rng() % 20) : static_cast<int>(rng() % 6);
    for (int k = 0; k < count; ++k)
        f.list.push_back(record(rng() % 10 == 0));
    return FileImage(f);
}

// A plan has at most one kind of fault, and two draws in six leave the line clean. The rates start
// above zero: for corruptBytes a draw of 50 gives 0.005 + 0.02 * 0.5 = 0.015.
FaultPlan LineFaults(std::uint32_t seed) {
    std::mt19937 rng(seed);
    FaultPlan plan;
    plan.seed = seed;
    switch (rng() % 6) {
    case 0:
        plan.corruptBytes = 0.005 + 0.02 * (rng() % 100) / 100.0;
        break;
    case 1:
        plan.dropBytes = 0.002 + 0.008 * (rng() % 100) / 100.0;
        break;
    case 2:
        plan.dropReplies = 0.05 + 0.15 * (rng() % 100) / 100.0;
        break;
    case 3:
        plan.hangUpAfter = static_cast<int>(rng() % 20);
        break;
    default: // a clean line
        break;
    }
    return plan;
}

// Draws two rounds of steps, the second whichever way the first ends. A round is up to two
// choices, usually a Browse, up to two more choices and an ending, which is Convert seven times in
// ten.
std::vector<DialogStep> DialogSteps(std::mt19937& rng) {
    static const std::vector<int> kLists = {1030, 1033, 1008, 1009, 1011};
    static const std::vector<int> kKeys = {Qt::Key_Down, Qt::Key_Up, Qt::Key_Home, Qt::Key_End};
    auto choices = [&](std::vector<DialogStep>& steps) {
        for (int n = static_cast<int>(rng() % 3); n > 0; --n) {
            switch (rng() % 5) {
            case 0:
            case 1:
                steps.push_back({DialogStep::Combo, Pick(rng, kLists), Pick(rng, kKeys)});
                break;
            case 2:
                steps.push_back({DialogStep::Radio, static_cast<int>(rng() % 4)});
                break;
            case 3:
                steps.push_back({DialogStep::Date});
                break;
            default:
                steps.push_back({DialogStep::Tick});
                break;
            }
        }
    };
    std::vector<DialogStep> steps;
    for (int round = 0; round < 2; ++round) {
        choices(steps);
        // One round in eight leaves out Browse, so its ending may be a Convert with no file chosen
        // in that round.
        if (rng() % 8 != 0)
            steps.push_back({DialogStep::Browse});
        choices(steps);
        const unsigned end = rng() % 10;
        steps.push_back({end < 7   ? DialogStep::Convert
                         : end < 8 ? DialogStep::Abandon
                         : end < 9 ? DialogStep::Escape
                                   : DialogStep::CloseBox});
    }
    return steps;
}

// Up to three steps and then one ending: Ok half the time, Cancel and Escape a quarter each. List
// 1030 gets only Down or Home, while list 1032 gets any of the four keys.
std::vector<DialogStep> ScreenDialogSteps(std::mt19937& rng) {
    static const std::vector<int> kKeys = {Qt::Key_Down, Qt::Key_Up, Qt::Key_Home, Qt::Key_End};
    std::vector<DialogStep> steps;
    for (int n = static_cast<int>(rng() % 4); n > 0; --n) {
        const unsigned what = rng() % 8;
        if (what < 4)
            steps.push_back({DialogStep::Combo, 1032, Pick(rng, kKeys)});
        else if (what < 6)
            steps.push_back({DialogStep::Combo, 1030, what == 4 ? Qt::Key_Down : Qt::Key_Home});
        else
            steps.push_back({DialogStep::Tick});
    }
    const unsigned end = rng() % 4;
    steps.push_back({end < 2 ? DialogStep::Ok : end < 3 ? DialogStep::Cancel : DialogStep::Escape});
    return steps;
}

} // namespace model
