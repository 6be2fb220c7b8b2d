// Placeholder body until the main window lands.
#include "shell/ShowMenus.h"

void ShowMenus(int, int, int, int) {}
