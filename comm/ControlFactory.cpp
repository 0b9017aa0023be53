/*
 * Makes the serial control with its settings left unread until the first OpenPort.
 */
#include "comm/ControlFactory.h"

#include "comm/SerialControl.h"
#include "comm/SerialSettingsStore.h"

std::unique_ptr<IScreenControl> CreateScreenControl() {
    auto control = std::make_unique<SerialControl>();
    control->TakeSettingsOnFirstOpen(LoadSerialSettings);
    return control;
}
