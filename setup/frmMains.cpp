/*
 * Shows the records of UnitsInSystem in an editable grid and, in the programmable layout, a second
 * grid of tick boxes for which unit talks to which. Records pass from AllUnits through source_ to
 * model_, which covers rows and cells by a layout that ApplyLayout recomputes when source_ resets.
 * Descriptions are written through the model; model picks and ticks go to the window, which
 * changes the project, marks it unsaved and reads the records again. The follow-up work for units
 * marked in gUnitModelChanged waits until the window is left. busy_ and suppressRowColChange_ keep
 * message boxes and the window's own cell moves from setting off those steps.
 */
#include "setup/frmMains.h"

#include "app/ContextIDs.h"
#include "app/GenericSupport.h"
#include "app/Globals.h"
#include "platform/events.h"
#include "platform/jet/datacontrol.h"
#include "platform/resources.h"
#include "platform/textcap.h"
#include "platform/ui.h"
#include "platform/vb.h"
#include "project/EditorGlobals.h"
#include "project/ProjectGlobals.h"
#include "setup/UnitTables.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>

namespace {

// The result is a whole number of pixels, so a height that must end on another edge is taken as
// the difference of two converted edges, not as one converted difference.
constexpr int MainsPx(int twips) { return events::TwipsToPixels(twips); }
const QColor kTalksGrey(0xC0, 0xC0, 0xC0);

// The offset is added at each call, so a text follows the gResOffset in force when it is fetched.
QString MainsRes(int id) { return LoadResString(id + gResOffset); }

}  // namespace

// ---- UnitGridModel --------------------------------------------------------------------------------

UnitGridModel::UnitGridModel(bool programmable, QObject* parent) : QIdentityProxyModel(parent), programmable_(programmable) {}

// Reads the source model directly. Going through this model's data() would never end, since data()
// asks RowCovered, which asks for the ID again.
int UnitGridModel::UnitIdAt(int row) const {
    return vb::NzInt(sourceModel() ? sourceModel()->data(sourceModel()->index(row, ucID)) : QVariant());
}

// Bypasses data() as well, because data() blanks the type of a covered row while ApplyLayout and
// ModelPicked need the stored one.
int UnitGridModel::TypeAt(int row) const {
    return vb::NzInt(sourceModel() ? sourceModel()->data(sourceModel()->index(row, ucType)) : QVariant());
}

// The layout arrays are indexed by unit ID, not by row. An ID outside 1 to 8 counts as uncovered,
// and the test keeps the index in range.
bool UnitGridModel::RowCovered(int row) const {
    const int id = UnitIdAt(row);
    return id >= 1 && id <= 8 && layout_.rowCovered[size_t(id)];
}

// Here an ID out of range counts as covered, the reverse of RowCovered, so a row without a proper
// unit offers no box. The columns of the matrix start at 6, so column - 5 is the unit talked to:
// column 8 stands for unit 3 and is covered in the row with ID 3, its own cell.
bool UnitGridModel::TalksCellCovered(int row, int column) const {
    const int id = UnitIdAt(row);
    if (id < 1 || id > 8) return true;
    return layout_.talksCovered[size_t(id)] || column - 5 == id;
}

