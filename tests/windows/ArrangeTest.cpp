// After the wizard's Finish the main window holds the editors the answers call for; Window > Cascade
// and Window > Tile keep every title bar in view and clickable whichever of them is in use, and the
// one in use stays in use.
#include "FormStates.h"
#include "common/Layout.h"

#include "platform/vb.h"
#include "shell/mdiStart.h"

#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <gtest/gtest.h>

namespace {

TEST(WindowMenu, CascadeAndTileKeepEveryTitleBarOfTheWizardsEditorsClickable) {
    formstates::Session s;
    s.Start();
    WizardAnswers a = formstates::Session::FullAnswers();
    a.WantsSuperSequence = vb::True;
    s.NewProject(a, true);
    QMdiArea* area = s.Main()->MdiArea();
    QList<QMdiSubWindow*> shown;
    for (QMdiSubWindow* sub : area->subWindowList(QMdiArea::CreationOrder))
        if (sub->isVisible()) shown << sub;
    ASSERT_GE(shown.size(), 5);
    for (QMdiSubWindow* inUse : shown) {
        for (const char* command : {"wCascade", "wTile"}) {
            area->setActiveSubWindow(inUse);
            s.Command(QLatin1String(command));
            QCoreApplication::processEvents();
            const QStringList covered = CoveredTitleBars(area);
            EXPECT_TRUE(covered.isEmpty()) << command << " with " << inUse->windowTitle().toStdString()
                                           << " in use: " << covered.join(QStringLiteral("; ")).toStdString();
            EXPECT_EQ(area->activeSubWindow(), inUse) << command;
        }
    }
}

}  // namespace
