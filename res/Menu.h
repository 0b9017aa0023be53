#pragma once

#include <span>

namespace res {

struct MenuItem {
    const char* text; // nullptr: separator
    int command;
};

struct MenuPopup {
    const char* text;
    std::span<const MenuItem> items;
};

// Menu 131 of the main window.
std::span<const MenuPopup> MainMenu();

// Command ids of menu 131.
enum Command : int {
    kCmdFileNew = 32771,
    kCmdFileOpen = 32772,
    kCmdFileSave = 32773,
    kCmdFileSaveAs = 32774,
    kCmdExit = 32775,
    kCmdAbout = 32777,
    kCmdCommSettings = 32778,
    kCmdScreenSettings = 32779,
    kCmdSendAll = 32780,
    kCmdSendFromCurrent = 32781,
    kCmdResetScreen = 32782,
    kCmdTextConvert = 32784,
};

} // namespace res
