/*
 * Shows the accessories found on the link in two tabs, each pairing a details grid with a grid of
 * the selected accessory's buttons. The models keep no cell values: they turn a row into a
 * bookmark and ask the form, which reads the shared accessory records and translates numbers
 * through lists built from the catalog. Form_Load loads the catalog, fills those lists and then
 * scans the device. A completed scan rebinds the grids and selects row 0, and that selection
 * drives the picture, the names and the button rows. Scans and message boxes can run events, so
 * the methods that use them watch their own form through a QPointer.
 */
#include "online/frmOLWSDets.h"

#include "app/GenericSupport.h"
#include "app/Globals.h"
#include "link/Devices.h"
#include "link/LinkPanels.h"
#include "link/SerialComm.h"
#include "online/frmSystemStatus.h"
#include "platform/events.h"
#include "platform/resources.h"
#include "platform/ui.h"
#include "platform/vb.h"
#include "project/ProjectGlobals.h"
#include "link/LinkPrompts.h"

#include <QColor>
#include <QFile>
#include <QFrame>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>

using events::TwipsToPixels;
using online::DetailAddress;
using online::MakeBookmark;
using online::RowFromBookmark;

namespace {

QString WSDetsRes(int id) { return LoadResString(id + gResOffset); }

constexpr int kHelpAccessoryDetails = 1090;
constexpr int kPictureKPX = 9;
const QColor kUnitColumnColour(192, 192, 192);

QRect Tw(int left, int top, int width, int height) {
    return {TwipsToPixels(left), TwipsToPixels(top), TwipsToPixels(width), TwipsToPixels(height)};
}

// Both kinds of grid are read-only and select one whole row at a time, because the current row,
// not the cell, decides which accessory the rest of the tab describes.
QTableView* MakeWSGrid(QWidget* parent, const QString& name) {
    auto* g = new QTableView(parent);
    g->setObjectName(name);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->verticalHeader()->setVisible(false);  // no record selectors
    g->setWordWrap(false);
    return g;
}

QLabel* MakeWSLabel(QWidget* parent, const QString& name, const QString& text) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setTextFormat(Qt::PlainText);  // catalog text is shown as it stands
    return l;
}

QFrame* MakePanel(QWidget* parent, const QString& name) {
    auto* p = new QFrame(parent);
    p->setObjectName(name);
    p->setFrameShape(QFrame::Panel);
    p->setFrameShadow(QFrame::Raised);
    return p;
}

}  // namespace

// ---- Details grids ------------------------------------------------------------------------------

AccessoryDetailsModel::AccessoryDetailsModel(frmOLWSDets* form, int tab)
    : QAbstractTableModel(form), form_(form), tab_(tab), captions_{QString(), QString(), QString(), QString()} {}

// A valid parent means a question about a cell's children. A flat table has none, so Qt expects 0
// here and in columnCount.
int AccessoryDetailsModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : online::DetailRowCount(tab_); }
int AccessoryDetailsModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 4; }

// The form supplies the raw number and the role decides its shape. Column 1 holds a model number
// that is drawn as a picture, so it has no display text; for a screen reader the same number goes
// through column 2's model list and comes back as the catalog name.
QVariant AccessoryDetailsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    const QVariant v = form_->GetDetailCellValue(tab_, MakeBookmark(index.row()), index.column());
    switch (role) {
    case kCellValueRole: return v;
    case Qt::DisplayRole:
    case Qt::ToolTipRole:  // the whole name where the column is too narrow for it
        return index.column() == 1 ? QVariant() : QVariant(form_->DetailText(tab_, index.column(), v));
    case Qt::DecorationRole:
        if (index.column() == 1 && !v.isNull()) return form_->DetailPicture(tab_, v);
        return {};
    case Qt::AccessibleTextRole:  // the picture read as the model it shows
        if (index.column() == 1 && !v.isNull()) return form_->DetailText(tab_, 2, v);
        return {};
    case Qt::TextAlignmentRole:
        return index.column() == 0 ? QVariant(Qt::AlignCenter) : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    default: return {};
    }
}

QVariant AccessoryDetailsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // The form sets no caption for the picture column, so its heading has a name for accessibility
    // only.
    if (orientation == Qt::Horizontal && role == Qt::AccessibleTextRole && section == 1) return QStringLiteral("Picture");
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    return captions_.value(section);
}

void AccessoryDetailsModel::SetCaption(int column, const QString& caption) {
    if (column < 0 || column >= captions_.size()) return;
    captions_[column] = caption;
    emit headerDataChanged(Qt::Horizontal, column, column);
}

// A reset makes the views ask for the row count again and drop their current row. It is needed
// whenever the number of rows or the records behind them may have changed; Refetch is the lighter
// choice.
void AccessoryDetailsModel::Rebind() {
    beginResetModel();
    endResetModel();
}

// Has the cells read again while the selection stays, which relies on the row count being the same
// as at the last reset.
void AccessoryDetailsModel::Refetch() { emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1)); }

// ---- Button grids -------------------------------------------------------------------------------

AccessoryButtonsModel::AccessoryButtonsModel(frmOLWSDets* form, int tab) : QAbstractTableModel(form), form_(form), tab_(tab) {
    // The list must stay as long as columnCount says: 1 + 8 = 9 captions for the accessories tab,
    // and two more, 11, for the controllers tab.
    captions_ << (tab == 1 ? QStringLiteral("Group") : QStringLiteral("Button"));
    for (int i = 1; i <= 8; ++i) captions_ << QStringLiteral("A%1").arg(i);
    if (tab == 1) captions_ << QStringLiteral("Control Unit") << QStringLiteral("Zone");
}