QVariant UnitGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    const int col = index.column(), row = index.row();
    const bool covered = RowCovered(row);
    // A matrix cell shows its stored number only as a check state; text and edit value are empty
    // so that no digit is drawn beside the box. A covered cell returns no check state at all,
    // which leaves plain grey without a box.
    if (col >= ucTalks1) {
        if (role == Qt::BackgroundRole) return kTalksGrey;
        if (role == Qt::DisplayRole || role == Qt::EditRole) return QVariant();
        if (role == Qt::CheckStateRole) {
            if (TalksCellCovered(row, col)) return {};
            return vb::NzInt(QIdentityProxyModel::data(index, Qt::EditRole)) != 0 ? Qt::Checked : Qt::Unchecked;
        }
        if (role == Qt::AccessibleTextRole) {  // the box read in words
            if (TalksCellCovered(row, col)) return {};
            return TickText(vb::NzInt(QIdentityProxyModel::data(index, Qt::EditRole)) != 0);
        }
        return QIdentityProxyModel::data(index, role);
    }
    // Only the answer to the view is blanked; the record keeps its values, and UnitIdAt and TypeAt
    // still read them.
    if (covered && col >= ucType && col <= ucName) {
        if (role == Qt::BackgroundRole) return kTalksGrey;
        if (role == Qt::DisplayRole || role == Qt::EditRole) return QVariant();
    }
    if (role == Qt::DisplayRole) {
        if (col == ucType) {
            const int type = TypeAt(row);
            // A type the catalog list does not hold shows as its number, so it stays visible when
            // the list could not be loaded. Type 0 shows as empty.
            return texts_.value(type, type == 0 ? QString() : QString::number(type));
        }
        if (col == ucAddress) {
            const QString a = vb::NzStr(QIdentityProxyModel::data(index, Qt::EditRole));
            // The prefix is for display only; the edit role still gives the bare address.
            return programmable_ ? QStringLiteral("A") + a : a;
        }
    }
    if ((col == ucID || col == ucAddress) && role == Qt::BackgroundRole) return QApplication::palette().button().color();
    return QIdentityProxyModel::data(index, role);
}

// Takes edits in two columns and refuses the rest. Matrix cells are not written here: Toggle
// changes them in the project.
bool UnitGridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || !index.isValid()) return false;
    if (index.column() == ucType) {
        // Nothing is written at this point. The window's ModelPicked does the change and reads the
        // records again, so true means the pick was handed on, not that it was stored.
        emit modelPicked(index.row(), CellNumber(value));
        return true;
    }
    if (index.column() == ucName) {
        // The cut to 32 characters matches the cap on the line editor and also holds for values
        // that reach the model another way. The project is marked unsaved only once the source has
        // accepted the write.
        if (!QIdentityProxyModel::setData(index, textcap::LeftCharacters(value.toString(), 32), role)) return false;
        gSaved = vb::False;
        return true;
    }
    return false;
}

QVariant UnitGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Captions are indexed by unit number from 1, so section 6 takes caption[1] and section 13
    // takes caption[8].
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= ucTalks1 && section < ucTalks1 + 8)
        return layout_.caption[size_t(section - 5)];
    return QIdentityProxyModel::headerData(section, orientation, role);
}

Qt::ItemFlags UnitGridModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // A covered row stays enabled and selectable, so the current cell can still land on it;
    // RowColChange then moves it on.
    if ((index.column() == ucType || index.column() == ucName) && !RowCovered(index.row())) f |= Qt::ItemIsEditable;
    return f;
}

// ---- UnitCellDelegate -----------------------------------------------------------------------------

QWidget* UnitCellDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QWidget* editor = nullptr;
    if (index.column() == ucType) {
        auto* combo = new QComboBox(parent);
        combo->setObjectName(QStringLiteral("cmbModel"));
        for (const ModelEntry& m : models) combo->addItem(m.catalog, m.id);
        combo->setMaxVisibleItems(12);
        // The list is opened from the event loop, after the view has placed and shown the editor.
        // With the combo as context object the call is dropped if the editor is destroyed first,
        // and the visibility test covers one that was hidden meanwhile.
        QTimer::singleShot(0, combo, [combo] {
            if (combo->isVisible()) combo->showPopup();
        });
        // A pick is a commit, as in a drop-down list.
        FinishOnPick(combo);
        editor = combo;
    } else if (index.column() == ucName) {
        auto* line = new QLineEdit(parent);
        textcap::CapLineEdit(line, 32);
        editor = line;
    } else {
        editor = QStyledItemDelegate::createEditor(parent, option, index);
    }
    return Opened(editor);
}

void UnitCellDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        const int type = CellNumber(index.model()->data(index.model()->index(index.row(), ucType), Qt::EditRole));
        // A stored type missing from the list gives -1, so the box opens with nothing chosen
        // instead of proposing the first model. setModelData then ignores it unless the user picks
        // one.
        const int at = combo->findData(type);
        combo->setCurrentIndex(at);
        return;
    }
    if (auto* line = qobject_cast<QLineEdit*>(editor)) {
        line->setText(index.data(Qt::EditRole).toString());
        return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
}

void UnitCellDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const {
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        if (combo->currentIndex() < 0) return;
        const int type = combo->currentData().toInt();
        const int old = CellNumber(model->data(model->index(index.row(), ucType), Qt::EditRole));
        // An unchanged choice must not reach the model, since setData would announce it as a pick.
        if (type != old) model->setData(index, type, Qt::EditRole);
        return;
    }
    if (auto* line = qobject_cast<QLineEdit*>(editor)) {
        // Leaving the editor without a change writes nothing, so merely opening a description does
        // not mark the project unsaved.
        if (line->text() != index.data(Qt::EditRole).toString()) model->setData(index, line->text(), Qt::EditRole);
        return;
    }
    QStyledItemDelegate::setModelData(editor, model, index);
}

// ---- UnitListForm ---------------------------------------------------------------------------------

UnitListForm::UnitListForm(const QString& name, UnitListKind kind) : forms::Form(name, true), kind_(kind) {
    const bool prog = Programmable();
    setFixedSize(MainsPx(prog ? 8925 : 4545), MainsPx(prog ? 4305 : 4260));
    AllUnits = new jet::DataControl(QStringLiteral("AllUnits"), this);
    AllUnits->SetRecordSource(QStringLiteral("UnitsInSystem"));
    source_ = new jet::RecordsetModel(AllUnits, this);
    // The order here has to agree with the uc column constants. Six columns come first, so ID1
    // lands at 6 and ID8 at 13; the sums column - 5 (unit number) and column - 6 (row of that
    // unit) used below rest on this.
    std::vector<jet::RecordsetModel::Column> cols = {
        {QStringLiteral("ID"), QStringLiteral("ID"), true},      {QStringLiteral("Type"), QStringLiteral("Model"), false},
        {QStringLiteral("Address"), QStringLiteral("Address"), true}, {QStringLiteral("Name"), QStringLiteral("Description"), false},
        {QStringLiteral("Zones"), QStringLiteral("Zones"), true}, {QStringLiteral("Catalog"), QStringLiteral("Model"), true},
    };
    for (int n = 1; n <= 8; ++n) cols.push_back({QStringLiteral("ID%1").arg(n), QStringLiteral("A%1").arg(n), true});
    source_->SetColumns(cols);
    model_ = new UnitGridModel(prog, this);
    model_->setSourceModel(source_);
    delegate_ = new UnitCellDelegate(this);

    // Both grids show the same model and differ in the columns they hide. Row height and heading
    // height are fixed alike so that the rows line up side by side.
    auto makeView = [this](const QString& objectName) {
        auto* v = new QTableView(this);
        v->setObjectName(objectName);
        v->setModel(model_);
        v->verticalHeader()->hide();
        v->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        v->verticalHeader()->setDefaultSectionSize(19);
        v->horizontalHeader()->setFixedHeight(30);
        v->horizontalHeader()->setSectionsMovable(false);
        v->horizontalHeader()->setSectionsClickable(false);
        v->setSelectionMode(QAbstractItemView::SingleSelection);
        v->setSelectionBehavior(QAbstractItemView::SelectItems);
        v->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                           QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
        v->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        v->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        return v;
    };
    tdbgridMains = makeView(QStringLiteral("tdbgridMains"));
    tdbgridMains->setAccessibleName(QStringLiteral("Control Units"));
    // The unit columns' editors are this grid's alone: a delegate shared with the talks-to matrix
    // would hand each editor's writes to both views, and the matrix refuses editors not its own.
    tdbgridMains->setItemDelegate(delegate_);
    tdbgridMainsTalksTo = nullptr;
    // Hidden columns stay in the model, so column numbers are the same in both grids.
    for (int c = 0; c < ucTalks1 + 8; ++c)
        tdbgridMains->setColumnHidden(c, !(c == ucType || c == ucAddress || c == ucName));
    if (prog) {
        tdbgridMains->setGeometry(MainsPx(30), MainsPx(600), MainsPx(4440), MainsPx(2760));
        tdbgridMainsTalksTo = makeView(QStringLiteral("tdbgridMainsTalksTo"));
        tdbgridMainsTalksTo->setAccessibleName(QStringLiteral("Talks To"));
        // With one selection model there is a single current cell across both grids. A move in the
        // matrix therefore reaches RowColChange through the connection made on tdbgridMains, and
        // Split can tell the side from the column alone.
        tdbgridMainsTalksTo->setSelectionModel(tdbgridMains->selectionModel());
        tdbgridMainsTalksTo->setEditTriggers(QAbstractItemView::NoEditTriggers);
        tdbgridMainsTalksTo->setGeometry(MainsPx(30 + 4440), MainsPx(600), MainsPx(4440), MainsPx(2760));
        for (int c = 0; c < ucTalks1; ++c) tdbgridMainsTalksTo->setColumnHidden(c, true);
        // The scroll bars are hidden but still carry the position. Each drives the other to keep
        // the rows level; the loop ends because valueChanged is not emitted when the value stays
        // the same.
        connect(tdbgridMains->verticalScrollBar(), &QScrollBar::valueChanged, tdbgridMainsTalksTo->verticalScrollBar(),
                &QScrollBar::setValue);
        connect(tdbgridMainsTalksTo->verticalScrollBar(), &QScrollBar::valueChanged, tdbgridMains->verticalScrollBar(),
                &QScrollBar::setValue);
        tdbgridMainsTalksTo->installEventFilter(this);
        tdbgridMainsTalksTo->viewport()->installEventFilter(this);
        // Pressing on the cell that is already current changes no current cell, so RowColChange
        // does not run for it; the double click toggles such a cell.
        connect(tdbgridMainsTalksTo, &QTableView::doubleClicked, this, [this](const QModelIndex& i) {
            if (busy_) return;
            if (i.column() - 6 == i.row()) RefuseOwnCell();
            else Toggle(i);
        });
    } else {
        tdbgridMains->setGeometry(MainsPx(150), MainsPx(570), MainsPx(4230), MainsPx(2760));
    }
    tdbgridMains->setColumnWidth(ucType, MainsPx(prog ? 1350 : 1110));
    // The Address column as wide as its bold heading; the description gives up what it takes.
    tdbgridMains->setColumnWidth(ucAddress, MainsPx(900));
    tdbgridMains->setColumnWidth(ucName, MainsPx(prog ? 2130 : 2175));
    connect(tdbgridMains->selectionModel(), &QItemSelectionModel::currentChanged, this, &UnitListForm::RowColChange);
    connect(model_, &UnitGridModel::modelPicked, this, &UnitListForm::ModelPicked);
    // The layout depends on the records, so it is worked out anew after every reset of the source.
    connect(source_, &QAbstractItemModel::modelReset, this, &UnitListForm::ApplyLayout);
    // A write the database refuses is said, not dropped: the grid shows the stored row again and the
    // project counts as unsaved.
    connect(source_, &jet::RecordsetModel::editFailed, this, [](int number, const QString& description) {
        ShowRefusal(QStringLiteral("The change was not stored"), vb::Error(number, description));
    });

    for (int i = 0; i < 3; ++i) {
        lblHead[i] = new QLabel(this);
        lblHead[i]->setObjectName(QStringLiteral("lblHead_%1").arg(i));
        lblHead[i]->setWordWrap(true);
        // The labels exist in both layouts, but the second and third get a place and a text only
        // in the programmable one.
        if (!prog && i > 0) lblHead[i]->hide();
    }
    if (prog) {
        // The texts get the whole width above their split, so they fit in two lines.
        lblHead[0]->setGeometry(MainsPx(90), MainsPx(60), MainsPx(4350), MainsPx(520));
        lblHead[1]->setGeometry(MainsPx(4530), MainsPx(60), MainsPx(4350), MainsPx(520));
        // Down to the status panel: three lines of the note fit.
        lblHead[2]->setGeometry(MainsPx(90), MainsPx(3375), MainsPx(5700), MainsPx(4035) - MainsPx(3375));
        lblHead[2]->setText(QStringLiteral("After you have specified all the Control Units in the system, select \"Program Control "
                                           "Units\" from the Set Up menu to program scenes for each Control Unit."));
    } else {
        lblHead[0]->setGeometry(MainsPx(150), MainsPx(40), MainsPx(4230), MainsPx(520));
    }
    Pnl_Status = new QLabel(this);
    Pnl_Status->setObjectName(QStringLiteral("Pnl_Status"));
    Pnl_Status->setFrameShape(QFrame::Panel);
    Pnl_Status->setFrameShadow(QFrame::Sunken);
    Pnl_Status->setGeometry(0, MainsPx(prog ? 4035 : 3990), MainsPx(prog ? 8925 : 4545), MainsPx(270));
    cmdDone = new QPushButton(this);
    cmdDone->setObjectName(QStringLiteral("cmdDone"));
    cmdDone->setGeometry(MainsPx(prog ? 7440 : 3075), MainsPx(prog ? 3480 : 3420), MainsPx(1300), MainsPx(450));
    connect(cmdDone, &QPushButton::clicked, this, &UnitListForm::cmdDone_Click);
    if (prog) {
        cmdHelp = new QPushButton(QStringLiteral("&Help"), this);
        cmdHelp->setObjectName(QStringLiteral("cmdHelp"));
        cmdHelp->setGeometry(MainsPx(5850), MainsPx(3480), MainsPx(1305), MainsPx(450));
        connect(cmdHelp, &QPushButton::clicked, this, &UnitListForm::cmdHelp_Click);
        SetHelpContextID(300);
    }
}

