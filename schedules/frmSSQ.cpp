/*
 * Edits the steps of a super sequence in a grid whose data is the global array gSSQSteps. SSQModel
 * reads and writes that array through GetSSQCellValue and PutSSQCellValue, which flag a touched
 * step as Changed. StoreSteps writes the steps to the project on Done, on deactivation and when
 * the program unloads the window, and a refused write leaves them on screen. The run mode is
 * different: it is written as soon as a radio button is chosen. The free functions at the end
 * carry out the edit commands on the array and then refresh the window if one is open.
 */
#include "schedules/frmSSQ.h"

#include "app/EditOptions.h"
#include "app/GenericSupport.h"
#include "app/Globals.h"
#include "app/MainWindowServices.h"
#include "app/NumberEntry.h"
#include "app/Strings.h"
#include "platform/griddelegate.h"
#include "platform/events.h"
#include "platform/ui.h"
#include "platform/vb.h"
#include "platform/keys.h"
#include "project/EditorGlobals.h"
#include "project/ProjectGlobals.h"
#include "schedules/basSSQ.h"

#include <QApplication>
#include <algorithm>
#include <QAction>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QCursor>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <QScrollBar>
#include <QMouseEvent>

namespace {

constexpr int kUnitBackground = 0xC0C0C0;

// The scene value list in its order: No Step/End, Scene 1 .. Scene 16, Off Scene.
QList<int> SceneValues() {
    // The order is for display only. Off Scene has the value 0 but stands last, at position 17,
    // and No Step/End is -1 at position 0, so code must go by the item's value and not by its
    // position in the list.
    QList<int> v{-1};
    for (int s = 1; s <= 16; ++s) v << s;
    v << 0;
    return v;
}

// Provides the editors for scene, hold time and hold unit. Text typed as a hold is checked key by
// key in eventFilter and as a whole by the rule attached in createEditor.
class SSQDelegate : public grid::EditorDelegate {
public:
    explicit SSQDelegate(QObject* parent) : grid::EditorDelegate(parent) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QWidget* editor = nullptr;
        if (index.column() == 1) {
            auto* combo = new QComboBox(parent);
            // Each entry carries the stored number as its data; setEditorData finds the entry by
            // it and setModelData writes it back.
            for (int v : SceneValues()) combo->addItem(SSQSceneText(v), v);
            editor = combo;
        } else if (index.column() == 12) {
            auto* combo = new QComboBox(parent);
            combo->addItem(QStringLiteral("s"), 0);
            combo->addItem(QStringLiteral("m"), 1);
            editor = combo;
        } else if (index.column() == 11) {
            auto* line = new QLineEdit(parent);
            line->setObjectName(QStringLiteral("holdEditor"));
            line->setMaxLength(2);
            // The event filter receives only the widget, so the row travels with it as a property
            // and lets the filter look up that step's unit.
            line->setProperty("row", index.row());
            // createEditor is const while installing a filter needs a non-const object, hence the
            // cast.
            line->installEventFilter(const_cast<SSQDelegate*>(this));
            // Whole seconds up to a minute, or minutes, by the numbers' rule: typed or pasted.
            const bool minutes = GetSSQCellValue(index.row(), 12).toInt() == 1;
            numbers::Take(line, numbers::Whole(minutes ? std::nullopt : std::optional<double>(60)));
            editor = line;
        } else {
            return QStyledItemDelegate::createEditor(parent, option, index);
        }
        return Opened(editor);
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        if (auto* combo = qobject_cast<QComboBox*>(editor)) {
            combo->setCurrentIndex(combo->findData(index.data(Qt::EditRole)));
        } else if (auto* line = qobject_cast<QLineEdit*>(editor)) {
            // The box shows the stored hold whole, also one longer than two digits can be typed.
            const QString shown = index.data(Qt::EditRole).toString();
            line->setMaxLength(std::max<int>(2, int(shown.size())));
            // setText also clears the line's modified flag, and setModelData depends on that to
            // tell typed text from the value merely shown.
            line->setText(shown);
        }
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
        if (auto* combo = qobject_cast<QComboBox*>(editor)) {
            // A stored value without an entry leaves the combo at index -1. It is then not
            // written, so opening and leaving the cell keeps it.
            if (combo->currentIndex() >= 0) model->setData(index, combo->currentData(), Qt::EditRole);
        } else if (auto* line = qobject_cast<QLineEdit*>(editor)) {
            // Only what was typed is written: entering and leaving the cell keeps the stored hold (a
            // hold of 100 s shows as 1 m and would come back as 60 s).
            if (line->isModified()) model->setData(index, line->text(), Qt::EditRole);
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* line = qobject_cast<QLineEdit*>(watched);
        if (line && event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            const QString text = key->text();
            // Only typed characters are judged: Backspace, Enter, Escape, Tab and the editing keys
            // (Ctrl+A, Ctrl+Z) are the cell's own.
            if (!keys::TypedCharacter(key).isNull()) {
                const int row = line->property("row").toInt();
                const bool minutes = GetSSQCellValue(row, 12).toInt() == 1;
                const QChar digit = numbers::ProgramChar(text, numbers::Whole());
                // The cursor and the length of the selection go into the check because the digit
                // is inserted at the one and replaces the other. A refused key is swallowed with a
                // beep before the line edit sees it.
                if (!digit.isDigit() || !SSQHoldDigitAccepted(line->text(), line->cursorPosition(),
                                                              static_cast<int>(line->selectedText().size()), digit, minutes)) {
                    keys::Beep();
                    return true;
                }
            }
        }
        return grid::EditorDelegate::eventFilter(watched, event);
    }
};

}  // namespace