// The count lives on the form, not in the model, so whoever changes it must call Rebind for the
// view to notice. A negative count is shown as no rows.
int AccessoryButtonsModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid()) return 0;
    return qMax(0, tab_ == 1 ? form_->IntfButtonRowCount : form_->ButtonRowCount);
}

int AccessoryButtonsModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : (tab_ == 1 ? 11 : 9); }

QVariant AccessoryButtonsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    const int c = index.column();
    if (role == Qt::BackgroundRole) return c >= 1 && c <= 8 ? QVariant(kUnitColumnColour) : QVariant();
    if (role == Qt::TextAlignmentRole) return c >= 1 && c <= 8 ? QVariant(Qt::AlignCenter) : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    // A tooltip repeats the display text in the text columns. In the tick columns the role becomes
    // -1, which the next test rejects, so the boxes get no tooltip.
    if (role == Qt::ToolTipRole) role = (c >= 1 && c <= 8) ? -1 : Qt::DisplayRole;
    // Other roles leave before the cell value is fetched, which spares a record lookup for each
    // font or size question a view asks while painting.
    if (role != kCellValueRole && role != Qt::DisplayRole && role != Qt::DecorationRole && role != Qt::AccessibleTextRole) return {};
    const QVariant v = tab_ == 1 ? form_->GetIntfButtonCellValue(MakeBookmark(index.row()), c)
                                 : form_->GetButtonCellValue(MakeBookmark(index.row()), c);
    if (role == kCellValueRole) return v;
    if (c >= 1 && c <= 8) {
        // A number other than 0 shows the ticked box, anything else the empty one; an empty cell
        // (no accessory selected) shows nothing. A screen reader reads the box in words.
        if ((role != Qt::DecorationRole && role != Qt::AccessibleTextRole) || v.isNull() || !v.isValid()) return {};
        if (role == Qt::AccessibleTextRole) return TickText(v.toInt() != 0);
        return frmOLWSDets::BoxPicture(v.toInt() != 0);
    }
    // Text columns need no special wording: Qt's item accessibility falls back to the display text
    // when this role is empty.
    if (role == Qt::AccessibleTextRole) return {};
    if (role != Qt::DisplayRole) return {};
    if (c == 0) return form_->ButtonColumnText(tab_, v);
    if (c == 9) return form_->UnitText(v);
    if (c == 10) return form_->ZoneText(v);
    return {};
}

QVariant AccessoryButtonsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    return captions_.value(section);
}

void AccessoryButtonsModel::SetCaption(int column, const QString& caption) {
    if (column < 0 || column >= captions_.size()) return;
    captions_[column] = caption;
    emit headerDataChanged(Qt::Horizontal, column, column);
}

void AccessoryButtonsModel::Rebind() {
    beginResetModel();
    endResetModel();
}

// ---- The window ---------------------------------------------------------------------------------

frmOLWSDets::frmOLWSDets() : forms::Form(QStringLiteral("frmOLWSDets"), true) {
    resize(TwipsToPixels(13560), TwipsToPixels(7440));
    setMinimumSize(size());  // the controls are placed, not laid out: the window keeps their room
    SetHelpContextID(kHelpAccessoryDetails);
    SetCaption(QStringLiteral("Accessory Control Details"));
    SSTab1 = new QTabWidget(this);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    SSTab1->setAccessibleName(QStringLiteral("Pages"));
    SSTab1->setGeometry(Tw(120, 120, 13320, 7200));
    auto* page0 = new QWidget;
    page0->setObjectName(QStringLiteral("SSTab1_0"));
    auto* page1 = new QWidget;
    page1->setObjectName(QStringLiteral("SSTab1_1"));
    SSTab1->addTab(page0, QStringLiteral("Accessories"));
    SSTab1->addTab(page1, QStringLiteral("Controllers"));
    // The models must exist before the tabs are built, since the build methods hand them to the
    // grids. The grids and buttons must in turn exist before the column setup and the connections
    // further down.
    wsDetsModel = new AccessoryDetailsModel(this, 0);
    buttonsModel = new AccessoryButtonsModel(this, 0);
    intfDetsModel = new AccessoryDetailsModel(this, 1);
    intfButtonsModel = new AccessoryButtonsModel(this, 1);
    BuildAccessoriesTab(page0);
    BuildControllersTab(page1);
    // Starting captions A1 to A8 and a width of 500 twips. LayoutUnitColumns later replaces only
    // the parts it is given, so these remain for the rest.
    for (int i = 1; i <= 8; ++i) {
        unitCaption_[static_cast<size_t>(i)] = QStringLiteral("A%1").arg(i);
        unitWidth_[static_cast<size_t>(i)] = 500;
    }
    ApplyUnitColumns(0);
    ApplyUnitColumns(1);

    int previousTab = 0;
    // Qt's signal passes only the new tab, while the handler wants the one that was left. The
    // mutable lambda therefore carries the last index from one call to the next.
    connect(SSTab1, &QTabWidget::currentChanged, this, [this, previousTab](int) mutable {
        SSTab1_Click(previousTab);
        previousTab = SSTab1->currentIndex();
    });
    connect(cmdUpdate, &QPushButton::clicked, this, &frmOLWSDets::cmdUpdate_Click);
    connect(cmdUpdate2, &QPushButton::clicked, this, &frmOLWSDets::cmdUpdate2_Click);
    connect(cmdDone, &QPushButton::clicked, this, &frmOLWSDets::cmdDone_Click);
    connect(cmdDone2, &QPushButton::clicked, this, &frmOLWSDets::cmdDone2_Click);
    // The selection model comes into being with setModel, so this connection has to follow the
    // build methods. Giving the grid another model later would create a new selection model
    // without this connection.
    connect(tdbgridWSDets->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current, const QModelIndex& previous) { SelectAccessory(0, current, previous); });
    connect(tdbgridIntfDets->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current, const QModelIndex& previous) { SelectAccessory(1, current, previous); });
}

