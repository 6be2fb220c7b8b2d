/*
 * Reads power panels over the link in blocks and shows them in two grids, the lower one listing
 * the circuits of the panel selected in the upper. mfGetOLldSched runs a PanelReader with hooks
 * for pausing, messages and stopping, then rebinds the panels; setting the current row again
 * triggers tdbgridPanels_RowColChange, which refreshes the circuits. The pauses run a nested event
 * loop, so clicks, closing and even deletion can arrive in mid-reading. reading_, stopReading_ and
 * closeAfterReading_ hold such requests back until the reader returns, and QPointers tell whether
 * the window survived.
 */
#include "online/frmOLLoadSchedule.h"

#include "app/GenericSupport.h"

#include "app/Globals.h"
#include "link/SerialComm.h"
#include "platform/events.h"
#include "platform/ui.h"
#include "platform/vb.h"
#include "project/ProjectGlobals.h"
#include "project/ProjectPaths.h"
#include "link/LinkPrompts.h"

#include <QApplication>
#include <QEventLoop>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>

using events::TwipsToPixels;

namespace {

const char* const kPanelHeadings[] = {"Address", "Name", "Number of Circuits", "Code Rev"};
// The bands above the grid and the column numbers tested in OLDimmersModel::data depend on this
// order.
const char* const kDimmerHeadings[] = {"Panel", "Velmar Circuit #", "Circuit #", "Circuit Name", "Control Unit",
                                       "Unit", "Zone", "Zone", "Load Type", ""};
constexpr int kPanelColumns = 4;
constexpr int kDimmerColumns = 10;

// Read at each call rather than stored, so the cells follow a change of the application palette.
QColor HeadingBack() { return QApplication::palette().button().color(); }
QColor HeadingFore() { return QApplication::palette().buttonText().color(); }

QTableView* MakeGrid(QWidget* parent, const QString& name, QAbstractItemModel* model) {
    auto* v = new QTableView(parent);
    v->setObjectName(name);
    v->setModel(model);
    v->verticalHeader()->hide();
    v->verticalHeader()->setDefaultSectionSize(19);
    // PlaceHeadings adds the widths of neighbouring columns, which holds only while the columns
    // keep their order.
    v->horizontalHeader()->setSectionsMovable(false);
    v->horizontalHeader()->setHighlightSections(false);
    v->setSelectionMode(QAbstractItemView::SingleSelection);
    v->setSelectionBehavior(QAbstractItemView::SelectRows);
    v->setEditTriggers(QAbstractItemView::NoEditTriggers);
    v->setWordWrap(false);
    return v;
}

QLabel* MakeBand(QWidget* parent, const QString& name, const QString& text) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setTextFormat(Qt::PlainText);
    l->setAlignment(Qt::AlignCenter);
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(QFrame::Raised);
    l->setAutoFillBackground(true);
    return l;
}

}  // namespace

// ---- The grids' models ------------------------------------------------------------------------

int OLPanelsModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }
int OLPanelsModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kPanelColumns; }

QVariant OLPanelsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    if (index.column() == 0 && role == Qt::BackgroundRole) return HeadingBack();
    if (index.column() == 0 && role == Qt::ForegroundRole) return HeadingFore();
    if (role != Qt::DisplayRole && role != Qt::EditRole) return {};
    return online::GetPanelCellValue(rows_, index.row(), index.column());
}

QVariant OLPanelsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= kPanelColumns) return {};
    return QString::fromLatin1(kPanelHeadings[section]);
}

// Even with the same number of rows a reset is made, since the cell contents may have changed. It
// drops the current row, so callers set it again afterwards.
void OLPanelsModel::Rebind(int rows) {
    beginResetModel();
    rows_ = rows;
    endResetModel();
}

int OLDimmersModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }
int OLDimmersModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kDimmerColumns; }

QVariant OLDimmersModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    const int col = index.column();
    const bool heading = col == 1 || col == 5 || col == 7;
    if (heading && role == Qt::BackgroundRole) return HeadingBack();
    if (heading && role == Qt::ForegroundRole) return HeadingFore();
    if (role != Qt::DisplayRole && role != Qt::EditRole) return {};
    // A null or blank value is returned as it is: toInt() would make it 0 and look up a load type
    // for an empty cell.
    const QVariant v = online::GetDimmerCellValue(panelCell_, panel_, rows_, index.row(), col);
    // The load type reads as the catalog names it; the cell's value stays the number.
    if (col == 8 && role == Qt::DisplayRole && !v.isNull() && !v.toString().isEmpty())
        return online::LoadTypeText(loadTypes_, v.toInt());
    return v;
}

