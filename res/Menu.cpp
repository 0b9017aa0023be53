/*
 * Builds the main window's menu from constant tables: each popup views its own item array, and
 * callers get a view of the popup table, whose static storage keeps it valid for the whole run.
 */
#include "res/Menu.h"

namespace res {
namespace {

// clang-format off
constexpr MenuItem kFile[] = {
    {"新  建", kCmdFileNew},     {"打  开...", kCmdFileOpen}, {"保  存", kCmdFileSave},
    {"另存为...", kCmdFileSaveAs}, {nullptr, 0},              {"退  出", kCmdExit},
};
constexpr MenuItem kSettings[] = {
    {"通  讯...", kCmdCommSettings},
    {"条  屏...", kCmdScreenSettings},
};
constexpr MenuItem kOperation[] = {
    {"全  部  发  送", kCmdSendAll},
    {"从当前位置发送", kCmdSendFromCurrent},
    {"复  位  条  屏", kCmdResetScreen},
};
// A single item still needs a named array, because MenuPopup holds a span and owns nothing.
constexpr MenuItem kTools[] = {{"文本转换...", kCmdTextConvert}};
constexpr MenuItem kHelp[] = {{"关  于...", kCmdAbout}};

constexpr MenuPopup kMenu131[] = {
    {"文件", kFile}, {"设置", kSettings}, {"操作", kOperation}, {"工具", kTools}, {"帮助", kHelp},
};

// clang-format on

} // namespace

std::span<const MenuPopup> MainMenu() {
    return kMenu131;
}

} // namespace res
