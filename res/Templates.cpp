/*
 * Holds the layouts of five dialogs as constant tables and hands each out through an accessor. A
 * row gives a control's id, kind and caption, then its left, top, width and height, and last a
 * flag that is clear on the radios and the static parts. Rows with id 0 are captions, frames and
 * the icon, which an id cannot tell apart. Each array is bound to an id, a title and a size in a
 * DialogTemplate, so a new dialog needs an array, a template and an accessor.
 */
#include "res/DialogTemplate.h"

#include "res/ControlIds.h"

namespace res {
namespace {

// clang-format off
constexpr ControlDef kMain[] = {
    {idc::kProgramList, Kind::ListBox, "", 8, 14, 131, 80, true},
    {idc::kNew, Kind::PushButton, "新建", 8, 93, 39, 14, true},
    {idc::kCut, Kind::PushButton, "剪切", 8, 111, 39, 14, true},
    {idc::kCopy, Kind::PushButton, "拷贝", 54, 93, 39, 14, true},
    {idc::kPaste, Kind::PushButton, "粘贴", 54, 111, 39, 14, true},
    {idc::kMoveUp, Kind::PushButton, "上移", 100, 93, 39, 14, true},
    {idc::kMoveDown, Kind::PushButton, "下移", 100, 111, 39, 14, true},
    {idc::kText, Kind::Edit, "", 156, 15, 164, 12, true},
    {idc::kEntryMode, Kind::DropList, "", 188, 33, 71, 79, true},
    {0, Kind::Label, "进入方式", 154, 37, 33, 8, false},
    {0, Kind::Label, "速度", 271, 37, 17, 8, false},
    {idc::kSpeed, Kind::DropList, "", 289, 33, 32, 116, true},
    {0, Kind::Label, "延时", 154, 55, 17, 8, false},
    {idc::kDelay, Kind::DropList, "", 171, 51, 32, 97, true},
    {0, Kind::Label, "(秒)", 207, 55, 17, 8, false},
    {idc::kDateTime, Kind::CheckBox, "播放完后显示日期时间", 229, 54, 91, 10, true},
    {idc::kYellow, Kind::RadioFirst, "黄色", 161, 85, 30, 10, false},
    {idc::kGreen, Kind::Radio, "绿色", 204, 85, 28, 10, false},
    {idc::kRed, Kind::Radio, "红色", 243, 85, 29, 10, false},
    {idc::kMixed, Kind::Radio, "混色", 283, 85, 29, 10, false},
    {0, Kind::GroupBox, " 字符颜色 ", 157, 73, 161, 28, false},
    {idc::kInsertPlay, Kind::PushButton, "插播", 187, 109, 39, 14, true},
    {idc::kLivePlay, Kind::PushButton, "直播", 247, 109, 39, 14, true},
    {0, Kind::GroupBox, " 节目编辑 ", 150, 3, 175, 143, false},
    {0, Kind::GroupBox, " 节目表编辑 ", 3, 3, 141, 143, false},
    {0, Kind::Label, "共 222 项, 已有", 18, 133, 60, 8, false},
    {idc::kItemCount, Kind::SunkenStatic, "000", 82, 131, 16, 12, false},
    {0, Kind::Label, "项", 103, 133, 9, 8, false},
    {0, Kind::Label, "共 509 字符, 已有", 175, 133, 68, 8, false},
    {idc::kCharCount, Kind::SunkenStatic, "000", 247, 131, 16, 12, false},
    {0, Kind::Label, "字符", 268, 133, 17, 8, false},
    {idc::kControl, Kind::Control, "", 301, 126, 17, 15, true},
};

constexpr ControlDef kAbout[] = {
    {0, Kind::Icon, "", 11, 13, 20, 20, false},
    {0, Kind::CentredLabel, "条屏管理系统 1.20", 40, 18, 80, 8, false},
};

// The port list runs from 9 to 9 + 87 = 96 while the dialog is only 53 high: the height of a drop
// list is not that of its closed box alone.
constexpr ControlDef kCommSet[] = {
    {0, Kind::Label, "串 口", 34, 12, 22, 9, false},
    {idc::kPort, Kind::SortedDropList, "", 58, 9, 35, 87, true},
    {idc::kOk, Kind::DefPushButton, "确定", 15, 32, 39, 14, true},
    {idc::kCancel, Kind::PushButton, "取消", 69, 32, 39, 14, true},
};

// A caption sits 4 units below the top of the list it names (13 against 9, 35 against 31), so the
// two have to be moved together.
constexpr ControlDef kScreenSet[] = {
    {0, Kind::Label, "屏号", 8, 13, 17, 8, false},
    {idc::kScreenNumber, Kind::DropList, "", 28, 9, 33, 78, true},
    {0, Kind::Label, "屏宽", 8, 35, 17, 8, false},
    {idc::kScreenWidth, Kind::DropList, "", 28, 31, 33, 77, true},
    {0, Kind::Label, "(字)", 63, 35, 17, 8, false},
    {idc::kOk, Kind::DefPushButton, "确定", 89, 9, 36, 14, true},
    {idc::kCancel, Kind::PushButton, "取消", 89, 32, 36, 14, true},
};

// Entry mode, speed, delay, date and colours share their ids with the main dialog, and the screen
// number with kScreenSet, so an id names a control only together with its dialog. The width list
// has an id of its own, kConvertWidth.
constexpr ControlDef kTextConvert[] = {
    {0, Kind::Label, "文件:", 7, 25, 21, 8, false},
    {idc::kTextFile, Kind::ReadOnlyEdit, "", 29, 23, 131, 12, true},
    {idc::kBrowse, Kind::PushButton, "查找...", 163, 21, 32, 14, true},
    {0, Kind::Label, "屏号", 25, 8, 17, 8, false},
    {idc::kScreenNumber, Kind::DropList, "", 45, 5, 33, 128, true},
    {0, Kind::Label, "屏宽", 102, 8, 17, 8, false},
    {idc::kConvertWidth, Kind::DropList, "", 123, 5, 33, 129, true},
    {0, Kind::Label, "(字)", 158, 8, 17, 8, false},
    {idc::kEntryMode, Kind::DropList, "", 50, 42, 71, 79, true},
    {0, Kind::Label, "进入方式", 16, 46, 33, 8, false},
    {0, Kind::Label, "速度", 134, 46, 17, 8, false},
    {idc::kSpeed, Kind::DropList, "", 152, 42, 32, 89, true},
    {0, Kind::Label, "延时", 16, 63, 17, 8, false},
    {idc::kDelay, Kind::DropList, "", 34, 60, 32, 77, true},
    {0, Kind::Label, "(秒)", 70, 64, 17, 8, false},
    {idc::kDateTime, Kind::CheckBox, "播放完后显示日期时间", 92, 63, 91, 10, true},
    {idc::kYellow, Kind::RadioFirst, "黄色", 24, 92, 30, 10, false},
    {idc::kGreen, Kind::Radio, "绿色", 66, 92, 28, 10, false},
    {idc::kRed, Kind::Radio, "红色", 106, 92, 29, 10, false},
    {idc::kMixed, Kind::Radio, "混色", 146, 92, 29, 10, false},
    {0, Kind::GroupBox, " 字符颜色 ", 20, 79, 161, 31, false},
    {idc::kConvert, Kind::PushButton, "转换", 51, 120, 40, 14, true},
    {idc::kAbandon, Kind::PushButton, "放弃", 110, 120, 40, 14, true},
};

// Width and height are in the units of the rows. The right-hand frame ends at 150 + 175 = 325 and
// 3 + 143 = 146, which leaves 4 units to the edges of 329 by 150.
constexpr DialogTemplate kMainTemplate{kIdMain, "条屏管理系统 Beta 1.0", 329, 150, kMain};
constexpr DialogTemplate kAboutTemplate{kIdAbout, "关于", 132, 43, kAbout};
constexpr DialogTemplate kCommSetTemplate{kIdCommSet, "通讯设置", 122, 53, kCommSet};
constexpr DialogTemplate kScreenSetTemplate{kIdScreenSet, "条屏属性", 136, 55, kScreenSet};
constexpr DialogTemplate kTextConvertTemplate{kIdTextConvert, "自动转换", 201, 141, kTextConvert};

// clang-format on

} // namespace

// The tables have internal linkage, so other sources reach them through these accessors. The
// references are to constants with static storage and stay valid for the whole run.
const DialogTemplate& MainTemplate() {
    return kMainTemplate;
}
const DialogTemplate& AboutTemplate() {
    return kAboutTemplate;
}
const DialogTemplate& CommSetTemplate() {
    return kCommSetTemplate;
}
const DialogTemplate& ScreenSetTemplate() {
    return kScreenSetTemplate;
}
const DialogTemplate& TextConvertTemplate() {
    return kTextConvertTemplate;
}

} // namespace res
