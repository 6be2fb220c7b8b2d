#include "link/LinkActions.h"

#include <array>

QString UserActionName(UserAction action) {
#define TAV_USER_ACTION_NAME(name) #name,
    static constexpr std::array<const char*, kUserActionCount> names = {TAV_USER_ACTIONS(TAV_USER_ACTION_NAME)};
#undef TAV_USER_ACTION_NAME
    const int i = static_cast<int>(action);
    return i >= 0 && i < kUserActionCount ? QString::fromLatin1(names[static_cast<size_t>(i)]) : QString();
}
