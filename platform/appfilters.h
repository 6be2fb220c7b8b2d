// Event filters on the whole application's events.
#pragma once

#include <QCoreApplication>
#include <QPointer>

namespace appfilters {

// Puts one filter of the kind on the application's events, made with the application as its
// parent, once for the run (again after a test's application object went).
template <class Filter>
void InstallOnce() {
    static QPointer<Filter> filter;
    QCoreApplication* app = QCoreApplication::instance();
    if (filter || !app) return;
    filter = new Filter(app);
    app->installEventFilter(filter);
}

}  // namespace appfilters