void UnitListForm::Form_Load() {
    SetCaption(MainsRes(15));
    lblHead[0]->setText(MainsRes(10));
    if (Programmable()) lblHead[1]->setText(MainsRes(11));
    source_->setHeaderData(ucType, Qt::Horizontal, MainsRes(12));
    cmdDone->setText(QStringLiteral("&Done"));
    std::vector<ModelEntry> models;
    try {
        models = LoadModelList(gProjectDB);
    } catch (const vb::Error&) {
        // No catalog: the list stays empty.
    }
    delegate_->models = models;
    // The same list feeds the drop-down and the texts of the Model column, so a catalog name reads
    // alike in the cell and in its editor.
    QHash<int, QString> texts;
    for (const ModelEntry& m : models) texts.insert(m.id, m.catalog);
    model_->SetModelTexts(texts);
    // Until this is set LeaveSteps does nothing and reports success.
    loaded_ = true;
}

// Returns 1 when the current cell lies in the talks-to matrix, and 0 for the unit columns or when
// there is no current cell.
int UnitListForm::Split() const {
    const QModelIndex c = tdbgridMains->selectionModel()->currentIndex();
    return c.isValid() && c.column() >= ucTalks1 ? 1 : 0;
}

// Gathers ID, type and address of all rows, covered ones included, and hands them to
// ComputeUnitGridLayout. The answer decides covers, captions and matrix column widths, so both
// grids are repainted afterwards.
void UnitListForm::ApplyLayout() {
    std::vector<UnitRow> rows;
    for (int r = 0; r < source_->rowCount(); ++r) {
        UnitRow u;
        u.id = model_->UnitIdAt(r);
        u.type = model_->TypeAt(r);
        u.address = vb::NzStr(source_->data(source_->index(r, ucAddress)));
        rows.push_back(u);
    }
    model_->SetLayout(ComputeUnitGridLayout(rows));
    if (tdbgridMainsTalksTo) {
        for (int n = 1; n <= 8; ++n) {
            const int w = model_->Layout().columnWidth[size_t(n)];
            // Width 0 means the unit has no column in the matrix. Unit n sits in column n + 5, so
            // unit 4 is shown or hidden through column 9.
            tdbgridMainsTalksTo->setColumnHidden(n + 5, w == 0);
            if (w > 0) tdbgridMainsTalksTo->setColumnWidth(n + 5, MainsPx(w - 5));
        }
        PlacePanels();
    }
    tdbgridMains->viewport()->update();
    if (tdbgridMainsTalksTo) tdbgridMainsTalksTo->viewport()->update();
}

