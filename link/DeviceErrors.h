// The texts of the device's error numbers ("ERROR # n" replies) and the box the link shows them in.
// Stateless; the only prompt goes through the prompt seam.
#pragma once

#include <QString>

// The device's error text for an error number ("" for numbers the device does not use).
QString DeviceErrorText(int number);
// Shows DeviceErrorText in a modal box (program's title, OK only, no icon) through the prompt seam.
void ShowDeviceError(int number);
