#pragma once

#include "support/ProgramText.h"
#include "support/WindowFixture.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

// A shown, active main window whose list is loaded by the test.
class ProgramFixture : public WindowFixture {
protected:
    CBarScreenDlg& OpenShown() {
        CBarScreenDlg& w = Open();
        w.show();
        QApplication::setActiveWindow(&w);
        return w;
    }

    // Fills slots 0.. with the texts (the rest cleared), lists them with `select` selected
    // and shown, and starts from unchanged flags.
    void Load(const QStringList& texts, int select) {
        for (ProgramRecord& r : dlg->m_slots)
            r.Clear();
        int k = 0;
        for (const QString& t : texts)
            PutText(dlg->m_slots[k++], t);
        dlg->RebuildList(select, 1);
        dlg->m_bModified = dlg->m_bClipValid = dlg->m_bPowerOn = 0;
    }

    QListWidget* List() const { return dlg->Control<QListWidget>(1000); }
    QLineEdit* Edit() const { return dlg->Control<QLineEdit>(1007); }
    QString Label(int id) const { return dlg->Control<QLabel>(id)->text(); }

    QStringList Lines() const {
        QStringList lines;
        for (int i = 0; i < List()->count(); ++i)
            lines << List()->item(i)->text();
        return lines;
    }
};
