/*
 * Builds two windows of a project editor: a load schedule, in which power panels and the circuits
 * of the current panel are edited, and a read-only reference of control units and their zones.
 * Rows travel from a data control through a recordset model and a thin proxy model to a grid.
 * Names, circuit numbers and load types are written straight through the proxies; a picked circuit
 * count or unit leaves the proxy as a signal, and the window stores it and queries again. The
 * global current panel address ties both schedule grids together, so it must be set before
 * circuits are opened. One flag blocks re-entry while dialogs run, another marks data closed under
 * a window that stays open.
 */
#include "setup/frmLoadSchedule.h"

#include "app/GenericSupport.h"

#include "app/EditOptions.h"
#include "app/Globals.h"
#include "platform/events.h"
#include "platform/jet/datacontrol.h"
#include "platform/resources.h"
#include "platform/textcap.h"
#include "platform/ui.h"
#include "platform/vb.h"
#include "platform/keys.h"
#include "project/EditorGlobals.h"
#include "project/ProjectGlobals.h"
#include "project/QTVKPX.h"
#include "setup/PanelService.h"
#include "setup/UnitModels.h"

#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMenu>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QTableView>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr int px(int twips) { return events::TwipsToPixels(twips); }
// The numbers passed in are base ids; gResOffset shifts them all alike, so a new text needs an
// entry at its base id plus that offset.
QString LoadScheduleRes(int id) { return LoadResString(id + gResOffset); }

void Report(const vb::Error& e) {
    NoteWriteFailure();  // what the window shows is not all in the working copy
    ui::MsgBox(QString::number(e.Number()) + QStringLiteral("- ") + e.Description(), ui::vbOKOnly + ui::vbExclamation);
}

// Model and delegate are handed over without ownership, as Qt views do not take it; the window is
// their parent. Setting the model also gives the view its selection model, so connections to
// selectionModel() may be made only after this returns.
QTableView* MakeLoadGrid(QWidget* parent, const QString& name, QAbstractItemModel* model, QAbstractItemDelegate* delegate) {
    auto* v = new QTableView(parent);
    v->setObjectName(name);
    v->setModel(model);
    v->setItemDelegate(delegate);
    v->verticalHeader()->hide();
    v->verticalHeader()->setDefaultSectionSize(19);
    v->horizontalHeader()->setFixedHeight(34);
    v->horizontalHeader()->setSectionsMovable(false);
    v->setSelectionMode(QAbstractItemView::SingleSelection);
    // Typing a character starts an editor as well, which is why the window's event filter has to
    // intercept printable keys on the circuit count column.
    v->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                       QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    return v;
}

// Widens the grid's visible columns to their headings, measured bold as the heading of the current
// or a selected column is drawn, and the grid with them; returns by how much the grid grew.
int FitHeadings(QTableView* grid) {
    int total = 0;
    for (int c = 0; c < grid->model()->columnCount(); ++c) {
        // Hidden columns take no room on screen, so they are neither fitted nor counted.
        if (grid->isColumnHidden(c)) continue;
        FitHeading(grid, c);
        total += grid->columnWidth(c);
    }
    // Room for the columns, the frame and a vertical scroll bar.
    const int room = total + 2 * grid->frameWidth() + grid->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, grid);
    // The grid grows but does not shrink. With columns of 400 pixels, a frame of 1 on both sides
    // and a scroll bar of 16, the room needed is 418: a grid 410 wide grows by 8, one 430 wide
    // stays and 0 is returned.
    const int grow = std::max(0, room - grid->width());
    if (grow > 0) grid->resize(grid->width() + grow, grid->height());
    return grow;
}

// The zone picker: black with white text, in the grid's colours while its list is down.
const QString kPickedStyle = QStringLiteral("QComboBox { background: black; color: white; }");

class ZoneCombo : public QComboBox {
public:
    using QComboBox::QComboBox;
    // The style is dropped before the base class opens the list, so the list already comes up in
    // ordinary colours. ZonePicked sets the black style again after a choice.
    void showPopup() override {
        setStyleSheet(QString());
        QComboBox::showPopup();
    }
};

}  // namespace

// ---- models ---------------------------------------------------------------------------------------

QVariant PanelGridModel::data(const QModelIndex& index, int role) const {
    if (index.column() == 0 && role == Qt::BackgroundRole) return QApplication::palette().button().color();
    return QIdentityProxyModel::data(index, role);
}

// Returning true for column 2 means the pick was passed on, not that the cell was stored. Changing
// the count also affects the panel's circuits, so the window's CountPicked does the work and then
// reloads the grid. Name edits are written here and mark the project unsaved; other columns are
// refused.
bool PanelGridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || !index.isValid()) return false;
    if (index.column() == 2) {
        emit countPicked(index.row(), CellNumber(value));
        return true;
    }
    if (index.column() == 1) {
        // The name field holds no empty text: an emptied name becomes the name a new panel gets.
        QString name = textcap::LeftCharacters(value.toString(), 32);
        // The parameter index hides the method of the same name, hence this->index. The address is
        // taken from column 0 of the same row, because the replacement name is made from it.
        if (name.trimmed().isEmpty()) name = NewPanelName(CellNumber(QIdentityProxyModel::data(this->index(index.row(), 0), Qt::EditRole)));
        if (!QIdentityProxyModel::setData(index, name, role)) return false;
        gSaved = vb::False;
        return true;
    }
    return false;
}

Qt::ItemFlags PanelGridModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() == 1 || index.column() == 2) f |= Qt::ItemIsEditable;
    return f;
}

// The first entry with the value wins. A number without an entry is shown as its digits, so a
// circuit pointing at unit 7 when the list has no 7 shows "7" instead of an empty cell.
QString DimmerGridModel::Text(const std::vector<ValueItem>& list, int value) {
    for (const ValueItem& v : list)
        if (v.value == value) return v.text;
    return QString::number(value);
}

QString DimmerGridModel::Text(const std::vector<ValueItem>& list, const QVariant& stored) {
    // Null and empty are "not assigned"; a whole number goes through the list; anything else (text, a
    // fraction, a number beyond an int) is shown as it is stored.
    if (vb::IsNull(stored)) return Text(list, 0);
    bool ok = false;
    int value = 0;
    if (stored.typeId() == QMetaType::QString) {
        const QString t = stored.toString().trimmed();
        if (t.isEmpty()) return Text(list, 0);
        value = t.toInt(&ok);
    } else {
        const double d = stored.toDouble(&ok);
        // The range is tested before the cast, since converting a double outside the range of int
        // is undefined. A stored 3.0 passes and is looked up as 3; 2.5 fails the floor test and
        // appears as "2.5".
        ok = ok && d == std::floor(d) && d >= double(std::numeric_limits<int>::min()) && d <= double(std::numeric_limits<int>::max());
        if (ok) value = static_cast<int>(d);
    }
    return ok ? Text(list, value) : stored.toString();
}

// Only the display text is translated; the edit role still gives the stored number, which the
// delegate needs to find and compare entries. Unit and zone each appear in two columns over the
// same field, one showing the address or number and the other the name, so the column decides
// which list is used.
QVariant DimmerGridModel::data(const QModelIndex& index, int role) const {
    const int col = index.column();
    if (col == dcDimmer && role == Qt::BackgroundRole) return QApplication::palette().button().color();
    if (role == Qt::DisplayRole) {
        // Only the columns shown through a value list are numbers; the circuit's number and name are
        // free text.
        const std::vector<ValueItem>* list = nullptr;
        switch (col) {
        case dcUnit: list = &unitByAddress; break;
        case dcUnitName: list = &unitByName; break;
        case dcZone: list = &zoneByNumber; break;
        case dcZoneName: list = &zoneByName; break;
        case dcLoadType: list = &loadTypes; break;
        default: break;
        }
        if (list) return Text(*list, QIdentityProxyModel::data(index, Qt::EditRole));
    }
    return QIdentityProxyModel::data(index, role);
}

