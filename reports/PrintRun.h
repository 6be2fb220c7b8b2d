// The print run without its window: the sections in their fixed order, a new page after each, the
// checks at which waiting events run and Cancel is seen, and one catch for the whole run.
//
// Promises: a section, unit or accessory that has begun is printed to its end; the run stops at the
// next check once CancelRequested is set; the document is always ended with the pages printed so
// far; a failing printer or query is reported once through `failed` and ends the run.
#pragma once

#include "reports/ReportSections.h"

#include <QString>
#include <functional>

namespace reports {

struct RunHooks {
    std::function<void(const QString& status)> announce;  // a section begins: its status text
    std::function<void()> check;                          // let waiting events run (Cancel, timer)
    std::function<void(const QString& message)> failed;   // the run failed
};

// The status texts and page titles of the ten sections, 1..10.
QString SectionStatus(int section);
QString SectionTitle(int section);

void RunPrint(ReportWriter& w, PrintSelection& ps, const ReportContext& ctx, const RunHooks& hooks);

}  // namespace reports
