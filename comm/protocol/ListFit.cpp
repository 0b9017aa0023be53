/*
 * Checks a list's screen number and width against the protocol's limits and words the refusal. The
 * screen is tested first, so when both are wrong only the screen is reported.
 */
#include "comm/protocol/ListFit.h"

#include "comm/protocol/Frame.h"
#include "res/Strings.h"

#include <cstdio>

ListFit ListFitsScreen(std::uint16_t screen, std::uint16_t width) {
    if (screen > frame::kMaxScreen)
        return ListFit::BadScreen;
    if (width < 1 || width > frame::kMaxWidth)
        return ListFit::BadWidth;
    return ListFit::Fits;
}

std::string ListFitMessage(ListFit fit, std::uint16_t screen, std::uint16_t width) {
    // Zeroed, so a list that fits yields an empty string.
    char text[128] = {};
    if (fit == ListFit::BadScreen)
        std::snprintf(text, sizeof text, str::kScreenOutOfRange, int{screen});
    else if (fit == ListFit::BadWidth)
        std::snprintf(text, sizeof text, str::kSenderBadWidth, int{width});
    return text;
}