void frmOLWSDets::BuildAccessoriesTab(QWidget* page) {
    tdbgridWSDets = MakeWSGrid(page, QStringLiteral("tdbgridWSDets"));
    tdbgridWSDets->setAccessibleName(QStringLiteral("Accessories"));
    tdbgridWSDets->setGeometry(Tw(120, 120, 6240, 5160));
    tdbgridWSDets->setModel(wsDetsModel);
    tdbgridWSDets->verticalHeader()->setDefaultSectionSize(48);  // the model pictures are 45 high
    tdbgridWSDets->setWordWrap(true);  // a long function name takes the row's second line
    tdbgridWSDets->setIconSize(QSize(40, 45));
    const int widths[4] = {900, 800, 1900, 2300};
    for (int c = 0; c < 4; ++c) tdbgridWSDets->setColumnWidth(c, TwipsToPixels(widths[c]));
    tdbgridWSDets->horizontalHeader()->setStretchLastSection(true);

    // Address 16, the programming interface, as a fixed row under the grid.
    pnlKPX = MakePanel(page, QStringLiteral("pnlKPX"));
    pnlKPX->setGeometry(Tw(120, 5340, 6240, 780));
    const char* texts[3] = {"      16", "QTV-KPX", "Programming Interface"};
    const QRect boxes[3] = {Tw(60, 210, 840, 330), Tw(1740, 210, 1860, 330), Tw(3660, 210, 2460, 330)};
    // The three boxes stand in for the number, model and function cells of a grid row. They are
    // read-only and take no focus, so the keyboard passes them by as if they were plain text.
    for (int i = 0; i < 3; ++i) {
        txtKPX[static_cast<size_t>(i)] = new QLineEdit(QLatin1String(texts[i]), pnlKPX);
        txtKPX[static_cast<size_t>(i)]->setObjectName(QStringLiteral("txtKPX_%1").arg(i));
        txtKPX[static_cast<size_t>(i)]->setReadOnly(true);
        txtKPX[static_cast<size_t>(i)]->setFocusPolicy(Qt::NoFocus);
        txtKPX[static_cast<size_t>(i)]->setGeometry(boxes[i]);
    }
    Picture1 = MakeWSLabel(pnlKPX, QStringLiteral("Picture1"), QString());
    // Left is in twips, but the top and the size are in pixels, because a picture cell is 40 x 45
    // pixels at any screen scale.
    Picture1->setGeometry(TwipsToPixels(960), 3, 40, 45);

    SSPanel1 = MakePanel(page, QStringLiteral("SSPanel1"));
    SSPanel1->setGeometry(Tw(6480, 120, 6600, 960));
    Image1 = MakeWSLabel(SSPanel1, QStringLiteral("Image1"), QString());
    Image1->setGeometry(6, 8, 40, 45);
    lblModel = MakeWSLabel(SSPanel1, QStringLiteral("lblModel"), QStringLiteral("Model"));
    lblModel->setGeometry(Tw(900, 90, 5500, 330));
    QFont bold = lblModel->font();
    bold.setBold(true);
    lblModel->setFont(bold);
    lblDesc = MakeWSLabel(SSPanel1, QStringLiteral("lblDesc"), QStringLiteral("Description"));
    lblDesc->setGeometry(Tw(900, 480, 5600, 330));

    tdbGridButtons = MakeWSGrid(page, QStringLiteral("tdbGridButtons"));
    tdbGridButtons->setAccessibleName(QStringLiteral("Buttons"));
    tdbGridButtons->setGeometry(Tw(6480, 1200, 6600, 4920));
    tdbGridButtons->setModel(buttonsModel);
    tdbGridButtons->setIconSize(QSize(21, 20));
    tdbGridButtons->verticalHeader()->setDefaultSectionSize(24);
    tdbGridButtons->setColumnWidth(0, TwipsToPixels(1800));

    cmdUpdate = new QPushButton(QStringLiteral("Update Details"), page);
    cmdUpdate->setObjectName(QStringLiteral("cmdUpdate"));
    cmdUpdate->setGeometry(Tw(6480, 6240, 1800, 480));
    cmdDone = new QPushButton(QStringLiteral("&Done"), page);
    cmdDone->setObjectName(QStringLiteral("cmdDone"));
    cmdDone->setGeometry(Tw(11640, 6240, 1440, 480));
}