QVariant OLDimmersModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= kDimmerColumns) return {};
    return QString::fromLatin1(kDimmerHeadings[section]);
}

// Row count, address cell and panel number change inside one reset, so the view cannot combine the
// rows of one panel with the number of another.
void OLDimmersModel::Rebind(int rows, const QVariant& panelCell, int selectedPanel) {
    beginResetModel();
    rows_ = rows;
    panelCell_ = panelCell;
    panel_ = selectedPanel;
    endResetModel();
}

void OLDimmersModel::SetLoadTypes(std::vector<online::LoadTypeItem> list) {
    loadTypes_ = std::move(list);
    // Only column 8 uses the list. With no rows, rows_ - 1 would be -1 and give an invalid index.
    if (rows_ > 0) emit dataChanged(index(0, 8), index(rows_ - 1, 8));
}

// ---- The window ---------------------------------------------------------------------------------

frmOLLoadSchedule::frmOLLoadSchedule() : forms::Form(QStringLiteral("frmOLLoadSchedule"), true) {
    resize(TwipsToPixels(12900), TwipsToPixels(7500));
    setMinimumSize(size());  // the controls are placed, not laid out: the window keeps their room
    SetCaption(QStringLiteral("Online Power Panels"));
    SetHelpContextID(1130);

    lblHead_0 = new QLabel(QStringLiteral("Select the panel to view load schedules."), this);
    lblHead_0->setObjectName(QStringLiteral("lblHead_0"));
    lblHead_0->setTextFormat(Qt::PlainText);
    lblHead_0->setGeometry(TwipsToPixels(120), TwipsToPixels(120), TwipsToPixels(7000), TwipsToPixels(300));

    panelsModel = new OLPanelsModel(this);
    tdbgridPanels = MakeGrid(this, QStringLiteral("tdbgridPanels"), panelsModel);
    tdbgridPanels->setGeometry(TwipsToPixels(120), TwipsToPixels(480), TwipsToPixels(8700), TwipsToPixels(2040));
    tdbgridPanels->setAccessibleName(QStringLiteral("Power Panels"));
    const int panelWidths[] = {70, 220, 130, 110};
    // The designed widths, or the bold headings' where wider.
    for (int c = 0; c < kPanelColumns; ++c) {
        tdbgridPanels->setColumnWidth(c, panelWidths[c]);
        FitHeading(tdbgridPanels, c);
    }

    pnlHead_0 = MakeBand(this, QStringLiteral("pnlHead_0"), QStringLiteral("Customer"));
    pnlHead_1 = MakeBand(this, QStringLiteral("pnlHead_1"), QStringLiteral("Control and Zone Assigned"));
    pnlHead_2 = MakeBand(this, QStringLiteral("pnlHead_2"), QString());

    dimmersModel = new OLDimmersModel(this);
    tdbgridDimmers = MakeGrid(this, QStringLiteral("tdbgridDimmers"), dimmersModel);
    tdbgridDimmers->setGeometry(TwipsToPixels(120), TwipsToPixels(2940), TwipsToPixels(12660), TwipsToPixels(3720));
    tdbgridDimmers->setAccessibleName(QStringLiteral("Load Schedule"));
    const int dimmerWidths[] = {45, 105, 65, 110, 90, 45, 45, 45, 215, 0};
    for (int c = 0; c < kDimmerColumns; ++c) {
        tdbgridDimmers->setColumnWidth(c, dimmerWidths[c]);
        if (dimmerWidths[c] > 0) FitHeading(tdbgridDimmers, c);
    }
    tdbgridDimmers->setColumnHidden(9, true);
    // The bands are separate labels and not part of the header, so each resize or scroll must move
    // them.
    connect(tdbgridDimmers->horizontalHeader(), &QHeaderView::sectionResized, this, [this] { PlaceHeadings(); });
    connect(tdbgridDimmers->horizontalScrollBar(), &QAbstractSlider::valueChanged, this, [this] { PlaceHeadings(); });

    cmdUpdate = new QPushButton(QStringLiteral("Update Details"), this);
    cmdUpdate->setObjectName(QStringLiteral("cmdUpdate"));
    cmdUpdate->setGeometry(TwipsToPixels(120), TwipsToPixels(6840), TwipsToPixels(1800), TwipsToPixels(480));
    cmdMorePanels = new QPushButton(QStringLiteral("More Panels"), this);
    cmdMorePanels->setObjectName(QStringLiteral("cmdMorePanels"));
    cmdMorePanels->setGeometry(TwipsToPixels(2040), TwipsToPixels(6840), TwipsToPixels(1800), TwipsToPixels(480));
    cmdDone = new QPushButton(QStringLiteral("&Done"), this);
    cmdDone->setObjectName(QStringLiteral("cmdDone"));
    cmdDone->setGeometry(TwipsToPixels(11340), TwipsToPixels(6840), TwipsToPixels(1440), TwipsToPixels(480));
    connect(cmdUpdate, &QPushButton::clicked, this, &frmOLLoadSchedule::cmdUpdate_Click);
    connect(cmdMorePanels, &QPushButton::clicked, this, &frmOLLoadSchedule::cmdMorePanels_Click);
    connect(cmdDone, &QPushButton::clicked, this, &frmOLLoadSchedule::cmdDone_Click);

    timerPanelWait = new QTimer(this);
    timerPanelWait->setObjectName(QStringLiteral("timerPanelWait"));
    timerPanelWait->setTimerType(Qt::PreciseTimer);
    timerPanelWait->setInterval(online::gPanelPauseMs);
    // The timer stops itself at its first timeout, which makes each start a single pause.
    connect(timerPanelWait, &QTimer::timeout, timerPanelWait, &QTimer::stop);

    // A model reset leaves no current row: the previous bookmark is then null.
    connect(tdbgridPanels->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current, const QModelIndex&) {
                // The stored bookmark is replaced before the handler runs, so the handler is given
                // the row that was left.
                const QString last = currentBookmark_;
                currentBookmark_ = current.isValid() ? online::MakeBookmark(current.row()) : QString();
                if (current.isValid()) tdbgridPanels_RowColChange(last);
            });
    // A selection model resets without emitting currentRowChanged, so the bookmark is cleared
    // here; otherwise the next row would be compared with one from before the reset.
    connect(panelsModel, &QAbstractItemModel::modelReset, this, [this] { currentBookmark_.clear(); });
    PlaceHeadings();
}

