/*
 * Sets the program's folder and log paths at start, finds and starts the network tool, and holds
 * helpers for forms, lists and grids. InitAppPaths fills the global paths that AppFile and
 * GetNetworkToolPath read, and the folder globals end in a slash so that file names can be
 * appended directly. CenterForm takes the bar heights through BarAllowance to CenteredPosition and
 * moves the form there.
 */
#include "app/GenericSupport.h"

#include "app/FileActions.h"

#include "app/Globals.h"
#include "app/MainWindowServices.h"
#include "platform/events.h"
#include "platform/folders.h"
#include "platform/forms.h"
#include "platform/guard.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QTableView>
#include <QProcess>
#include <QStandardPaths>
#include <cmath>

namespace {

// cleanPath drops a trailing slash except at the root, so the test keeps "/" from becoming "//";
// "/tmp/x//" comes out as "/tmp/x/".
QString WithSlash(const QString& path) {
    QString p = QDir::cleanPath(path);
    if (!p.endsWith(QLatin1Char('/'))) p += QLatin1Char('/');
    return p;
}

// The permissions are set even on a folder that was there before, as mkpath leaves those alone.
// Parent folders that mkpath makes on the way do not get them.
QString PrivateFolder(const QString& path) {
    QDir().mkpath(path);
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return WithSlash(path);
}

}  // namespace

QString GetAppVersion() {
    return QString::number(TAV_VERSION_MAJOR) + QStringLiteral(".") + QString::number(TAV_VERSION_MINOR);
}

void InitAppPaths() {
    const QString winDir = qEnvironmentVariable("TAVINOR_WINDIR");
    if (!winDir.isEmpty()) {
        QDir().mkpath(winDir);
        gWinDir = WithSlash(winDir);
    } else {
        const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
        QDir().mkpath(config);
        gWinDir = WithSlash(config);
    }
    gSysDir = QStringLiteral("/etc/");

    // Not the data folder: a program installed under ~/.local keeps its own files in
    // ~/.local/share/tavinor, which must never take the user's working copies and logs.
    const QString workDir = qEnvironmentVariable("TAVINOR_WORKDIR");
    // The state folder is made by a call of its own so that it is private too, not just the folder
    // inside it. One that exists keeps its permissions, and with TAVINOR_WORKDIR set it is not
    // touched.
    if (workDir.isEmpty() && !QFileInfo::exists(UserStateFolder())) PrivateFolder(UserStateFolder());  // as XDG asks
    gWorkDir = PrivateFolder(!workDir.isEmpty() ? workDir : UserStateFolder() + QStringLiteral("/tavinor"));

    const QString appDir = qEnvironmentVariable("TAVINOR_APPDIR");
    gAppPath = WithSlash(!appDir.isEmpty() ? appDir : folders::ProgramFolder());

    // completeBaseName cuts only the last suffix, so a program file "a.b.bin" would use "a.b.ini".
    gIniPath = gWinDir + QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName() + QStringLiteral(".ini");
    gReportsDir = gWorkDir + QStringLiteral("reports/");
    gCommLogPath = gWorkDir + QStringLiteral("TavCommunication.Log");
    // Searches from gAppPath, so it must come after the program folder is set.
    gNetworkToolPath = GetNetworkToolPath();
    guard::SetLogFile(gWorkDir + QStringLiteral("TavErrors.Log"));
    guard::SetLogFailureWording([](const QString& path, const QString& reason) {
        return FileFailureText(FileAction::ErrorLog, path, reason);
    });
}

QString UserStateFolder() {
    const QString state = qEnvironmentVariable("XDG_STATE_HOME");
    // A relative XDG_STATE_HOME is ignored, as the XDG base directory specification asks.
    if (!state.isEmpty() && QDir::isAbsolutePath(state)) return QDir::cleanPath(state);
    return QDir::homePath() + QStringLiteral("/.local/state");
}

QString AppFile(const QString& name) {
    // Before InitAppPaths has run gAppPath is empty and the program's own folder is used;
    // afterwards an override by TAVINOR_APPDIR counts here too.
    return QDir(gAppPath.isEmpty() ? folders::ProgramFolder() : gAppPath).filePath(name);
}

QString NetworkToolInstallPath() { return QStringLiteral("/opt/Velmar/Netvane/Netvane"); }

QString GetNetworkToolPath() {
    // The program folder's parent; a relative candidate (program at the file system's root) is
    // never used, so nothing is ever started from the current folder.
    QDir parent(gAppPath);
    // A tool beside the program wins over the fixed install path: with gAppPath "/opt/x/" the
    // candidate is "/opt/Netvane/Netvane".
    if (!gAppPath.isEmpty() && parent.cdUp()) {
        const QString candidate = parent.absoluteFilePath(QStringLiteral("Netvane/Netvane"));
        const QFileInfo info(candidate);
        if (info.isAbsolute() && info.isFile()) return candidate;
    }
    const QFileInfo fixed(NetworkToolInstallPath());
    if (fixed.isFile()) return fixed.absoluteFilePath();
    return QString();
}