void frmOLWSDets::BuildControllersTab(QWidget* page) {
    tdbgridIntfDets = MakeWSGrid(page, QStringLiteral("tdbgridIntfDets"));
    tdbgridIntfDets->setAccessibleName(QStringLiteral("Controllers"));
    // Taller than the accessories grid, since no fixed row sits below it. Both pages still end
    // level: 120 + 6000 = 6120 here, and 5340 + 780 = 6120 for the panel on the other page.
    tdbgridIntfDets->setGeometry(Tw(120, 120, 6240, 6000));
    tdbgridIntfDets->setModel(intfDetsModel);
    tdbgridIntfDets->verticalHeader()->setDefaultSectionSize(48);
    tdbgridIntfDets->setWordWrap(true);
    tdbgridIntfDets->setIconSize(QSize(40, 45));
    const int widths[4] = {900, 800, 1900, 2300};
    for (int c = 0; c < 4; ++c) tdbgridIntfDets->setColumnWidth(c, TwipsToPixels(widths[c]));
    tdbgridIntfDets->horizontalHeader()->setStretchLastSection(true);

    SSPanel2 = MakePanel(page, QStringLiteral("SSPanel2"));
    SSPanel2->setGeometry(Tw(6480, 120, 6600, 960));
    ImageIntf = MakeWSLabel(SSPanel2, QStringLiteral("ImageIntf"), QString());
    ImageIntf->setGeometry(6, 8, 40, 45);
    lblModel2 = MakeWSLabel(SSPanel2, QStringLiteral("lblModel2"), QStringLiteral("Model"));
    lblModel2->setGeometry(Tw(900, 90, 5500, 330));
    QFont bold = lblModel2->font();
    bold.setBold(true);
    lblModel2->setFont(bold);
    lblDesc2 = MakeWSLabel(SSPanel2, QStringLiteral("lblDesc2"), QStringLiteral("Description"));
    lblDesc2->setGeometry(Tw(900, 480, 5600, 330));

    tdbgridIntfButtons = MakeWSGrid(page, QStringLiteral("tdbgridIntfButtons"));
    tdbgridIntfButtons->setAccessibleName(QStringLiteral("Controller Buttons"));
    tdbgridIntfButtons->setGeometry(Tw(6480, 1200, 6600, 4920));
    tdbgridIntfButtons->setModel(intfButtonsModel);
    tdbgridIntfButtons->setIconSize(QSize(21, 20));
    tdbgridIntfButtons->verticalHeader()->setDefaultSectionSize(24);
    tdbgridIntfButtons->setColumnWidth(0, TwipsToPixels(650));
    tdbgridIntfButtons->setColumnWidth(9, TwipsToPixels(2600));
    tdbgridIntfButtons->setColumnWidth(10, TwipsToPixels(2200));

    cmdUpdate2 = new QPushButton(QStringLiteral("Update Details"), page);
    cmdUpdate2->setObjectName(QStringLiteral("cmdUpdate2"));
    cmdUpdate2->setGeometry(Tw(6480, 6240, 1800, 480));
    cmdDone2 = new QPushButton(QStringLiteral("&Done"), page);
    cmdDone2->setObjectName(QStringLiteral("cmdDone2"));
    cmdDone2->setGeometry(Tw(11640, 6240, 1440, 480));
}

// ---- Pictures -----------------------------------------------------------------------------------

QPixmap frmOLWSDets::ModelPicture(int cell) {
    // The strip of model pictures beside the program: one row of 40 x 45 cells.
    static QPixmap strip;
    // The strip stays loaded between calls and is read again only when its path changes. The path
    // is noted before the load is tried, so a missing file is not looked for again at every
    // repaint.
    static QString loadedFrom;
    const QString path = AppFile(QStringLiteral("models.png"));
    if (loadedFrom != path) {
        loadedFrom = path;
        strip = QPixmap();
        if (QFile::exists(path)) strip.load(path);
    }
    // Cell 0, negative cells and cells beyond the strip give an empty picture. In a strip 400
    // pixels wide, cell 9 still fits because (9 + 1) * 40 = 400, while cell 10 would need 440.
    if (strip.isNull() || cell <= 0 || (cell + 1) * 40 > strip.width()) return QPixmap();
    return strip.copy(cell * 40, 0, 40, 45);
}

// Draws the box in code at 21 x 20 pixels, the icon size set on both button grids, so the picture
// is shown without scaling.
QPixmap frmOLWSDets::BoxPicture(bool ticked) {
    QPixmap pm(21, 20);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    // A raised square: light top and left edges, dark bottom and right.
    const QRect box(3, 2, 15, 15);
    p.fillRect(box, QColor(224, 224, 224));
    p.setPen(Qt::white);
    p.drawLine(box.topLeft(), box.topRight());
    p.drawLine(box.topLeft(), box.bottomLeft());
    p.setPen(QColor(96, 96, 96));
    p.drawLine(box.bottomLeft(), box.bottomRight());
    p.drawLine(box.topRight(), box.bottomRight());
    // Antialiasing is switched on only now, for the slanted tick. The straight edges above are
    // drawn without it and stay sharp.
    if (ticked) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Qt::black, 2));
        p.drawLine(QPointF(6, 9.5), QPointF(9, 13));
        p.drawLine(QPointF(9, 13), QPointF(15, 5.5));
    }
    // Painting has to be finished before the pixmap is handed out, because a pixmap should not be
    // copied while a painter is still active on it.
    p.end();
    return pm;
}

// ---- Cells --------------------------------------------------------------------------------------

int frmOLWSDets::CurrentAddress(int tab) const {
    // Returns 0 when no row is current. Callers pass the address on to AccessoryAt and treat a
    // null record as an empty cell, so they need no separate test for a missing selection.
    const QTableView* grid = tab == 1 ? tdbgridIntfDets : tdbgridWSDets;
    const QModelIndex current = grid->selectionModel() ? grid->selectionModel()->currentIndex() : QModelIndex();
    if (!current.isValid()) return 0;
    return DetailAddress(tab, current.row());
}

QVariant frmOLWSDets::GetDetailCellValue(int tab, const QVariant& bookmark, int column) const {
    // The inverse of the bookmark made by the model. A bookmark that matches no row gives an
    // invalid value, which the models show as an empty cell.
    const int row = RowFromBookmark(online::DetailRowCount(tab), bookmark, 0);
    if (row == online::kNoRow) return {};
    return online::DetailCellValue(tab, row, column);
}

QString frmOLWSDets::DetailText(int tab, int column, const QVariant& value) const {
    // Index 0 holds the lists built from the catalog's remotes and index 1 those built from its
    // interfaces; any tab other than 1 counts as 0. Only the controllers tab renumbers its
    // addresses, through the list made in FillValueLists.
    const size_t t = tab == 1 ? 1 : 0;
    switch (column) {
    case 0: return tab == 1 ? intfAddressList_.Translate(value) : online::ValueList().Translate(value);
    case 2: return modelList_[t].Translate(value);
    case 3: return functionList_[t].Translate(value);
    default: return {};
    }
}