void UnitListForm::PlacePanels() {
    // The covers are drawn from the computed layout; only the heading captions need repainting.
    if (tdbgridMainsTalksTo) tdbgridMainsTalksTo->horizontalHeader()->viewport()->update();
}

// Moves the current cell without the effects of a user's move; otherwise landing on a matrix cell
// would toggle it. The earlier flag is put back, not simply cleared, because Requery calls this
// while it holds the flag itself.
void UnitListForm::SetCurrent(int row, int column) {
    const bool was = suppressRowColChange_;
    suppressRowColChange_ = true;
    tdbgridMains->selectionModel()->setCurrentIndex(model_->index(row, column), QItemSelectionModel::ClearAndSelect);
    suppressRowColChange_ = was;
}

// Reads the records again and returns to the same cell, since the refresh may lose it. The flag
// stays up throughout, so neither the loss nor the return counts as a move by the user.
void UnitListForm::Requery() {
    const QModelIndex c = tdbgridMains->selectionModel()->currentIndex();
    const int row = c.isValid() ? c.row() : 0, col = c.isValid() ? c.column() : ucType;
    const bool was = suppressRowColChange_;
    suppressRowColChange_ = true;
    try {
        AllUnits->Refresh();
    } catch (const vb::Error&) {
        // (The grid shows no rows; the rebinding after a save says why.)
    }
    // The row is held to the last one left: with row 5 remembered and four rows now, row 3 becomes
    // current. With no rows nothing is made current.
    if (model_->rowCount() > 0) SetCurrent(std::min(row, model_->rowCount() - 1), col);
    suppressRowColChange_ = was;
}

