/*
 * Turns a dialog template into live Qt widgets. SetUpDialog prepares the window and calls Build,
 * which derives the pixel scale from the surface's font, makes each control through MakeWidget,
 * then places it, files it by id and links it into the radio groups and the tab order. The surface
 * is the Qt parent of what is made here, so the returned struct holds plain pointers that are
 * valid only while the surface lives.
 */
#include "platform/widgets/DialogBuilder.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>

namespace dialogs {

QFont DialogFont() {
    QFont font;
    font.setFamilies({QStringLiteral("SimSun"), QStringLiteral("Noto Serif CJK SC"),
                      QStringLiteral("Noto Sans CJK SC")});
    font.setPointSize(9);
    return font;
}

DialogUnits UnitsFor(const QFont& font) {
    QFontMetrics fm(font);
    int letters = fm.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // With letters 312 pixels wide in all and a height of 12, the average is (312 / 26 + 1) / 2 =
    // 6, so 50 horizontal units become 75 pixels and 100 vertical units 150.
    return DialogUnits{DialogUnits::AverageWidth(letters), fm.height()};
}

namespace {

QWidget* MakeWidget(const res::ControlDef& c, QWidget* parent, const QIcon& icon,
                    const DialogUnits& du,
                    const std::function<QWidget*(QWidget* parent)>& makeControl) {
    const QString text = QString::fromUtf8(c.text);
    switch (c.kind) {
    case res::Kind::ListBox: {
        auto* w = new QListWidget(parent);
        w->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        w->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        w->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
        w->setUniformItemSizes(true);
        return w;
    }
    case res::Kind::PushButton:
    case res::Kind::DefPushButton: {
        auto* w = new QPushButton(text, parent);
        w->setDefault(c.kind == res::Kind::DefPushButton);
        return w;
    }
    case res::Kind::Edit:
    case res::Kind::ReadOnlyEdit: {
        auto* w = new QLineEdit(parent);
        w->setReadOnly(c.kind == res::Kind::ReadOnlyEdit);
        return w;
    }
    case res::Kind::DropList:
    case res::Kind::SortedDropList: {
        auto* w = new QComboBox(parent);
        w->setEditable(false);
        // The template's height includes the opened list.
        int itemHeight = QFontMetrics(parent->font()).height() + 2;
        // Rows that fit below the closed box of 12 units: at a character height of 12, a cy of 100
        // gives 150 - 18 = 132 pixels, which is 9 rows of 14. At least one row is kept for a cy
        // too small to hold any.
        w->setMaxVisibleItems(qMax(1, (du.Y(c.cy) - du.Y(12)) / itemHeight));
        return w;
    }
    case res::Kind::Label:
    case res::Kind::CentredLabel: {
        auto* w = new QLabel(text, parent);
        w->setAlignment(c.kind == res::Kind::CentredLabel ? Qt::AlignCenter
                                                          : Qt::AlignLeft | Qt::AlignTop);
        return w;
    }
    case res::Kind::SunkenStatic: {
        auto* w = new QLabel(text, parent);
        w->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        w->setAlignment(Qt::AlignCenter);
        return w;
    }
    case res::Kind::CheckBox:
        return new QCheckBox(text, parent);
    case res::Kind::RadioFirst:
    case res::Kind::Radio:
        return new QRadioButton(text, parent);
    case res::Kind::GroupBox:
        return new QGroupBox(text, parent);
    case res::Kind::Icon: {
        auto* w = new QLabel(parent);
        w->setPixmap(icon.pixmap(du.X(c.cx), du.Y(c.cy)));
        return w;
    }
    case res::Kind::Control:
        // Without a maker a plain widget holds the place, so the id and geometry still have
        // something to apply to.
        return makeControl ? makeControl(parent) : new QWidget(parent);
    }
    return new QWidget(parent);
}

} // namespace

BuiltControls Build(QWidget* surface, const res::DialogTemplate& tpl, const QIcon& icon,
                    const std::function<QWidget*(QWidget* parent)>& makeControl) {
    BuiltControls built;
    const DialogUnits du = UnitsFor(surface->font());
    QButtonGroup* group = nullptr;
    int groupFirst = 0;
    QWidget* previousTabStop = nullptr;
    for (const res::ControlDef& c : tpl.controls) {
        QWidget* w = MakeWidget(c, surface, icon, du, makeControl);
        // A control with id 0 is reachable only through the list of all. If an id occurs twice in
        // one template, the later control replaces the earlier one in the hash.
        if (c.id != 0) {
            w->setObjectName(QString::number(c.id));
            built.byId.insert(c.id, w);
        }
        int height = du.Y(c.cy);
        // The closed box gets the style's preferred height, but at least 12 units and no more than
        // the template gives. With 150 pixels from the template, 18 for 12 units and a hint of 22,
        // it is 22 high.
        if (c.kind == res::Kind::DropList || c.kind == res::Kind::SortedDropList)
            height = qMin(height, qMax(du.Y(12), w->sizeHint().height()));
        w->setGeometry(du.X(c.x), du.Y(c.y), du.X(c.cx), height);
        // A group stays open until the next first radio, whatever other controls stand between. A
        // radio that comes before any first one joins no group.
        if (c.kind == res::Kind::RadioFirst) {
            group = new QButtonGroup(surface);
            groupFirst = c.id;
            built.radioGroups.insert(c.id, group);
        }
        // Button ids in the group are offsets from the first radio: in a group starting at 1013,
        // control 1015 is button 2. The ids must therefore rise from the first one. The cast holds
        // because both radio kinds are made as QRadioButton.
        if ((c.kind == res::Kind::RadioFirst || c.kind == res::Kind::Radio) && group)
            group->addButton(static_cast<QRadioButton*>(w), c.id - groupFirst);
        if (c.tabStop) {
            w->setFocusPolicy(Qt::StrongFocus);
            if (previousTabStop)
                QWidget::setTabOrder(previousTabStop, w);
            previousTabStop = w;
        } else if (c.kind == res::Kind::RadioFirst || c.kind == res::Kind::Radio) {
            // A radio outside the tab order still takes the focus when clicked, unlike the other
            // controls that are no tab stops.
            w->setFocusPolicy(Qt::ClickFocus);
        } else {
            w->setFocusPolicy(Qt::NoFocus);
        }
        // Group boxes come after their contents in the template; keep them underneath.
        if (c.kind == res::Kind::GroupBox)
            w->lower();
        built.all.append(w);
    }
    // A template without a default button has none: Qt would make the first push button the
    // default when the dialog is shown, and Enter anywhere would press it.
    const bool hasDefault =
        std::any_of(tpl.controls.begin(), tpl.controls.end(),
                    [](const res::ControlDef& c) { return c.kind == res::Kind::DefPushButton; });
    if (!hasDefault)
        for (QWidget* w : built.all)
            if (auto* button = qobject_cast<QPushButton*>(w))
                button->setAutoDefault(false);
    surface->setFixedSize(du.X(tpl.cx), du.Y(tpl.cy));
    return built;
}

BuiltControls SetUpDialog(QWidget* dialog, const res::DialogTemplate& tpl, const QIcon& icon) {
    // Must come before Build, which measures the surface's font to convert every position and
    // size.
    dialog->setFont(DialogFont());
    dialog->setWindowTitle(QString::fromUtf8(tpl.caption));
    // CustomizeWindowHint turns off the default title bar hints, so only those listed here apply.
    dialog->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    BuiltControls built = Build(dialog, tpl, icon);
    dialog->setFixedSize(dialog->size());
    return built;
}

} // namespace dialogs
