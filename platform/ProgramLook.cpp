#include "platform/ProgramLook.h"

#include "platform/DialogBuilder.h"

#include <QApplication>
#include <QProxyStyle>

namespace {

class DropListStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returned) const override {
        return hint == SH_ComboBox_Popup ? 0
                                         : QProxyStyle::styleHint(hint, option, widget, returned);
    }
};

} // namespace

void UseProgramLook() {
    // Both for the whole application: a style sheet or a style for each box would build
    // each box's list at once, and a widget whose first text is laid out in another face
    // would load that face too, both at a cost the start-up feels.
    QApplication::setFont(dialogs::DialogFont());
    QApplication::setStyle(new DropListStyle(QApplication::style()->name()));
}
