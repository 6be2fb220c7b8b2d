// Checks that a window shows its texts whole: labels, option and check boxes and buttons as wide as
// their texts need and not covered by a control beside them, list boxes wide enough for their entries
// and tall enough for a number of rows.
#pragma once

#include <QStringList>

class QComboBox;
class QListWidget;
class QMdiArea;
class QTableView;
class QWidget;

// The texts of `window`'s visible labels, option boxes, check boxes and push buttons that are cut,
// one line each ("optSave_1: 156 < 181 wide"); empty when every text shows whole. A text is cut when
// its control is narrower than it (a label also when shorter than its lines, wrapped at its width),
// when a control beside it covers part of it, or when the edge of a frame it sits in (any of its
// parents up to `window`) cuts it; a scroll area's viewport cuts only in a direction it cannot
// scroll, and only a text it shows in part. Labels holding a picture are left out. Any visible
// control outside `window` is named too ("... outside the window"), scrolled contents excepted.
QStringList CutTexts(QWidget* window);

// The cells of a grid's rows in view whose texts do not fit their columns, one line per column and
// text ("tdbgridDimmers column \"Load Type\": \"Neon / Cold Cathode\" 100 < 140 wide").
QStringList CutCells(QTableView* grid);

// The entries of a list box that do not fit its width, and a note when it shows fewer than `rows`
// rows; empty when it shows them all.
QStringList CutListEntries(QListWidget* list, int rows);

// The headings of a grid's visible columns that do not fit their columns, one line each
// ("Velmar Circuit #: 100 < 112 wide"); empty when every heading shows whole. A heading is measured
// bold, as the grid draws the heading of the current or a selected column.
QStringList CutHeadings(QTableView* grid);

// The entries of a drop-down list box that its closed box cannot show whole, one line each
// ("UnitsInSystem: \"Grand Ballroom North Wing Lights\""); empty when the box shows each of them whole.
QStringList CutComboEntries(QComboBox* box);

// The children of the area whose title bars are not wholly in view and clickable: a title bar out of
// the area, or a point along it (inside the area) that reaches another window in front of it. One
// line per child ("Schedules at 412,30"); empty when every title bar can be clicked.
QStringList CoveredTitleBars(QMdiArea* area);
