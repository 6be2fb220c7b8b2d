// The texts of the device's error numbers ("ERROR # n" replies) and the box the link shows them in.
// Stateless; the only prompt goes through the prompt seam.
#pragma once

#include <QString>

// The device's error text for an error number ("" for numbers the device does not use).
QString DeviceErrorText(int number);
// Shows DeviceErrorText in a modal box (program's title, OK only, no icon) through the prompt seam.
void ShowDeviceError(int number);

// Whether a reply to a programming command is the device's own refusal of it (an "ERROR # n" reply,
// or an "OK" that is not "1 OK"), not a link that brought no answer.
bool DeviceRefused(const QString& reply);
// What the user reads of a command the device refused: the item it was for, the command, and the
// device's words for the refusal ("Bad parameter (ERROR # 12)").
QString RefusalText(const QString& item, const QString& command, const QString& reply);
