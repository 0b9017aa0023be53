#pragma once

#include "platform/widgets/DialogBuilder.h"

#include <QDialog>

// A modal dialog made from its template, with the framework's defaults: showing the members
// before the run, taking them back on OK, and OK and Cancel from buttons 1 and 2, from Enter
// (the default button) and from Escape and the close box.
class CDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int IDOK = 1;
    static constexpr int IDCANCEL = 2;

    CDialog(const res::DialogTemplate& tpl, QWidget* parent);

    // Initialises the dialog and runs it; IDOK or IDCANCEL.
    int DoModal();
    bool UpdateData(bool saveAndValidate = true);
    template <class T = QWidget> T* Control(int id) const { return m_controls.Get<T>(id); }

protected:
    virtual void DoDataExchange(bool saveAndValidate) = 0;
    // Shows the members in the controls; true lets the focus go to the first tab stop.
    virtual bool OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();

    void accept() override { OnOK(); }
    void reject() override { OnCancel(); }

private:
    BuiltControls m_controls;
};
