/*
 * Show takes what it needs from the control, the lamp state and the tooltip text, and schedules a
 * repaint. Painting uses m_lit alone, so a later change of the port appears only after another
 * Show.
 */
#include "app/ControlFace.h"

#include "comm/control/ScreenControl.h"
#include "res/Strings.h"

#include <QPainter>

CControlFace::CControlFace(QWidget* parent) : QWidget(parent) {
    setToolTip(QString::fromUtf8(str::kPortClosed));
}

// A null control counts as a closed port and adds no error line.
void CControlFace::Show(const IScreenControl* control) {
    m_lit = control && control->IsPortOpen();
    QString tip = QString::fromUtf8(m_lit ? str::kPortOpen : str::kPortClosed);
    if (control && !control->LastError().empty())
        tip += QStringLiteral("\n") + QString::fromStdString(control->LastError());
    setToolTip(tip);
    update();
}

void CControlFace::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Leaves 2 pixels on the shorter side: 40 by 20 gives d = 16 at (12, 2).
    int d = qMin(width(), height()) - 4;
    QRectF lamp((width() - d) / 2.0, (height() - d) / 2.0, d, d);
    p.setPen(QPen(palette().color(QPalette::Dark), 1));
    p.setBrush(m_lit ? QColor(0x20, 0xD0, 0x20) : QColor(0x70, 0x70, 0x70));
    p.drawEllipse(lamp);
    if (hasFocus()) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(palette().color(QPalette::Highlight), 1, Qt::DotLine));
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}