// A picked unit is passed on as a signal, because assigning it involves more than this one field;
// true then says only that it was handed over. Zone columns are refused here, since zones are
// chosen through the separate picker that the window lays over the cell.
bool DimmerGridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || !index.isValid()) return false;
    switch (index.column()) {
    case dcCircuitNumber:
    case dcCircuitName: {
        const int cap = index.column() == dcCircuitNumber ? 8 : 16;
        // The cap is applied here too, so the limit of 8 or 16 characters holds whichever way the
        // value reaches the model, not just when it comes from the capped line editor.
        if (!QIdentityProxyModel::setData(index, textcap::LeftCharacters(value.toString(), cap), role)) return false;
        gSaved = vb::False;
        return true;
    }
    case dcUnit: emit unitPicked(index.row(), CellNumber(value)); return true;
    case dcLoadType:
        if (!QIdentityProxyModel::setData(index, CellNumber(value), role)) return false;
        gSaved = vb::False;
        return true;
    default: return false;
    }
}

Qt::ItemFlags DimmerGridModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const int c = index.column();
    if (c == dcCircuitNumber || c == dcCircuitName || c == dcUnit || c == dcLoadType) f |= Qt::ItemIsEditable;
    return f;
}

// Chooses the editor by grid and column: circuits_ tells the circuit grid from the panel grid,
// whose column numbers overlap. The unit and load type lists are read through dimmers, so that
// pointer must be set on the circuit delegate before editing; without it those columns fall back
// to the standard editor.
QWidget* PanelCellDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QWidget* e = nullptr;
    const int c = index.column();
    auto combo = [&](const std::vector<ValueItem>& items) {
        auto* box = new QComboBox(parent);
        for (const ValueItem& v : items) box->addItem(v.text, v.value);
        // The view places and shows the editor after createEditor has returned, so opening the
        // list has to wait for the next turn of the event loop. The box is the timer's context
        // object: if it is destroyed first the call is dropped, and the visibility test covers one
        // that was hidden meanwhile.
        QTimer::singleShot(0, box, [box] {
            if (box->isVisible()) box->showPopup();
        });
        FinishOnPick(box);  // a pick is a choice made
        return box;
    };
    if (!circuits_ && c == 2) {
        std::vector<ValueItem> counts;
        for (const QString& s : CircuitCountChoices()) counts.push_back({s.toInt(), s});
        auto* box = combo(counts);
        box->setStyleSheet(QStringLiteral("QComboBox { combobox-popup: 0; }"));  // a list of five rows that scrolls
        box->setMaxVisibleItems(5);
        e = box;
    } else if (!circuits_ && c == 1) {
        auto* line = new QLineEdit(parent);
        textcap::CapLineEdit(line, 32);
        e = line;
    } else if (circuits_ && (c == dcCircuitNumber || c == dcCircuitName)) {
        auto* line = new QLineEdit(parent);
        textcap::CapLineEdit(line, c == dcCircuitNumber ? 8 : 16);
        e = line;
    } else if (circuits_ && c == dcUnit && dimmers) {
        e = combo(dimmers->unitByAddress);
    } else if (circuits_ && c == dcLoadType && dimmers) {
        e = combo(dimmers->loadTypes);
    } else {
        e = QStyledItemDelegate::createEditor(parent, option, index);
    }
    return Opened(e);
}

// A stored value without an entry makes findData return -1, so the box opens with nothing chosen.
// setModelData skips a box at -1, which keeps the stored value unless the user picks something.
void PanelCellDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    if (auto* box = qobject_cast<QComboBox*>(editor)) {
        box->setCurrentIndex(box->findData(CellNumber(index.data(Qt::EditRole))));
        return;
    }
    if (auto* line = qobject_cast<QLineEdit*>(editor)) {
        line->setText(index.data(Qt::EditRole).toString());
        return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
}

// Writes only a value that differs from the stored one. Opening an editor and leaving it unchanged
// therefore neither marks the project unsaved nor starts the reassignment and messages that a
// picked unit or count sets off.
void PanelCellDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const {
    if (auto* box = qobject_cast<QComboBox*>(editor)) {
        if (box->currentIndex() >= 0 && box->currentData().toInt() != CellNumber(index.data(Qt::EditRole)))
            model->setData(index, box->currentData(), Qt::EditRole);
        return;
    }
    if (auto* line = qobject_cast<QLineEdit*>(editor)) {
        if (line->text() != index.data(Qt::EditRole).toString()) model->setData(index, line->text(), Qt::EditRole);
        return;
    }
    QStyledItemDelegate::setModelData(editor, model, index);
}


// ---- frmLoadSchedule ------------------------------------------------------------------------------

