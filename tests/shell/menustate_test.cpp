// The menu and toolbar state as a table of cases: mode, project, kind, link, device and toolbar size
// in; the properties each control gets out ("?" leaves a property as it was).
#include "shell/MenuState.h"

#include <gtest/gtest.h>

#include "QtPrint.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

// One row of the table, filled by position in kCases, so the order of the fields is part of how
// every row is written. A control is checked only if expect names it; one left out may take any
// state without failing the row.
struct Case {
    const char* name;
    MenuInputs in;
    // "control:XY": X visible V / hidden H / unchanged ?, Y enabled E / disabled D / unchanged ?.
    QStringList expect;
    // Compared in every row, since it has no "unchanged" mark like the controls do.
    StatusLayout status;
};

// The arguments go by position, and a swap of two neighbouring bools still compiles, so count them
// against this list when adding a row. In(false, true, false, false, true, false, 0, true, 3, 1)
// reads: online menus, monitor mode, no project, project type 0, connected, device kind 3, button
// size 1.
MenuInputs In(bool edit, bool online, bool force, bool forced, bool mode, bool open, int type, bool connected,
              int kind, int buttons) {
    MenuInputs in;
    in.editMenus = edit;
    in.onlineMenus = online;
    in.forceOnline = force;
    in.forcedVisible = forced;
    // The mode is separate from the two menu flags above: the row that goes back to edit mode sets
    // both editMenus and onlineMenus with mode false, and expects the Edit status.
    in.online = mode;
    in.projectOpen = open;
    // With a project open in edit mode, the rows expect types 0 and 2 to hide sAddRemotes and type
    // 1 to show it.
    in.projectType = type;
    in.connected = connected;
    in.deviceKind = kind;
    // The rows expect 1 and 2 to pick toolbar_1 or toolbar_2 (or their oltoolbar twins), and 0 to
    // leave all four untouched.
    in.buttonSize = buttons;
    return in;
}

// An empty optional means the property was not set, which differs from one that holds false: empty
// gives "?", false gives f, true gives t.
QString Show(std::optional<bool> v, char t, char f) {
    return v ? QString(QChar(*v ? t : f)) : QStringLiteral("?");
}

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Case.
// A failing row is then printed by its name instead of as raw bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class MenuStateTable : public ::testing::TestWithParam<Case> {};

TEST_P(MenuStateTable, ControlsGetTheirState) {
    const Case& c = GetParam();
    const MenuState st = ComputeMenuState(c.in);
    for (const QString& e : c.expect) {
        // "pnlTime:H?" splits into the name "pnlTime" and the wanted "H?". An entry without a
        // colon would give an empty want and fail, because got is always two characters long.
        const QString name = e.section(QLatin1Char(':'), 0, 0);
        const QString want = e.section(QLatin1Char(':'), 1, 1);
        const QString got = Show(st.Visible(name), 'V', 'H') + Show(st.Enabled(name), 'E', 'D');
        // EXPECT rather than ASSERT, so one run reports every control of the row that differs.
        EXPECT_EQ(got.toStdString(), want.toStdString()) << c.name << ": " << name.toStdString();
    }
    EXPECT_EQ(static_cast<int>(st.status), static_cast<int>(c.status)) << c.name;
}

// Four rows build on this list through All, so a name added here is expected in each of them. It
// must stay above kCases, whose initialization reads it: objects in one source file are
// initialized from top to bottom.
const QStringList kAllLinkItems = {"pOLDetails", "pOLWSDets", "pOLEvents", "pAfterHours", "pOlLocation", "pOLSupSeq",
                                   "pOLPreset",  "pSystemStatus", "pTerminal", "pTransfer", "h4", "h6", "h7",
                                   "pSetTime",   "pDecompile", "pOLLdSched"};

