#pragma once

#include "platform/widgets/DialogUnits.h"
#include "res/DialogTemplate.h"

#include <QButtonGroup>
#include <QFont>
#include <QHash>
#include <QIcon>
#include <QWidget>

#include <functional>

// The controls of one dialog, made from its template on a surface widget.
struct BuiltControls {
    QHash<int, QWidget*> byId;             // every control with an id; objectName is the id
    QHash<int, QButtonGroup*> radioGroups; // keyed by the id of the group's first radio
    QList<QWidget*> all;                   // every control, in template order

    // Control `id` as the kind of widget it is made as (res/ControlIds.h). One number may
    // name different kinds in different dialogs: asking for a control the dialog does not
    // hold, or for the wrong kind, is a fault.
    template <class T = QWidget> T* Get(int id) const {
        T* control = qobject_cast<T*>(byId.value(id));
        Q_ASSERT_X(control, "BuiltControls::Get", "no control of that kind has that id");
        return control;
    }
    QButtonGroup* Group(int firstId) const {
        QButtonGroup* group = radioGroups.value(firstId);
        Q_ASSERT_X(group, "BuiltControls::Group", "no radio group starts at that id");
        return group;
    }
};

namespace dialogs {

// "宋体" 9 point: SimSun where installed, else a Song-style CJK face.
QFont DialogFont();
DialogUnits UnitsFor(const QFont& font);

// Makes the template's controls as children of `surface`, placed in pixels converted from
// dialog units, in the template's tab order, and sizes `surface` to the template. The
// communication control's face is made by `makeControl`.
BuiltControls Build(QWidget* surface, const res::DialogTemplate& tpl, const QIcon& icon,
                    const std::function<QWidget*(QWidget* parent)>& makeControl = {});

// A QDialog set up from a template: caption, font, fixed size, controls. The title bar has
// no minimise or maximise box.
BuiltControls SetUpDialog(QWidget* dialog, const res::DialogTemplate& tpl, const QIcon& icon);

} // namespace dialogs