void frmOLLoadSchedule::PlaceHeadings() {
    const QHeaderView* h = tdbgridDimmers->horizontalHeader();
    const int gridLeft = tdbgridDimmers->x() + tdbgridDimmers->frameWidth();
    const int top = tdbgridDimmers->y() - TwipsToPixels(300);
    const int height = TwipsToPixels(300);
    // sectionViewportPosition already includes the scroll offset, so a band slides with its
    // columns and can get a negative left edge.
    auto left = [&](int c) { return gridLeft + h->sectionViewportPosition(c); };
    auto width = [&](int from, int to) {
        int w = 0;
        for (int c = from; c <= to; ++c) w += h->sectionSize(c);
        return w;
    };
    // At the designed widths this spans 65 + 110 = 175 pixels.
    pnlHead_0->setGeometry(left(2), top, width(2, 3), height);
    // The control and zone columns, both views of each.
    pnlHead_1->setGeometry(left(4), top, width(4, 7), height);
    pnlHead_2->setGeometry(left(8), top, width(8, 8), height);
}

void frmOLLoadSchedule::Form_Load() {
    QPointer<frmOLLoadSchedule> self(this);
    PanelRowCount = online::kPanelBlock;
    online::DimOnlinePanels(PanelRowCount, false);
    mfGetOLldSched(1, PanelRowCount);
    if (!self || IsUnloaded()) return;
    if (gLinkDropped != 0) {
        forms::Forms::Unload(this);
        return;
    }
    SelectedPanel = 1;
}

void frmOLLoadSchedule::Form_Activate() {
    // gOnlineDB is shared with other views, so an open handle is reused; only an empty one is
    // opened.
    if (gOnlineDB.IsNothing()) {
        try {
            gOnlineDB = ProjectWorkspace().OpenDatabase(gOnlineDBPath);
        } catch (const vb::Error&) {
            // The view reads nothing from it; the next opener reports a missing database.
        }
    }
    dimmersModel->SetLoadTypes(online::ReadLoadTypeList(AppFile(QStringLiteral("korvns.mdb"))));
}

