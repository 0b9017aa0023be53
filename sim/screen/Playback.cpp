#include "sim/screen/Playback.h"

#include "sim/screen/TextLayout.h"

#include <algorithm>

namespace {

using Millis = Playback::Millis;
using Phase = Playback::Phase;

constexpr Millis kDateTimeShow = 2000;
constexpr Millis kFlashHalf = 500;
constexpr Millis kMinFlash = 3000;
constexpr Millis kMinDirect = 1000;
constexpr Millis kStillPage = 3000; // pages before the last of a still program
constexpr int kRows = 16;

// The record's text in pages (LayOutPages).
std::vector<TextPage> Pages(const ProgramRecord& record, int width) {
    std::vector<std::uint8_t> chars(record.TextLength());
    for (std::size_t i = 0; i < chars.size(); ++i)
        chars[i] = record.GetCellChar(static_cast<std::uint16_t>(i));
    return LayOutPages(chars.data(), chars.size(), width);
}

} // namespace

std::vector<Phase> Playback::PhasesOf(const ProgramRecord& record, int width) {
    std::vector<Phase> phases;
    const std::size_t length = record.TextLength();
    if (length == 0)
        return phases;
    const Millis step = (10 - std::min<int>(record.GetSpeed(), 9)) * 10;
    const bool still = record.GetDelay() >= 250;
    const Millis hold = still ? kForever : record.GetDelay() * Millis{100};
    auto add = [&](Phase p) {
        if (p.duration > 0)
            phases.push_back(p);
    };

    if (record.GetEntryMode() == 0) { // 左移: one continuous movement
        const int textWidth = static_cast<int>(length) * 8;
        const int endX = textWidth <= width ? 0 : width - textWidth;
        add({Phase::Kind::ScrollLeft, 0, length, (width - endX) * step, step, width, endX, 0});
        add({Phase::Kind::Hold, 0, length, hold, 0, endX, endX, 0});
    } else {
        const auto pages = Pages(record, width);
        for (std::size_t i = 0; i < pages.size(); ++i) {
            const auto [from, to] = pages[i];
            const Millis pageHold = still && i + 1 < pages.size() ? kStillPage : hold;
            switch (record.GetEntryMode()) {
            case 1: // 下移: comes down from above the bar
            case 2: // 上移: comes up from below
                add({Phase::Kind::Vertical, from, to, kRows * step, step, 0, 0,
                     record.GetEntryMode() == 1 ? -kRows : kRows});
                add({Phase::Kind::Hold, from, to, pageHold, 0, 0, 0, 0});
                break;
            case 4: // 闪烁
                add({Phase::Kind::Flash, from, to, std::max(pageHold, kMinFlash), 0, 0, 0, 0});
                break;
            default: // 直接显示, and any entry mode the screen does not know
                add({Phase::Kind::Hold, from, to, std::max(pageHold, kMinDirect), 0, 0, 0, 0});
                break;
            }
        }
    }
    if (record.GetDateTimeFlag() != 0 && !still) {
        add({Phase::Kind::Date, 0, 0, kDateTimeShow, 0, 0, 0, 0});
        add({Phase::Kind::Time, 0, 0, kDateTimeShow, 0, 0, 0, 0});
    }
    return phases;
}

void Playback::Start(int program, const std::string& source, const ProgramRecord& record, int width,
                     Millis now) {
    m_show.program = program;
    m_show.source = source;
    m_show.record = record;
    m_show.width = width;
    m_show.phases = PhasesOf(record, width);
    m_show.start = now;
    m_show.length = 0;
    for (const Phase& p : m_show.phases)
        m_show.length = std::min(kForever, m_show.length + p.duration);
    m_show.active = true;
    m_resumeAt = -1;
}

void Playback::Reset(Millis now) {
    m_mode = Mode::Loop;
    m_powerOnPending = true;
    m_loopNext = 0;
    m_show.active = false;
    m_resumeAt = now;
}