// A model number without an entry gives a null picture, so the cell stays blank rather than
// showing another model's image.
QPixmap frmOLWSDets::DetailPicture(int tab, const QVariant& value) const {
    const auto& pictures = pictureList_[tab == 1 ? 1 : 0];
    const auto it = pictures.find(value.toInt());
    if (it == pictures.end()) return {};
    return ModelPicture(it->second);
}

// The answer depends on the accessory current in the details grid as well as on the bookmark, so
// the same cell changes its value with the selection. Column 0 gives the button number, and
// columns 1 to 8 give 1 or 0 for whether the button acts on that unit. An invalid value means no
// accessory or no such row, and then not even an empty box is drawn.
QVariant frmOLWSDets::GetButtonCellValue(const QVariant& bookmark, int column) const {
    const int a = CurrentAddress(0);
    const LocatedAccessory* rec = online::AccessoryAt(a);
    if (!rec) return {};
    const int r = RowFromBookmark(ButtonRowCount, bookmark, 0);
    if (r == online::kNoRow || column < 0 || column > 8) return {};
    if (column == 0) {
        // A function the catalog lacks leaves the cell empty (the selection told the user once).
        const std::optional<int> n = online::ButtonNumber(catalog_, rec->FunctionID, r);
        return n ? QVariant(*n) : QVariant();
    }
    return online::WallstationButtonActs(*rec, r, column) ? 1 : 0;
}

// Works like GetButtonCellValue but for the controllers tab, whose columns run to 10. Columns 1 to
// 8 are ticks, 9 is the control unit and 10 the zone; all are answered whether or not the column
// is hidden at the moment.
QVariant frmOLWSDets::GetIntfButtonCellValue(const QVariant& bookmark, int column) const {
    const int a = CurrentAddress(1);
    const LocatedAccessory* rec = online::AccessoryAt(a);
    if (!rec) return {};
    const int r = RowFromBookmark(IntfButtonRowCount, bookmark, 0);
    if (r == online::kNoRow || column < 0 || column > 10) return {};
    if (column == 0) {
        const std::optional<int> n = online::ButtonNumber(catalog_, rec->FunctionID, r);
        return n ? QVariant(*n) : QVariant();
    }
    if (column <= 8) return online::ControllerButtonActs(*rec, r, column) ? 1 : 0;
    if (column == 9) return online::ControllerUnitCell(*rec, r);
    return online::ControllerZoneCell(*rec, r);
}

// The text of a button depends on the accessory's function as well as on its number, so the
// current record is looked up here. Without a record, function 0 is passed.
QString frmOLWSDets::ButtonColumnText(int tab, const QVariant& value) const {
    if (value.isNull() || !value.isValid()) return {};
    const LocatedAccessory* rec = online::AccessoryAt(CurrentAddress(tab));
    const int f = rec ? rec->FunctionID : 0;
    return online::ButtonText(catalog_, f, value.toInt());
}

// ---- Loading and activation ---------------------------------------------------------------------

void frmOLWSDets::Form_Load() {
    // The device scan at the end runs long enough for the window to be closed meanwhile, so the
    // form is watched from the start.
    QPointer<frmOLWSDets> self(this);
    SetCaption(WSDetsRes(250));
    for (AccessoryDetailsModel* m : {wsDetsModel, intfDetsModel}) {
        m->SetCaption(0, WSDetsRes(251));
        m->SetCaption(2, WSDetsRes(252));
        m->SetCaption(3, WSDetsRes(253));
    }
    buttonsModel->SetCaption(0, WSDetsRes(254));
    cmdUpdate->setText(WSDetsRes(255));
    cmdUpdate2->setText(WSDetsRes(255));
    cmdDone->setText(WSDetsRes(901));
    cmdDone2->setText(WSDetsRes(901));
    try {
        // The catalog has to be in place before the value lists are filled and before the scan,
        // because the scan ends by selecting a row and that selection looks up names and
        // functions.
        catalog_.Load(AccessoryCatalogPath());
    } catch (const vb::Error&) {
        // Without the catalog the grids show bare numbers; a dropped link closes the window.
        if (gLinkDropped != 0) {
            // Put off to the event loop, since the form is still inside its own load handler.
            UnloadLater();
            return;
        }
    }
    FillValueLists();
    Picture1->setPixmap(ModelPicture(kPictureKPX));
    // A false result means that the window is gone, not that the scan failed. A dropped link is
    // therefore tested separately on the next line.
    if (!ReadAccessoryDetails(0) || !self) return;
    if (gLinkDropped != 0) forms::Forms::Unload(this);
}

// Copies the catalog into lookup lists for the grids. Each list is cleared first, so calling this
// again replaces the entries instead of adding to them. The function list is the same for both
// tabs; only models and pictures differ.
void frmOLWSDets::FillValueLists() {
    for (size_t t = 0; t < 2; ++t) {
        modelList_[t].Clear();
        pictureList_[t].clear();
        functionList_[t].Clear();
        for (const online::CatalogModel& m : t == 0 ? catalog_.remotes : catalog_.interfaces) {
            modelList_[t].Add(m.id, m.catalog);
            pictureList_[t].emplace(m.id, m.picture);
        }
        for (const online::CatalogFunction& f : catalog_.functions) functionList_[t].Add(f.id, f.name);
    }
    intfAddressList_.Clear();
    // Controllers sit at addresses 17 to 24 and are shown as 1 to 8: address 19 becomes 19 - 16 =
    // 3.
    for (int a = 17; a <= 24; ++a) intfAddressList_.Add(a, QString::number(a - 16));
}