bool StartNetworkTool(const QString& path) {
    if (path.isEmpty() || !QFileInfo(path).isAbsolute()) return false;
    // startDetached runs the program directly (no shell) and does not wait for it.
    return QProcess::startDetached(path, {}, QFileInfo(path).absolutePath());
}

// The first bar flag that is set decides, so the order of the tests matters. For an MDI child with
// toolbar1 set, pnlDesktop 400, toolbar1Height 600 and pnlStatus 300 give 1300; any other form
// gets pnlStatus alone.
int BarAllowance(bool mdiChild, const BarHeights& b) {
    double h = b.pnlStatus;
    if (mdiChild) {
        if (b.toolbar1) h = b.pnlDesktop + b.toolbar1Height + b.pnlStatus;
        else if (b.toolbar2) h = b.pnlStatus + b.toolbar2Height;
        else if (b.oltoolbar1) h = b.pnlDesktop + b.oltoolbar1Height + b.pnlStatus;
        else if (b.oltoolbar2) h = b.pnlStatus + b.oltoolbar2Height;
    }
    return static_cast<int>(std::nearbyint(h));
}

// All the values must share one unit. A form 4000 high on a screen 11520 high with an allowance of
// 1300 gets top 3760 - 1300 = 2460. A form larger than the screen gets a negative position, and
// halves round to the even number by default.
void CenteredPosition(int formWidth, int formHeight, int screenWidth, int screenHeight, int barAllowance,
                      int& left, int& top) {
    const float l = (static_cast<float>(screenWidth) - static_cast<float>(formWidth)) / 2.0f;
    const float t = (static_cast<float>(screenHeight) - static_cast<float>(formHeight)) / 2.0f -
                    static_cast<float>(barAllowance);
    left = static_cast<int>(std::nearbyint(l));
    top = static_cast<int>(std::nearbyint(t));
}

void CenterForm(forms::Form* form) {
    if (!form) return;
    const BarHeights bars = MainWindowBars();
    const int h = BarAllowance(form->IsMdiChild(), bars);
    // A minimized form is left where it is.
    if (form->GetWindowState() == forms::vbMinimized) return;
    int left = 0, top = 0;
    CenteredPosition(form->Width(), form->Height(), events::ScreenWidthTwips(), events::ScreenHeightTwips(), h,
                     left, top);
    form->Move(left, top);
}

QString TickText(bool ticked) { return ticked ? QStringLiteral("Ticked") : QStringLiteral("Not ticked"); }

// The names go by index, so moves must hold the buttons in the order of the names array.
void NameListPair(QListWidget* chosen, QListWidget* others, QPushButton* const moves[4], const QString& what) {
    chosen->setAccessibleName(QStringLiteral("Chosen ") + what);
    others->setAccessibleName(QStringLiteral("Other ") + what);
    const char* const names[4] = {"Add Selected", "Add All", "Remove Selected", "Remove All"};
    for (int i = 0; i < 4; ++i) moves[i]->setAccessibleName(QLatin1String(names[i]));
}

// Mode 0 moves the selected items and mode 1 all of them, in their order, to the end of target;
// another mode does nothing.
void MoveListItems(QListWidget* source, QListWidget* target, int mode) {
    if (!source || !target || source->count() == 0) return;
    auto moveOne = [&](int i) {
        // takeItem hands the item's ownership over, so it is deleted below. Only the text and the
        // Qt::UserRole data reach the copy; other roles, such as an icon, are lost.
        QListWidgetItem* item = source->takeItem(i);
        auto* copy = new QListWidgetItem(item->text());
        copy->setData(Qt::UserRole, item->data(Qt::UserRole));
        target->addItem(copy);
        delete item;
    };
    if (mode == 0) {
        int i = 0;
        do {
            if (source->item(i)->isSelected()) {
                moveOne(i);
                // Taking a row shifts the next one into its place, so the index steps back to look
                // there again. After row 0 is moved, i goes to -1 and back to 0 before the loop
                // test.
                --i;
            }
            ++i;
        } while (i >= 0 && i < source->count());
    } else if (mode == 1) {
        while (source->count() > 0) moveOne(0);
    }
}

// Measures in bold whatever the header's own font weight, and takes the larger of the style's size
// and the text with a margin on both sides: a text of 50 with a margin of 4 needs at least 58.
int HeadingWidth(const QTableView* grid, int column) {
    const QHeaderView* h = grid->horizontalHeader();
    QFont bold = h->font();
    bold.setBold(true);
    QStyleOptionHeader opt;
    opt.initFrom(h);
    opt.section = column;
    opt.text = grid->model() ? grid->model()->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString() : QString();
    opt.fontMetrics = QFontMetrics(bold);
    return std::max(h->style()->sizeFromContents(QStyle::CT_HeaderSection, &opt, QSize(), h).width(),
                    opt.fontMetrics.horizontalAdvance(opt.text) + 2 * h->style()->pixelMetric(QStyle::PM_HeaderMargin, &opt, h));
}

// Only widens: a column already wide enough keeps its width.
void FitHeading(QTableView* grid, int column) {
    const int need = HeadingWidth(grid, column);
    if (grid->columnWidth(column) < need) grid->setColumnWidth(column, need);
}
