#include "platform/widgets/ColourBand.h"

#include "platform/Gbk.h"

#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTextLayout>

namespace {

const QColor kField(44, 40, 38); // the band's ground, as dark as the screen's unlit dots

} // namespace

ColourBand::ColourBand(QLineEdit* edit) : QObject(edit), m_edit(edit) {
    // Room for the band below the text.
    m_edit->setTextMargins(0, 0, 0, kHeight);
    m_edit->installEventFilter(this);
}

void ColourBand::SetCells(std::vector<BandCell> cells) {
    m_cells = std::move(cells);
    m_edit->update();
}

bool ColourBand::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_edit)
        return false;
    if (event->type() == QEvent::InputMethod) {
        // While an input method composes, its text stands between the edit's characters and
        // would put the band beside them: the band waits until the text is taken in.
        const bool composing = !static_cast<QInputMethodEvent*>(event)->preeditString().isEmpty();
        if (composing != m_composing) {
            m_composing = composing;
            m_edit->update();
        }
        return false;
    }
    if (event->type() != QEvent::Paint)
        return false;
    m_edit->event(event); // the edit as it always looks, then the band over its margin
    Paint();
    return true;
}

void ColourBand::Paint() {
    const QString text = m_edit->text();
    if (text.isEmpty() || m_composing || m_edit->echoMode() != QLineEdit::Normal)
        return;
    // Where the edit lays its text out: the same layout of the same text and font, moved
    // as far as the edit has scrolled it, which its caret tells.
    QTextLayout layout(text, m_edit->font());
    layout.beginLayout();
    const QTextLine line = layout.createLine();
    layout.endLayout();
    const QRect caret = m_edit->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    const qreal shift = caret.left() + caret.width() / 2 - line.cursorToX(m_edit->cursorPosition());

    QStyleOptionFrame option;
    option.initFrom(m_edit);
    const QRect contents =
        m_edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, m_edit);
    const QRect band(contents.left(), contents.bottom() + 1 - kHeight, contents.width(), kHeight);
    QPainter painter(m_edit);
    painter.setClipRect(band);
    const qreal textEnd = line.cursorToX(static_cast<int>(text.size())) + shift;
    painter.fillRect(
        QRectF(QPointF(line.cursorToX(0) + shift, band.top()), QPointF(textEnd, band.bottom() + 1)),
        kField);
    const int stripe = kHeight / 3;
    std::size_t cell = 0;
    for (qsizetype i = 0; i < text.size() && cell < m_cells.size(); ++i) {
        const auto bytes = gbk::EncodeExact(QStringView(text).mid(i, 1)).size();
        const qreal left = line.cursorToX(static_cast<int>(i)) + shift;
        const qreal right = line.cursorToX(static_cast<int>(i + 1)) + shift;
        // A pixel of the field between characters, so that equal neighbours stay apart.
        const qreal width =
            (right - left - 1) / static_cast<qreal>(std::max<std::size_t>(bytes, 1));
        for (std::size_t b = 0; b < bytes && cell < m_cells.size(); ++b, ++cell) {
            if (right < band.left() || left > band.right())
                continue;
            for (int s = 0; s < 3; ++s)
                painter.fillRect(
                    QRectF(left + width * static_cast<qreal>(b), band.top() + s * stripe, width,
                           stripe),
                    QColor::fromRgb(m_cells[cell].stripes[static_cast<std::size_t>(s)]));
        }
    }
}
