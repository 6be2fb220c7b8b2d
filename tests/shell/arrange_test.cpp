// The main window keeps every window whole: Tile and Cascade never squeeze a child below its
// minimum size (a child of fixed size keeps its size), a small main window still shows every toolbar
// button, and the status panels are as wide as their texts.
#include "ShellFixture.h"
#include "common/Layout.h"
#include "app/Globals.h"
#include "app/Preferences.h"
#include "app/ShowMenus.h"
#include "link/LinkPanels.h"
#include "link/SerialComm.h"
#include "shell/mdiStart.h"

#include <QCoreApplication>
#include <QImage>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QToolButton>
#include <algorithm>
#include <memory>

namespace {

class Arrange : public ShellTest {
protected:
    // The program started, its main window as large as the user's screen (1600 by 1000).
    mdiStart* StartOnTheUsersScreen() {
        mdiStart* main = StartProgram(0);
        main->setWindowState(Qt::WindowNoState);
        main->resize(1600, 1000);
        QCoreApplication::processEvents();
        return main;
    }
};

// A child with a fixed layout, one that may grow but not shrink below its controls, and one that
// may take any size.
void RegisterChildren() {
    forms::Forms::Register(QStringLiteral("frmFixedLayout"), [] {
        auto* f = new StandInForm(QStringLiteral("frmFixedLayout"), 0);
        f->setFixedSize(640, 436);
        return f;
    });
    forms::Forms::Register(QStringLiteral("frmMinimum"), [] {
        auto* f = new StandInForm(QStringLiteral("frmMinimum"), 0);
        f->setMinimumSize(520, 300);
        return f;
    });
    forms::Forms::Register(QStringLiteral("frmFree"), [] { return new StandInForm(QStringLiteral("frmFree"), 0); });
}

// Every shown child is whole: at least its minimum size, inside the area's left edge and top.
void ExpectWhole(mdiStart* main, const char* when) {
    const QSize fixedSize(640, 436);
    for (const char* n : {"frmFixedLayout", "frmMinimum", "frmFree"}) {
        forms::Form* f = forms::Forms::Find(QLatin1String(n));
        ASSERT_NE(f, nullptr) << n;
        QMdiSubWindow* sub = f->SubWindow();
        EXPECT_TRUE(sub->contentsRect().contains(f->geometry())) << when << ' ' << n;
        EXPECT_GE(f->width(), f->minimumWidth()) << when << ' ' << n;
        EXPECT_GE(f->height(), f->minimumHeight()) << when << ' ' << n;
        EXPECT_GE(sub->x(), 0) << when << ' ' << n;
        EXPECT_GE(sub->y(), 0) << when << ' ' << n;
        // Placed so that it ends inside the area whenever it fits.
        const int areaWidth = main->MdiArea()->viewport()->width();
        if (sub->width() <= areaWidth) {
            EXPECT_LE(sub->x() + sub->width(), areaWidth) << when << ' ' << n;
        }
    }
    EXPECT_EQ(forms::Forms::Find(QStringLiteral("frmFixedLayout"))->size(), fixedSize) << when;
}

TEST_F(Arrange, TileAndCascadeNeverSqueezeAWindow) {
    RegisterChildren();
    mdiStart* main = StartProgram(0);
    for (const char* n : {"frmFixedLayout", "frmMinimum", "frmFree"}) forms::Forms::Get(QLatin1String(n))->Show();
    main->RunCommand("wTile");
    ExpectWhole(main, "tile");
    // The child that may take any size still fills its column down to the bottom of the area (it
    // starts below the title bars of the children it overlaps).
    QMdiSubWindow* free = forms::Forms::Find(QStringLiteral("frmFree"))->SubWindow();
    EXPECT_EQ(free->y() + free->height(), main->MdiArea()->viewport()->height());
    main->RunCommand("wCascade");
    ExpectWhole(main, "cascade");
    // The same in a main window made as small as it goes.
    main->setWindowState(Qt::WindowNoState);
    main->resize(main->minimumSize());
    QCoreApplication::processEvents();
    main->RunCommand("wTile");
    ExpectWhole(main, "small tile");
    main->RunCommand("wCascade");
    ExpectWhole(main, "small cascade");
    // A maximised child of fixed size comes back to its size under Tile.
    forms::Forms::Find(QStringLiteral("frmFixedLayout"))->SubWindow()->showMaximized();
    main->RunCommand("wTile");
    ExpectWhole(main, "tile after maximise");
}

// The sizes the editors' forms keep (an empty size: the form may take any).
QList<QSize> EditorSizes(std::initializer_list<const char*> names) {
    QList<QSize> sizes;
    for (const char* n : names) {
        std::unique_ptr<forms::Form> f(forms::Forms::CreateUnloaded(QLatin1String(n)));
        EXPECT_NE(f, nullptr) << n;
        sizes << (f && f->IsFixedSize() ? f->minimumSize() : QSize(0, 0));
    }
    return sizes;
}

// Stand-in children of those sizes (an empty size: any size from 200 by 150), registered as
// prefix0, prefix1, ..., shown, with their names as captions.
QStringList ShowStandIns(const QString& prefix, const QList<QSize>& sizes) {
    QStringList names;
    for (int i = 0; i < sizes.size(); ++i) {
        const QString name = prefix + QString::number(i);
        const QSize size = sizes.at(i);
        forms::Forms::Register(name, [name, size] {
            auto* f = new StandInForm(name, 0);
            if (size.isEmpty()) f->setMinimumSize(200, 150);
            else f->setFixedSize(size);
            return f;
        });
        forms::Form* f = forms::Forms::Get(name);
        f->SetCaption(name);
        f->Show();
        names << name;
    }
    return names;
}

TEST_F(Arrange, TileLeavesEveryTitleBarVisible) {
    // The five children of the user's complaint, at the sizes their forms keep, and a table of
    // other mixes: all wide, all narrow, one wider than the area.
    const QList<QSize> editors = EditorSizes({"frmKRVN", "frmRefControl", "frmLoadSchedule", "frmRemotes1", "frmSchSetup"});
    const QList<QList<QSize>> cases = {
        editors,
        {QSize(640, 436), QSize(640, 436), QSize(640, 436), QSize(640, 436), QSize(640, 436)},
        {QSize(0, 0), QSize(0, 0), QSize(0, 0)},
        {QSize(300, 200), QSize(1900, 300), QSize(300, 200), QSize(0, 0)},
    };
    mdiStart* main = StartOnTheUsersScreen();
    int round = 0;
    for (const QList<QSize>& sizes : cases) {
        const QStringList names = ShowStandIns(QStringLiteral("frmTile%1_").arg(round), sizes);
        QCoreApplication::processEvents();
        // In a main window filling the screen, and in a smaller one.
        for (const QSize window : {QSize(1600, 1000), QSize(1024, 700)}) {
            main->resize(window);
            QCoreApplication::processEvents();
            for (const char* command : {"wTile", "wCascade"}) {
                main->RunCommand(command);
                QCoreApplication::processEvents();
                const QStringList covered = CoveredTitleBars(main->MdiArea());
                EXPECT_TRUE(covered.isEmpty()) << command << ' ' << round << ' ' << window.width() << ": "
                                               << covered.join(QStringLiteral("; ")).toStdString();
            }
        }
        // Every child keeps its size and starts inside the area.
        for (const QString& name : names) {
            forms::Form* f = forms::Forms::Find(name);
            EXPECT_GE(f->SubWindow()->x(), 0) << name.toStdString();
            EXPECT_GE(f->SubWindow()->y(), 0) << name.toStdString();
            EXPECT_TRUE(f->SubWindow()->contentsRect().contains(f->geometry())) << name.toStdString();
        }
        for (const QString& name : names) forms::Forms::Unload(name);
        FlushDeletes();
        ++round;
    }
}

// The children that cover some of `sub` where it is in view (points a few lines apart over it, clear
// of its rounded corners, which let the window behind show): none when it lies in front of every
// other.
QStringList Covering(QMdiArea* area, QMdiSubWindow* sub) {
    QStringList over;
    QWidget* viewport = area->viewport();
    const QRect shown = (sub->geometry() & viewport->rect()).adjusted(8, 8, -8, -8);
    for (int y = shown.top(); y <= shown.bottom(); y += 24)
        for (int x = shown.left(); x <= shown.right(); x += 24) {
            QWidget* hit = viewport->childAt(x, y);
            while (hit && !qobject_cast<QMdiSubWindow*>(hit)) hit = hit->parentWidget();
            if (hit && hit != sub && !over.contains(hit->windowTitle())) over << hit->windowTitle();
        }
    return over;
}

// Cascade and Tile keep every title bar in view and clickable whichever child is in use: the five
// editors the wizard opens (at the sizes their forms keep) with each of them in use in turn, and
// children taller and wider than the area. The child in use stays in use and in front.
TEST_F(Arrange, EveryTitleBarStaysClickableWhicheverChildIsInUse) {
    const QList<QSize> editors = EditorSizes({"frmLoadSchedule", "frmSSQ", "frmSchSetup", "frmRemotes1", "frmMains"});
    const QList<QList<QSize>> cases = {
        editors,
        // Taller than the area, wider than it, and both.
        {QSize(500, 1300), QSize(700, 1250), QSize(400, 300), QSize(600, 1400)},
        {QSize(1900, 300), QSize(1750, 500), QSize(300, 200)},
        {QSize(1800, 1200), QSize(1700, 1100), QSize(900, 700), QSize(1900, 1300), QSize(640, 436)},
    };
    mdiStart* main = StartOnTheUsersScreen();
    int round = 0;
    for (const QList<QSize>& sizes : cases) {
        const QStringList names = ShowStandIns(QStringLiteral("frmInUse%1_").arg(round), sizes);
        QCoreApplication::processEvents();
        for (const QString& inUse : names) {
            QMdiSubWindow* sub = forms::Forms::Find(inUse)->SubWindow();
            for (const char* command : {"wCascade", "wTile"}) {
                main->MdiArea()->setActiveSubWindow(sub);
                main->RunCommand(command);
                QCoreApplication::processEvents();
                const QStringList covered = CoveredTitleBars(main->MdiArea());
                EXPECT_TRUE(covered.isEmpty()) << command << " with " << inUse.toStdString() << " in use: "
                                               << covered.join(QStringLiteral("; ")).toStdString();
                EXPECT_EQ(main->MdiArea()->activeSubWindow(), sub) << command << ' ' << inUse.toStdString();
                const QStringList covering = Covering(main->MdiArea(), sub);
                EXPECT_TRUE(covering.isEmpty()) << command << ": " << inUse.toStdString() << " lies under "
                                                << covering.join(QStringLiteral(", ")).toStdString();
                // And none is squeezed below its minimum size.
                for (const QString& name : names) {
                    QMdiSubWindow* other = forms::Forms::Find(name)->SubWindow();
                    EXPECT_GE(other->width(), other->minimumWidth()) << command << ' ' << name.toStdString();
                    EXPECT_GE(other->height(), other->minimumHeight()) << command << ' ' << name.toStdString();
                }
            }
        }
        for (const QString& name : names) forms::Forms::Unload(name);
        FlushDeletes();
        ++round;
    }
}

TEST_F(Arrange, TheSmallestMainWindowShowsEveryToolbarButton) {
    mdiStart* main = StartProgram(0);
    // A screen wide enough for the set-up block's one row (a narrower one scrolls its second row).
    main->LayoutBigEditToolbar(19200);
    const struct {
        int buttons;
        int online;
        const char* bar;
    } cases[] = {{2, 0, "toolbar_2"}, {1, 0, "toolbar_1"}, {2, -1, "oltoolbar_2"}, {1, -1, "oltoolbar_1"}};
    for (const auto& c : cases) {
        ButtonSize = c.buttons;
        gOnline = c.online;
        ShowMenus(-1, -1, 0, 0);
        main->setWindowState(Qt::WindowNoState);
        main->resize(100, 300);  // as narrow as the window lets itself be made
        QCoreApplication::processEvents();
        QWidget* bar = main->Control(QLatin1String(c.bar));
        ASSERT_FALSE(bar->isHidden()) << c.bar;
        EXPECT_EQ(main->width(), main->minimumWidth()) << c.bar;
        QList<QRect> places;
        for (QToolButton* b : bar->findChildren<QToolButton*>()) {
            if (b->isHidden()) continue;
            // Inside the toolbar, and inside the part of its block that shows.
            const QRect r(b->mapTo(bar, QPoint(0, 0)), b->size());
            EXPECT_TRUE(bar->rect().contains(r)) << c.bar << ' ' << b->objectName().toStdString();
            const QRect shown = b->parentWidget()->visibleRegion().boundingRect();
            EXPECT_EQ(shown.intersected(b->geometry()), b->geometry()) << c.bar << ' ' << b->objectName().toStdString();
            for (const QRect& other : places) EXPECT_FALSE(other.intersects(r)) << c.bar << ' ' << b->objectName().toStdString();
            places << r;
        }
    }
    // The file block shows Save and Print beside New and Open, with no scroll bar between.
    ButtonSize = 2;
    gOnline = 0;
    ShowMenus(-1, -1, 0, 0);
    EXPECT_EQ(main->Control("ButtonBar_24")->y(), main->Control("ButtonBar_28")->y());
    EXPECT_EQ(main->Control("ButtonBar_14")->y(), main->Control("ButtonBar_28")->y());
    EXPECT_TRUE(main->Control("VScroll1_1")->isHidden());
}

TEST_F(Arrange, StatusPanelsAreAsWideAsTheLongestTextTheyAreGiven) {
    mdiStart* main = StartProgram(0);
    CommunicationType = 2;
    IPAddress = QStringLiteral("127.0.0.1");
    TelnetPort = 25231;
    gOnline = -1;  // monitor mode with a link to the interface device
    gLinkConnected = -1;
    gDeviceKind = 1;
    ShowMenus(-1, -1, 0, 0);
    auto* time = qobject_cast<QLabel*>(main->Control("pnlTime"));
    auto* date = qobject_cast<QLabel*>(main->Control("pnlDate"));
    auto* status = main->Control("pnlStatus");
    QWidget* bar = main->Control("pnlStatus1");
    auto whole = [](QLabel* l) {
        const QMargins m = l->contentsMargins();
        return l->width() - m.left() - m.right() >= l->fontMetrics().horizontalAdvance(l->text());
    };
    UpdateConnectionStatus(false);  // the link dropped: the panel names it
    EXPECT_EQ(time->text(), "Telnet to: 127.0.0.1: 25231");
    EXPECT_TRUE(whole(time)) << time->width();
    EXPECT_TRUE(whole(date));
    EXPECT_LE(status->x() + status->width(), time->x());
    EXPECT_LT(time->x() + time->width(), date->x());
    EXPECT_LE(date->x() + date->width(), bar->width());
    // A shorter text later keeps the width; the time fits as before.
    const int wide = time->width();
    SetPanelText("pnlTime", QStringLiteral("9:06 AM"));
    EXPECT_EQ(time->width(), wide);

    // A port opened in edit mode shows its panels at the right of the bar, whole.
    gOnline = 0;
    ShowMenus(-1, -1, 0, 0);
    LayoutLinkPanels();
    SetPanelText("pnlTime", QStringLiteral("IPAddress 127.0.0.1: 25231"));
    SetPanelText("pnlDate", QStringLiteral("Disconnecting"));
    ShowPanel("pnlTime");
    ShowPanel("pnlDate");
    EXPECT_TRUE(whole(time));
    EXPECT_LE(status->x() + status->width(), time->x());
    EXPECT_LE(date->x() + date->width(), bar->width());

    // A progress flood over the message: the text beyond the flood's edge is drawn dark, so it reads
    // whole (light text there would vanish on the panel's face).
    auto* message = qobject_cast<QLabel*>(status);
    SetPanelText("pnlStatus", QStringLiteral("Locating Control Units in System"));
    SetPanelFlood("pnlStatus", 1, 10.0);
    const QImage face = message->grab().toImage();
    const int edge = message->width() / 10 + 4;
    const int textEnd = message->contentsMargins().left() + message->fontMetrics().horizontalAdvance(message->text());
    ASSERT_GT(textEnd, edge + 20);
    int dark = 0;
    for (int x = edge; x < textEnd; ++x)
        for (int y = 3; y < face.height() - 3; ++y) {  // inside the frame; unpainted pixels are no text
            const QColor c = face.pixelColor(x, y);
            dark += c.alpha() > 128 && qGray(c.rgb()) < 96;
        }
    EXPECT_GT(dark, 30);
    int light = 0;  // and light over the flood
    for (int x = message->contentsMargins().left(); x < edge - 6; ++x)
        for (int y = 3; y < face.height() - 3; ++y) light += qGray(face.pixel(x, y)) > 200;
    EXPECT_GT(light, 10);
    SetPanelFlood("pnlStatus", 0, 0.0);
}

}  // namespace