frmLoadSchedule::frmLoadSchedule() : forms::Form(QStringLiteral("frmLoadSchedule"), true) {
    setFixedSize(px(9600), px(6700));
    dataPanels = new jet::DataControl(QStringLiteral("dataPanels"), this);
    dataDimmers = new jet::DataControl(QStringLiteral("dataDimmers"), this);
    panelsSource_ = new jet::RecordsetModel(dataPanels, this);
    panelsSource_->SetColumns({{QStringLiteral("Address"), QStringLiteral("Address"), true},
                               {QStringLiteral("PanelName"), QStringLiteral("Name"), false},
                               {QStringLiteral("CircuitCount"), QStringLiteral("Number of Circuits"), false}});
    dimmersSource_ = new jet::RecordsetModel(dataDimmers, this);
    // The order of this list is the column numbering: the proxies, the delegate, the width table
    // and the sorting address columns by position, so it must agree with the dc constants. UnitID
    // and ZoneID are listed twice on purpose, once for the number and once for the name.
    dimmersSource_->SetColumns({{QStringLiteral("Panel"), QStringLiteral("Panel"), true},
                                {QStringLiteral("Dimmer"), QStringLiteral("Velmar Circuit #"), true},
                                {QStringLiteral("CircuitNumber"), QStringLiteral("Circuit #"), false},
                                {QStringLiteral("CircuitName"), QStringLiteral("Circuit Name"), false},
                                {QStringLiteral("UnitID"), QStringLiteral("Control Unit"), false},
                                {QStringLiteral("UnitID"), QStringLiteral("Unit"), true},
                                {QStringLiteral("ZoneID"), QStringLiteral("Zone"), true},
                                {QStringLiteral("ZoneID"), QStringLiteral("Zone"), true},
                                {QStringLiteral("LoadType"), QStringLiteral("Load Type"), false}});
    panels_ = new PanelGridModel(this);
    panels_->setSourceModel(panelsSource_);
    dimmers_ = new DimmerGridModel(this);
    dimmers_->setSourceModel(dimmersSource_);
    panelDelegate_ = new PanelCellDelegate(false, this);
    dimmerDelegate_ = new PanelCellDelegate(true, this);
    // Gives the delegate access to the lists that BuildValueLists fills. It reads them when an
    // editor is created, so later refills are picked up without any further step.
    dimmerDelegate_->dimmers = dimmers_;

    lblHead[0] = new QLabel(this);
    lblHead[0]->setObjectName(QStringLiteral("lblHead_0"));
    lblHead[0]->setGeometry(px(240), px(120), px(6000), px(300));
    tdbgridPanels = MakeLoadGrid(this, QStringLiteral("tdbgridPanels"), panels_, panelDelegate_);
    tdbgridPanels->setGeometry(px(240), px(450), px(6200), px(1900));
    tdbgridPanels->setAccessibleName(QStringLiteral("Power Panels"));
    tdbgridPanels->setColumnWidth(0, px(900));
    tdbgridPanels->setColumnWidth(1, px(3000));
    tdbgridPanels->setColumnWidth(2, px(1900));
    tdbgridPanels->installEventFilter(this);
    cmdAddPanel = new QPushButton(this);
    cmdAddPanel->setObjectName(QStringLiteral("cmdAddPanel"));
    cmdAddPanel->setGeometry(px(6700), px(450), px(2000), px(450));
    cmdDone = new QPushButton(this);
    cmdDone->setObjectName(QStringLiteral("cmdDone"));
    cmdDone->setGeometry(px(6700), px(1050), px(2000), px(450));

    for (int i = 0; i < 3; ++i) {
        pnlHead[i] = new QLabel(this);
        pnlHead[i]->setObjectName(QStringLiteral("pnlHead_%1").arg(i));
        pnlHead[i]->setAlignment(Qt::AlignCenter);
        pnlHead[i]->setFrameShape(QFrame::Panel);
        pnlHead[i]->setFrameShadow(QFrame::Raised);
    }
    pnlHead[2]->setGeometry(px(240), px(2500), px(9000), px(330));
    // The two group captions become children of the strip, so ArrangeHeadPanels gives their
    // positions relative to it. The strip has the same left edge as the circuit grid, which is
    // what lines them up with the columns.
    pnlHead[0]->setParent(pnlHead[2]);
    pnlHead[1]->setParent(pnlHead[2]);
    tdbgridDimmers = MakeLoadGrid(this, QStringLiteral("tdbgridDimmers"), dimmers_, dimmerDelegate_);
    tdbgridDimmers->setGeometry(px(240), px(2830), px(9000), px(3300));
    tdbgridDimmers->setAccessibleName(QStringLiteral("Load Schedule"));
    tdbgridDimmers->horizontalHeader()->setSectionsClickable(true);
    // Headings select one column, or a range with Shift, to sort by.
    tdbgridDimmers->setSelectionMode(QAbstractItemView::ContiguousSelection);
    // Widths in twips by column position; 0 hides the column. That hides the panel number and the
    // second column over UnitID and over ZoneID, which stay in the model although they are not
    // seen.
    const int widths[] = {0, 1500, 1100, 1800, 1200, 0, 900, 0, 2300};
    for (int c = 0; c < 9; ++c) {
        if (widths[c] == 0) tdbgridDimmers->setColumnHidden(c, true);
        else tdbgridDimmers->setColumnWidth(c, px(widths[c]));
    }
    // Being a child of the viewport, the picker can be placed with cell rectangles as the view
    // reports them. It does not follow the cells when the grid scrolls, so both scroll bars hide
    // it further down.
    Cmbzones = new ZoneCombo(tdbgridDimmers->viewport());
    Cmbzones->setObjectName(QStringLiteral("Cmbzones"));
    Cmbzones->hide();
    Cmbzones->setStyleSheet(kPickedStyle);
    for (int i = 0; i < 2; ++i) {
        lblSort[i] = new QLabel(this);
        lblSort[i]->setObjectName(QStringLiteral("lblSort_%1").arg(i));
    }
    lblSort[0]->setGeometry(px(240), px(6170), px(9000), px(240));
    lblSort[1]->setGeometry(px(240), px(6410), px(9000), px(240));

    connect(cmdAddPanel, &QPushButton::clicked, this, &frmLoadSchedule::cmdAddPanel_Click);
    connect(cmdDone, &QPushButton::clicked, this, &frmLoadSchedule::cmdDone_Click);
    connect(tdbgridPanels->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& c) {
        // On the Address column only the row is highlighted; elsewhere the cell as well.
        tdbgridPanels->setSelectionBehavior(c.column() == 0 ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
        if (c.isValid() && c.column() == 0) tdbgridPanels->selectRow(c.row());
        // While OpenPanels reloads the grid, changes of the current cell are incidental; following
        // them would query circuits for a panel that is about to be replaced.
        if (!followingSuppressed_) FollowPanel();
    });
    connect(panels_, &PanelGridModel::countPicked, this, &frmLoadSchedule::CountPicked);
    // A cell write the database refuses is said, not dropped: the grid shows the stored value again
    // and the project counts as unsaved.
    for (jet::RecordsetModel* source : {panelsSource_, dimmersSource_})
        connect(source, &jet::RecordsetModel::editFailed, this, [](int number, const QString& description) {
            ShowRefusal(QStringLiteral("The change was not stored"), vb::Error(number, description));
        });
    connect(dimmers_, &DimmerGridModel::unitPicked, this, &frmLoadSchedule::UnitPicked);
    connect(tdbgridDimmers->selectionModel(), &QItemSelectionModel::currentChanged, this, &frmLoadSchedule::DimmerRowColChange);
    connect(Cmbzones, &QComboBox::activated, this, &frmLoadSchedule::ZonePicked);
    // A heading only sorts: the view's own reaction to a heading press (selecting the column and
    // moving the current cell into it, which would open the zone picker or say "No Zones!") is
    // replaced by the window's, which selects headings without touching the current cell.
    QHeaderView* heads = tdbgridDimmers->horizontalHeader();
    // (The view ties itself to the header by name in some Qt versions and by member in others.)
    disconnect(heads, SIGNAL(sectionPressed(int)), tdbgridDimmers, SLOT(selectColumn(int)));
    disconnect(heads, &QHeaderView::sectionPressed, tdbgridDimmers, &QTableView::selectColumn);
    disconnect(heads, SIGNAL(sectionEntered(int)), tdbgridDimmers, SLOT(_q_selectColumn(int)));
    heads->viewport()->installEventFilter(this);
    connect(heads, &QHeaderView::sectionPressed, this, &frmLoadSchedule::HeadPress);
    // Extends the selection while the mouse is dragged across headings. headPressed_ is -1 unless
    // a press on a heading is still open, so entering a section at other times selects nothing.
    connect(heads, &QHeaderView::sectionEntered, this, [this](int column) {
        if (headPressed_ >= 0) SelectHeadings(headAnchor_, column);
    });
    connect(heads, &QHeaderView::sectionClicked, this, &frmLoadSchedule::HeadClick);
    sortMenu_ = new QMenu(this);
    sortMenu_->setObjectName(QStringLiteral("mnuSortCircuits"));
    tdbgridDimmers->installEventFilter(this);
    tdbgridDimmers->viewport()->installEventFilter(this);
    connect(tdbgridDimmers->horizontalHeader(), &QHeaderView::sectionResized, this, [this] { ArrangeHeadPanels(); });
    connect(tdbgridDimmers->verticalScrollBar(), &QScrollBar::valueChanged, Cmbzones, &QWidget::hide);
    connect(tdbgridDimmers->horizontalScrollBar(), &QScrollBar::valueChanged, Cmbzones, &QWidget::hide);
    SetHelpContextID(710);
}

// Captions must be set before the grids are fitted, because the column widths are measured from
// the heading texts. The zone picker takes its width last, from the fitted zone column.
void frmLoadSchedule::Form_Load() {
    SetCaption(LoadScheduleRes(520));
    lblHead[0]->setText(LoadScheduleRes(532));
    lblSort[0]->setText(LoadScheduleRes(533));
    cmdAddPanel->setText(LoadScheduleRes(538));
    cmdDone->setText(LoadScheduleRes(901));
    pnlHead[0]->setText(LoadScheduleRes(524));
    pnlHead[1]->setText(LoadScheduleRes(525));
    const int panelCaptions[] = {521, 522, 523};
    for (int c = 0; c < 3; ++c) panelsSource_->setHeaderData(c, Qt::Horizontal, LoadScheduleRes(panelCaptions[c]));
    // Every heading whole: the grids widen to their headings, what lies right of them moves along and
    // the window widens to hold them.
    if (const int grow = FitHeadings(tdbgridPanels); grow > 0)
        for (QWidget* w : {static_cast<QWidget*>(cmdAddPanel), static_cast<QWidget*>(cmdDone)}) w->move(w->x() + grow, w->y());
    WidenAfterDimmerGrid(FitHeadings(tdbgridDimmers));
    Cmbzones->setFixedWidth(tdbgridDimmers->columnWidth(dcZone));
    // Edit > Delete reaches this window through the shell's router while it is loaded.
    QPointer<frmLoadSchedule> guard(this);
    RegisterPanelEditor({[guard] { return guard && !guard->IsUnloaded() ? guard->CurrentPanelAddressText() : QString(); },
                         [guard] {
                             if (guard && !guard->IsUnloaded()) guard->RefreshAfterDelete();
                         }});
}

