/*
 * Builds a dialog from its template and moves data between members and controls around a modal
 * run. DoModal has OnInitDialog fill the controls before exec; accept and reject lead to OnOK and
 * OnCancel, which end the run with the button's id.
 */
#include "platform/widgets/Dialog.h"

#include <QAbstractButton>

CDialog::CDialog(const res::DialogTemplate& tpl, QWidget* parent) : QDialog(parent) {
    m_controls = dialogs::SetUpDialog(this, tpl, QIcon());
    // A template need not have them.
    if (auto* ok = qobject_cast<QAbstractButton*>(m_controls.byId.value(IDOK)))
        connect(ok, &QAbstractButton::clicked, this, &CDialog::accept);
    if (auto* cancel = qobject_cast<QAbstractButton*>(m_controls.byId.value(IDCANCEL)))
        connect(cancel, &QAbstractButton::clicked, this, &CDialog::reject);
}

int CDialog::DoModal() {
    if (OnInitDialog()) {
        // The list is in template order, which is also the tab order. Radios set to click focus
        // lack the TabFocus bit and are passed over.
        for (QWidget* w : m_controls.all) {
            if (w->focusPolicy() & Qt::TabFocus) {
                w->setFocus(Qt::OtherFocusReason);
                break;
            }
        }
    }
    return exec();
}

bool CDialog::UpdateData(bool saveAndValidate) {
    DoDataExchange(saveAndValidate);
    return true;
}

bool CDialog::OnInitDialog() {
    UpdateData(false);
    return true;
}

void CDialog::OnOK() {
    if (UpdateData(true))
        done(IDOK);
}

void CDialog::OnCancel() {
    done(IDCANCEL);
}
