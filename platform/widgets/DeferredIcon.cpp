/*
 * Wraps the make function in an icon engine that passes each drawing, pixmap and size request on
 * to a real icon fetched through Icon(). The first such request runs the function and keeps its
 * result in a state block that an engine shares with its clones. isNull and key answer without
 * making anything.
 */
#include "platform/widgets/DeferredIcon.h"

#include <QIconEngine>
#include <QPainter>

#include <memory>
#include <utility>

namespace {

class DeferredIconEngine : public QIconEngine {
public:
    explicit DeferredIconEngine(std::function<QIcon()> make)
        : m_state(std::make_shared<State>(State{std::move(make), {}})) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State state) override {
        Icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return Icon().pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state,
                         qreal scale) override {
        // QIcon multiplies the size by the ratio again, so it is divided out first: 32x32 at scale
        // 2 asks for 16x16 at ratio 2.
        return Icon().pixmap(size / scale, scale, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return Icon().actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
        return Icon().availableSizes(mode, state);
    }
    // Asked before anything is drawn (a button's size): an icon still to be made counts as
    // one.
    bool isNull() override { return !m_state->make && m_state->icon.isNull(); }
    QString key() const override { return QStringLiteral("DeferredIconEngine"); }
    // Copies share what is made, so that it is made once.
    QIconEngine* clone() const override { return new DeferredIconEngine(m_state); }

private:
    struct State {
        std::function<QIcon()> make;
        QIcon icon;
    };

    explicit DeferredIconEngine(std::shared_ptr<State> state) : m_state(std::move(state)) {}

    const QIcon& Icon() {
        // The function is emptied before it runs, so a call that comes back here meanwhile gets
        // the still null icon instead of starting it again.
        if (m_state->make)
            m_state->icon = std::exchange(m_state->make, nullptr)();
        return m_state->icon;
    }

    std::shared_ptr<State> m_state;
};

} // namespace

QIcon DeferredIcon(std::function<QIcon()> make) {
    // The QIcon takes ownership of the engine.
    return QIcon(new DeferredIconEngine(std::move(make)));
}