// Called with how much the circuit grid has grown, and also useful with 0: the window may still
// have to widen for the panel grid or the moved buttons, and the group captions need their first
// layout. The window is only ever made wider here.
void frmLoadSchedule::WidenAfterDimmerGrid(int grow) {
    if (grow > 0)
        for (QWidget* w : {static_cast<QWidget*>(pnlHead[2]), static_cast<QWidget*>(lblSort[0]), static_cast<QWidget*>(lblSort[1])})
            w->resize(w->width() + grow, w->height());
    const int right = std::max({cmdDone->geometry().right(), tdbgridDimmers->geometry().right(), tdbgridPanels->geometry().right()});
    if (right + px(240) > width()) setFixedSize(right + px(240), height());
    ArrangeHeadPanels();
}

// Runs after the load types are read, so it follows the catalog on each refill. If the longest
// text needs 180 pixels and the column has 150, column and grid both grow by 30 and the rest of
// the window follows; a column that is wide enough is left alone.
void frmLoadSchedule::FitLoadTypeColumn() {
    // The Load Type column shows the catalog's longest text whole: the name and its abbreviation.
    const QFontMetrics fm(tdbgridDimmers->font());
    // The cell's margins and its grid line, and a pixel the text layout may round up.
    const int margin = 2 * (tdbgridDimmers->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, tdbgridDimmers) + 1) + 2;
    int need = 0;
    for (const ValueItem& t : dimmers_->loadTypes) need = std::max(need, fm.horizontalAdvance(t.text) + margin);
    const int grow = need - tdbgridDimmers->columnWidth(dcLoadType);
    if (grow <= 0) return;
    tdbgridDimmers->setColumnWidth(dcLoadType, need);
    tdbgridDimmers->resize(tdbgridDimmers->width() + grow, tdbgridDimmers->height());
    WidenAfterDimmerGrid(grow);
}

// Lays each group caption over the columns it names. The sums skip the name columns lying between,
// which are hidden and have no width. Section positions count from the viewport, so its offset
// inside the grid is added. It has to run again whenever a section is resized.
void frmLoadSchedule::ArrangeHeadPanels() {
    QHeaderView* h = tdbgridDimmers->horizontalHeader();
    auto left = [&](int c) { return h->sectionViewportPosition(c) + tdbgridDimmers->viewport()->x(); };
    pnlHead[0]->setGeometry(left(dcCircuitNumber), 0, h->sectionSize(dcCircuitNumber) + h->sectionSize(dcCircuitName),
                            pnlHead[2]->height());
    pnlHead[1]->setGeometry(left(dcUnit), 0, h->sectionSize(dcUnit) + h->sectionSize(dcZone) + h->sectionSize(dcLoadType),
                            pnlHead[2]->height());
}

// Both cursors are shared globals and are reopened after panels are added, deleted or resized. The
// panel cursor leaves out panels without circuits and is ordered by ID, so its position does not
// correspond to a row of the panel grid, which holds all panels ordered by address; match them by
// address. If the first open fails, the second is not attempted.
void frmLoadSchedule::OpenGlobalCursors() {
    try {
        gPanelCursor = gProjectDB.OpenRecordset(QStringLiteral("SELECT * FROM Panels WHERE CircuitCount > 0 ORDER BY ID"));
        gDimmerTable = gProjectDB.OpenRecordset(QStringLiteral("Dimmers"), jet::dbOpenTable);
    } catch (const vb::Error& e) {
        Report(e);
    }
}

// Empty text means there is no current panel; the callers take it as nothing to do. It is text
// rather than a number so that this case stays apart from an address.
QString frmLoadSchedule::CurrentPanelAddressText() const {
    const QModelIndex c = tdbgridPanels->selectionModel()->currentIndex();
    if (!c.isValid()) return QString();
    return vb::NzStr(panels_->index(c.row(), 0).data(Qt::EditRole));
}

// Reloads the panel grid and puts it on the panel with the given address, keeping the column. An
// address not found leaves row 0, which is how callers ask for the first panel by passing 0. With
// addresses 1, 2 and 4, passing 4 gives row 2 and passing 3 gives row 0.
void frmLoadSchedule::OpenPanels(int address) {
    followingSuppressed_ = true;
    dataPanels->SetRecordSource(QStringLiteral("SELECT * FROM Panels ORDER BY Address"));
    try {
        dataPanels->Refresh();
    } catch (const vb::Error& e) {
        Report(e);
    }
    int row = 0;
    for (int r = 0; r < panels_->rowCount(); ++r)
        if (vb::NzInt(panels_->index(r, 0).data(Qt::EditRole)) == address) row = r;
    followingSuppressed_ = false;
    if (panels_->rowCount() > 0) {
        const QModelIndex c = tdbgridPanels->selectionModel()->currentIndex();
        const int col = c.isValid() ? c.column() : 0;
        tdbgridPanels->selectionModel()->setCurrentIndex(panels_->index(row, col), QItemSelectionModel::ClearAndSelect);
        // Called explicitly because the selection model reports nothing when the current cell is
        // unchanged, and the circuits must be loaded in that case too.
        FollowPanel();
    } else {
        // With no panel left, the address is reset and the circuits are queried for 0, so the grid
        // does not go on showing the circuits of the last panel.
        gCurrentPanelAddress = 0;
        OpenDimmers();
    }
}

// Makes the panel under the cursor the current one: first the global address, then the shared
// cursor, then the circuits. The circuit grid depends only on the address, so it is filled even if
// the cursor search fails and the cursors have to be reopened.
void frmLoadSchedule::FollowPanel() {
    const QString text = CurrentPanelAddressText();
    if (text.isEmpty()) return;
    gCurrentPanelAddress = CellNumber(text);
    try {
        if (!gPanelCursor.IsNothing()) gPanelCursor.FindFirst(QStringLiteral("Address= %1").arg(gCurrentPanelAddress));
    } catch (const vb::Error&) {
        OpenGlobalCursors();
    }
    OpenDimmers();
}

// Queries the circuits of the current panel in the chosen sort order, which is kept when the panel
// changes. The picker is hidden first, since its row may hold another circuit afterwards. A row to
// keep that lies outside the new result is ignored.
void frmLoadSchedule::OpenDimmers(int keepRow, int keepCol) {
    Cmbzones->hide();
    dataDimmers->SetRecordSource(DimmerQuery(gCurrentPanelAddress, DimmerSortClause));
    try {
        dataDimmers->Refresh();
    } catch (const vb::Error& e) {
        Report(e);
    }
    if (keepRow >= 0 && keepRow < dimmers_->rowCount()) {
        // Without the block, putting the current cell back would run DimmerRowColChange, which
        // could open the picker or say "No Zones!" after a mere reload. A caller that wants the
        // picker again places it itself, as ZonePicked does.
        const QSignalBlocker block(tdbgridDimmers->selectionModel());
        tdbgridDimmers->selectionModel()->setCurrentIndex(dimmers_->index(keepRow, keepCol), QItemSelectionModel::ClearAndSelect);
    }
}

