#pragma once

// The control ids of the dialog templates (res/Templates.cpp), as the resources number them.
// A number may stand for different controls in different dialogs (1032 is the width list of
// the screen dialog and the browse button of the conversion dialog): look controls up by
// these names, through the checked lookup of the dialog that holds them.
namespace res::idc {

// Buttons 1 and 2 of the settings dialogs
inline constexpr int kOk = 1;
inline constexpr int kCancel = 2;

// The main window (template 102); 1008-1016 are also in the conversion dialog
inline constexpr int kProgramList = 1000;
inline constexpr int kNew = 1001;
inline constexpr int kCut = 1002;
inline constexpr int kCopy = 1003;
inline constexpr int kPaste = 1004;
inline constexpr int kMoveUp = 1005;
inline constexpr int kMoveDown = 1006;
inline constexpr int kText = 1007;
inline constexpr int kEntryMode = 1008;
inline constexpr int kSpeed = 1009;
inline constexpr int kDelay = 1011;
inline constexpr int kDateTime = 1012;
inline constexpr int kYellow = 1013; // the first of the colour radios: the group's id
inline constexpr int kGreen = 1014;
inline constexpr int kRed = 1015;
inline constexpr int kMixed = 1016;
inline constexpr int kInsertPlay = 1017;
inline constexpr int kLivePlay = 1018;
inline constexpr int kItemCount = 1024;
inline constexpr int kCharCount = 1026;
inline constexpr int kControl = 1037; // the communication control's face

// The serial port dialog (template 133)
inline constexpr int kPort = 1038;

// The bar screen dialog (template 134); 1030 is also in the conversion dialog
inline constexpr int kScreenNumber = 1030;
inline constexpr int kScreenWidth = 1032;

// The conversion dialog (template 136)
inline constexpr int kTextFile = 1031;
inline constexpr int kBrowse = 1032;
inline constexpr int kConvertWidth = 1033;
inline constexpr int kConvert = 1034;
inline constexpr int kAbandon = 1035;

} // namespace res::idc
