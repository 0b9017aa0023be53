#pragma once

#include <QWidget>

class IScreenControl;

// Control 1037: the communication control's small face in the main window. A lamp that is
// lit while the port is open; its tooltip names the state and the last error in plain words.
class CControlFace : public QWidget {
    Q_OBJECT
public:
    explicit CControlFace(QWidget* parent = nullptr);
    void Show(const IScreenControl* control);
    bool IsLit() const { return m_lit; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_lit = false;
};
