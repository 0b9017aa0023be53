#pragma once

#include <cstdint>
#include <string>

// Whether a list's screen number and width are ones a screen can take at all (the frame's
// addresses, the widths of the protocol): a list that fails is refused before it is sent,
// as no resend would make a screen take it.
enum class ListFit { Fits, BadScreen, BadWidth };

ListFit ListFitsScreen(std::uint16_t screen, std::uint16_t width);
// Why a list does not fit, in the system's words (UTF-8); empty when it fits.
std::string ListFitMessage(ListFit fit, std::uint16_t screen, std::uint16_t width);