void Playback::Insert(const ProgramRecord& record, int width, Millis now) {
    if (m_mode == Mode::Loop && m_show.active && m_show.source == "loop")
        m_loopNext = m_show.program; // the interrupted program plays again afterwards
    m_mode = Mode::Insert;
    Start(-1, "insert", record, width, now);
}

void Playback::Live(const ProgramRecord& record, int width, Millis now) {
    if (m_mode == Mode::Loop && m_show.active && m_show.source == "loop")
        m_loopNext = m_show.program;
    m_mode = Mode::Live;
    Start(-1, "live", record, width, now);
    // The program stays until the next command: no date and time, the last phase lasts.
    auto& phases = m_show.phases;
    phases.erase(std::remove_if(phases.begin(), phases.end(),
                                [](const Phase& p) {
                                    return p.kind == Phase::Kind::Date ||
                                           p.kind == Phase::Kind::Time;
                                }),
                 phases.end());
    if (!phases.empty())
        phases.back().duration = kForever;
    m_show.length = kForever;
}

void Playback::Command(Millis now) {
    if (m_mode != Mode::Live)
        return;
    m_mode = Mode::Loop;
    m_show.active = false;
    m_resumeAt = now;
}

void Playback::Next(const ScreenState& state, Millis now) {
    m_show.active = false;
    m_mode = Mode::Loop;
    if (m_powerOnPending) {
        m_powerOnPending = false;
        if (!state.powerOn.IsEmpty()) {
            Start(ScreenState::kPowerOn, "power-on", state.powerOn, state.width, now);
            return;
        }
    }
    const int count = std::min<int>(state.count, ScreenState::kListSize);
    for (int k = 0; k < count; ++k) {
        const int n = (m_loopNext + k) % count;
        if (!state.programs[n].IsEmpty()) {
            m_loopNext = (n + 1) % count;
            Start(n, "loop", state.programs[n], state.width, now);
            return;
        }
    }
    m_show.program = -1;
    m_show.source.clear();
}

BarView Playback::View(const ScreenState& state, Millis now) {
    if (m_show.active && m_show.width != state.width)
        Start(m_show.program, m_show.source, m_show.record, state.width, now);
    // Shows that ended since the last look are followed by the next one, on time.
    while (m_show.active && now - m_show.start >= m_show.length) {
        const Millis end = m_show.start + m_show.length;
        Next(state, end);
        if (m_show.active && m_show.length == 0)
            break; // nothing playable: avoid a loop over empty shows
    }
    if (!m_show.active) {
        Next(state, m_resumeAt >= 0 ? std::min(m_resumeAt, now) : now);
        m_resumeAt = -1;
    }

    BarView view;
    if (!m_show.active)
        return view;
    view.program = m_show.program;
    view.source = m_show.source;
    Millis t = now - m_show.start;
    for (const Phase& p : m_show.phases) {
        if (t >= p.duration) {
            t -= p.duration;
            continue;
        }
        switch (p.kind) {
        case Phase::Kind::Date:
            view.kind = BarView::Kind::Date;
            return view;
        case Phase::Kind::Time:
            view.kind = BarView::Kind::Time;
            return view;
        case Phase::Kind::ScrollLeft:
            view.x = std::max(p.endX, p.startX - static_cast<int>(t / p.step));
            break;
        case Phase::Kind::Vertical: {
            const int moved = static_cast<int>(std::min<Millis>(t / p.step, kRows));
            view.y = p.startY < 0 ? p.startY + moved : p.startY - moved;
            break;
        }
        case Phase::Kind::Hold:
            view.x = p.startX;
            break;
        case Phase::Kind::Flash:
            view.lit = (t / kFlashHalf) % 2 == 0;
            break;
        }
        view.kind = BarView::Kind::Text;
        for (std::size_t i = p.from; i < p.to; ++i) {
            view.chars.push_back(m_show.record.GetCellChar(static_cast<std::uint16_t>(i)));
            view.colours.push_back(m_show.record.GetCellColour(static_cast<std::uint16_t>(i)));
        }
        return view;
    }
    return view;
}