// Refills the lists that turn stored numbers into text; value 0 stands for unassigned in the unit
// and zone lists. With reportMissing, a project without units gives a message and false, while
// missing zones give only a message. Without it nothing is said about either and the result is
// true. A database error is reported and leaves the lists as far as they were filled.
bool frmLoadSchedule::BuildValueLists(bool reportMissing) {
    dimmers_->unitByAddress = {{0, QStringLiteral("---")}};
    dimmers_->unitByName = {{0, QStringLiteral("Unassigned")}};
    dimmers_->zoneByNumber = {{0, QStringLiteral("---")}};
    dimmers_->zoneByName = {{0, QStringLiteral("Unassigned")}};
    dimmers_->loadTypes.clear();
    Cmbzones->clear();
    bool units = false;
    try {
        jet::Recordset rs = gProjectDB.OpenRecordset(
            QStringLiteral("SELECT * FROM Units WHERE Type <> 0 and Available = -1 ORDER BY ID"), jet::dbOpenSnapshot);
        while (!rs.AtEOF()) {
            units = true;
            const int id = vb::NzInt(rs.Value(QStringLiteral("ID")));
            dimmers_->unitByName.push_back({id, vb::NzStr(rs.Value(QStringLiteral("Name")))});
            // Circuits store the unit's ID, but the user sees its address: a unit with ID 3 and
            // address 5 is kept as value 3 with the text "A5".
            dimmers_->unitByAddress.push_back({id, QStringLiteral("A") + vb::NzStr(rs.Value(QStringLiteral("Address")))});
            rs.MoveNext();
        }
        rs.Close();
        if (!units && reportMissing) {
            ui::MsgBox(LoadScheduleRes(537), ui::vbOKOnly + ui::vbExclamation, gAppTitle);
            return false;
        }
        jet::Recordset zones = gProjectDB.OpenRecordset(QStringLiteral("SELECT * FROM Zones ORDER BY Zone"), jet::dbOpenSnapshot);
        bool any = false;
        while (!zones.AtEOF()) {
            any = true;
            const int id = vb::NzInt(zones.Value(QStringLiteral("ID")));
            dimmers_->zoneByName.push_back({id, vb::NzStr(zones.Value(QStringLiteral("Name")))});
            // The list covers the zones of all units, keyed by row ID, because that is what a
            // circuit stores. Zone numbers may repeat from unit to unit: row 37 with zone 5 is
            // shown as "5", and so is any other unit's zone 5.
            dimmers_->zoneByNumber.push_back({id, QString::number(vb::NzInt(zones.Value(QStringLiteral("Zone"))))});
            zones.MoveNext();
        }
        zones.Close();
        if (!any && reportMissing) ui::MsgBox(QStringLiteral("No Zones!"), ui::vbOKOnly + ui::vbExclamation, gAppTitle);
        jet::Recordset lt = gProjectDB.OpenRecordset(QStringLiteral("SELECT * FROM CSLoadType ORDER BY DisplayOrder"), jet::dbOpenSnapshot);
        while (!lt.AtEOF()) {
            dimmers_->loadTypes.push_back({vb::NzInt(lt.Value(QStringLiteral("LoadTypeNumber"))),
                                           QStringLiteral("  ") + vb::NzStr(lt.Value(QStringLiteral("CSDisplay"))) +
                                               QStringLiteral("      ") + vb::NzStr(lt.Value(QStringLiteral("Abbrev")))});
            lt.MoveNext();
        }
        lt.Close();
        FitLoadTypeColumn();
    } catch (const vb::Error& e) {
        Report(e);
    }
    // The cell texts depend on these lists, yet the model has not changed and sends no signal, so
    // the view has to be told to paint again.
    tdbgridDimmers->viewport()->update();
    return true;
}

// Full start of the window: make sure a panel exists, fill the lists, open the first panel, then
// bring up the reference window. initialised_ is set only once the lists have been attempted, so a
// start that ended earlier, for want of a panel, is tried in full on the next activation.
bool frmLoadSchedule::FullInitialisation() {
    dataPanels->SetRecordSource(QStringLiteral("SELECT * FROM Panels ORDER BY Address"));
    try {
        dataPanels->Refresh();
    } catch (const vb::Error& e) {
        Report(e);
    }
    gActiveForm = QStringLiteral("frmLoadSchedule");
    FirstPanelOutcome first = FirstPanelOutcome::HadPanels;
    try {
        first = EnsureFirstPanel(gProjectDB, [] {
            return ui::MsgBox(QStringLiteral("There are no power panels in the system.  Do you want to add one now?"), ui::vbYesNo,
                              gAppTitle) == ui::vbYes;
        });
    } catch (const vb::Error& e) {
        Report(e);
        return false;
    }
    if (first == FirstPanelOutcome::Declined) {
        // This runs inside the window's own activation, so unloading is put off until that has
        // finished.
        QTimer::singleShot(0, this, [this] { forms::Forms::Unload(this); });
        return false;
    }
    // The cursors were opened before the panel was added, so they have to be opened again to
    // include it.
    if (first == FirstPanelOutcome::Added) OpenGlobalCursors();
    if (first == FirstPanelOutcome::StillNone) return false;
    if (!BuildValueLists(true)) {
        // The panel grid is filled: showing the window again only restores its position.
        initialised_ = true;
        QTimer::singleShot(0, this, [this] { Hide(); });
        return false;
    }
    try {
        // An error here can be ignored, because OpenPanels below goes on to position the cursor by
        // address through FollowPanel.
        if (!gPanelCursor.IsNothing()) gPanelCursor.MoveFirst();
    } catch (const vb::Error&) {
    }
    OpenPanels(0);  // the grid on its first panel, the circuit grid with it
    initialised_ = true;
    // The reference window at the top left, this window back in front.
    SetFormDataSources(QStringLiteral("frmRefControl"));
    if (forms::Form* ref = forms::Forms::Find(QStringLiteral("frmRefControl"))) {
        ref->Move(0, 0);
        ref->Show();
    }
    Show();
    if (SubWindow()) SubWindow()->raise();
    return true;
}

// Does a full start the first time and whenever the last active form was frmMains; otherwise it
// only refreshes the lists and finds its place again. The messages, Show and DoEvents used on the
// way can activate the window once more, and busy_ turns those nested calls away.
void frmLoadSchedule::Form_Activate() {
    if (busy_) return;
    busy_ = true;
    OpenGlobalCursors();
    const bool restoreOnly = initialised_ && gActiveForm != QLatin1String("frmMains");
    if (restoreOnly) {
        // Units, zones and load types may have changed in another window: the lists follow.
        BuildValueLists(false);
        // The grids are reopened only if Form_Unload closed their data while keeping the window,
        // or if they hold no recordset. Otherwise the rows stay as they are, and just the freshly
        // opened cursor is moved back to the current panel below.
        if (dataClosed_ || dataPanels->Recordset().IsNothing()) OpenPanels(gCurrentPanelAddress);
        dataClosed_ = false;
        try {
            if (!gPanelCursor.IsNothing()) gPanelCursor.FindFirst(QStringLiteral("Address = %1").arg(gCurrentPanelAddress));
        } catch (const vb::Error&) {
        }
        events::DoEvents();
        gActiveForm = QStringLiteral("frmLoadSchedule");
    } else {
        FullInitialisation();
    }
    busy_ = false;
}

void frmLoadSchedule::Form_Deactivate() {
    // A deactivation during the window's own work, for instance by one of its message boxes, is
    // not the user leaving, so editors are left as they are.
    if (busy_) return;
    dimmerDelegate_->FinishOpenEditor();
    panelDelegate_->FinishOpenEditor();
}

void frmLoadSchedule::WritePendingEdits() {
    dimmerDelegate_->FinishOpenEditor();
    panelDelegate_->FinishOpenEditor();
}

void frmLoadSchedule::Form_QueryUnload(int& cancel, int unloadMode) {
    cancel = 0;
    // Closing from the window's control menu has to start a user action here; the Done button
    // starts its own before it unloads the window.
    if (unloadMode == forms::vbFormControlMenu) BeginUserAction();
}

