// The print dialog shows its texts and list entries whole, and its lists every control unit.
#include "ReportFixture.h"
#include "common/Layout.h"
#include "platform/forms.h"
#include "project/ProjectGlobals.h"
#include "reports/frmPrint.h"

#include <QListWidget>
#include <gtest/gtest.h>

namespace {

TEST(PrintDialogLayout, ListsShowEveryUnitWholeAndNoTextIsCut) {
    ReportProject project;
    gProjectDB = project.Db();
    gProjectPath = project.Path();
    // Eight units with names as long as a typical one grows.
    project.Exec(QStringLiteral("DELETE * FROM Units"));
    for (int a = 1; a <= 8; ++a)
        project.Exec(QStringLiteral("INSERT INTO Units (ID, Address, Name, Type, Zones, Available) VALUES (%1, '%1', "
                                    "'Control Unit %1', 608, 8, -1)")
                         .arg(a));
    auto* f = forms::Forms::Get<frmPrint>(QStringLiteral("frmPrint"));
    ASSERT_NE(f, nullptr);
    f->Form_Activate();
    ASSERT_EQ(f->listUnits[0]->count(), 8);
    f->show();
    QStringList cut = CutListEntries(f->listUnits[0], 8) + CutListEntries(f->listUnits[1], 8) +
                      CutListEntries(f->listAccessories[0], 8) + CutTexts(f);
    EXPECT_TRUE(cut.isEmpty()) << cut.join(QLatin1Char('\n')).toStdString();
    forms::Forms::DestroyAll();
    FlushDeletes();
    gProjectDB = jet::Database();
    gProjectPath.clear();
}

}  // namespace
