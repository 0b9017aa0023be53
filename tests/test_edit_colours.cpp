// The program edit shows each byte's colour in a band under its character.
#include "data/ScreenColours.h"
#include "platform/widgets/ColourBand.h"
#include "support/ProgramFixture.h"
#include "support/UserInput.h"

#include <QImage>
#include <QInputMethodEvent>

#include <gtest/gtest.h>

#include <vector>

namespace {

QRgb Lit(Dot dot) {
    const DotRgb rgb = RgbOf(dot);
    return qRgb(rgb.r, rgb.g, rgb.b);
}

const QRgb kRed = Lit(Dot::Red);
const QRgb kGreen = Lit(Dot::Green);
const QRgb kYellow = Lit(Dot::Yellow);

bool IsLit(QRgb c) {
    return c == kRed || c == kGreen || c == kYellow;
}

struct ColourRun {
    QRgb colour;
    int first, last; // columns
};

// The edit as drawn: where its band lies, the colours along a stripe and the text's ink.
class Drawn {
public:
    explicit Drawn(QLineEdit* edit)
        : m_image(edit->grab().toImage().convertToFormat(QImage::Format_RGB32)) {
        for (int y = m_image.height() - 1; y >= 0 && m_bandTop < 0; --y)
            for (int x = 0; x < m_image.width(); ++x)
                if (IsLit(m_image.pixel(x, y))) {
                    m_bandTop = y - ColourBand::kHeight + 1;
                    break;
                }
    }
    bool HasBand() const { return m_bandTop >= 0; }

    // The runs of one colour along stripe 0-2, left to right.
    std::vector<ColourRun> Stripe(int stripe) const {
        const int y = m_bandTop + stripe * ColourBand::kHeight / 3;
        std::vector<ColourRun> runs;
        for (int x = 0; x < m_image.width(); ++x) {
            const QRgb c = m_image.pixel(x, y);
            if (!IsLit(c))
                continue;
            if (!runs.empty() && runs.back().colour == c && runs.back().last == x - 1)
                runs.back().last = x;
            else
                runs.push_back({c, x, x});
        }
        return runs;
    }
    std::vector<QRgb> Colours(int stripe) const {
        std::vector<QRgb> colours;
        for (const ColourRun& r : Stripe(stripe))
            colours.push_back(r.colour);
        return colours;
    }
    // The leftmost and rightmost columns of dark ink above the band.
    std::pair<int, int> Ink() const {
        int first = m_image.width(), last = -1;
        for (int y = 2; y < m_bandTop - 1; ++y)
            for (int x = 2; x < m_image.width() - 2; ++x)
                if (qGray(m_image.pixel(x, y)) < 110) {
                    first = std::min(first, x);
                    last = std::max(last, x);
                }
        return {first, last};
    }

private:
    QImage m_image;
    int m_bandTop = -1;
};

void Colour(ProgramRecord& r, std::initializer_list<std::uint8_t> colours) {
    std::uint16_t cell = 0;
    for (std::uint8_t c : colours)
        r.SetCellColour(cell++, c);
}

} // namespace

using EditColours = ProgramFixture;

// Each byte its colour, as the screen lights it: a character of two colours shows both, 混色
// is red above, yellow in the middle and green below; the band lies under the text.
TEST_F(EditColours, TheBandShowsEachBytesColourUnderItsCharacter) {
    OpenShown();
    Load({"AB中文"}, -1);
    Colour(dlg->m_slots[0], {2, 1, 0, 2, 3, 3});
    input::ClickRow(List(), 0);
    QApplication::processEvents();
    const Drawn drawn(Edit());
    ASSERT_TRUE(drawn.HasBand());
    using C = std::vector<QRgb>;
    EXPECT_EQ(drawn.Colours(0), (C{kRed, kGreen, kYellow, kRed, kRed}));
    EXPECT_EQ(drawn.Colours(1), (C{kRed, kGreen, kYellow, kRed, kYellow}));
    EXPECT_EQ(drawn.Colours(2), (C{kRed, kGreen, kYellow, kRed, kGreen}));
    // 中's two halves are as wide as each other, and together as wide as 文.
    const std::vector<ColourRun> runs = drawn.Stripe(1);
    const int yellowHalf = runs[2].last - runs[2].first + 1;
    const int redHalf = runs[3].last - runs[3].first + 1;
    EXPECT_LE(std::abs(yellowHalf - redHalf), 1);
    EXPECT_LE(std::abs(yellowHalf + redHalf - (runs[4].last - runs[4].first + 1)), 1);
    const auto [inkFirst, inkLast] = drawn.Ink();
    EXPECT_LE(std::abs(runs.front().first - inkFirst), 2);
    EXPECT_LE(std::abs(runs.back().last - inkLast), 3);
}

// A text longer than the edit scrolls; the band scrolls with it.
TEST_F(EditColours, TheBandFollowsTheTextWhenTheEditScrolls) {
    OpenShown();
    QString text(60, QChar(u'中'));
    text += u'文';
    Load({text}, -1);
    ProgramRecord& r = dlg->m_slots[0];
    r.FillColour(1);
    r.SetCellColour(120, 2);
    r.SetCellColour(121, 2);
    input::ClickRow(List(), 0);
    input::Key(Edit(), Qt::Key_End);
    QApplication::processEvents();
    const Drawn drawn(Edit());
    const std::vector<ColourRun> runs = drawn.Stripe(1);
    ASSERT_FALSE(runs.empty());
    EXPECT_EQ(runs.back().colour, kRed);
    EXPECT_EQ(runs[runs.size() - 2].colour, kGreen);
    EXPECT_LE(std::abs(runs.back().last - drawn.Ink().second), 3);
}

// A colour click shows at once, before any other change to the edit.
TEST_F(EditColours, AColourClickShowsInTheBand) {
    OpenShown();
    Load({"AB"}, 0);
    dlg->m_slots[0].FillColour(0);
    dlg->ShowSelectedProgram();
    QApplication::processEvents();
    EXPECT_EQ(Drawn(Edit()).Colours(1), (std::vector<QRgb>{kYellow, kYellow}));
    Edit()->setCursorPosition(0);
    input::Click(dlg->Control(1014)); // 绿色: the byte after the caret
    QApplication::processEvents();
    EXPECT_EQ(Drawn(Edit()).Colours(1), (std::vector<QRgb>{kGreen, kYellow}));
}

// While an input method composes, its text stands among the characters: the band waits, and
// comes back under the text once it is taken in.
TEST_F(EditColours, TheBandWaitsWhileAnInputMethodComposes) {
    OpenShown();
    Load({"AB"}, 0);
    dlg->m_slots[0].FillColour(2);
    dlg->ShowSelectedProgram();
    Edit()->setCursorPosition(2);
    QInputMethodEvent composing(QStringLiteral("zhong"), {});
    QApplication::sendEvent(Edit(), &composing);
    QApplication::processEvents();
    EXPECT_TRUE(Drawn(Edit()).Colours(1).empty());
    QInputMethodEvent taken;
    taken.setCommitString(QStringLiteral("中"));
    QApplication::sendEvent(Edit(), &taken);
    QApplication::processEvents();
    EXPECT_EQ(Edit()->text(), "AB中");
    EXPECT_EQ(Drawn(Edit()).Colours(1), (std::vector<QRgb>{kRed, kRed, kRed}));
}
