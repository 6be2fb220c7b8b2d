// Checks that a window shows its texts whole: labels, option and check boxes and buttons as wide as
// their texts need and not covered by a control beside them, list boxes wide enough for their entries
// and tall enough for a number of rows.
#pragma once

#include <QStringList>

class QComboBox;
class QListWidget;
class QTableView;
class QWidget;

// The texts of `window`'s visible labels, option boxes, check boxes and push buttons that are cut
// (narrower than their text) or overlapped by a sibling control, one line each ("optSave_1: 156 < 181
// wide"); empty when every text shows whole. Word-wrapped labels and labels holding a picture are
// left out.
QStringList CutTexts(QWidget* window);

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
