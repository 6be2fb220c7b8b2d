/*
 * Gives the extern transfer flags their storage; the empty braces clear every array element.
 */
#include "transfer/TransferFlags.h"

bool gPartialTransfer = false;
bool gProgramFileName = false;
bool gProgramUnitNames = false;
std::array<bool, 9> gProgramUnit{};
std::array<bool, 25> gProgramAccessory{};
std::array<bool, 6> gProgramTimeFeatures{};
bool gProgramPowerPanels = false;