// ---- Cells ------------------------------------------------------------------------------------

QVariant GetSSQCellValue(int row, int column) {
    // Before the steps are loaded each cell reads as an empty string. A row or column outside the
    // grid gives an invalid value instead.
    if (!gSSQLoaded) return QVariant(QString());
    if (row < 0 || row > 59 || column < 0 || column > 12) return QVariant();
    const SSQStep& s = gSSQSteps[row + 1];
    switch (column) {
    case 0: return row + 1;
    case 1: return s.Scene;
    case 2: return s.Units;
    case 11: return SSQHoldShown(s.Dwell);
    case 12: return SSQHoldUnit(s.Dwell);
    // Columns 3 to 10 show one bit each of Units, column 3 being bit 0 and column 10 bit 7. Units
    // = 5 ticks columns 3 and 5.
    default: return (s.Units & (1 << (column - 3))) != 0;
    }
}

// Changes only the array; the project is written later by SaveSSQ. It returns false and touches
// nothing when no steps are loaded or the cell is outside the grid. It leaves gSaved and the
// repaint to its callers.
bool PutSSQCellValue(int row, int column, const QVariant& value) {
    if (!gSSQLoaded || row < 0 || row > 59 || column < 0 || column > 12) return false;
    SSQStep& s = gSSQSteps[row + 1];
    // SaveSSQ, the list of refused steps in StoreSteps and the reload in LoadGrid go by this flag,
    // so a step altered without it would be passed over.
    s.Changed = vb::True;
    switch (column) {
    case 1: s.Scene = vb::NzInt(value); break;
    case 2: s.Units = vb::NzInt(value); break;
    case 11: {
        // What was typed, read by the numbers' rule; the cell takes two digits, and a text of more
        // (from elsewhere than its keys) is held to them, never read as another number or an error.
        const double typed = numbers::Value(value.toString(), numbers::Whole()).value_or(0);
        // The hold is kept in seconds, and the number is read in the unit the step has at the
        // moment: 5 becomes 5 or 300. The limit of 99 makes 5940 the largest value stored here.
        // Text that cannot be read counts as 0.
        s.Dwell = static_cast<int>(std::min(typed, 99.0)) * (SSQHoldUnit(s.Dwell) == 1 ? 60 : 1);
        break;
    }
    case 12: {
        // Changing the unit keeps the number on screen and alters the time behind it: a shown 5 is
        // stored as 300 for minutes and as 5 for seconds.
        const int shown = SSQHoldShown(s.Dwell);
        s.Dwell = vb::NzInt(value) == 1 ? shown * 60 : shown;
        break;
    }
    case 0: break;
    default: {
        const int bit = 1 << (column - 3);
        if (value.toBool()) s.Units |= bit;
        else s.Units &= ~bit;
        break;
    }
    }
    return true;
}

int SSQModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kSSQSteps; }
int SSQModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 13; }