// Ends in one of three ways. Pending edits are finished first, while the recordsets are still
// open. A refused edit can then cancel the unload with the data left open. If forms are being
// kept, the data is closed, the window stays and dataClosed_ makes the next activation reopen it.
// Otherwise the window goes and takes the reference window with it.
void frmLoadSchedule::Form_Unload(int& cancel) {
    // A cell the project refused (it shows the stored value again) keeps the window for another try.
    const bool stored = StoredWithoutRefusal([this] { WritePendingEdits(); });
    if (EditorUnloadCancel(!stored) && !gKeepFormsOpen) {
        cancel = 1;
        return;
    }
    try {
        dataDimmers->Close();
        dataPanels->Close();
    } catch (const vb::Error&) {
    }
    if (gKeepFormsOpen) {
        dataClosed_ = true;
        cancel = 1;
        return;
    }
    forms::Forms::Unload(QStringLiteral("frmRefControl"));
    cancel = 0;
}

void frmLoadSchedule::RestorePanelPosition() {
    // Cleared before reopening, so that the next activation does not load the panels a second
    // time.
    dataClosed_ = false;
    OpenPanels(gCurrentPanelAddress);
}

void frmLoadSchedule::cmdDone_Click() {
    BeginUserAction();
    forms::Forms::Unload(this);
}

// busy_ is held so that the message boxes cannot start Form_Activate halfway. An address of 0 or
// less means that none is free. If adding fails, the error leaves the block before Commit, so the
// project is not marked unsaved and the grids are not reloaded.
void frmLoadSchedule::cmdAddPanel_Click() {
    busy_ = true;
    try {
        const int n = NextPanelAddress(gProjectDB);
        if (n <= 0) {
            ui::MsgBox(NoPanelAddressText(), ui::vbOKOnly + ui::vbExclamation, gAppTitle);
        } else {
            WorkspaceTransaction trans;
            AddPanel(gProjectDB, n);
            trans.Commit();
            gSaved = vb::False;
            // The cursors come first, because OpenPanels ends in a search of the panel cursor,
            // which must already include the new panel.
            OpenGlobalCursors();
            OpenPanels(n);
        }
    } catch (const vb::Error& e) {
        ShowRefusal(QStringLiteral("The panel could not be added"), e);
    }
    busy_ = false;
}

// Handles a count picked in the grid. The address is read from the row at once, since it still
// identifies the panel after a reload, when the row number might not. The question to the user is
// passed in as a callback, which puts the normal pointer back before it asks.
void frmLoadSchedule::CountPicked(int row, int count) {
    const int address = vb::NzInt(panels_->index(row, 0).data(Qt::EditRole));
    if (address <= 0 || count <= 0) return;
    busy_ = true;
    try {
        ui::SetMousePointer(ui::vbHourglass);
        ChangeCircuitCount(gProjectDB, address, count, [] {
            ui::SetMousePointer(ui::vbDefault);
            return ui::MsgBox(LoadScheduleRes(536), ui::vbYesNo + ui::vbExclamation, gAppTitle) == ui::vbYes;
        });
    } catch (const vb::Error& e) {
        ui::SetMousePointer(ui::vbDefault);
        ShowWriteFailure(QStringLiteral("The panel's circuit count"), e);
    }
    ui::SetMousePointer(ui::vbDefault);
    OpenGlobalCursors();
    // The grid shows what is stored: the new count, or the old one after "No".
    QTimer::singleShot(0, this, [this, address] { OpenPanels(address); });
    busy_ = false;
}

void frmLoadSchedule::DeleteCurrentPanel() {
    const QString text = CurrentPanelAddressText();
    if (text.isEmpty()) return;
    if (ui::MsgBox(LoadScheduleRes(535), ui::vbYesNo, gAppTitle) != ui::vbYes) return;
    try {
        DeletePanelAndCircuits(gProjectDB, CellNumber(text));
    } catch (const vb::Error& e) {
        ShowRefusal(QStringLiteral("The panel could not be deleted"), e);
    }
    // Reached after a failure too, so the grid shows what is stored in either case.
    RefreshAfterDelete();
}

void frmLoadSchedule::RefreshAfterDelete() {
    OpenGlobalCursors();
    OpenPanels(0);  // the first panel
}

// The circuit number in this row; together with the current panel address it tells the service
// functions which circuit to change.
int frmLoadSchedule::CurrentCircuit(int row) const { return vb::NzInt(dimmers_->index(row, dcDimmer).data(Qt::EditRole)); }

// The circuit and the column are read before anything is written, because the later reload
// rebuilds the rows. The reload is deferred, as the pick arrives from an editor that is still
// open. If there is no current cell, the column is -1 and the unit column is used.
void frmLoadSchedule::UnitPicked(int row, int unit) {
    const int dimmer = CurrentCircuit(row);
    const int col = tdbgridDimmers->selectionModel()->currentIndex().column();
    bool hasZones = false;
    bool stored = true;
    try {
        hasZones = AssignCircuitUnit(gProjectDB, gCurrentPanelAddress, dimmer, unit);
    } catch (const vb::Error& e) {
        stored = false;
        ShowWriteFailure(QStringLiteral("The circuit's control unit"), e);
    }
    // hasZones is also false when the assignment threw; testing stored keeps "No Zones!" from
    // following the error message.
    if (stored && !hasZones) ui::MsgBox(QStringLiteral("No Zones!"), ui::vbOKOnly + ui::vbExclamation, gAppTitle);
    QTimer::singleShot(0, this, [this, row, col] { OpenDimmers(row, col < 0 ? dcUnit : col); });
}

// Offers the zones of one unit, showing the zone number and carrying the row ID, which is the
// value a circuit stores. An empty result is announced here, so a caller that gets false must not
// announce it again.
bool frmLoadSchedule::FillZoneList(int unit) {
    Cmbzones->clear();
    try {
        jet::Recordset rs = gProjectDB.OpenRecordset(QStringLiteral("SELECT * FROM Zones WHERE UnitID = %1 ORDER BY Zone").arg(unit),
                                                     jet::dbOpenSnapshot);
        while (!rs.AtEOF()) {
            Cmbzones->addItem(QString::number(vb::NzInt(rs.Value(QStringLiteral("Zone")))), vb::NzInt(rs.Value(QStringLiteral("ID"))));
            rs.MoveNext();
        }
        rs.Close();
    } catch (const vb::Error& e) {
        Report(e);
    }
    if (Cmbzones->count() == 0) {
        ui::MsgBox(QStringLiteral("No Zones!"), ui::vbOKOnly + ui::vbExclamation, gAppTitle);
        return false;
    }
    return true;
}

void frmLoadSchedule::PlaceZoneCombo() {
    const QModelIndex c = tdbgridDimmers->selectionModel()->currentIndex();
    if (!c.isValid()) return;
    fillingZones_ = true;
    const int zone = vb::NzInt(dimmers_->index(c.row(), dcZone).data(Qt::EditRole));
    // A zone that is not among the unit's zones gives -1, and the picker is then shown blank.
    const int at = Cmbzones->findData(zone);
    Cmbzones->setCurrentIndex(at);
    fillingZones_ = false;
    const QRect r = tdbgridDimmers->visualRect(dimmers_->index(c.row(), dcZone));
    // The picker may be taller than its row: a row is 19 pixels high, and the box gets at least
    // the height it asks for.
    Cmbzones->setGeometry(r.x(), r.y(), tdbgridDimmers->columnWidth(dcZone), std::max(r.height(), Cmbzones->sizeHint().height()));
    Cmbzones->show();
    Cmbzones->raise();
}

