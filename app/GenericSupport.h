// Start-up helpers and the small helpers many forms share: the program's version and folders,
// centring a form above the main window's bars, and moving entries between two list boxes.
#pragma once

#include <QString>

class QListWidget;
class QPushButton;
class QTableView;
namespace forms { class Form; }

// The program's version: major number, ".", minor number ("4.0").
QString GetAppVersion();

// Sets gWinDir, gSysDir, gWorkDir, gAppPath, gIniPath, gReportsDir, gCommLogPath and gNetworkToolPath,
// and the error log (TavErrors.Log in gWorkDir). gWinDir is $TAVINOR_WINDIR when set, else the
// user's configuration folder; gWorkDir is $TAVINOR_WORKDIR when set, else "tavinor" in the user's
// state folder (created readable by its owner only): everything the program writes goes there or
// into the settings file, never into gAppPath. gAppPath is the folder of the program's read-only
// files (beside the executable in the build tree, share/tavinor of its prefix once installed), or
// $TAVINOR_APPDIR when set.
void InitAppPaths();

// The user's state folder: $XDG_STATE_HOME when it is an absolute path, else ~/.local/state.
QString UserStateFolder();

// A file of the program's own read-only files: in gAppPath, or in the program's folder found from
// the executable when gAppPath is not set yet (never the current folder).
QString AppFile(const QString& name);

// The network set-up tool: "Netvane/Netvane" beside the program's folder, else its fixed install
// path; "" when neither exists. Only absolute paths are ever returned.
QString GetNetworkToolPath();
// The fixed install path of the network set-up tool.
QString NetworkToolInstallPath();
// Starts the tool found by GetNetworkToolPath as a program of its own (no shell, no waiting).
bool StartNetworkTool(const QString& path);

// Places the form in the middle of the screen, raised by the height of the main window's bars.
void CenterForm(forms::Form* form);

// The parts of CenterForm that need no window, in twips.
struct BarHeights {
    bool toolbar1 = false, toolbar2 = false, oltoolbar1 = false, oltoolbar2 = false;  // visible
    int pnlDesktop = 0, pnlStatus = 0, toolbar1Height = 0, toolbar2Height = 0, oltoolbar1Height = 0,
        oltoolbar2Height = 0;
};
int BarAllowance(bool mdiChild, const BarHeights& bars);
// Left and Top of a form of that size on a screen of that size, raised by barAllowance.
void CenteredPosition(int formWidth, int formHeight, int screenWidth, int screenHeight, int barAllowance,
                      int& left, int& top);

// The width a grid's column needs for its heading, measured bold as the heading of the current or a
// selected column is drawn.
int HeadingWidth(const QTableView* grid, int column);
// Widens the column to its heading where it is narrower.
void FitHeading(QTableView* grid, int column);

// Moves entries (text and data value, Qt::UserRole) from source to target: mode 0 the selected
// ones, mode 1 all; other modes do nothing.
void MoveListItems(QListWidget* source, QListWidget* target, int mode);
// How a screen reader reads a grid cell that shows a ticked or an empty box as a picture.
QString TickText(bool ticked);
// Names, for a screen reader, a pair of lists that picks some of `what` ("Control Units"): the left
// list holds the ones chosen, the right one the others, and the four buttons between them (<, <<,
// >, >>) add the selected ones or all to the left list and take the selected ones or all out.
void NameListPair(QListWidget* chosen, QListWidget* others, QPushButton* const moves[4], const QString& what);
