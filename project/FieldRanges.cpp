/*
 * Answers lookups on the header's constant tables.
 */
#include "project/FieldRanges.h"

namespace fields {

std::span<const Range> All() { return kRanges; }

bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        // Folds only A to Z; other bytes must match exactly.
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

const Count* CountOf(std::string_view table) {
    // By reference, so the returned pointer is into kCounts and stays valid.
    for (const Count& c : kCounts)
        if (SameName(c.table, table)) return &c;
    return nullptr;
}

}  // namespace fields