// Answers the view from the array on each call and keeps no copy. The unit columns deliver a check
// state and no display text, since their content is just the tick.
QVariant SSQModel::data(const QModelIndex& index, int role) const {
    const int c = index.column();
    const QVariant v = GetSSQCellValue(index.row(), c);
    if (role == Qt::EditRole) return v;
    if (c >= 3 && c <= 10) {
        if (role == Qt::CheckStateRole) return v.toBool() ? Qt::Checked : Qt::Unchecked;
        if (role == Qt::AccessibleTextRole) return TickText(v.toBool());  // the box read in words
        if (role == Qt::BackgroundRole) return QColor(QRgb(kUnitBackground));
        return QVariant();
    }
    if (role == Qt::DisplayRole) {
        if (!gSSQLoaded) return QVariant();
        // The loop looks at the steps before this one. With No Step/End on step 4, step 4 itself
        // is plain and step 5 is the first to read "5 *".
        if (c == 0) {
            // Steps behind the first No Step/End are never reached: the note above the grid names the mark.
            for (int n = 1; n <= index.row(); ++n)
                if (gSSQSteps[n].Scene == -1) return QStringLiteral("%1 *").arg(index.row() + 1);
            return index.row() + 1;
        }
        if (c == 1) return SSQSceneText(v.toInt());
        if (c == 12) return v.toInt() == 1 ? QStringLiteral("m") : QStringLiteral("s");
        return v;
    }
    if (role == Qt::TextAlignmentRole && (c == 0 || c == 11)) return int(Qt::AlignCenter);
    if (role == Qt::BackgroundRole && c == 0) return QApplication::palette().color(QPalette::Button);
    return QVariant();
}

bool SSQModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole && role != Qt::CheckStateRole) return false;
    QVariant v = value;
    // A check state arrives as a number; it is turned into a bool because the unit columns are
    // stored through toBool.
    if (role == Qt::CheckStateRole) v = value.toInt() == Qt::Checked;
    if (!PutSSQCellValue(index.row(), index.column(), v)) return false;
    // The whole row is reported because its cells share fields: hold and unit both come from
    // Dwell, and the unit ticks are parts of the Units value in column 2.
    emit dataChanged(this->index(index.row(), 0), this->index(index.row(), 12));
    return true;
}

// The unit columns are neither editable nor checkable by the view itself. Their ticks change
// through ToggleUnitCell alone, so one click cannot be handled twice.
Qt::ItemFlags SSQModel::flags(const QModelIndex& index) const {
    const int c = index.column();
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (c == 1 || c == 11 || c == 12) f |= Qt::ItemIsEditable;
    (void)locked;
    return f;
}

QVariant SSQModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section > 12) return QVariant();
    // The hold time's unit shares the Hold heading on screen; a screen reader names its column.
    if (role == Qt::AccessibleTextRole && section == 12) return QStringLiteral("Hold Unit");
    if (role != Qt::DisplayRole) return QVariant();
    return captions[static_cast<size_t>(section)];
}

// ---- The window -------------------------------------------------------------------------------

