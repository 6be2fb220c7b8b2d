// Every registered form in every state shows its texts whole: no label, option, check box or button
// narrower than its text, covered by a control beside it or cut by the edge of a frame it sits in,
// no label shorter than its lines, no control outside its window, no grid heading or cell text
// narrower than its column.
#include "FormStates.h"
#include "common/Layout.h"

#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QTableView>
#include <gtest/gtest.h>

namespace {

// What the check finds in one window.
QStringList Findings(QWidget* window) {
    QStringList found = CutTexts(window);
    for (QTableView* grid : window->findChildren<QTableView*>()) {
        if (!grid->isVisibleTo(window)) continue;
        for (const QString& h : CutHeadings(grid)) found << grid->objectName() + QStringLiteral(" heading ") + h;
        found << CutCells(grid);
    }
    return found;
}

class EveryFormStateLayout : public ::testing::TestWithParam<formstates::FormState> {};

TEST_P(EveryFormStateLayout, ShowsItsTextsWhole) {
    const formstates::FormState& c = GetParam();
    EXPECT_TRUE(formstates::Visit(c, [&c](forms::Form* f, formstates::Session&) {
        QCoreApplication::processEvents();
        QStringList found = Findings(f);
        // The windows the form keeps beside it that are no registered form (a calendar's months).
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* other = qobject_cast<forms::Form*>(w);
            if (!other || other == f || !other->isVisible() || forms::Forms::IsRegistered(other->FormName())) continue;
            for (const QString& line : Findings(other)) found << other->FormName() + QStringLiteral(": ") + line;
        }
        // Pictures of every case for a reader, when asked for.
        const QString shots = qEnvironmentVariable("TAV_SHOT_DIR");
        if (!shots.isEmpty()) {
            QDir().mkpath(shots);
            QWidget* host = f->SubWindow() ? static_cast<QWidget*>(f->SubWindow()) : f;
            host->grab().save(QDir(shots).filePath(QString::fromStdString(formstates::CaseName(c)) + QStringLiteral(".png")));
        }
        EXPECT_TRUE(found.isEmpty()) << found.join(QLatin1Char('\n')).toStdString();
    }));
}

INSTANTIATE_TEST_SUITE_P(Every, EveryFormStateLayout, ::testing::ValuesIn(formstates::All()), formstates::TestName);

}  // namespace
