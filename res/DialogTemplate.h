#pragma once

#include <span>

// A dialog template as the resource compiler would hold it: controls in template order,
// positions in dialog units.
namespace res {

enum class Kind {
    ListBox, // notifies, vertical scroll bar, unsorted, border
    PushButton,
    DefPushButton,
    Edit,         // one line, scrolls horizontally, border
    ReadOnlyEdit, // the same, read-only
    DropList,     // drop-down list, nothing can be typed
    SortedDropList,
    Label, // left-aligned static text
    CentredLabel,
    SunkenStatic, // sunken, centred
    CheckBox,     // automatic
    RadioFirst,   // automatic, first of its group
    Radio,        // automatic
    GroupBox,
    Icon,    // icon 128
    Control, // the communication control's face
};

struct ControlDef {
    int id; // 0 for plain labels and group boxes
    Kind kind;
    const char* text;
    int x, y, cx, cy;
    bool tabStop;
};

struct DialogTemplate {
    int id;
    const char* caption;
    int cx, cy;
    std::span<const ControlDef> controls;
};

// Template ids, as the resources number them.
inline constexpr int kIdAbout = 100;
inline constexpr int kIdMain = 102;
inline constexpr int kIdCommSet = 133;
inline constexpr int kIdScreenSet = 134;
inline constexpr int kIdTextConvert = 136;

const DialogTemplate& MainTemplate();        // 102
const DialogTemplate& AboutTemplate();       // 100
const DialogTemplate& CommSetTemplate();     // 133
const DialogTemplate& ScreenSetTemplate();   // 134
const DialogTemplate& TextConvertTemplate(); // 136

} // namespace res