void frmOLWSDets::Form_Activate() {
    // A reading of this window in progress keeps its buttons and its tab.
    if (reading_ || activating_) return;
    activating_ = true;
    QPointer<frmOLWSDets> self(this);
    cmdDone->setEnabled(false);
    cmdDone2->setEnabled(false);
    try {
        // Opened on the first activation and kept. DoneSteps closes it and leaves an empty handle,
        // so the next activation opens it again.
        if (gOnlineDB.IsNothing()) gOnlineDB = ProjectWorkspace().OpenDatabase(gOnlineDBPath);
    } catch (const vb::Error& e) {
        if (!self) return;
        TellLink(LinkPrompt::AccessoriesActivateError, QStringLiteral("Form Activate Error -- ") + QString::number(e.Number()),
                 ui::vbOKOnly, gAppTitle);
        if (!self) return;
        cmdDone->setEnabled(true);
        cmdDone2->setEnabled(true);
        // Cleared after the message box, so an activation caused by the closing box returns at
        // once instead of trying the database again and telling the same error twice.
        activating_ = false;
        return;
    }
    // Columns, unit names and zone names are fetched anew on each activation. The lists must be
    // replaced before Rebind, which makes the controllers' button grid ask for its texts again.
    LayoutUnitColumns();
    controlUnitList_ = online::ControlUnitValueList();
    zoneList_ = online::ZoneValueList();
    intfButtonsModel->Rebind();
    SSTab1->setCurrentIndex(0);
    cmdDone->setEnabled(true);
    cmdDone2->setEnabled(true);
    activating_ = false;
}

// A unit's caption and width are taken over separately, each only when its flag is set. Otherwise
// the value from the constructor or from an earlier activation remains.
void frmOLWSDets::LayoutUnitColumns() {
    for (int i = 1; i <= 8; ++i) {
        const online::UnitColumnLayout l = online::UnitColumnFor(i);
        if (l.setCaption) unitCaption_[static_cast<size_t>(i)] = l.caption;
        if (l.setWidth) unitWidth_[static_cast<size_t>(i)] = l.widthTwips;
    }
    ApplyUnitColumns(0);
    ApplyUnitColumns(1);
}

// The controllers tab shows either the eight unit columns or the Control Unit and Zone columns, as
// groupColumnsShown_ says; the accessories tab always uses the unit columns. A unit whose width is
// 0 or less is hidden on both tabs. Captions are set for hidden columns too, so they are right
// when a column comes back.
void frmOLWSDets::ApplyUnitColumns(int tab) {
    AccessoryButtonsModel* model = tab == 1 ? intfButtonsModel : buttonsModel;
    QTableView* grid = tab == 1 ? tdbgridIntfButtons : tdbGridButtons;
    const bool shown = tab == 0 || groupColumnsShown_;
    for (int i = 1; i <= 8; ++i) {
        model->SetCaption(i, unitCaption_[static_cast<size_t>(i)]);
        const int width = unitWidth_[static_cast<size_t>(i)];
        grid->setColumnHidden(i, !shown || width <= 0);
        if (shown && width > 0) grid->setColumnWidth(i, TwipsToPixels(width));
    }
    if (tab == 1) {
        grid->setColumnHidden(9, groupColumnsShown_);
        grid->setColumnHidden(10, groupColumnsShown_);
    }
    FitButtonColumn(tab);
}

void frmOLWSDets::FitButtonColumn(int tab) {
    // The designed width at least; wider where the catalog's button texts need it.
    QTableView* grid = tab == 1 ? tdbgridIntfButtons : tdbGridButtons;
    // Three designed widths: 1800 twips on the accessories tab, and on the controllers tab 650
    // beside the unit columns or 800 beside the unit and zone names.
    const int designed = TwipsToPixels(tab == 0 ? 1800 : groupColumnsShown_ ? 650 : 800);
    // Measuring replaces the present width, so the lower limit has to be applied afterwards.
    grid->resizeColumnToContents(0);
    if (grid->columnWidth(0) < designed) grid->setColumnWidth(0, designed);
    FitHeading(grid, 0);
}

// With only two tabs, the one that was left tells which one now shows: leaving 1 means that 0 is
// in front.
void frmOLWSDets::SSTab1_Click(int previousTab) {
    // The grid of the tab now showing is fetched again.
    if (previousTab == 1) wsDetsModel->Refetch();
    else intfDetsModel->Refetch();
}

// ---- Selecting an accessory ---------------------------------------------------------------------

