// Writes the sample list from its text form (sample.txt, whose head says how it is written):
//     make_sample SOURCE.txt OUTPUT.qsd
// Every word of a line must be one the text form knows, so that a slip in the text stops the
// build instead of giving the list a program other than the one written.
#include "data/QsdFile.h"
#include "platform/Gbk.h"
#include "res/Strings.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringList>

#include <cstdio>
#include <cstring>
#include <iterator>
#include <optional>
#include <vector>

namespace {

const char kDateTime[] = "日期时间";
const char kScreenNumber[] = "屏号";
const char kScreenWidth[] = "屏宽";

// Counted in GBK bytes, not characters: 254 Chinese characters of two bytes and one ASCII letter
// fill it exactly.
constexpr std::size_t kMaxText = 509; // as the editor stores at most

// The defaults hold when the text has no line for the screen number or width. A repeated line
// replaces the earlier value, and since both are used only after the last line, their place in the
// text does not matter.
struct Sample {
    int screen = 0;
    int widthChars = 10;
    std::vector<ProgramRecord> programs;
};

// Takes the text line by line and gathers the result in `sample`. After a failure `sample` holds
// only what came before, so the caller has to drop it.
class Reader {
public:
    // Returns false only after Fail has printed the reason, so the caller just stops. Blank lines
    // and those starting with # pass without effect.
    bool Line(const QString& raw, int number) {
        m_number = number;
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            return true;
        // Only the part before the first bar is split into words; runs of spaces count as one.
        // Without a bar this is the whole line.
        const QStringList words = line.section('|', 0, 0).split(' ', Qt::SkipEmptyParts);
        if (!line.contains('|')) {
            if (words.size() == 2 && words[0] == QString::fromUtf8(kScreenNumber))
                return Number(words[1], 0, 63, sample.screen);
            if (words.size() == 2 && words[0] == QString::fromUtf8(kScreenWidth))
                return Number(words[1], 5, 30, sample.widthChars);
            return Fail("a program needs \"|\" between its attributes and its text");
        }
        ProgramRecord record;
        record.Clear();
        // The order matters: each step runs only if the one before it passed, so a record is kept
        // only when complete and one message is printed at most. Bars after the first stay in the
        // text.
        return Attributes(words, record) && Text(line.section('|', 1).trimmed(), record) &&
               Keep(record);
    }

    Sample sample;

private:
    bool Fail(const char* what) {
        std::fprintf(stderr, "sample line %d: %s\n", m_number, what);
        return false;
    }

    // Both bounds are allowed. `out` changes only on success, so a refused number leaves the
    // earlier value standing.
    bool Number(const QString& word, int low, int high, int& out) {
        bool ok = false;
        const int value = word.toInt(&ok);
        if (!ok || value < low || value > high)
            return Fail("a number out of its range");
        out = value;
        return true;
    }

    // entry mode, speed, delay, and 日期时间 when the date and time follow the program.
    bool Attributes(const QStringList& words, ProgramRecord& record) {
        if (words.size() != 3 && words.size() != 4)
            return Fail("attributes: entry mode, speed, delay [日期时间]");
        // The mode stored is the position of the name in str::kEntryModes, so reordering that list
        // changes what is written. -1 marks a name not found.
        int mode = -1;
        for (std::size_t i = 0; i < std::size(str::kEntryModes); ++i)
            if (words[0] == QString::fromUtf8(str::kEntryModes[i]))
                mode = static_cast<int>(i);
        if (mode < 0)
            return Fail("an entry mode the editor does not list");
        int speed = 0, delay = 0;
        if (!Number(words[1], 0, 9, speed))
            return false;
        // The named delay becomes 25, one above the highest number accepted; the digits 25
        // themselves are refused.
        if (words[2] == QString::fromUtf8(str::kDelayStill))
            delay = 25;
        else if (!Number(words[2], 0, 24, delay))
            return false;
        if (words.size() == 4 && words[3] != QString::fromUtf8(kDateTime))
            return Fail("the fourth attribute can only be 日期时间");
        record.SetEntryMode(static_cast<std::uint8_t>(mode));
        record.SetSpeed(static_cast<std::uint8_t>(speed));
        // A delay of 3 is stored as 30. The largest, 25, gives 250 and still fits the 8 bits; 26
        // would not.
        record.SetDelay(static_cast<std::uint8_t>(delay * 10)); // as the delay list stores it
        record.SetDateTimeFlag(words.size() == 4 ? 1 : 0);
        return true;
    }

