// The error object's constructor, for builds where the VB value rules are not linked in yet. It is
// a weak definition: the one beside the VB value rules takes its place when present.
#include "platform/vb.h"

namespace vb {

__attribute__((weak)) Error::Error(int number, const QString& description)
    : std::runtime_error(description.toStdString()), number_(number), description_(description) {}

}  // namespace vb