// Decides when the zone picker appears. Moving down the zone column changes the row, so the picker
// is filled for the new circuit and the equal columns end the call. Moving sideways onto the zone
// column skips the first block and fills it in the second. A new row whose circuit has no unit
// just hides it.
void frmLoadSchedule::DimmerRowColChange(const QModelIndex& current, const QModelIndex& previous) {
    if (!current.isValid()) return;
    const QString unitText = vb::NzStr(dimmers_->index(current.row(), dcUnit).data(Qt::EditRole));
    if (unitText.isEmpty()) return;
    const int unit = CellNumber(unitText);
    const bool rowChanged = !previous.isValid() || CurrentCircuit(previous.row()) != CurrentCircuit(current.row()) ||
                            previous.row() != current.row();
    bool placed = false;
    if (rowChanged) {
        Cmbzones->hide();
        if (unit == 0) return;
        if (current.column() == dcZone) {
            if (FillZoneList(unit)) PlaceZoneCombo();
            placed = true;
        }
    }
    if (previous.isValid() && previous.column() == current.column()) return;
    if (current.column() == dcZone) {
        // A move that changes row and column together was handled above; filling the list again
        // would repeat the query and possibly the "No Zones!" message.
        if (placed) return;
        FillZoneList(unit);
        PlaceZoneCombo();
    } else {
        Cmbzones->hide();
    }
}

// Stores the chosen zone for the current circuit, whose number is read from the grid, and then
// reloads. The reload hides the picker and restores the cell silently, so the picker is filled and
// placed again here if the cell is in the zone column.
void frmLoadSchedule::ZonePicked(int index) {
    if (fillingZones_ || index < 0) return;
    Cmbzones->setStyleSheet(kPickedStyle);
    const QModelIndex c = tdbgridDimmers->selectionModel()->currentIndex();
    if (!c.isValid()) return;
    try {
        AssignCircuitZone(gProjectDB, gCurrentPanelAddress, CurrentCircuit(c.row()), Cmbzones->itemData(index).toInt());
    } catch (const vb::Error& e) {
        ShowWriteFailure(QStringLiteral("The circuit's zone"), e);
    }
    // Copied out first, because the reload makes the index invalid.
    const int row = c.row(), col = c.column();
    OpenDimmers(row, col);
    if (col == dcZone) {
        const int unit = CellNumber(dimmers_->index(row, dcUnit).data(Qt::EditRole));
        if (unit != 0 && FillZoneList(unit)) PlaceZoneCombo();
    }
}

// A plain press sets the anchor; a Shift press selects from the anchor and leaves it in place.
// Pressing column 2, then Shift on 4 selects 2 to 4, and Shift on 3 after that gives 2 to 3.
void frmLoadSchedule::HeadPress(int column) {
    headPressed_ = column;
    if (headShift_ && headAnchor_ >= 0) {
        SelectHeadings(headAnchor_, column);
    } else {
        headAnchor_ = column;
        SelectHeadings(column, column);
    }
}

void frmLoadSchedule::SelectHeadings(int from, int to) {
    const int first = std::min(from, to), last = std::max(from, to);
    QItemSelectionModel* sel = tdbgridDimmers->selectionModel();
    // Columns are selected through their cells, so without rows there is nothing to select and any
    // old selection is removed.
    if (first < 0 || dimmers_->rowCount() == 0) {
        sel->clearSelection();
        return;
    }
    // Selecting leaves the current cell where it is.
    sel->select(QItemSelection(dimmers_->index(0, first), dimmers_->index(dimmers_->rowCount() - 1, last)),
                QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Columns);
}

// Reports the outermost columns that are selected from top to bottom; a selection of single cells
// does not count. When it returns false, the arguments keep what the caller put in.
bool frmLoadSchedule::SelectedHeadings(int& first, int& last) const {
    const QModelIndexList selected = tdbgridDimmers->selectionModel()->selectedColumns();
    if (selected.isEmpty()) return false;
    // Start values are deliberately the wrong way round, so the first selected column replaces
    // both.
    first = dcLoadType;
    last = dcPanel;
    for (const QModelIndex& i : selected) {
        first = std::min(first, i.column());
        last = std::max(last, i.column());
    }
    return true;
}

// Sorts by the selected range if it spans several columns, otherwise by the clicked heading alone,
// even if the selection names another column or none.
void frmLoadSchedule::HeadClick(int column) {
    headPressed_ = -1;
    int first = column, last = column;
    if (!SelectedHeadings(first, last) || first == last) first = last = column;
    SortByHeadings(first, last);
}

void frmLoadSchedule::SortByHeadings(int first, int last) {
    // An open editor has to be finished before the query below replaces the rows it belongs to.
    dimmerDelegate_->FinishOpenEditor();
    // The leading :: is needed: without it the name means the member that holds the clause, not
    // the function that builds it.
    DimmerSortClause = ::DimmerSortClause(first, last);
    // The label names the heading the rows are sorted by first (the first of a range), as the window
    // does for a range selected when it opens; a label left naming an earlier sort would be wrong.
    lblSort[1]->setText(LoadScheduleRes(534) + dimmersSource_->headerData(first, Qt::Horizontal, Qt::DisplayRole).toString());
    // Painted at once, so the new heading is visible while the query runs.
    lblSort[1]->repaint();
    OpenDimmers();
    // The re-query cleared the selection: the sorted headings stay selected, so Shift+click extends them.
    SelectHeadings(first, last);
}

// Offers the selected range if the current cell lies in it, otherwise just the current column.
// Clearing the menu first keeps entries from earlier calls from piling up.
void frmLoadSchedule::ShowSortMenu(const QPoint& globalPos) {
    const QModelIndex current = tdbgridDimmers->selectionModel()->currentIndex();
    if (!current.isValid()) return;
    int first = current.column(), last = current.column();
    const QModelIndexList selected = tdbgridDimmers->selectionModel()->selectedIndexes();
    if (selected.contains(current))
        for (const QModelIndex& i : selected) {
            first = std::min(first, i.column());
            last = std::max(last, i.column());
        }
    auto heading = [this](int c) { return dimmersSource_->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString(); };
    sortMenu_->clear();
    const QString what = first == last ? heading(first) : heading(first) + QStringLiteral(" to ") + heading(last);
    // popup returns before the user has chosen, so the range is copied into the handler;
    // references to these locals would be dead by then.
    connect(sortMenu_->addAction(QStringLiteral("&Sort by ") + what), &QAction::triggered, this,
            [this, first, last] { SortByHeadings(first, last); });
    sortMenu_->popup(globalPos);
}

bool frmLoadSchedule::eventFilter(QObject* watched, QEvent* event) {
    if ((watched == tdbgridDimmers || watched == tdbgridDimmers->viewport()) && event->type() == QEvent::ContextMenu) {
        ShowSortMenu(static_cast<QContextMenuEvent*>(event)->globalPos());
        return true;
    }
    // The filter only watches the heading and returns false, so the header still handles the
    // mouse. It sees the press before the header does, which is why headShift_ is already right
    // when HeadPress runs.
    if (watched == tdbgridDimmers->horizontalHeader()->viewport()) {
        if (event->type() == QEvent::MouseButtonPress) {
            headShift_ = (static_cast<QMouseEvent*>(event)->modifiers() & Qt::ShiftModifier) != 0;
        } else if (event->type() == QEvent::MouseButtonRelease && headPressed_ >= 0) {
            // Released over the heading it was pressed on: the heading click sorts. Released anywhere
            // else after a drag across headings: the selected range sorts here.
            const auto* mouse = static_cast<QMouseEvent*>(event);
            const int under = tdbgridDimmers->horizontalHeader()->logicalIndexAt(mouse->position().toPoint());
            if (under != headPressed_) {
                headPressed_ = -1;
                int first = 0, last = 0;
                if (SelectedHeadings(first, last)) SortByHeadings(first, last);
            }
        }
        return false;
    }
    if (watched == tdbgridPanels && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const QModelIndex c = tdbgridPanels->selectionModel()->currentIndex();
        // A printable key would otherwise open an editor on the count cell. The Delete key is not
        // held back here, because its text is not a printable character, and goes on to the next
        // test.
        if (c.isValid() && c.column() == 2 && !key->text().isEmpty() && key->text().at(0).isPrint()) {
            keys::Beep();  // the count is chosen from the list only
            return true;
        }
        // With an editor open on the cell, Delete belongs to the text being edited and must not
        // remove the panel.
        if (key->key() == Qt::Key_Delete && !tdbgridPanels->indexWidget(tdbgridPanels->currentIndex())) {
            DeleteCurrentPanel();
            return true;
        }
    }
    return forms::Form::eventFilter(watched, event);
}

