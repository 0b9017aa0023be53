#pragma once

#include "app/BarScreenDlg.h"

#include <QTimerEvent>

namespace model {

// The main window with its tick in the tester's hands: the window's own timer does not drive
// it, and each tick is delivered where the tester says (between actions, inside a question,
// behind the conversion dialog), so that a seed gives the same run every time.
class ModelWindow : public CBarScreenDlg {
public:
    using CBarScreenDlg::CBarScreenDlg;

    // One tick of the window's timer, through the window's own timer handler.
    void Tick() {
        QTimerEvent tick(static_cast<int>(m_nTimer));
        CBarScreenDlg::timerEvent(&tick);
    }

protected:
    void timerEvent(QTimerEvent*) override {}
};

} // namespace model
