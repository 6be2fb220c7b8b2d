// After the wizard's Finish the main window holds the editors the answers call for; Window > Cascade
// and Window > Tile keep every title bar in view and clickable whichever of them is in use, and the
// one in use stays in use. A child opens wholly inside the area where it fits, on a screen that
// leaves the area little room.
#include "FormStates.h"
#include "common/Layout.h"

#include "platform/events.h"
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

// Program Control Units opens centred on the screen, raised by the bars above the area: on a
// 1600x1000 screen at a large font (144 dpi: everything half as large again, a screen of 1067x667)
// its bottom reached past the area's, and the area scrolled.
TEST(WindowPlacement, ProgramControlUnitsOpensInsideTheAreaOfALargeFontScreen) {
    formstates::Session s;
    s.Start();
    s.FullProject();
    mdiStart* main = s.Main();
    main->LayoutBigEditToolbar(events::PixelsToTwips(1067));
    main->resize(1067, 667 - 13);  // less the window manager's title bar
    QCoreApplication::processEvents();
    s.Command(QStringLiteral("sProgram"));
    QCoreApplication::processEvents();
    QMdiArea* area = main->MdiArea();
    const QRect room = area->viewport()->rect();
    int shown = 0;
    for (QMdiSubWindow* sub : area->subWindowList()) {
        if (!sub->isVisible()) continue;
        ++shown;
        ASSERT_LE(sub->minimumHeight(), room.height()) << sub->windowTitle().toStdString();
        EXPECT_TRUE(room.contains(sub->geometry())) << sub->windowTitle().toStdString() << " at " << sub->x() << ","
                                                     << sub->y() << " " << sub->width() << "x" << sub->height() << " in "
                                                     << room.width() << "x" << room.height();
    }
    EXPECT_EQ(shown, 1);
}

}  // namespace
