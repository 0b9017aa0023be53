#pragma once

class CComboBox;

// The entries of the drop-down lists that the main window and the dialogs share.
namespace lists {

void FillEntryModes(CComboBox& list, const char* const (&modes)[5]); // in the given order
void FillSpeeds(CComboBox& list);                                    // "  0  " ... "  9  "
void FillDelays(CComboBox& list);                                    // "  0 " ... " 24 ", "静止"
void FillScreenNumbers(CComboBox& list);                             // "  0" ... " 63"
void FillWidths(CComboBox& list);                                    // "  5" ... " 30" characters

} // namespace lists
