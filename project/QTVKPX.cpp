// Placeholder bodies until the form binding lands.
#include "project/QTVKPX.h"

void SetFormDataSources(const QString&) {}
void UnloadProjectForms() {}
void RememberOpenForms() {}
void RefreshOpenForms() {}
