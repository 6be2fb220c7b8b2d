#include "app/UserLocale.h"

#include "platform/profile.h"

// The regional settings of the system profile come from the same locale, so the clock style and the
// names and dates shown always agree.
QLocale UserLocale() { return profile::RegionalLocale(); }