// Gives the same state to each name, in the order of the list: "h4" and "h6" with "V?" become
// "h4:V?" and "h6:V?".
QStringList All(const QStringList& names, const char* state) {
    QStringList out;
    for (const QString& n : names) out << n + QLatin1Char(':') + QLatin1String(state);
    return out;
}

// Rows that join lists with + must spell out QStringList, as a bare brace list cannot be an
// operand. In the interface device row the filter drops the entry starting with pTransfer, leaving
// 15 of the 16 link items as "V?", and pTransfer is then added back as "H?".
const Case kCases[] = {
    {"edit mode, no project",
     In(true, false, false, false, false, false, 0, false, 0, 1),
     QStringList{"fNew:V?", "fOpen:V?", "fSave:VD", "fSaveAs:VD", "h0:V?", "fImport:V?", "h1:V?", "fPrintSetup:V?",
                 "fPrint:VD", "h3:V?", "fConvert:V?", "fMonitorMode_0:H?", "fMonitorMode_1:V?", "mnuView:?D",
                 "mnuEdit:VD", "vProjInfo:V?", "vLocation:V?", "mnuSetUp7070:VD", "sAddUnits:V?", "mnuHorarium:VD",
                 "mnuProgram:?D", "imgDisabledButtons_0:V?", "imgDisabledButtons_1:V?", "VScroll1_1:H?",
                 "pnlTime:H?", "pnlDate:H?", "pnlStatus:V?", "pnlModel:??", "toolbar_1:V?", "oltoolbar_1:H?",
                 "pnlDesktop:V?", "toolbar_2:??", "imgDisabledolButtons_1:??"} +
         All(kAllLinkItems, "??"),
     StatusLayout::Edit},
    {"edit mode, time-clock-only project",
     In(true, false, false, false, false, true, 2, false, 0, 2),
     {"fSave:VE", "fSaveAs:VE", "fPrint:VE", "mnuEdit:VE", "mnuSetUp7070:VE", "mnuHorarium:VE", "mnuView:?E",
      "mnuProgram:?E", "sAddUnits:V?", "sAddRemotes:H?", "sProgram:H?", "sProgramDim:H?", "ButtonBar_4:H?",
      "ButtonBar_5:H?", "ButtonBar_6:H?", "ButtonBar_17:H?", "ButtonBar_16:H?", "ButtonBar_15:H?",
      "imgDisabledButtons_0:H?", "VScroll1_1:V?", "toolbar_2:V?", "oltoolbar_2:H?", "pnlDesktop:H?"},
     StatusLayout::Edit},
    {"edit mode, project of undecided kind hides the same",
     In(true, false, false, false, false, true, 0, false, 0, 1),
     {"sAddRemotes:H?", "sProgram:H?", "sProgramDim:H?", "ButtonBar_16:H?", "sAddUnits:V?"},
     StatusLayout::Edit},
    {"edit mode, programmable project",
     In(true, false, false, false, false, true, 1, false, 0, 1),
     {"sAddRemotes:V?", "sProgram:V?", "sProgramDim:V?", "ButtonBar_4:V?", "ButtonBar_15:V?"},
     StatusLayout::Edit},
    {"monitor mode, no project: only mode switch and Exit in File",
     In(true, false, false, false, true, false, 0, false, 0, 1),
     {"fNew:H?", "fOpen:H?", "fSave:H?", "fSaveAs:H?", "fImport:H?", "fPrint:H?", "fPrintSetup:H?", "fConvert:H?",
      "fMonitorMode_0:V?", "fMonitorMode_1:H?", "mnuView:?E", "mnuProgram:?E", "mnuEdit:H?", "mnuSetUp7070:H?",
      "mnuHorarium:H?", "vProjInfo:H?", "vLocation:H?", "sAddUnits:??", "sAddRemotes:??", "toolbar_1:H?",
      "oltoolbar_1:V?", "pnlDesktop:V?"},
     StatusLayout::Edit},
    {"monitor mode, other RS-232 device: Terminal only",
     In(false, true, false, false, true, false, 0, true, 3, 1),
     QStringList{"pTerminal:V?", "h7:V?", "pOLDetails:H?", "pOLEvents:H?", "pTransfer:H?", "h4:H?", "h6:H?",
                 "pSetTime:H?", "pDecompile:H?", "olButtonBar_8:V?", "olButtonBar_19:V?", "olButtonBar_0:H?",
                 "olButtonBar_17:H?", "olButtonBar_2:H?", "olButtonBar_9:H?", "olButtonBar_12:??",
                 "olButtonBar_20:??", "imgDisabledolButtons_1:H?", "imgDisabledolButtons_2:H?", "pnlTime:V?",
                 "pnlDate:V?", "pnlModel:??", "fSave:??"},
     StatusLayout::Monitor},
    {"monitor mode, interface device offers every link command",
     In(false, true, false, false, true, false, 0, true, 1, 2),
     All(kAllLinkItems, "V?").filter(QRegularExpression("^(?!pTransfer)")) +
         QStringList{"pTransfer:H?", "olButtonBar_16:V?", "olButtonBar_7:V?"},
     StatusLayout::Monitor},
    {"monitor mode, time-clock device",
     In(false, true, false, false, true, true, 2, true, 2, 1),
     {"pOLEvents:V?", "pAfterHours:V?", "pOlLocation:V?", "pOLSupSeq:V?", "pSystemStatus:V?", "pSetTime:V?",
      "pDecompile:V?", "pTerminal:V?", "h4:V?", "h6:V?", "h7:V?", "pOLDetails:H?", "pOLWSDets:H?", "pOLPreset:H?",
      "pOLLdSched:H?", "pTransfer:H?", "olButtonBar_0:V?", "olButtonBar_2:H?", "olButtonBar_15:H?"},
     StatusLayout::Monitor},
    {"monitor mode, not connected: overlays cover the online buttons",
     In(false, true, false, false, true, false, 0, false, 1, 1),
     QStringList{"imgDisabledolButtons_1:V?", "imgDisabledolButtons_2:V?", "olButtonBar_2:V?"} +
         All(kAllLinkItems, "H?"),
     StatusLayout::Monitor},
    {"back to edit mode with a link to an interface device: Transfer Data only, no clock panels",
     In(true, true, false, false, false, true, 1, true, 1, 1),
     QStringList{"pTransfer:V?", "h4:V?", "pOLDetails:H?", "pTerminal:H?", "h7:H?", "pSetTime:H?",
                 "imgDisabledolButtons_1:V?", "pnlTime:H?", "pnlDate:H?", "pnlModel:??", "pnlStatus:V?"},
     StatusLayout::Edit},
    {"forced hiding while communication is being established",
     In(false, true, true, false, true, false, 0, true, 1, 1),
     All(kAllLinkItems, "H?") + QStringList{"pnlModel:V?", "pnlTime:V?", "pnlDate:V?", "pnlStatus:V?"},
     StatusLayout::MonitorForced},
    {"no toolbar: nothing touched",
     In(true, false, false, false, false, false, 0, false, 0, 0),
     {"toolbar_1:??", "toolbar_2:??", "oltoolbar_1:??", "oltoolbar_2:??", "pnlDesktop:??"},
     StatusLayout::Edit},
    {"big buttons in monitor mode",
     In(true, true, false, false, true, false, 0, false, 0, 2),
     {"oltoolbar_2:V?", "toolbar_2:H?", "pnlDesktop:H?", "toolbar_1:??", "oltoolbar_1:??"},
     StatusLayout::Monitor},
};

// Each row becomes a test of its own, numbered from 0 by its place in kCases, so a row inserted in
// the middle shifts the numbers of those after it.
INSTANTIATE_TEST_SUITE_P(Cases, MenuStateTable, ::testing::ValuesIn(kCases));

}  // namespace