    // The text, with {黄色} ... {混色} giving the colour of the characters after them.
    bool Text(const QString& text, ProgramRecord& record) {
        // A lone { without a closing brace does not match and stays in the text, while {} matches
        // with an empty name, which is then looked up like any other.
        static const QRegularExpression colourMark(QStringLiteral("\\{([^}]*)\\}"));
        char cells[ProgramRecord::kCells] = {};
        std::size_t length = 0;
        std::uint8_t colour = 0;
        std::vector<std::uint8_t> colours;
        qsizetype at = 0;
        const auto append = [&](QStringView piece) {
            for (const char32_t c : piece.toUcs4())
                if (c < 0x20 || !gbk::CanEncode(c))
                    return Fail("a control character or one without a GBK form");
            const std::string bytes = gbk::Encode(piece);
            // Checked before the copy, so that `cells` is not overrun: at 508 bytes a two-byte
            // character would make 510 and is refused.
            if (length + bytes.size() > kMaxText)
                return Fail("a text longer than 509 bytes");
            std::memcpy(cells + length, bytes.data(), bytes.size());
            length += bytes.size();
            // One colour for each byte, so both halves of a two-byte character get the same one
            // and `colours` stays as long as the text.
            colours.insert(colours.end(), bytes.size(), colour);
            return true;
        };
        // The piece before a mark is appended first, still in the old colour; only then does the
        // colour change. In A{红色}中 the A keeps colour 0 and both bytes of 中 get the index of 红色.
        for (QRegularExpressionMatchIterator it = colourMark.globalMatch(text); it.hasNext();) {
            const QRegularExpressionMatch mark = it.next();
            if (!append(QStringView(text).mid(at, mark.capturedStart() - at)))
                return false;
            at = mark.capturedEnd();
            const std::optional<std::uint8_t> named = ColourNamed(mark.captured(1));
            if (!named)
                return Fail("a colour other than {黄色} {绿色} {红色} {混色}");
            colour = *named;
        }
        // The rest after the last mark, or the whole text when there is none.
        if (!append(QStringView(text).mid(at)))
            return false;
        // Marks add no bytes, so a line of marks alone ends here too.
        if (length == 0)
            return Fail("a program without text");
        record.SetText(cells);
        for (std::size_t i = 0; i < length; ++i)
            record.SetCellColour(static_cast<std::uint16_t>(i), colours[i]);
        return true;
    }

    // The colour is the position of the name in str::kColours. The match is exact: a space inside
    // the braces makes the name unknown.
    static std::optional<std::uint8_t> ColourNamed(const QString& name) {
        for (std::size_t i = 0; i < std::size(str::kColours); ++i)
            if (name == QString::fromUtf8(str::kColours[i]))
                return static_cast<std::uint8_t>(i);
        return std::nullopt;
    }

    bool Keep(const ProgramRecord& record) {
        if (sample.programs.size() >= static_cast<std::size_t>(qsd::kMaxPrograms))
            return Fail("more than 222 programs");
        sample.programs.push_back(record);
        return true;
    }

    int m_number = 0;
};

} // namespace

// Returns 2 for wrong usage and 1 for a failure. The output is not touched until every line has
// been accepted and at least one program found.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s SOURCE.txt OUTPUT.qsd\n", argv[0]);
        return 2;
    }
    QFile source(QFile::decodeName(argv[1]));
    if (!source.open(QIODevice::ReadOnly | QIODevice::Text)) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    Reader reader;
    // A newline at the end of the file gives one more, empty line, which Line accepts.
    const QStringList lines = QString::fromUtf8(source.readAll()).split('\n');
    for (int i = 0; i < lines.size(); ++i)
        if (!reader.Line(lines[i], i + 1))
            return 1;
    const Sample& sample = reader.sample;
    if (sample.programs.empty()) {
        std::fprintf(stderr, "the sample holds no program\n");
        return 1;
    }
    // The width goes from characters to dots, 16 each: the default 10 gives 160, and the accepted
    // 5 to 30 give 80 to 480.
    const qsd::Header header{static_cast<std::uint16_t>(sample.screen),
                             static_cast<std::uint16_t>(sample.widthChars * 16),
                             static_cast<int>(sample.programs.size()), 0};
    ProgramRecord none{};
    if (qsd::WriteFile(argv[2], header, sample.programs.data(), none) != qsd::Result::Ok) {
        std::fprintf(stderr, "cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