void frmOLWSDets::SelectAccessory(int tab, const QModelIndex& current, const QModelIndex& previous) {
    // Runs whenever the current row of a details grid changes. With no current row, or no record
    // at the address, the panel and the buttons keep what they showed.
    if (!current.isValid()) return;
    const int a = DetailAddress(tab, current.row());
    const LocatedAccessory* rec = online::AccessoryAt(a);
    if (!rec) return;
    AccessoryButtonsModel* buttons = tab == 1 ? intfButtonsModel : buttonsModel;
    QTableView* buttonGrid = tab == 1 ? tdbgridIntfButtons : tdbGridButtons;
    QLabel* image = tab == 1 ? ImageIntf : Image1;
    QLabel* model = tab == 1 ? lblModel2 : lblModel;
    QLabel* desc = tab == 1 ? lblDesc2 : lblDesc;
    // A reference, so that assigning to it below changes the very member that the button model's
    // rowCount reads.
    int& rowCount = tab == 1 ? IntfButtonRowCount : ButtonRowCount;
    auto find = [&](int id) { return tab == 1 ? catalog_.FindInterface(id) : catalog_.FindRemote(id); };

    // The model may be missing from the catalog, or may have no caption of its own; both cases
    // fall back to the plain word.
    const online::CatalogModel* m = find(rec->ModelID);
    buttons->SetCaption(0, m && !m->captionDisplay.isEmpty() ? m->captionDisplay : QStringLiteral("Button"));

    // A move within the row (or to a row of the same address) changes nothing, except from row 0,
    // whose bookmark " 0" never counts as the same row.
    const QVariant previousBookmark = previous.isValid() ? QVariant(MakeBookmark(previous.row())) : QVariant();
    if (online::PreviousBookmarkCounts(previousBookmark) && DetailAddress(tab, previous.row()) == a) return;

    const int modelId = rec->ModelID;
    bool missingFunction = false;
    // Model 0 gets no button rows, and its name label is hidden. Otherwise the label could show a
    // bare 0, as the text set further down is the number when the catalog has no entry.
    if (modelId == 0) {
        rowCount = 0;
        buttons->Rebind();
        model->hide();
    } else {
        model->show();
        const online::CatalogFunction* f = catalog_.FindFunction(rec->FunctionID);
        if (!f) {
            // The rows stay as they were; their Button cells stay empty. Told once per selection,
            // after the panel shows the accessory.
            missingFunction = true;
            buttons->Rebind();
        } else {
            // The count has to be set before Rebind, since the reset makes the view read it.
            rowCount = online::ButtonRowCountFor(*f);
            if (tab == 1) {
                // Code 96 brings up the unit columns and hides Control Unit and Zone; any other
                // code does the reverse. The flag must be set first, because ApplyUnitColumns and
                // the column fitting read it.
                groupColumnsShown_ = rec->RruCode == 96;
                ApplyUnitColumns(1);
            }
            buttons->Rebind();
            // Fitted once the new rows are in place. The fitting inside ApplyUnitColumns took
            // place before the rebind and so could not measure them.
            FitButtonColumn(tab);
            if (rowCount > 0) buttonGrid->setCurrentIndex(buttons->index(0, 0));
        }
    }
    // The panel names the selected model; one the catalog lacks shows its bare number.
    const online::CatalogModel* shown = find(modelId);
    image->setPixmap(shown ? ModelPicture(shown->picture) : QPixmap());
    model->setText(shown ? shown->catalog : QString::number(modelId));
    desc->setText(shown ? shown->description : QString());
    // Kept as the last statement: the box can run events, and nothing touches the form after it.
    if (missingFunction) TellLink(LinkPrompt::AccessoryFunctionMissing, QStringLiteral("Can't find Function"), ui::vbOKOnly, gAppTitle);
}

// ---- Reading ------------------------------------------------------------------------------------

void frmOLWSDets::SetReading(bool reading) {
    reading_ = reading;
    for (QPushButton* b : {cmdUpdate, cmdUpdate2, cmdDone, cmdDone2}) b->setEnabled(!reading);
}

// Scans the device and refreshes the grids: 0 for both tabs, -1 for accessories only, -2 for
// controllers only. Returns false only when the window was destroyed on the way; a failed or
// incomplete scan still returns true and leaves the grids without a rebind.
bool frmOLWSDets::ReadAccessoryDetails(int which) {
    QPointer<frmOLWSDets> self(this);
    LinkAction action(UserAction::AccessoryDetailsReading);  // asked for by the user: a port failure is told for it
    // UpdateDetails has already marked the form as reading when it calls this. In that case the
    // flag and the disabled buttons are left for it to restore.
    const bool outer = !reading_;
    SetReading(true);
    ui::SetMousePointer(ui::vbHourglass);
    QLabel* status = LinkPanel("pnlStatus");
    bool inProgrammingMode = false;
    bool complete = false;
    try {
        // Another exchange (a poll, the main clock) finishes first; the reading never starts half-way
        // into it, and the table is not cleared by a scan whose reads the link would refuse.
        if (gLinkBusy != 0) Link::Instance().WaitFor(5000, [] { return gLinkBusy == 0; });
        MakeLinkReady();
        // The wait above is bounded, so the link may still be busy. Then no command goes out and
        // the scan counts as incomplete.
        if (gLinkBusy == 0 && gLinkDropped == 0 && gTerminalOpen == 0) {
            const QString reply = SendCommand(QStringLiteral(":") + QStringLiteral("spm"));
            inProgrammingMode = true;
            // The reply is first held in a local variable, because the window may have gone while
            // the command was under way.
            if (self) LastReply = reply;
            if (gLinkDropped == 0) {
                LocateAccessories(Link::Instance().SerialPort(), status, which);
                complete = gLinkDropped == 0;
            }
        }
    } catch (const vb::Error& e) {
        LogCommunication(QStringLiteral("Poll Accessories Error -- ") + QString::number(e.Number()));
        complete = false;
    } catch (const std::exception&) {
        LogCommunication(QStringLiteral("Poll Accessories Error -- ") + QStringLiteral("0"));
        complete = false;
    }
    // The one way out: programming mode is left whatever happened, unless the link is gone.
    if (inProgrammingMode && gLinkDropped == 0) {
        if (gLinkBusy != 0) Link::Instance().WaitFor(5000, [] { return gLinkBusy == 0; });
        const QString reply = SendCommand(QStringLiteral(":epm"));
        if (self) LastReply = reply;
    }
    // The status panel and the mouse pointer do not belong to this form, so they are put back
    // before the test for whether the form still exists.
    if (status) {
        SetFlood(status, 0, FloodPercent(status));
        status->setText(QString());
    }
    ui::SetMousePointer(ui::vbDefault);
    if (!self) return false;
    if (outer) SetReading(false);
    if (!complete) return true;
    if (which == 0 || which == -2) {
        // The reset clears the current row without a signal. Setting row 0 afterwards is therefore
        // a real change, and it runs SelectAccessory on the fresh records.
        intfDetsModel->Rebind();
        tdbgridIntfDets->setCurrentIndex(intfDetsModel->index(0, 0));
    }
    // Selecting the row may have shown a message box, during which the window can be closed, so it
    // is tested again before the other grid is touched.
    if (!self) return false;
    if (which == 0 || which == -1) {
        wsDetsModel->Rebind();
        tdbgridWSDets->setCurrentIndex(wsDetsModel->index(0, 0));
    }
    return self != nullptr;
}

