#include "model/Model.h"

// The bar screen dialog: the screen number and width travel with the data file, so every OK
// marks the list modified, changed or not.
namespace model {

void Model::ScreenSettings(const std::vector<DialogStep>& steps) {
    auto entry = [](int index, int count) { return index >= 0 && index < count ? index : -1; };
    int screenEntry = entry(screenNo, 64);
    int widthEntry = entry(width / 16 - 5, 26);
    for (const DialogStep& step : steps) {
        switch (step.kind) {
        case DialogStep::Combo:
            if (step.id == 1030)
                screenEntry = ComboAfterKey(screenEntry, 64, step.key);
            else
                widthEntry = ComboAfterKey(widthEntry, 26, step.key);
            break;
        case DialogStep::Tick:
            Tick();
            break;
        case DialogStep::Ok:
            screenNo = static_cast<std::uint16_t>(screenEntry);
            width = static_cast<std::uint16_t>((widthEntry + 5) * 16);
            modified = 1;
            return;
        default: // Cancel, Escape
            return;
        }
    }
}

} // namespace model
