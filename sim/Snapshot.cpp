/*
 * Turns the screens of a line into what a display shows. Inside each engine's callback the
 * play-out is moved on to now, and that one view gives both the rendered dots and the status text,
 * so the two agree. A note is added to the status when the line has closed.
 */
#include "sim/Snapshot.h"

namespace {

QString Playing(const BarView& view) {
    if (view.source.empty())
        return "—";
    if (view.source == "power-on")
        return "开机节目";
    if (view.source == "insert")
        return "插播";
    if (view.source == "live")
        return "直播";
    // The view counts programs from 0, the reader from 1: program 4 reads 节目 005.
    QString what = QString("节目 %1").arg(view.program + 1, 3, 10, QChar('0'));
    if (view.kind == BarView::Kind::Date || view.kind == BarView::Kind::Time)
        what += " · 日期时间";
    return what;
}

} // namespace

std::vector<Snapshot> TakeSnapshots(ScreenLine& line, const DotFont& font, int baud) {
    std::vector<Snapshot> shots(line.Screens());
    for (std::size_t k = 0; k < shots.size(); ++k) {
        Snapshot& shot = shots[k];
        line.WithEngine(k, [&](ScreenEngine& engine) {
            const ScreenEngine::Millis now = line.Now();
            const BarView view = engine.View(now);
            const ScreenState& s = engine.State();
            shot.bar = RenderBar(font, view, s.width, ClockReading(engine.ClockAt(now)));
            shot.status = QString("屏号 %1 · %2 · %3 波特 · 宽 %4 点 · 节目数 %5 · 播放：%6")
                              .arg(s.number)
                              .arg(QString::fromStdString(line.Path()))
                              .arg(baud)
                              .arg(s.width)
                              .arg(s.count)
                              .arg(Playing(view));
        });
        if (line.Closed())
            shot.status += " · 线路已断开";
    }
    return shots;
}