// Identifies the device first and scans only if it is the expected interface, and then only for
// the tab whose button was pressed. The form is marked as reading from here on, so the buttons
// also stay disabled during the identification.
void frmOLWSDets::UpdateDetails(int tab) {
    QPointer<frmOLWSDets> self(this);
    LinkAction action(UserAction::AccessoryDetailsUpdate);  // the user's: the identification and the reading
    SetReading(true);
    try {
        if (gLinkBusy != 0) Link::Instance().WaitFor(5000, [] { return gLinkBusy == 0; });
        MakeLinkReady();
        if (!self) return;
        const int kind = IdentifyInterface(Link::Instance().SerialPort(), COMPort, LinkPanel("pnlStatus"));
        if (!self) return;
        if (kind == kDeviceInterface) {
            // False means that the window is gone, so the method leaves without resetting the flag
            // on it.
            if (!ReadAccessoryDetails(tab == 1 ? -2 : -1)) return;
        } else if (gLinkDropped != 0) {
            // The link dropped on the way: that has been told, and it closes this view.
            ui::SetMousePointer(ui::vbDefault);
        } else {
            const QString kpx = tab == 1 ? QStringLiteral("Not able to Locate a KPX at IPAddress ")
                                         : QStringLiteral("Not able to Locate a KPX Box at IPAddress ");
            // Connection type 2 is described by its address and port, and any other type by its
            // COM port number.
            const QString text =
                CommunicationType == 2
                    ? kpx + IPAddress + QStringLiteral(" Port: ") + vb::Str(TelnetPort) +
                          QStringLiteral(". Verify that all hardware connections are secure and powered.")
                    : QStringLiteral("Not able to Locate a KPX Box at COM Port ") + QString::number(COMPort) +
                          QStringLiteral(". Verify that all hardware connections are secure and powered.");
            ui::SetMousePointer(ui::vbDefault);
            TellLink(LinkPrompt::AccessoryUpdateNotice, text, ui::vbOKOnly, gAppTitle);
            if (!self) return;
            ui::SetMousePointer(ui::vbDefault);
        }
    } catch (const vb::Error& e) {
        if (!self) return;
        ui::SetMousePointer(ui::vbDefault);
        TellLink(LinkPrompt::AccessoryUpdateError,
                 (tab == 1 ? QStringLiteral("Update Controllers Error -- ") : QStringLiteral("Update Accessories Error -- ")) +
                     QString::number(e.Number()),
                 ui::vbOKOnly, gAppTitle);
        if (!self) return;
    }
    // Every path on which the window still exists comes through here, whether the scan ran, the
    // link dropped, the device was not found or an error was told. The returns above happen only
    // when the window is gone.
    SetReading(false);
}

void frmOLWSDets::cmdUpdate_Click() { UpdateDetails(0); }
void frmOLWSDets::cmdUpdate2_Click() { UpdateDetails(1); }

// ---- Done, closing ------------------------------------------------------------------------------

void frmOLWSDets::DoneSteps() {
    // An error while closing is ignored, since the handle is replaced right after. The empty
    // handle is what tells the next activation to open the database again.
    if (!gOnlineDB.IsNothing()) {
        try {
            gOnlineDB.Close();
        } catch (const vb::Error&) {
        }
        gOnlineDB = jet::Database();
    }
    // Pending events are handled before hiding, and one of them may destroy the form.
    QPointer<frmOLWSDets> self(this);
    events::DoEvents();
    if (self) Hide();
}

// Done hides the window instead of unloading it, so the catalog and the grids are still there when
// it is shown again. The test also covers calls that do not come through the disabled button.
void frmOLWSDets::cmdDone_Click() {
    if (reading_) return;
    DoneSteps();
}

void frmOLWSDets::Form_QueryUnload(int& cancel, int unloadMode) {
    cancel = 0;  // an unload is never cancelled
    // Closing from the window's own menu runs the same steps as Done before the unload goes on;
    // other kinds of unload skip them.
    if (unloadMode == forms::vbFormControlMenu) DoneSteps();
}

void frmOLWSDets::Form_Unload(int& cancel) {
    cancel = 0;
    // Drops the catalog's contents with the form's unload; Form_Load reads them from the file
    // again.
    catalog_ = online::AccessoryCatalog();
}

// For use inside the form's own handlers, where an immediate unload could destroy the object while
// its method is still running. If the window has gone before the timer fires, nothing happens.
void frmOLWSDets::UnloadLater() {
    QPointer<frmOLWSDets> self(this);
    QTimer::singleShot(0, [self] {
        if (self) forms::Forms::Unload(self.data());
    });
}

void RegisterAccessoryDetailsForm() {
    // A repeated call finds the name taken and leaves the first factory in place.
    if (forms::Forms::IsRegistered(QStringLiteral("frmOLWSDets"))) return;
    forms::Forms::Register(QStringLiteral("frmOLWSDets"), [] { return new frmOLWSDets(); });
}

namespace {
// The comma expression runs the registration for its effect and gives the constant its value, so
// the form's name is known without a call from elsewhere.
[[maybe_unused]] const bool kAccessoryDetailsRegistered = (RegisterAccessoryDetailsForm(), true);
}  // namespace