void frmOLLoadSchedule::SetButtonsEnabled(bool enabled) {
    cmdUpdate->setEnabled(enabled);
    // More Panels stays off once kMaxPanels rows are shown, even when the other buttons come back.
    cmdMorePanels->setEnabled(enabled && PanelRowCount < online::kMaxPanels);
    cmdDone->setEnabled(enabled);
}

// Waits gPanelPauseMs in a nested event loop, so the window stays responsive. A lost link or a
// destroyed timer also ends the loop; without these a pause could outlast the window whose timer
// was to end it.
void frmOLLoadSchedule::PanelWait() {
    QPointer<QTimer> timer(timerPanelWait);
    QEventLoop loop;
    connect(timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    connect(timer, &QObject::destroyed, &loop, &QEventLoop::quit);
    connect(&Link::Instance(), &Link::dropped, &loop, &QEventLoop::quit);
    timer->setInterval(online::gPanelPauseMs);
    timer->start();
    loop.exec();
    // The timer is the window's child and may have gone with it during loop.exec().
    if (timer) timer->stop();
}

// Reads panels firstPanel to lastPanel and returns false when the window is gone, unloaded or
// about to close, or when the link dropped. A call made during another reading returns true at
// once without reading.
bool frmOLLoadSchedule::mfGetOLldSched(int firstPanel, int lastPanel) {
    if (reading_) return true;  // one reading at a time: the buttons are still while it runs
    QPointer<frmOLLoadSchedule> self(this);
    // Opening the window, Update and More Panels: each reading is the user's.
    LinkAction action(UserAction::PowerPanelsReading);
    reading_ = true;
    stopReading_ = false;
    SetButtonsEnabled(false);
    online::PanelReader::Hooks hooks;
    // The hooks capture self instead of this, because the reader can still call them after the
    // window has been deleted.
    hooks.pause = [self] {
        if (self) self->PanelWait();
    };
    hooks.message = [](const QString& text) { TellLink(LinkPrompt::PowerPanelsNotice, text); };
    hooks.stop = [self] { return !self || self->IsUnloaded() || self->stopReading_; };
    online::PanelReader reader(hooks);
    const online::PanelReader::Outcome outcome = reader.Read(firstPanel, lastPanel);
    if (!self || IsUnloaded()) return false;
    reading_ = false;
    SetButtonsEnabled(true);
    RebindPanels();
    if (closeAfterReading_) {
        // The close box was used while reading: now that the panel link is closed, close.
        closeAfterReading_ = false;
        // Deferred so that this function and its callers return before the window is unloaded;
        // with this as context, the call is dropped if the window is deleted first.
        QTimer::singleShot(0, this, [this] {
            DoneSteps();
            forms::Forms::Unload(this);
        });
        return false;
    }
    if (outcome == online::PanelReader::Outcome::LinkWontStop) {
        forms::Forms::Unload(this);
        return false;
    }
    return outcome != online::PanelReader::Outcome::Dropped;
}

// Takes column 0 of the current row, whichever column is current; null without a current row.
QVariant frmOLLoadSchedule::CurrentAddressCell() const {
    const QModelIndex current = tdbgridPanels->currentIndex();
    if (!current.isValid()) return {};
    return online::GetPanelCellValue(PanelRowCount, current.row(), 0);
}

void frmOLLoadSchedule::RebindPanels() {
    panelsModel->Rebind(PanelRowCount);
    // Panels count from 1 and rows from 0: with 8 rows, SelectedPanel 0 gives row 0 and 9 gives
    // row 7. The clamp needs PanelRowCount to be at least 1.
    const int row = std::clamp(SelectedPanel, 1, PanelRowCount) - 1;
    // Putting the current row back refreshes the circuits (the previous bookmark is null).
    tdbgridPanels->setCurrentIndex(panelsModel->index(row, 0));
}

void frmOLLoadSchedule::tdbgridPanels_RowColChange(const QString& lastBookmark) {
    const QVariant address = CurrentAddressCell();
    if (address.isNull() || address.toString().isEmpty()) return;
    SelectedPanel = address.toInt();
    const int lastRow = online::RowFromBookmark(PanelRowCount, lastBookmark, 0);
    // Moving within the same panel keeps the circuits and their scroll position. A refresh comes
    // when there is no usable previous row or its address differs.
    const bool refresh = !online::PreviousBookmarkCounts(lastBookmark) || lastRow == online::kNoRow ||
                         online::GetPanelCellValue(PanelRowCount, lastRow, 0).toInt() != SelectedPanel;
    if (refresh) RefreshDimmers();
}

void frmOLLoadSchedule::RefreshDimmers() {
    const online::OnlinePanel* panel = online::PanelAt(SelectedPanel);
    // A panel without a code revision shows no circuits, whatever its CircuitCount; a null panel
    // is treated alike.
    DimmerRowCount = panel && !panel->CodeRev.isEmpty() ? panel->CircuitCount : 0;
    dimmersModel->Rebind(DimmerRowCount, CurrentAddressCell(), SelectedPanel);
    if (DimmerRowCount > 0) tdbgridDimmers->scrollToTop();
}

void frmOLLoadSchedule::cmdUpdate_Click() {
    QPointer<frmOLLoadSchedule> self(this);
    // || evaluates from left to right, so self is tested after the reading, when the window may be
    // gone.
    if (!mfGetOLldSched(SelectedPanel, SelectedPanel) || !self) return;
    RefreshDimmers();
}

void frmOLLoadSchedule::cmdMorePanels_Click() {
    if (reading_ || PanelRowCount >= online::kMaxPanels) return;
    // With a block of 8, say, 8 rows become 16 and the call below reads 9 to 16; std::min stops
    // the growth at kMaxPanels.
    PanelRowCount = std::min(PanelRowCount + online::kPanelBlock, online::kMaxPanels);
    online::DimOnlinePanels(PanelRowCount, true);
    QPointer<frmOLLoadSchedule> self(this);
    panelsModel->Rebind(PanelRowCount);
    // The reset in Rebind removed the current row; it is put back before the reading so the
    // circuits stay on view meanwhile.
    tdbgridPanels->setCurrentIndex(panelsModel->index(std::clamp(SelectedPanel, 1, PanelRowCount) - 1, 0));
    mfGetOLldSched(PanelRowCount - online::kPanelBlock + 1, PanelRowCount);
    if (self && !IsUnloaded()) cmdMorePanels->setEnabled(!reading_ && PanelRowCount < online::kMaxPanels);
}

void frmOLLoadSchedule::DoneSteps() {
    if (!gOnlineDB.IsNothing()) {
        try {
            gOnlineDB.Close();
        } catch (const vb::Error&) {
        }
        // Assigning an empty handle makes IsNothing() true again, so the next Form_Activate opens
        // the database anew.
        gOnlineDB = jet::Database();
    }
    QPointer<frmOLLoadSchedule> self(this);
    events::DoEvents();
    // DoEvents may deliver an event that deletes the window.
    if (self) Hide();
}

void frmOLLoadSchedule::cmdDone_Click() {
    if (reading_) return;
    DoneSteps();
}

void frmOLLoadSchedule::Form_QueryUnload(int& cancel, int unloadMode) {
    if (unloadMode == forms::vbFormControlMenu) {
        if (reading_) {
            // The reading closes the panel link first; the window closes when it is done.
            cancel = 1;
            // stopReading_ ends the reading through the stop hook; closeAfterReading_ makes
            // mfGetOLldSched finish the close.
            stopReading_ = closeAfterReading_ = true;
            return;
        }
        DoneSteps();
        return;
    }
    // For other unload reasons the unload goes ahead, and the reader is only told to stop.
    if (reading_) stopReading_ = true;
}

void frmOLLoadSchedule::Form_Unload(int& cancel) {
    (void)cancel;
    stopReading_ = true;
    timerPanelWait->stop();
}

void RegisterOnlinePanelsForm() {
    if (forms::Forms::IsRegistered(QStringLiteral("frmOLLoadSchedule"))) return;
    forms::Forms::Register(QStringLiteral("frmOLLoadSchedule"), [] { return new frmOLLoadSchedule(); });
}

namespace {
// Runs at static initialisation, so the form is known by name without a call from elsewhere.
[[maybe_unused]] const bool kOnlinePanelsRegistered = (RegisterOnlinePanelsForm(), true);
}  // namespace