frmSSQ::frmSSQ() : forms::Form(QStringLiteral("frmSSQ"), true) {
    SetHelpContextID(680);
    auto* head0 = new QLabel(this);
    head0->setObjectName(QStringLiteral("lblHead_0"));
    head0->setWordWrap(true);
    head0->setGeometry(10, 6, 620, 64);
    head0->setText(RS(418, "Program your super sequence by selecting the scene for the step.  Then click the Control Units at "
                           "which the scene will be selected.  ") +
                   RS(419, "Hold Time is the time after the scene is selected until the next step.  Use the radio buttons to "
                           "set whether the super sequence will run once and stop or run continuously."));
    auto* head1 = new QLabel(RS(420, "Steps followed by \"*\" will not be reached because they are preceded by No Step/End"), this);
    head1->setObjectName(QStringLiteral("lblHead_1"));
    head1->setGeometry(10, 72, 620, 18);

    model = new SSQModel(this);
    model->captions = {RS(411, "Step"), RS(412, "Scene to Select"), QStringLiteral("Units"), QStringLiteral("A1"), QStringLiteral("A2"),
                       QStringLiteral("A3"), QStringLiteral("A4"), QStringLiteral("A5"), QStringLiteral("A6"), QStringLiteral("A7"),
                       QStringLiteral("A8"), QStringLiteral("Hold"), QString()};
    tdbgridSeq = new QTableView(this);
    tdbgridSeq->setObjectName(QStringLiteral("tdbgridSeq"));
    tdbgridSeq->setAccessibleName(QStringLiteral("Super Sequence Steps"));
    tdbgridSeq->setModel(model);
    tdbgridSeq->setItemDelegate(new SSQDelegate(tdbgridSeq));
    tdbgridSeq->verticalHeader()->hide();
    tdbgridSeq->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    tdbgridSeq->horizontalHeader()->setSectionsMovable(false);
    tdbgridSeq->horizontalHeader()->setSectionsClickable(false);
    tdbgridSeq->horizontalHeader()->setMinimumHeight(static_cast<int>(fontMetrics().height() * 1.5) + 6);
    tdbgridSeq->setSelectionMode(QAbstractItemView::SingleSelection);
    // CurrentChanged opens the editor of an editable cell as soon as the cell is reached, so a
    // step can be filled in without a separate key or click to start editing.
    tdbgridSeq->setEditTriggers(QAbstractItemView::CurrentChanged | QAbstractItemView::DoubleClicked |
                                QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    tdbgridSeq->setGeometry(10, 94, 620, 300);
    tdbgridSeq->setColumnWidth(0, 44);
    tdbgridSeq->setColumnWidth(1, 120);
    // Column 2 holds the Units number as a whole; the user sees it as the ticks of columns 3 to
    // 10.
    tdbgridSeq->setColumnHidden(2, true);
    for (int c = 3; c <= 10; ++c) tdbgridSeq->setColumnWidth(c, events::TwipsToPixels(450));
    tdbgridSeq->setColumnWidth(11, 48);
    tdbgridSeq->setColumnWidth(12, 40);
    // Keys arrive at the grid and mouse presses at its viewport, so both need the filter.
    tdbgridSeq->installEventFilter(this);
    tdbgridSeq->viewport()->installEventFilter(this);
    // setModel gives the view a new selection model, so this connection has to come after it;
    // setting another model later would lose it.
    connect(tdbgridSeq->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& c, const QModelIndex& p) { CurrentCellChanged(c, p); });

    pnlHold = new QLabel(RS(414, "Hold Time"), tdbgridSeq);
    pnlHold->setObjectName(QStringLiteral("pnlHold"));
    pnlHold->setAlignment(Qt::AlignCenter);
    pnlHold->setAutoFillBackground(true);
    pnlHold->hide();

    opt_LoopOpt[0] = new QRadioButton(RS(415, "Run Sequence and Loop"), this);
    opt_LoopOpt[1] = new QRadioButton(RS(416, "Run Sequence Once and Stop"), this);
    for (int i = 0; i < 2; ++i) {
        opt_LoopOpt[i]->setObjectName(QStringLiteral("opt_LoopOpt_%1").arg(i));
        opt_LoopOpt[i]->setGeometry(10 + i * 230, 402, 225, 22);
        // The run mode follows the choice, however it was made; the grid's loading is held back by
        // loading_.
        connect(opt_LoopOpt[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on) RunMode_Click(i);
        });
    }
    cmdDone = new QPushButton(RS(901, "&Done"), this);
    cmdDone->setObjectName(QStringLiteral("cmdDone"));
    cmdDone->setGeometry(530, 400, 100, 28);
    connect(cmdDone, &QPushButton::clicked, this, [this] { cmdDone_Click(); });
    setFixedSize(640, 436);

    // The callbacks hold no pointer to the window. SSQEditCommand looks it up by name and does
    // nothing without it, and SSQUndo restores the steps whether or not it is there.
    RegisterEditTarget(QStringLiteral("frmSSQ"), {[](int code) { SSQEditCommand(code); }, [] { SSQUndo(); }});
}

void frmSSQ::Form_Load() { SetCaption(RS(410, "Program Super Sequence")); }

// The steps are read again on each activation. That is why deactivation stores them first, and why
// LoadGrid holds on to those whose write was refused.
void frmSSQ::Form_Activate() {
    gActiveForm = QStringLiteral("frmSSQ");
    LoadSSQGrid();
}