// Returns at once while busy_ is set, as when a message box shown during a model change closes and
// gives the focus back; a requery then would disturb the step in progress.
void UnitListForm::Form_Activate() {
    if (busy_) return;
    if (Programmable()) gActiveForm = QStringLiteral("frmMains");
    Requery();
    events::DoEvents();
    // Moves of the current cell count as the user's from here on, whatever the flag was before.
    suppressRowColChange_ = false;
    // The top row's Model cell: current without toggling anything.
    if (model_->rowCount() > 0) SetCurrent(0, ucType);
}

// Stores what is still open when the user leaves: first the cell being edited, then the follow-up
// of changed models. Returns false if either was refused, which Done and the close box use to keep
// the window. Without a loaded form or an open project there is nothing to store, and the answer
// is true.
bool UnitListForm::LeaveSteps() {
    if (!loaded_ || gProjectDB.IsNothing()) return true;
    busy_ = true;
    // The editor has to finish first: a model picked in it goes through ChangeUnitModel, which is
    // handed gUnitModelChanged, the marks the next step works from.
    bool stored = StoredWithoutRefusal([this] { delegate_->FinishOpenEditor(); });  // a refused cell was told
    ui::SetMousePointer(ui::vbHourglass);
    try {
        // The changes for the marked units are one transaction, and Commit is reached only if
        // ApplyUnitModelChanges did not throw.
        WorkspaceTransaction trans;
        ApplyUnitModelChanges(gProjectDB, gUnitModelChanged);
        trans.Commit();
        refusal_.Clear();
    } catch (const vb::Error& e) {
        ui::SetMousePointer(ui::vbDefault);
        // The changed units stay marked: the next leave pass tries again. Told once for them.
        QStringList tried;
        for (int n = 1; n <= 8; ++n)
            if (gUnitModelChanged[size_t(n)]) tried << QString::number(n);
        refusal_.Tell(tried, QStringLiteral("The zones and scenes of the control units whose model changed"), e);
        stored = false;
    }
    ui::SetMousePointer(ui::vbDefault);
    // The requery is skipped when the data control has no database to read from.
    if (AllUnits->Database().IsNothing() == false) Requery();
    busy_ = false;
    return stored;
}

// A hidden window has already been through these steps in cmdDone_Click. The result is not used,
// because losing the focus cannot be cancelled.
void UnitListForm::Form_Deactivate() {
    if (busy_ || isHidden()) return;
    LeaveSteps();
}

void UnitListForm::cmdDone_Click() {
    BeginUserAction();
    if (!LeaveSteps()) return;  // told; the window stays
    // Hiding deactivates the window: the leave steps just ran.
    busy_ = true;
    Hide();
    busy_ = false;
}

void UnitListForm::cmdHelp_Click() { ShowHelpContext(300); }

