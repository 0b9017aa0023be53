/*
 * Fills drop-down lists with fixed entries, formatting number ranges through one helper. Nothing
 * here empties a list first.
 */
#include "app/AttributeLists.h"

#include "platform/widgets/Controls.h"
#include "res/Strings.h"

namespace lists {
namespace {

// Both ends are included: 0 to 9 gives ten entries.
void FillNumbers(CComboBox& list, const char* format, int first, int last) {
    for (int n = first; n <= last; ++n)
        list.AddString(QString::asprintf(format, n));
}

} // namespace

void FillEntryModes(CComboBox& list, const char* const (&modes)[5]) {
    for (const char* mode : modes)
        list.AddString(QString::fromUtf8(mode));
}

void FillSpeeds(CComboBox& list) {
    FillNumbers(list, str::kSpeedFormat, 0, 9);
}

// In an empty list the index equals the number up to 24, and the still entry is index 25.
void FillDelays(CComboBox& list) {
    FillNumbers(list, str::kDelayFormat, 0, 24);
    list.AddString(QString::fromUtf8(str::kDelayStill));
}

void FillScreenNumbers(CComboBox& list) {
    FillNumbers(list, str::kNumberFormat, 0, 63);
}

// Starts at 5, so in an empty list index 0 is width 5 and index 25 is width 30.
void FillWidths(CComboBox& list) {
    FillNumbers(list, str::kNumberFormat, 5, 30);
}

} // namespace lists