void frmSSQ::LoadGrid() {
    if (gProjectDB.IsNothing()) return;
    // While this is set, neither checking a run mode button writes to the project nor does a
    // change of the current cell turn a tick.
    loading_ = true;
    try {
        int runMode = 255;
        // Steps the project refused stay as the user left them; the others show what the table holds.
        const SSQSteps kept = gSSQSteps;
        const bool keep = gSSQLoaded && unstored_;
        SSQReadSteps(gProjectDB, gSSQSteps, runMode);
        // Taken before the kept edits are laid over the array. If step 7 was refused, gSSQSteps[7]
        // keeps the user's edit while gSSQStoredSteps[7] gets what the table holds.
        const SSQSteps stored = gSSQSteps;
        if (keep)
            for (int n = 1; n <= kSSQSteps; ++n)
                if (kept[n].Changed) gSSQSteps[n] = kept[n];
        // 238 stands for running once and stopping; any other value, including the 255 set above,
        // selects the loop.
        opt_LoopOpt[runMode == 238 ? 1 : 0]->setChecked(true);
        jet::Recordset units = gProjectDB.OpenRecordset(QStringLiteral("SELECT * FROM Units ORDER BY ID"), jet::dbOpenSnapshot);
        if (units.AtEOF()) {
            loading_ = false;
            ui::MsgBox(QStringLiteral("No Control Units in System!"), ui::vbExclamation, gAppTitle);
            // The unload is posted so that this method, and the activation that called it, can
            // return before the window goes away.
            QTimer::singleShot(0, this, [this] { forms::Forms::Unload(this); });
            return;
        }
        while (!units.AtEOF()) {
            const int id = vb::NzInt(units.Value(QStringLiteral("ID")));
            const int type = vb::NzInt(units.Value(QStringLiteral("Type")));
            // Unit 1 belongs to column 3 and unit 8 to column 10; an ID outside 1 to 8 is skipped.
            const int col = id + 2;
            if (col >= 3 && col <= 10) {
                // Type 0 leaves the column visible but locked, so ToggleUnitCell sets no new ticks
                // in it. Type -1 hides the column altogether, and other types get their address as
                // caption and a width that depends on the type.
                model->locked[static_cast<size_t>(col)] = type == 0;
                if (type == -1) {
                    tdbgridSeq->setColumnWidth(col, 0);
                    tdbgridSeq->setColumnHidden(col, true);
                } else if (type != 0) {
                    tdbgridSeq->setColumnHidden(col, false);
                    model->captions[static_cast<size_t>(col)] = QStringLiteral("A") + vb::NzStr(units.Value(QStringLiteral("Address")));
                    tdbgridSeq->setColumnWidth(col, events::TwipsToPixels(SSQUnitColumnTwips(type)));
                } else {
                    tdbgridSeq->setColumnHidden(col, false);
                }
            }
            units.MoveNext();
        }
        units.Close();
        gSuperSequenceRS = gProjectDB.OpenRecordset(QStringLiteral("SELECT * FROM SuperSequence ORDER BY Event"));
        gSSQStoredSteps = stored;
        // Set only after all the reads have succeeded. If the first load fails, the cells stay
        // empty and nothing can be edited or written.
        gSSQLoaded = true;
    } catch (const vb::Error& e) {
        ui::MsgBox(QString::number(e.Number()) + QStringLiteral("- ") + e.Description(), ui::vbOKOnly);
    }
    RefreshGrid();
    // The captions were changed directly in the model, so the header has to be told to read them
    // again.
    emit model->headerDataChanged(Qt::Horizontal, 0, 12);
    const int holdLeft = tdbgridSeq->columnViewportPosition(11);
    pnlHold->setGeometry(holdLeft, 0, tdbgridSeq->columnWidth(11) + tdbgridSeq->columnWidth(12), 0);
    loading_ = false;
}

// A model reset makes the view forget its current cell, so cell and scroll position are noted
// first and put back afterwards. moving_ must be set meanwhile: otherwise returning to a unit cell
// would count as entering it and flip its tick.
void frmSSQ::RefreshGrid() {
    const QModelIndex current = tdbgridSeq->currentIndex();
    const int scroll = tdbgridSeq->verticalScrollBar() ? tdbgridSeq->verticalScrollBar()->value() : 0;
    moving_ = true;
    model->Reset();
    if (current.isValid()) tdbgridSeq->setCurrentIndex(model->index(current.row(), current.column()));
    if (tdbgridSeq->verticalScrollBar()) tdbgridSeq->verticalScrollBar()->setValue(scroll);
    moving_ = false;
}