// Only the close box runs the leave steps here and can be cancelled by a refusal; the other ways
// of unloading pass straight through.
void UnitListForm::Form_QueryUnload(int& cancel, int unloadMode) {
    cancel = 0;
    if (unloadMode == forms::vbFormControlMenu) {
        BeginUserAction();
        if (!LeaveSteps()) {
            cancel = 1;  // what the project refused keeps the window
            return;
        }
        busy_ = true;  // the window goes: no second pass when it stops being the active one
    }
}

// The edits are stored before Close, as LeaveSteps still writes and requeries. With gKeepFormsOpen
// set the unload is cancelled after the data is closed, so the window stays and its next
// activation reads the records again.
void UnitListForm::Form_Unload(int& cancel) {
    // A save keeps the window: what is being edited goes into the project before it is written.
    if (gKeepFormsOpen) LeaveSteps();
    try {
        AllUnits->Close();
    } catch (const vb::Error&) {
    }
    cancel = gKeepFormsOpen ? 1 : 0;
}

// Flips one matrix cell in the project: column 8 in the row with ID 2 toggles unit 2 talking to
// unit 3. A covered row is turned away here, but a unit's own cell is not, so callers test for
// that first.
void UnitListForm::Toggle(const QModelIndex& index) {
    const int col = index.column();
    if (col < ucTalks1 || col >= ucTalks1 + 8) return;
    const int row = index.row();
    if (model_->RowCovered(row)) return;
    const int id = model_->UnitIdAt(row);
    try {
        // False means nothing was changed, so the project is not marked unsaved and the grid is
        // not read again.
        if (!ToggleTalksTo(gProjectDB, id, col - 5)) return;
    } catch (const vb::Error& e) {
        ShowWriteFailure(QStringLiteral("The talks-to setting"), e);  // the cell shows the stored setting
        return;
    }
    gSaved = vb::False;
    Pnl_Status->clear();
    Requery();
}

// The text is painted at once, without waiting for the event loop. It stays until a toggle
// succeeds or a model is picked.
void UnitListForm::RefuseOwnCell() {
    Pnl_Status->setText(MainsRes(16));
    Pnl_Status->repaint();
}

// Entering a matrix cell is what toggles it, by mouse or by keys. Hence each move made by the code
// itself has to go through SetCurrent or hold the flag.
void UnitListForm::RowColChange(const QModelIndex& current, const QModelIndex& previous) {
    if (suppressRowColChange_ || busy_ || !current.isValid()) return;
    const int row = current.row(), col = current.column();
    const bool talks = col >= ucTalks1 && col < ucTalks1 + 8;
    // A further address is never the current row: on to the nearest unit row the way the user went.
    if (model_->RowCovered(row)) {
        // The search goes on in the direction of travel and turns back only if that side has no
        // uncovered row. Coming from row 1 to row 2 with rows 2 and 3 covered, it stops at row 4;
        // if no row follows, it returns to row 1.
        const int step = previous.isValid() && previous.row() > row ? -1 : 1;
        int target = -1;
        for (int r = row + step; r >= 0 && r < model_->rowCount() && target < 0; r += step)
            if (!model_->RowCovered(r)) target = r;
        for (int r = row - step; r >= 0 && r < model_->rowCount() && target < 0; r -= step)
            if (!model_->RowCovered(r)) target = r;
        if (target < 0) return;
        // The flag is deliberately not raised here: the move calls this method again for the
        // target row, so in the matrix the cell reached is toggled or refused like one entered
        // directly.
        tdbgridMains->selectionModel()->setCurrentIndex(model_->index(target, col), QItemSelectionModel::ClearAndSelect);
        return;
    }
    // On a unit's own cell the user is told why and put back where he came from. SetCurrent does
    // this silently; a plain move would toggle the previous cell.
    if (talks && row == col - 6) {
        RefuseOwnCell();
        if (previous.isValid()) SetCurrent(previous.row(), previous.column());
        return;
    }
    if (talks && (!previous.isValid() || previous != current)) Toggle(current);
}

