#pragma once

#include "platform/widgets/DialogUnits.h"
#include "res/DialogTemplate.h"

#include <QFont>
#include <QHash>
#include <QIcon>

#include <functional>

class QButtonGroup;
class QWidget;

// The controls of one dialog, made from its template on a surface widget.
struct BuiltControls {
    QHash<int, QWidget*> byId;             // every control with an id; objectName is the id
    QHash<int, QButtonGroup*> radioGroups; // keyed by the id of the group's first radio
    QList<QWidget*> all;                   // every control, in template order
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