// Without a current cell the row is -1 and the first row is used. moving_ keeps the jump from
// acting as a move by the user.
void frmSSQ::SetCurrentColumn(int column) {
    const int row = std::max(0, tdbgridSeq->currentIndex().row());
    moving_ = true;
    tdbgridSeq->setCurrentIndex(model->index(row, column));
    moving_ = false;
}

// Gives the step number counted from 1, and step 1 when no cell is current.
int frmSSQ::CurrentStep() const {
    const QModelIndex i = tdbgridSeq->currentIndex();
    return i.isValid() ? i.row() + 1 : 1;
}

int frmSSQ::CurrentColumn() const { return tdbgridSeq->currentIndex().column(); }

// Text still in an open editor is not yet in gSSQSteps. Anything that checks, stores or rearranges
// steps has to call this first. The cast relies on the SSQDelegate installed in the constructor.
void frmSSQ::CommitEdit() {
    static_cast<SSQDelegate*>(tdbgridSeq->itemDelegate())->FinishOpenEditor();
}

// Only the hold cell is edited in a line edit, so with a combo open or no editor at all nothing
// happens.
void frmSSQ::DeleteInHoldCell() {
    auto* delegate = static_cast<SSQDelegate*>(tdbgridSeq->itemDelegate());
    if (auto* line = qobject_cast<QLineEdit*>(delegate->OpenEditor())) {
        if (line->hasSelectedText() || line->cursorPosition() < line->text().size()) line->del();
    }
}

// Leaves moving_ alone, unlike SetCurrentColumn, so the move runs through CurrentCellChanged and
// flips the tick when it lands on a unit column.
void frmSSQ::SetCurrentCell(int row, int column) { tdbgridSeq->setCurrentIndex(model->index(row, column)); }

void frmSSQ::ToggleUnitCell() {
    const QModelIndex i = tdbgridSeq->currentIndex();
    if (!i.isValid() || i.column() < 3 || i.column() > 10) return;
    const bool on = GetSSQCellValue(i.row(), i.column()).toBool();
    // The column of an address without a unit takes no step; a step that names it there (a unit
    // taken out since, or a file made so) is taken out of it, as the check asks.
    if (model->locked[static_cast<size_t>(i.column())] && !on) return;
    model->setData(i, !on, Qt::EditRole);
    gSaved = vb::False;
}