// ---- frmRefControl --------------------------------------------------------------------------------

namespace {

// Shows the unit address with an "A" in front and makes the cells read-only by leaving out the
// editable flag. The edit role still gives the plain stored values, so the ID can be read from the
// hidden first column.
class RefUnitsModel : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    QVariant data(const QModelIndex& index, int role) const override {
        if (index.column() == 1 && role == Qt::DisplayRole)
            return QStringLiteral("A") + vb::NzStr(QIdentityProxyModel::data(index, Qt::EditRole));
        if (index.column() == 1 && role == Qt::BackgroundRole) return QApplication::palette().button().color();
        return QIdentityProxyModel::data(index, role);
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override {
        return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
    }
};

class ReadOnlyModel : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    Qt::ItemFlags flags(const QModelIndex& index) const override {
        return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
    }
};

// Row selection with no edit triggers: the grid serves for looking up, and the current row is what
// matters to the window.
QTableView* ReadOnlyGrid(QWidget* parent, const QString& name, QAbstractItemModel* model) {
    auto* v = new QTableView(parent);
    v->setObjectName(name);
    v->setModel(model);
    v->verticalHeader()->hide();
    v->verticalHeader()->setDefaultSectionSize(19);
    v->setEditTriggers(QAbstractItemView::NoEditTriggers);
    v->setSelectionMode(QAbstractItemView::SingleSelection);
    v->setSelectionBehavior(QAbstractItemView::SelectRows);
    return v;
}

}  // namespace

// The units have a fixed source, but the zones get none here; UnitRowChange sets their query once
// a unit row is known. The row connection is made last, after the grid has its model and with it
// the selection model.
frmRefControl::frmRefControl() : forms::Form(QStringLiteral("frmRefControl"), true) {
    SetHelpContextID(710);
    setFixedSize(px(6720), px(2010));
    SetCaption(QStringLiteral("Control Unit Reference"));
    dataUnits = new jet::DataControl(QStringLiteral("dataUnits"), this);
    dataUnits->SetRecordSource(QStringLiteral("ActiveUnitsInSystem"));
    dataUnits->SetReadOnly(true);
    dataZones = new jet::DataControl(QStringLiteral("dataZones"), this);
    dataZones->SetReadOnly(true);
    unitsSource_ = new jet::RecordsetModel(dataUnits, this);
    unitsSource_->SetColumns({{QStringLiteral("ID"), QString(), true},
                              {QStringLiteral("Address"), QStringLiteral("Address"), true},
                              {QStringLiteral("Name"), QStringLiteral("Name"), true}});
    zonesSource_ = new jet::RecordsetModel(dataZones, this);
    zonesSource_->SetColumns({{QStringLiteral("Zone"), QStringLiteral("Zone"), true}, {QStringLiteral("Name"), QStringLiteral("Name"), true}});
    auto* units = new RefUnitsModel(this);
    units->setSourceModel(unitsSource_);
    auto* zones = new ReadOnlyModel(this);
    zones->setSourceModel(zonesSource_);
    tdbgridUnits = ReadOnlyGrid(this, QStringLiteral("tdbgridUnits"), units);
    tdbgridUnits->setGeometry(0, 0, px(3570), px(2000));
    tdbgridUnits->setAccessibleName(QStringLiteral("Control Units"));
    // Hidden but needed: UnitRowChange reads the unit's ID from this column to select the zones.
    tdbgridUnits->setColumnHidden(0, true);
    tdbgridUnits->setColumnWidth(1, px(900));
    tdbgridUnits->setColumnWidth(2, px(2400));
    tdbgridZones = ReadOnlyGrid(this, QStringLiteral("tdbgridZones"), zones);
    tdbgridZones->setGeometry(px(3555), 0, px(3165), px(2000));
    tdbgridZones->setAccessibleName(QStringLiteral("Zones"));
    tdbgridZones->setColumnWidth(0, px(700));
    tdbgridZones->setColumnWidth(1, px(2200));
    connect(tdbgridUnits->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { UnitRowChange(); });
}

void frmRefControl::ReadUnits() {
    try {
        dataUnits->Refresh();
        unreadable_ = false;
    } catch (const vb::Error& e) {
        unreadable_ = true;  // (the grid shows no rows: the failed refresh left no recordset)
        ShowReadFailure(QStringLiteral("The control units"), e);
    }
}

void frmRefControl::Form_Activate() {
    ReadUnits();
    if (tdbgridUnits->model()->rowCount() > 0)
        tdbgridUnits->selectionModel()->setCurrentIndex(tdbgridUnits->model()->index(0, 1), QItemSelectionModel::ClearAndSelect |
                                                                                                 QItemSelectionModel::Rows);
    // Called directly as well, because no change is reported when the grid is empty or the same
    // cell was already current.
    UnitRowChange();
    events::DoEvents();
}

// Reads the units again but stays near the row the user was on, unlike activation, which goes to
// the first. If row 5 was current and 4 rows remain, row 3 is taken; with no earlier row it is row
// 0.
void frmRefControl::RestoreData() {
    const QModelIndex was = tdbgridUnits->selectionModel()->currentIndex();
    ReadUnits();
    const int rows = tdbgridUnits->model()->rowCount();
    if (rows > 0) {
        const int row = was.isValid() ? std::min(was.row(), rows - 1) : 0;
        tdbgridUnits->selectionModel()->setCurrentIndex(tdbgridUnits->model()->index(row, 1),
                                                        QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    UnitRowChange();
}

// Loads the zones of the current unit, or queries for unit 0 when there is none. Nothing is
// refreshed while the data control has no database name.
void frmRefControl::UnitRowChange() {
    const QModelIndex c = tdbgridUnits->selectionModel()->currentIndex();
    const int unit = c.isValid() ? vb::NzInt(tdbgridUnits->model()->index(c.row(), 0).data(Qt::EditRole)) : 0;
    dataZones->SetRecordSource(QStringLiteral("SELECT * FROM Zones WHERE UnitID = %1 ORDER BY Zone").arg(unit));
    try {
        if (!dataZones->DatabaseName().isEmpty()) dataZones->Refresh();
    } catch (const vb::Error& e) {
        // If the units could not be read either, that has been reported already, and a second
        // message for the same cause is held back.
        if (!unreadable_) ShowReadFailure(QStringLiteral("The zones of the control unit"), e);
    }
}

void frmRefControl::Form_Unload(int& cancel) {
    try {
        dataUnits->Close();
        dataZones->Close();
    } catch (const vb::Error&) {
    }
    // When forms are kept open, the data is closed but the window stays; the next activation reads
    // the units again.
    cancel = gKeepFormsOpen ? 1 : 0;
}

// May be called more than once, as the flag makes later calls return at once. What is registered
// are factories, so no window is built until one is requested.
void RegisterPanelForms() {
    static bool registered = false;
    if (registered) return;
    registered = true;
    // A stand-in registered first (by a test of another part) keeps its place.
    if (!forms::Forms::IsRegistered(QStringLiteral("frmLoadSchedule")))
        forms::Forms::Register(QStringLiteral("frmLoadSchedule"), [] { return new frmLoadSchedule; });
    // A stand-in registered first (by a test of another part) keeps its place.
    if (!forms::Forms::IsRegistered(QStringLiteral("frmRefControl")))
        forms::Forms::Register(QStringLiteral("frmRefControl"), [] { return new frmRefControl; });
}

namespace {
// The comma expression runs the registration when this constant is initialised at program start,
// and the value itself is not used. An explicit call to the function remains harmless.
[[maybe_unused]] const bool kPanelFormsRegistered = (RegisterPanelForms(), true);
}
