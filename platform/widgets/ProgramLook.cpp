#include "platform/widgets/ProgramLook.h"

#include "platform/widgets/DeferredIcon.h"
#include "platform/widgets/DialogBuilder.h"

#include <QApplication>
#include <QPointer>
#include <QProxyStyle>

namespace {

class ProgramStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returned) const override {
        return hint == SH_ComboBox_Popup ? 0
                                         : QProxyStyle::styleHint(hint, option, widget, returned);
    }
    // Read when first drawn: the menu bar takes one for a button that a window wide enough
    // for its menus never shows.
    QIcon standardIcon(StandardPixmap icon, const QStyleOption*, const QWidget*) const override {
        return DeferredIcon([style = QPointer<QStyle>(baseStyle()), icon] {
            return style ? style->standardIcon(icon) : QIcon();
        });
    }
};

} // namespace

void UseProgramLook() {
    // Both for the whole application: a style sheet or a style for each box would build
    // each box's list at once, and a widget whose first text is laid out in another face
    // would load that face too, both at a cost the start-up feels.
    QApplication::setFont(dialogs::DialogFont());
    QApplication::setStyle(new ProgramStyle(QApplication::style()->name()));
}