// Acts on moves by mouse or keyboard: the step column selects its row, a hidden or very narrow
// column is passed over, and entering a unit cell flips its tick.
void frmSSQ::CurrentCellChanged(const QModelIndex& current, const QModelIndex& previous) {
    if (moving_ || loading_ || !current.isValid()) return;
    const int c = current.column();
    // The step column marks the whole step; elsewhere the cell is edited in place.
    if (c == 0) tdbgridSeq->selectionModel()->select(current, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    if (tdbgridSeq->isColumnHidden(c) || tdbgridSeq->columnWidth(c) < events::TwipsToPixels(100)) {
        // Goes on in the direction of the move. From column 1 to the hidden column 2 the next is
        // 3, and from 3 to 2 it is 1; without a previous cell it goes left. The step is posted
        // because the view is still busy with this change, and several hidden columns are crossed
        // one at a time.
        const int next = previous.isValid() && previous.column() < c ? c + 1 : c - 1;
        if (next >= 0 && next <= 12) QTimer::singleShot(0, this, [this, r = current.row(), next] { SetCurrentCell(r, next); });
        return;
    }
    if (c >= 3 && c <= 10) ToggleUnitCell();
}

// Stores the mode at once in the row of SuperSequence reserved for it, without waiting for Done.
void frmSSQ::RunMode_Click(int index) {
    if (loading_ || gProjectDB.IsNothing()) return;
    try {
        gProjectDB.Execute(QStringLiteral("UPDATE SuperSequence SET Scene = ? WHERE Event = ?"), jet::Params{index == 1 ? 238 : 255, fields::kRunModeStep});
        gSaved = vb::False;
    } catch (const vb::Error& e) {
        // The option goes back to the mode the project holds, and the user is told.
        const bool was = loading_;
        // Checking the other button fires toggled again; loading_ keeps that from starting a
        // second write.
        loading_ = true;
        opt_LoopOpt[index == 1 ? 0 : 1]->setChecked(true);
        loading_ = was;
        ShowWriteFailure(QStringLiteral("The super sequence's run mode"), e);
    }
}

// Leaves the result in SSQValid, which cmdDone_Click and the close box read afterwards.
void frmSSQ::ValidateSSQ() {
    SSQValid = vb::True;
    if (!SSQSequenceValid(gSSQSteps)) {
        ui::MsgBox(RS(421, "The last step of a super sequence must have a hold time greater than 0."), ui::vbExclamation, gAppTitle);
        SSQValid = vb::False;
    }
}

void frmSSQ::SaveSSQ() {
    if (!gSSQLoaded || gProjectDB.IsNothing()) return;
    // The copy preserves the Changed flags as they were before the write, so the loop below knows
    // which steps to take over whatever the write does to the array. If the write throws,
    // gSSQStoredSteps stays as it was.
    SSQSteps before = gSSQSteps;
    if (SSQWriteSteps(gProjectDB, gSSQSteps) > 0) gSaved = vb::False;
    for (int n = 1; n <= kSSQSteps; ++n)
        if (before[n].Changed) gSSQStoredSteps[n] = gSSQSteps[n];
}

// The one way the steps reach the project. On a refusal unstored_ is set, so the next LoadGrid
// keeps the changed steps instead of replacing them with the table's.
bool frmSSQ::StoreSteps() {
    CommitEdit();
    try {
        SaveSSQ();
        refusal_.Clear();
        unstored_ = false;
        return true;
    } catch (const vb::Error& e) {
        unstored_ = true;
        QStringList tried;
        // Each changed step becomes an entry such as "7:3,5,30" for step 7 with scene 3, units 5
        // and a hold of 30 seconds, so that refusal_ can compare attempts.
        for (int n = 1; n <= kSSQSteps; ++n)
            if (gSSQSteps[n].Changed)
                tried << QStringLiteral("%1:%2,%3,%4").arg(n).arg(gSSQSteps[n].Scene).arg(gSSQSteps[n].Units).arg(gSSQSteps[n].Dwell);
        refusal_.Tell(tried, QStringLiteral("The super sequence"), e);
        return false;
    }
}

// The open editor is committed before the check, so that a hold time just typed into the last step
// counts. The window is only hidden, and only when the steps are valid and stored.
void frmSSQ::cmdDone_Click() {
    BeginUserAction();
    CommitEdit();
    ValidateSSQ();
    if (!SSQValid) return;
    if (!StoreSteps()) return;  // told; the steps stay shown
    Hide();
}

// Stores without validating, so the user can leave for another window with an unfinished sequence.
void frmSSQ::Form_Deactivate() { StoreSteps(); }

void frmSSQ::Form_QueryUnload(int& cancel, int unloadMode) {
    unloadMode_ = unloadMode;
    cancel = 0;
    if (unloadMode != forms::vbFormControlMenu) return;
    // The close box acts as Done: an invalid sequence is reported once, a refused write told, and
    // the window stays.
    cmdDone_Click();
    // cmdDone_Click hides the window only on success, so a window still showing means the write
    // was refused.
    if (!SSQValid || !isHidden()) cancel = 1;
}

void frmSSQ::Form_Unload(int& cancel) {
    bool stored = true;
    // Closed by the program: the edits go into the working copy as they are, as on deactivation.
    if (unloadMode_ != forms::vbFormControlMenu) stored = StoreSteps();
    cancel = EditorUnloadCancel(!stored);
    if (!cancel && unloadMode_ != forms::vbFormControlMenu) SSQDropUndo();  // the project is closing
    // The array outlives the window; with this off its contents no longer count as loaded, and the
    // next LoadGrid reads the table without keeping old edits.
    if (!cancel) gSSQLoaded = false;
    unloadMode_ = -1;
}

// Handles keys on unit cells and the right button for the grid before the view can act on them.
bool frmSSQ::eventFilter(QObject* watched, QEvent* event) {
    if (watched == tdbgridSeq && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const int c = CurrentColumn();
        // Typed characters on a unit cell stop here and only Space has an effect. Arrows, Tab and
        // the like are no typed characters and still move through the grid.
        if (c >= 3 && c <= 10 && !keys::TypedCharacter(key).isNull()) {
            if (key->key() == Qt::Key_Space) ToggleUnitCell();
            return true;
        }
    }
    if (watched == tdbgridSeq->viewport() && event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::RightButton)
        return true;  // the right button moves to no cell (nor turns a unit's tick): its menu acts on the step as it is
    // The grid's popup menu, with Insert: from the right button (on the cells) and from the Menu key
    // and Shift+F10 (on the grid), at the pointer or at the current cell.
    if ((watched == tdbgridSeq || watched == tdbgridSeq->viewport()) && event->type() == QEvent::ContextMenu) {
        if (QMenu* menu = MainWindowMenu(QStringLiteral("mnuPop"))) {
            for (QAction* a : menu->actions()) {
                if (a->objectName() != QLatin1String("pPop_4")) continue;
                a->setVisible(true);
                a->setEnabled(true);
            }
            menu->popup(static_cast<QContextMenuEvent*>(event)->globalPos());
        }
        return true;
    }
    return forms::Form::eventFilter(watched, event);
}

namespace {
// A form registered under this name before (a stand-in of a test program) is kept.
[[maybe_unused]] const bool kSSQRegistered = forms::Forms::IsRegistered(QStringLiteral("frmSSQ")) ||
                                          (forms::Forms::Register(QStringLiteral("frmSSQ"), [] { return new frmSSQ; }), true);
}

// ---- The editor's procedures ----------------------------------------------------------------------
// The step arithmetic of basSSQ, then the grid's refresh.

namespace {

// Gives nullptr when no window of that name is open or when it is of another class, so each caller
// tests the result before using it.
frmSSQ* Editor() { return qobject_cast<frmSSQ*>(forms::Forms::Find(QStringLiteral("frmSSQ"))); }

void MarkChanged() { gSaved = vb::False; }

}  // namespace

void LoadSSQGrid() {
    if (frmSSQ* editor = Editor()) editor->LoadGrid();
}

// The steps are restored even without a window; the refresh only brings an open grid up to date.
void SSQUndo() {
    SSQRestoreUndo();
    if (frmSSQ* editor = Editor()) editor->RefreshGrid();
}

// Like the delete, copy and paste functions below, this saves no undo state itself. SSQEditCommand
// does that beforehand, and another caller has to do the same if the change is to be undone.
void SSQInsertStep(int n) {
    SSQInsertSteps(n);
    if (frmSSQ* editor = Editor()) editor->RefreshGrid();
    MarkChanged();
}

void SSQDeleteStep(int n) {
    SSQDeleteSteps(n);
    if (frmSSQ* editor = Editor()) editor->RefreshGrid();
    MarkChanged();
}

void SSQCopyStep(int n, bool copyOnly) {
    SSQCopySteps(n, copyOnly);
    if (frmSSQ* editor = Editor()) {
        editor->RefreshGrid();
        // Moves to the scene column after the refresh. Going through SetCurrentColumn means no
        // unit tick is flipped on the way.
        editor->SetCurrentColumn(1);
    }
    MarkChanged();
}

void SSQPasteStep(int n) {
    SSQPasteSteps(n);
    if (frmSSQ* editor = Editor()) editor->RefreshGrid();
    MarkChanged();
}

// Runs an edit command on the current step: 0 cuts, 1 copies, 2 pastes, 3 deletes and 4 inserts.
// Other numbers change no step.
void SSQEditCommand(int index) {
    frmSSQ* editor = Editor();
    if (!editor) return;
    // Committed before the undo state is saved, so that undoing the command brings back a hold
    // time that was still being typed.
    editor->CommitEdit();
    const int n = editor->CurrentStep();
    if (n < 1) return;
    switch (index) {
    case 0:
        // Saved before the steps are touched, as undo returns to this state. Copying alone saves
        // none, so the undo state of the previous command survives it.
        SSQSaveUndo();
        SSQCopyStep(n, false);
        break;
    case 1: SSQCopyStep(n, true); break;
    case 2:
        SSQSaveUndo();
        SSQPasteStep(n);
        break;
    case 3:
        // In the hold column Delete works on the text in the cell, and the step itself stays.
        if (editor->CurrentColumn() == 11) {
            editor->DeleteInHoldCell();
            break;
        }
        SSQSaveUndo();
        SSQDeleteStep(n);
        break;
    case 4:
        SSQSaveUndo();
        SSQInsertStep(n);
        break;
    default: break;
    }
}