// Mouse events are watched on the matrix's viewport and keys on the view itself, which is where Qt
// delivers each. Returning true keeps the event from the view, so a click on a cover does not
// change the current cell.
bool UnitListForm::eventFilter(QObject* watched, QEvent* event) {
    if (tdbgridMainsTalksTo && watched == tdbgridMainsTalksTo->viewport() &&
        (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)) {
        const QModelIndex i = tdbgridMainsTalksTo->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint());
        if (i.isValid() && (model_->RowCovered(i.row()) || model_->TalksCellCovered(i.row(), i.column()))) {
            // The cover takes the click; on a unit's own cell it says why.
            if (i.column() - 6 == i.row()) RefuseOwnCell();
            return true;
        }
    }
    if (tdbgridMainsTalksTo && watched == tdbgridMainsTalksTo && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Space toggles the current cell in place, which no move of the current cell could do. It
        // is swallowed even when the current cell is outside the matrix.
        if (key->key() == Qt::Key_Space) {
            const QModelIndex c = tdbgridMains->selectionModel()->currentIndex();
            if (c.isValid() && c.column() >= ucTalks1) {
                if (c.row() == c.column() - 6) RefuseOwnCell();
                else Toggle(c);
            }
            return true;
        }
        // Arrow keys carry no text and pass on to the view, so moving by keyboard still works.
        if (!key->text().isEmpty() && key->text().at(0).isPrint()) return true;  // no typing in the matrix
    }
    return forms::Form::eventFilter(watched, event);
}

// Changes a unit's model in the project and shows the result. A pick of the stored type, a covered
// row or an ID outside 1 to 8 is dropped before anything is touched.
void UnitListForm::ModelPicked(int row, int newType) {
    const int id = model_->UnitIdAt(row);
    const int oldType = model_->TypeAt(row);
    if (id < 1 || id > 8 || newType == oldType || model_->RowCovered(row)) return;
    // ChangeUnitModel can show a message box, which takes the activation from this window; the
    // flag stops Form_Deactivate and Form_Activate from running their steps in the middle of the
    // change.
    busy_ = true;
    Pnl_Status->clear();
    int unitRow = row;
    try {
        const AddressPlan plan = ChangeUnitModel(gProjectDB, id, newType, kind_, gUnitModelChanged, [](const QString& m) {
            ui::MsgBox(m, ui::vbOKOnly, MultipleAddressTitle());
        });
        // The plan names the unit to make current, and unit n stands in row n - 1: unit 3 gives
        // row 2. If the change throws, the row picked in stays.
        unitRow = plan.unitId - 1;
    } catch (const vb::Error& e) {
        ShowWriteFailure(QStringLiteral("The control unit's model"), e);  // the grid shows the stored model
    } catch (const std::exception& e) {
        ui::MsgBox(QString::fromLocal8Bit(e.what()), ui::vbOKOnly + ui::vbExclamation);
    }
    // This is reached after a refused change too, so the project then also counts as unsaved.
    gSaved = vb::False;
    busy_ = false;
    const bool was = suppressRowColChange_;
    suppressRowColChange_ = true;
    try {
        // Refreshed directly and not by Requery, which would go back to the row that was current
        // before instead of the one the plan gave.
        AllUnits->Refresh();
    } catch (const vb::Error&) {
    }
    if (unitRow >= 0 && unitRow < model_->rowCount()) SetCurrent(unitRow, ucType);
    suppressRowColChange_ = was;
}

// Can be called more than once: the static flag lets only the first call register. Each entry is a
// factory, so no window is built until the form is asked for.
void RegisterSetupForms() {
    static bool registered = false;
    if (registered) return;
    registered = true;
    // A stand-in registered first (by a test of another part) keeps its place.
    if (!forms::Forms::IsRegistered(QStringLiteral("frmMains")))
        forms::Forms::Register(QStringLiteral("frmMains"), [] { return new frmMains; });
    // A stand-in registered first (by a test of another part) keeps its place.
    if (!forms::Forms::IsRegistered(QStringLiteral("frmSystem")))
        forms::Forms::Register(QStringLiteral("frmSystem"), [] { return new frmSystem; });
}

namespace {
// Registers the forms while static objects are initialised, before main. The order between source
// files is not fixed at that stage, so whatever Register relies on must be usable by then. The
// comma expression only turns the void call into a value to store.
[[maybe_unused]] const bool kSetupFormsRegistered = (RegisterSetupForms(), true);
}
