/*
 * Runs the window that gives accessories and controllers a model, a function and the units or
 * zones they act on. Each of its two pages pairs an accessory grid with a button grid, and both
 * button grids read the single data control dataButtons, which is pointed at the buttons of the
 * current accessory. Picking a model or function first brings the button rows in line and then
 * shows them. Form_Activate reads the units and zones that drawing and toggling depend on. Edits
 * mark the project unsaved, while guard flags keep the window's own list fills and row moves from
 * passing as user choices.
 */
#include "accessories/frmRemotes1.h"

#include "app/GenericSupport.h"

#include "accessories/frmRLZones.h"
#include "app/GenericSupport.h"
#include "app/Globals.h"
#include "app/Strings.h"
#include "platform/events.h"
#include "platform/ui.h"
#include "platform/vb.h"
#include "project/EditorGlobals.h"
#include "project/FieldRanges.h"
#include "project/ProjectGlobals.h"

#include <QComboBox>
#include <QFile>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace accessories;

namespace {

// A cell's number; Null and text that is no number count as 0 (drawing must never throw).
int N(const QVariant& v) {
    bool ok = false;
    const int i = v.toInt(&ok);
    return ok ? i : 0;
}

// Used for an accessory row whose model is 0, so that the button grid does not go on showing the
// rows of the accessory looked at before.
const QString kNoButtonsSql = QStringLiteral("SELECT * FROM Buttons WHERE AccessoryID = 0  ORDER BY Button");
// The two queries split the accessories by address, below 16 for the first page and above 16 for
// the second. Address 16 is in neither grid; the first page shows it as the fixed row of read-only
// boxes in pnlPRG.
const QString kRemotesSql = QStringLiteral("SELECT * FROM Accessories WHERE Address <16 ORDER BY Address");
const QString kInterfacesSql = QStringLiteral("SELECT * FROM Accessories WHERE Address >16 ORDER BY Address");
constexpr int kHelpAccessories = 630;
constexpr int kHelpControllers = 1180;

// The model pictures: cells of 40 x 45 pixels of the strip beside the program.
QPixmap ModelPicture(int cell) {
    // The strip is loaded at the first call and kept. The tried flag is set before the load, so a
    // missing or unreadable file costs one attempt and then yields empty pictures for the rest of
    // the run.
    static QPixmap strip;
    static bool tried = false;
    if (!tried) {
        tried = true;
        const QString path = AppFile(QStringLiteral("models.png"));
        if (QFile::exists(path)) strip.load(path);
    }
    // The cell must lie wholly inside the strip: cell 3 covers pixels 120 to 159 and so needs a
    // width of at least 160. Otherwise the caller gets a null pixmap, which clears the label.
    if (strip.isNull() || cell < 0 || (cell + 1) * 40 > strip.width()) return QPixmap();
    return strip.copy(cell * 40, 0, 40, 45);
}

// The unit cells' two pictures (21 x 20): no assignment, assignment.
QPixmap UnitPicture(bool on) {
    QPixmap pm(21, 20);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(64, 64, 64), 1));
    p.setBrush(on ? QColor(0, 160, 0) : QColor(255, 255, 255));
    p.drawRoundedRect(QRectF(3.5, 3.5, 14, 13), 2, 2);
    if (on) {
        p.setPen(QPen(Qt::white, 2));
        p.drawLine(QPointF(6.5, 10), QPointF(9.5, 13.5));
        p.drawLine(QPointF(9.5, 13.5), QPointF(15, 6.5));
    }
    p.end();
    return pm;
}

QLabel* MakeLabel(QWidget* parent, const QString& name) {
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    return l;
}

std::vector<GridModel::Column> AccessoryColumns() {
    return {{QStringLiteral("Type"), QStringLiteral("Model"), false},
            {QStringLiteral("Address"), QStringLiteral("Address"), true},
            {QStringLiteral("Function"), QStringLiteral("Function"), true},  // chosen through the floating list
            {QStringLiteral("Name"), QStringLiteral("Description"), false}};
}

// Column positions carry meaning throughout the window: column 0 is the button, column n from 1 to
// 8 is unit address n and field IDn, and the relay grid adds 9 for the control unit and 10 for the
// zone. The last two have no field name, because their values are decoded from the eight bytes.
// Moving a column would break the index tests in the handlers.
std::vector<GridModel::Column> ButtonColumns(const QString& first, bool relay) {
    std::vector<GridModel::Column> cols = {{QStringLiteral("Button"), first, true}};
    for (int i = 1; i <= 8; ++i) cols.push_back({QStringLiteral("ID%1").arg(i), QStringLiteral("A%1").arg(i), true});
    if (relay) {
        cols.push_back({QString(), QStringLiteral("Control Unit"), false});
        cols.push_back({QString(), QStringLiteral("Zone"), true});  // chosen through Cmbzones
    }
    return cols;
}

}  // namespace

// ---- GridView ---------------------------------------------------------------------------------

namespace accessories {

GridView::GridView(const QString& name, QWidget* parent) : QTableView(parent) {
    setObjectName(name);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                    QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(22);
    horizontalHeader()->setSectionsMovable(false);
    horizontalHeader()->setHighlightSections(false);
    setCornerButtonEnabled(false);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &GridView::scrolled);
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, &GridView::scrolled);
}

bool GridView::HasOpenEditor() const { return state() == QAbstractItemView::EditingState; }

// Stores what is being typed without waiting for the focus to move. commitData hands the text to
// the delegate, which writes it into the model; the editor is closed afterwards. Without an open
// editor nothing happens.
void GridView::CommitEditor() {
    if (!HasOpenEditor()) return;
    if (QWidget* editor = indexWidget(currentIndex())) {
        commitData(editor);
        // The write may have read the model again, and the view then took its editors down itself.
        if (indexWidget(currentIndex()) == editor) closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

void GridView::mousePressEvent(QMouseEvent* event) {
    const QModelIndex at = indexAt(event->position().toPoint());
    // Must be worked out before the base class handles the press, because that call moves the
    // current cell. A press on another cell changes the current index and reaches the window as
    // currentChanged; a press on the cell that is already current changes nothing and needs this
    // signal. Thus one click toggles a unit cell once, not twice.
    const bool onCurrent = at.isValid() && at == currentIndex();
    QTableView::mousePressEvent(event);
    if (onCurrent && event->button() == Qt::LeftButton) emit currentCellClicked();
}

void GridView::keyPressEvent(QKeyEvent* event) {
    if (!HasOpenEditor()) {
        const int c = currentIndex().column();
        // Space takes the place of a click on the current unit cell and goes no further, so it
        // cannot also open an editor. The unitColumns property is set by the window on the two
        // button grids only; the accessory grids treat Space as ordinary typing.
        if (event->key() == Qt::Key_Space && property("unitColumns").toBool() && c >= 1 && c <= 8) {
            emit spacePressed();
            return;
        }
        // Any other key in a unit cell types nothing.
        if (property("unitColumns").toBool() && c >= 1 && c <= 8 && !event->text().isEmpty() &&
            event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter && event->key() != Qt::Key_Tab)
            return;
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) emit enterPressed();
    }
    // Arrow keys carry no text and so get here even from a unit cell, as do Enter and Tab. Keys
    // that arrive while an editor is open also take this way unchanged.
    QTableView::keyPressEvent(event);
}

}  // namespace accessories

// ---- The window -------------------------------------------------------------------------------

frmRemotes1::frmRemotes1() : forms::Form(QStringLiteral("frmRemotes1"), true) {
    SetHelpContextID(kHelpAccessories);
    // The data controls must exist before BuildControls, which builds the grid models on them and
    // connects to their refreshed signals.
    AllUnits = new jet::DataControl(QStringLiteral("AllUnits"), this);
    AllRemotes = new jet::DataControl(QStringLiteral("AllRemotes"), this);
    AllInterfaces = new jet::DataControl(QStringLiteral("AllInterfaces"), this);
    dataButtons = new jet::DataControl(QStringLiteral("dataButtons"), this);
    AllUnits->SetRecordSource(QStringLiteral("UnitsInSystem"));
    AllUnits->SetRecordsetType(jet::dbOpenSnapshot);
    AllRemotes->SetRecordSource(kRemotesSql);
    AllInterfaces->SetRecordSource(kInterfacesSql);
    // Only a starting value: PointButtonsAt replaces it with the query for one accessory as soon
    // as a row is shown.
    dataButtons->SetRecordSource(QStringLiteral("buttons"));
    pictureOff_ = UnitPicture(false);
    pictureOn_ = UnitPicture(true);
    BuildControls();
}

void frmRemotes1::BuildControls() {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(4, 4, 4, 4);
    SSTab1 = new QTabWidget(this);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    SSTab1->setAccessibleName(QStringLiteral("Pages"));
    outer->addWidget(SSTab1);

    // Accessories page.
    auto* page0 = new QWidget;
    auto* g0 = new QGridLayout(page0);
    lblHead[0] = MakeLabel(page0, QStringLiteral("lblHead_0"));
    lblHead[1] = MakeLabel(page0, QStringLiteral("lblHead_1"));
    tdbgridRemotes = new GridView(QStringLiteral("tdbgridRemotes"), page0);
    tdbGridButtons = new GridView(QStringLiteral("tdbGridButtons"), page0);
    tdbgridRemotes->setAccessibleName(QStringLiteral("Accessories"));
    tdbGridButtons->setAccessibleName(QStringLiteral("Buttons"));
    pnlPRG = new QFrame(page0);
    pnlPRG->setObjectName(QStringLiteral("pnlPRG"));
    pnlPRG->setFrameShape(QFrame::StyledPanel);
    auto* prg = new QHBoxLayout(pnlPRG);
    prg->setContentsMargins(1, 1, 1, 1);
    prg->setSpacing(0);
    const char* prgTexts[4] = {"    16", "QTV-KPX", "Programming Interface", "RS232 Programming Interface"};
    // These widths match those of the accessory grid columns set further down. In the order of
    // prgOrder the boxes are 2593, 1376, 3519 and 4048 wide, the same as Model, Address, Function
    // and Description, so a change to one set needs the same change to the other.
    const int prgTwips[4] = {1376, 2593, 3519, 4048};
    const int prgOrder[4] = {1, 0, 2, 3};  // laid out under Model, Address, Function, Description
    for (int i = 0; i < 4; ++i) {
        txtPRG[i] = new QLineEdit(QLatin1String(prgTexts[i]), pnlPRG);
        txtPRG[i]->setObjectName(QStringLiteral("txtPRG_%1").arg(i));
        txtPRG[i]->setReadOnly(true);
        txtPRG[i]->setFocusPolicy(Qt::NoFocus);
        txtPRG[i]->setFixedWidth(TwipsToPixels(prgTwips[i]));
    }
    for (int i : prgOrder) prg->addWidget(txtPRG[i]);
    prg->addStretch();
    SSPanel1 = new QFrame(page0);
    SSPanel1->setObjectName(QStringLiteral("SSPanel1"));
    SSPanel1->setFrameShape(QFrame::StyledPanel);
    SSPanel1->setMinimumWidth(200);
    auto* p1 = new QVBoxLayout(SSPanel1);
    Image1 = MakeLabel(SSPanel1, QStringLiteral("Image1"));
    Image1->setFixedSize(40, 45);
    lblModel = MakeLabel(SSPanel1, QStringLiteral("lblModel"));
    QFont bold = lblModel->font();
    bold.setBold(true);
    lblModel->setFont(bold);
    lblDesc = MakeLabel(SSPanel1, QStringLiteral("lblDesc"));
    lblFunction = MakeLabel(SSPanel1, QStringLiteral("lblFunction"));
    p1->addWidget(Image1);
    p1->addWidget(lblModel);
    p1->addWidget(lblDesc);
    p1->addWidget(lblFunction);
    p1->addStretch();
    pnlHead = new QFrame(page0);
    pnlHead->setObjectName(QStringLiteral("pnlHead"));
    pnlHead->setFrameShape(QFrame::StyledPanel);
    auto* ph = new QHBoxLayout(pnlHead);
    // The label is not kept in a member. Form_Load reaches it as the first QLabel found under
    // pnlHead, so another label added here could receive the text instead.
    ph->addWidget(MakeLabel(pnlHead, QStringLiteral("lblRaiseLower")));
    pnlHead->hide();
    cmdDone = new QPushButton(page0);
    cmdDone->setObjectName(QStringLiteral("cmdDone"));
    g0->addWidget(lblHead[0], 0, 0, 1, 2);
    g0->addWidget(tdbgridRemotes, 1, 0);
    g0->addWidget(SSPanel1, 1, 1, 2, 1);
    g0->addWidget(pnlPRG, 2, 0);
    g0->addWidget(lblHead[1], 3, 0, 1, 2);
    g0->addWidget(pnlHead, 4, 0, 1, 2);
    g0->addWidget(tdbGridButtons, 5, 0, 1, 2);
    g0->addWidget(cmdDone, 6, 1, Qt::AlignRight);
    g0->setRowStretch(1, 3);
    g0->setRowStretch(5, 2);
    SSTab1->addTab(page0, QStringLiteral("Accessories"));

    // Controllers page.
    auto* page1 = new QWidget;
    auto* g1 = new QGridLayout(page1);
    lblHead2[0] = MakeLabel(page1, QStringLiteral("lblHead2_0"));
    lblHead2[1] = MakeLabel(page1, QStringLiteral("lblHead2_1"));
    tdbgridInterface = new GridView(QStringLiteral("tdbgridInterface"), page1);
    tdbgridIntfButtons = new GridView(QStringLiteral("tdbgridIntfButtons"), page1);
    tdbgridInterface->setAccessibleName(QStringLiteral("Controllers"));
    tdbgridIntfButtons->setAccessibleName(QStringLiteral("Controller Buttons"));
    SSPanel2 = new QFrame(page1);
    SSPanel2->setObjectName(QStringLiteral("SSPanel2"));
    SSPanel2->setFrameShape(QFrame::StyledPanel);
    SSPanel2->setMinimumWidth(200);
    auto* p2 = new QVBoxLayout(SSPanel2);
    ImageIntf = MakeLabel(SSPanel2, QStringLiteral("ImageIntf"));
    ImageIntf->setFixedSize(40, 45);
    lblModel2 = MakeLabel(SSPanel2, QStringLiteral("lblModel2"));
    lblModel2->setFont(bold);
    lblDesc2 = MakeLabel(SSPanel2, QStringLiteral("lblDesc2"));
    lblFunction2 = MakeLabel(SSPanel2, QStringLiteral("lblFunction2"));
    p2->addWidget(ImageIntf);
    p2->addWidget(lblModel2);
    p2->addWidget(lblDesc2);
    p2->addWidget(lblFunction2);
    p2->addStretch();
    cmdDone2 = new QPushButton(page1);
    cmdDone2->setObjectName(QStringLiteral("cmdDone2"));
    g1->addWidget(lblHead2[0], 0, 0, 1, 2);
    g1->addWidget(tdbgridInterface, 1, 0);
    g1->addWidget(SSPanel2, 1, 1);
    g1->addWidget(lblHead2[1], 2, 0, 1, 2);
    g1->addWidget(tdbgridIntfButtons, 3, 0, 1, 2);
    g1->addWidget(cmdDone2, 4, 1, Qt::AlignRight);
    g1->setRowStretch(1, 3);
    g1->setRowStretch(3, 2);
    SSTab1->addTab(page1, QStringLiteral("Controllers"));

    // The floating lists over the Function and Zone cells.
    cmbFunction = new QComboBox(tdbgridRemotes->viewport());
    cmbFunction->setObjectName(QStringLiteral("cmbFunction"));
    cmbFunction->hide();
    cmbIntFunction = new QComboBox(tdbgridInterface->viewport());
    cmbIntFunction->setObjectName(QStringLiteral("cmbIntFunction"));
    cmbIntFunction->hide();
    Cmbzones = new QComboBox(tdbgridIntfButtons->viewport());
    Cmbzones->setObjectName(QStringLiteral("Cmbzones"));
    Cmbzones->hide();

    // Models and delegates.
    remotes_ = new GridModel(AllRemotes, AccessoryColumns(), this);
    interfaces_ = new GridModel(AllInterfaces, AccessoryColumns(), this);
    // Both models read dataButtons, so only one accessory's buttons can be loaded at a time. Code
    // that acts for a page must therefore first make sure that the control points at an accessory
    // of that page; RebindPage sees to it when the tab changes.
    buttons_ = new GridModel(dataButtons, ButtonColumns(QStringLiteral("Button"), false), this);
    relays_ = new GridModel(dataButtons, ButtonColumns(QStringLiteral("Relays"), true), this);
    remotes_->format = [this](int r, int c, const QVariant& v, int role) { return FormatCell(Kind::Remote, r, c, v, role); };
    interfaces_->format = [this](int r, int c, const QVariant& v, int role) { return FormatCell(Kind::Interface, r, c, v, role); };
    buttons_->format = [this](int r, int c, const QVariant& v, int role) { return FormatButtonCell(false, r, c, v, role); };
    relays_->format = [this](int r, int c, const QVariant& v, int role) { return FormatButtonCell(true, r, c, v, role); };
    // The models go in before any handler is connected, because setModel gives a view a new
    // selection model, and connections made to the earlier one would no longer be heard.
    tdbgridRemotes->setModel(remotes_);
    tdbgridInterface->setModel(interfaces_);
    tdbGridButtons->setModel(buttons_);
    tdbgridIntfButtons->setModel(relays_);
    remoteModelList_ = new ValueListDelegate(this);
    interfaceModelList_ = new ValueListDelegate(this);
    controlUnitList_ = new ValueListDelegate(this);
    tdbgridRemotes->setItemDelegateForColumn(0, remoteModelList_);
    tdbgridInterface->setItemDelegateForColumn(0, interfaceModelList_);
    tdbgridRemotes->setItemDelegateForColumn(3, new TextDelegate(32, this));
    tdbgridInterface->setItemDelegateForColumn(3, new TextDelegate(32, this));
    tdbgridIntfButtons->setItemDelegateForColumn(9, controlUnitList_);
    auto* pictures = new PictureDelegate(this);
    for (int c = 1; c <= 8; ++c) {
        tdbGridButtons->setItemDelegateForColumn(c, pictures);
        tdbgridIntfButtons->setItemDelegateForColumn(c, pictures);
    }
    // The button column takes the width of its longest text (group names are long).
    for (GridView* g : {tdbGridButtons, tdbgridIntfButtons})
        connect(g->model(), &QAbstractItemModel::modelReset, g, [this, g] { FitButtonColumn(g); });
    const int widths[4] = {2593, 1376, 3519, 4048};
    for (int c = 0; c < 4; ++c) {
        tdbgridRemotes->setColumnWidth(c, TwipsToPixels(widths[c]));
        tdbgridInterface->setColumnWidth(c, TwipsToPixels(widths[c]));
    }
    // The accessory grids show their four columns whole.
    const int gridWidth = TwipsToPixels(widths[0] + widths[1] + widths[2] + widths[3]) + 24;
    tdbgridRemotes->setMinimumWidth(gridWidth);
    tdbgridInterface->setMinimumWidth(gridWidth);
    tdbGridButtons->setColumnWidth(0, TwipsToPixels(1138));
    tdbgridIntfButtons->setColumnWidth(0, TwipsToPixels(1138));
    for (int c = 1; c <= 8; ++c) {
        tdbGridButtons->setColumnWidth(c, TwipsToPixels(500));
        tdbgridIntfButtons->setColumnWidth(c, TwipsToPixels(873));
    }
    tdbgridIntfButtons->setColumnWidth(9, TwipsToPixels(3387));
    tdbgridIntfButtons->setColumnWidth(10, TwipsToPixels(3387));
    Cmbzones->setFixedWidth(TwipsToPixels(3387));
    cmbFunction->setFixedWidth(TwipsToPixels(3519));
    cmbIntFunction->setFixedWidth(TwipsToPixels(3519));

    // GridView::keyPressEvent looks for this property by name. Without it Space would not toggle a
    // unit cell, and typed characters would reach the view's edit triggers.
    tdbGridButtons->setProperty("unitColumns", true);
    tdbgridIntfButtons->setProperty("unitColumns", true);
    // The zone list goes away when the user leaves it (not when its own list drops down), and the
    // floating lists, which write at each change, take no wheel turned over them while the user is
    // elsewhere (scrolling past one must not choose).
    for (QComboBox* list : {cmbFunction, cmbIntFunction, Cmbzones}) {
        list->setFocusPolicy(Qt::StrongFocus);
        list->installEventFilter(this);
    }

    // Events.
    ConnectGrid(tdbgridRemotes, &frmRemotes1::tdbgridRemotes_RowColChange);
    ConnectGrid(tdbgridInterface, &frmRemotes1::tdbgridInterface_RowColChange);
    ConnectGrid(tdbGridButtons, &frmRemotes1::tdbGridButtons_RowColChange);
    ConnectGrid(tdbgridIntfButtons, &frmRemotes1::tdbgridIntfButtons_RowColChange);
    // A new model changes which functions and buttons exist, so the list, panel and button rows
    // are built again, but only when the edited row is still the current one, since that work
    // reads the current row.
    connect(remotes_, &GridModel::afterColUpdate, this, [this](int row, int col) {
        gSaved = vb::False;
        if (col == 0 && row == CurrentRow(tdbgridRemotes)) tdbgridRemotes_ComboSelect(0);
    });
    // Passing true says that the model really changed, which makes the handler put the function
    // back to the first one of the new model.
    connect(interfaces_, &GridModel::afterColUpdate, this, [this](int row, int col) {
        gSaved = vb::False;
        if (col == 0 && row == CurrentRow(tdbgridInterface)) tdbgridInterface_ButtonClick(0, true);
    });
    connect(buttons_, &GridModel::afterColUpdate, this, [](int, int) { gSaved = vb::False; });
    connect(relays_, &GridModel::afterColUpdate, this, [this](int row, int col) {
        // Column 9 is not a stored field, so an edit there does not mark the project unsaved by
        // itself. The handler turns the unit into bytes, and WriteBytes sets the mark if the
        // stored row really changes.
        if (col == 9) {
            if (row == CurrentRow(tdbgridIntfButtons)) tdbgridIntfButtons_ComboSelect(9);
        } else {
            gSaved = vb::False;
        }
    });
    connect(tdbgridRemotes, &GridView::enterPressed, this, [this] {
        if (CurrentCol(tdbgridRemotes) == 0) tdbgridRemotes_ComboSelect(1);
    });
    connect(tdbgridInterface, &GridView::enterPressed, this, [this] {
        if (CurrentCol(tdbgridInterface) == 0) tdbgridInterface_ButtonClick(0);
    });
    connect(tdbgridIntfButtons, &GridView::enterPressed, this, [this] {
        if (CurrentCol(tdbgridIntfButtons) == 9) tdbgridIntfButtons_ComboSelect(9);
    });
    // Serves a click or Space on the cell that is already current. Moves to another cell come
    // through the RowColChange handlers instead, and both ways end in the same toggle.
    auto unitCellTouched = [this](GridView* grid) {
        const int c = CurrentCol(grid);
        if (c < 1 || c > 8) return;
        if (grid == tdbGridButtons) ToggleTalkTo();
        else SetRelayZone();
    };
    connect(tdbGridButtons, &GridView::currentCellClicked, this, [=, this] { unitCellTouched(tdbGridButtons); });
    connect(tdbGridButtons, &GridView::spacePressed, this, [=, this] { unitCellTouched(tdbGridButtons); });
    connect(tdbgridIntfButtons, &GridView::currentCellClicked, this, [=, this] { unitCellTouched(tdbgridIntfButtons); });
    connect(tdbgridIntfButtons, &GridView::spacePressed, this, [=, this] { unitCellTouched(tdbgridIntfButtons); });
    // PlaceCombo puts a list over its cell once and does not follow it, so any scrolling hides the
    // list before it can lie over the wrong row.
    connect(tdbgridRemotes, &GridView::scrolled, cmbFunction, &QWidget::hide);
    connect(tdbgridInterface, &GridView::scrolled, cmbIntFunction, &QWidget::hide);
    connect(tdbgridIntfButtons, &GridView::scrolled, Cmbzones, &QWidget::hide);
    connect(cmbFunction, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int) { cmbFunction_Click(); });
    connect(cmbIntFunction, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int) { cmbIntFunction_Click(); });
    connect(Cmbzones, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int) { Cmbzones_Click(); });
    connect(cmdDone, &QPushButton::clicked, this, &frmRemotes1::cmdDone_Click);
    connect(cmdDone2, &QPushButton::clicked, this, &frmRemotes1::cmdDone2_Click);
    // The argument stands for the page just left, which with two pages is 1 minus the new one. The
    // handler reads the current page itself and ignores it.
    connect(SSTab1, &QTabWidget::currentChanged, this, [this](int page) { SSTab1_Click(1 - page); });
    // Each accessory grid remembers the address of the row it shows; a refresh from outside (a save
    // with the window open) comes back to it by that address, which is unique.
    for (GridView* grid : {tdbgridRemotes, tdbgridInterface}) {
        connect(grid->selectionModel(), &QItemSelectionModel::currentChanged, this, [this, grid](const QModelIndex& current) {
            // An invalid index leaves the remembered address alone. It is still needed when a
            // refresh has emptied the grid's current cell and backOnRow has to find the row again.
            if (!current.isValid()) return;
            GridModel* model = grid == tdbgridRemotes ? remotes_ : interfaces_;
            (grid == tdbgridRemotes ? shownRemoteAddress_ : shownInterfaceAddress_) =
                N(model->Stored(current.row(), QStringLiteral("Address")));
        });
    }
    // Puts a grid back on its accessory after a refresh that came from elsewhere. The remembered
    // address is looked up first, or gCurrentAccessoryAddress if none was shown yet; an address
    // that has gone leads to row 0. Refreshes made under rebinding_ are left alone, because their
    // caller restores the row itself.
    auto backOnRow = [this](Kind kind) {
        if (rebinding_) return;
        GridView* grid = kind == Kind::Remote ? tdbgridRemotes : tdbgridInterface;
        GridModel* model = kind == Kind::Remote ? remotes_ : interfaces_;
        const int shown = kind == Kind::Remote ? shownRemoteAddress_ : shownInterfaceAddress_;
        int row = model->RowOf(QStringLiteral("Address"), shown > 0 ? shown : gCurrentAccessoryAddress);
        if (row < 0) row = 0;
        if (model->rowCount() == 0) return;
        rebinding_ = true;
        grid->setCurrentIndex(model->index(row, 1));
        rebinding_ = false;
        // True only for the grid on the visible page: the remotes with tab 0, or the interfaces
        // with tab 1. The hidden page must not run its handler here, since that would point the
        // shared button data at its own accessory.
        if ((kind == Kind::Remote) == (SSTab1->currentIndex() == 0)) {
            if (kind == Kind::Remote) tdbgridRemotes_RowColChange(-1, -1);
            else tdbgridInterface_RowColChange(-1, -1);
        }
    };
    connect(AllRemotes, &jet::DataControl::refreshed, this, [=, this] { backOnRow(Kind::Remote); });
    connect(AllInterfaces, &jet::DataControl::refreshed, this, [=, this] { backOnRow(Kind::Interface); });
    resize(1010, 640);
}

bool frmRemotes1::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Wheel && (watched == cmbFunction || watched == cmbIntFunction || watched == Cmbzones) &&
        !static_cast<QWidget*>(watched)->hasFocus()) {
        // The event is kept from the list but marked as not accepted, so it can pass on to the
        // parent and scroll the grid underneath.
        event->ignore();
        return true;
    }
    if (watched == Cmbzones && event->type() == QEvent::FocusOut) {
        auto* focus = static_cast<QFocusEvent*>(event);
        if (focus->reason() != Qt::PopupFocusReason) Cmbzones->hide();
    }
    return forms::Form::eventFilter(watched, event);
}

// Turns a change of the current cell into a call with the previous row and column, or -1 for each
// when there was none. Nothing is called while rebinding_ is set. The window also calls the
// handlers directly with -1, -1, which makes them treat the row as a newly entered record and load
// everything for it.
void frmRemotes1::ConnectGrid(GridView* view, void (frmRemotes1::*handler)(int, int)) {
    connect(view->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this, handler](const QModelIndex& current, const QModelIndex& previous) {
                if (rebinding_ || !current.isValid()) return;
                (this->*handler)(previous.isValid() ? previous.row() : -1, previous.isValid() ? previous.column() : -1);
            });
}

int frmRemotes1::CurrentRow(GridView* grid) const {
    const QModelIndex i = grid->currentIndex();
    return i.isValid() ? i.row() : -1;
}

int frmRemotes1::CurrentCol(GridView* grid) const {
    const QModelIndex i = grid->currentIndex();
    return i.isValid() ? i.column() : -1;
}

// ---- Load, activation, commits ----------------------------------------------------------------

void frmRemotes1::Form_Load() {
    SSTab1->setCurrentIndex(0);
    SetCaption(RS(40, "Accessory Controls in this System"));
    lblHead[0]->setText(RS(46, "Select the Accessory Controls and functions for your system."));
    lblHead[1]->setText(RS(47, "Check the addresses of all units you want each Accessory Control to \"talk to\"."));
    // The search has no name to go by and takes the panel's label, so the panel has to be built
    // before this runs.
    pnlHead->findChild<QLabel*>()->setText(RS(48, "Add individual zones to Raise/Lower by clicking on the Control Unit address."));
    remotes_->SetCaption(1, RS(41, "Address"));
    remotes_->SetCaption(0, RS(42, "Model"));
    remotes_->SetCaption(2, RS(43, "Function"));
    remotes_->SetCaption(3, RS(44, "Description"));
    buttons_->SetCaption(0, RS(45, "Button"));
    cmdDone->setText(RS(901, "&Done"));
    lblHead2[0]->setText(RS(1033, "Select Window Treatment Controllers and functions for your system."));
    lblHead2[1]->setText(RS(1034, "Select the zone that you want each Interface to control."));
    // Copies the headings from the first page, so it has to follow the four SetCaption calls on
    // remotes_.
    for (int c = 0; c < 4; ++c) interfaces_->SetCaption(c, remotes_->Caption(c));
    cmdDone2->setText(RS(901, "&Done"));
    SetHelpContextID(kHelpAccessories);
    SSTab1->setProperty("HelpContextID", kHelpAccessories);

    try {
        // Everything below draws on the catalog: the two model lists and the check for functions.
        // After a failed load the window still opens, with whatever the catalog then offers.
        catalog_.Load(gProjectDB);
    } catch (const vb::Error& e) {
        ui::MsgBox(e.Description(), ui::vbOKOnly + ui::vbExclamation, gAppTitle);
    }
    remoteModelList_->items.clear();
    // Each entry pairs the stored model id with the catalog text shown for it, so the cell keeps a
    // number while the user picks a name.
    for (const ModelInfo& m : catalog_.Offered(Kind::Remote)) remoteModelList_->items.emplace_back(m.id, m.catalog);
    interfaceModelList_->items.clear();
    for (const ModelInfo& m : catalog_.Offered(Kind::Interface)) interfaceModelList_->items.emplace_back(m.id, m.catalog);
    if (catalog_.AllFunctions().empty()) ui::MsgBox(QStringLiteral("No Functions!"), ui::vbExclamation, gAppTitle);

    // The address reads as a row heading.
    for (GridView* g : {tdbgridRemotes, tdbgridInterface}) g->setStyleSheet(QString());
}

// Runs at each return to the window, not just the first, and reads again what may have changed
// meanwhile: units, accessories, zones and the lists made from them. The order matters. Units come
// first because cells are drawn from them, the column rules follow the refreshed AllUnits, and the
// row handler comes last because it uses all of this. A failed read is told or replaced by a
// fallback, and the rest still runs.
void frmRemotes1::Form_Activate() {
    gActiveForm = QStringLiteral("frmRemotes1");
    mSQL = AccessoryUnitsSql();
    try {
        gUnitCatalogRS = gProjectDB.OpenRecordset(mSQL, jet::dbOpenSnapshot);
        // units_ decides what a click on a unit column does and how it is drawn, while
        // columnSlots_, read below from AllUnits, decides the headings, widths and hidden columns.
        // If AllUnits cannot be read, columnSlots_ takes over the values of units_.
        units_ = ReadUnitSlots(gUnitCatalogRS);
    } catch (const vb::Error& e) {
        units_ = UnitSlots{};
        ui::MsgBox(e.Description(), ui::vbOKOnly + ui::vbExclamation, gAppTitle);
    }

    const int remoteRow = std::max(CurrentRow(tdbgridRemotes), 0);
    const int interfaceRow = std::max(CurrentRow(tdbgridInterface), 0);
    // While this is set, neither the refreshes nor the setCurrentIndex calls below start a row
    // handler. The handler then runs once at the end, with units, zones and columns all up to
    // date.
    rebinding_ = true;
    for (jet::DataControl* dc : {AllUnits, AllRemotes, AllInterfaces}) {
        if (dc == AllRemotes) dc->SetRecordSource(kRemotesSql);
        if (dc == AllInterfaces) dc->SetRecordSource(kInterfacesSql);
        try {
            if (!dc->DatabaseName().isEmpty()) dc->Refresh();
        } catch (const vb::Error& e) {
            ui::MsgBox(e.Description(), ui::vbOKOnly + ui::vbExclamation, gAppTitle);
        }
        if (dc != AllUnits) events::DoEvents();
    }
    try {
        columnSlots_ = AllUnits->Recordset().IsNothing() ? units_ : ReadUnitSlots(AllUnits->Recordset());
    } catch (const vb::Error&) {
        columnSlots_ = units_;
    }
    // The row is kept by its number and held inside the new count: with row 5 remembered and four
    // rows left, min(5, 3) selects row 3. Column 1 is chosen so that no floating list opens.
    if (remotes_->rowCount() > 0)
        tdbgridRemotes->setCurrentIndex(remotes_->index(std::min(remoteRow, remotes_->rowCount() - 1), 1));
    if (interfaces_->rowCount() > 0)
        tdbgridInterface->setCurrentIndex(interfaces_->index(std::min(interfaceRow, interfaces_->rowCount() - 1), 1));
    rebinding_ = false;
    // Has to wait until columnSlots_ has been filled above, since headings, widths and hidden
    // columns come from it.
    ApplyUnitColumns();

    // Every zone of the project, for the Zone column and the relay cells.
    zones_.clear();
    zoneTexts_.clear();
    // Id 0 stands for no zone and gets a text of its own, because RelayCell returns 0 for a relay
    // that is not tied to one.
    zoneTexts_.insert(0, QStringLiteral("----"));
    try {
        jet::Recordset rs = gProjectDB.OpenRecordset(QStringLiteral("SELECT * FROM Zones ORDER BY Zone"), jet::dbOpenSnapshot);
        while (!rs.AtEOF()) {
            ZoneRow z{N(rs.Value(QStringLiteral("ID"))), N(rs.Value(QStringLiteral("UnitID"))),
                      N(rs.Value(QStringLiteral("Zone"))), vb::NzStr(rs.Value(QStringLiteral("Name")))};
            zones_.push_back(z);
            // Keyed by the row's ID and not by its zone number, which can occur again in another
            // unit. Zone 3 named Den becomes "3) Den".
            zoneTexts_.insert(z.id, QString::number(z.zone) + QStringLiteral(") ") + z.name);
            rs.MoveNext();
        }
        rs.Close();
    } catch (const vb::Error&) {
    }
    // Said once per opening, not at every return to the window.
    if (zones_.empty() && !zonesWarned_) {
        zonesWarned_ = true;
        ui::MsgBox(QStringLiteral("No Zones!"), ui::vbExclamation, gAppTitle);
    }

    controlUnitList_->items.clear();
    controlUnitList_->items.emplace_back(0, QStringLiteral("----"));
    for (int id = 1; id <= 8; ++id) {
        // The slots are indexed by unit address, 1 to 8. An address that was not found or has type
        // 0 or less is not offered, though a relay still tied to it shows the bare number.
        const UnitSlot& u = units_[size_t(id)];
        if (u.found && u.type > 0) controlUnitList_->items.emplace_back(id, ControlUnitText(id, u.type, u.name));
    }
    const int help = SSTab1->currentIndex() == 0 ? kHelpAccessories : kHelpControllers;
    SSTab1->setProperty("HelpContextID", help);
    SetHelpContextID(help);
    // These remember what each floating list was last filled for. Model 0 and unit 0 are real
    // values, so -1 is used to match nothing and force a refill with the data just read.
    remoteListModel_ = interfaceListModel_ = zoneComboUnit_ = -1;

    // Just the visible page is brought up to date, because its handler claims the shared button
    // data. The other page gets its turn in RebindPage when the user changes tabs.
    if (SSTab1->currentIndex() == 0) tdbgridRemotes_RowColChange(-1, -1);
    else tdbgridInterface_RowColChange(-1, -1);
}

// Sets headings, widths and visibility of columns 1 to 8 in both button grids from the rule for
// each address. In the relay grid a column that the rule allows is still hidden unless the current
// interface model is the one that works with unit columns. RelayLayout applies the same condition
// when the model changes.
void frmRemotes1::ApplyUnitColumns() {
    for (GridView* grid : {tdbGridButtons, tdbgridIntfButtons}) {
        const bool relay = grid == tdbgridIntfButtons;
        GridModel* model = relay ? relays_ : buttons_;
        for (int c = 1; c <= 8; ++c) {
            const UnitColumn rule = UnitColumnRule(columnSlots_[size_t(c)]);
            if (rule.hidden) {
                grid->setColumnHidden(c, true);
                continue;
            }
            if (rule.setCaption) {
                model->SetCaption(c, rule.caption);
                // The width in twips is turned into pixels and held at 24 or more, so that the
                // unit cell's picture, 21 pixels wide, still fits.
                grid->setColumnWidth(c, std::max(TwipsToPixels(rule.widthTwips), 24));
            }
            grid->setColumnHidden(c, relay && relayModel_ != UnitColumnInterfaceModel);
        }
    }
}

// Gives a column's width in twips, or 0 when it is hidden. Where the rule sets a width, that value
// is returned even if ApplyUnitColumns widened the column to its minimum; otherwise the pixels are
// multiplied by 15, so 40 pixels count as 600.
int frmRemotes1::UnitColumnTwips(bool relayGrid, int column) const {
    GridView* grid = relayGrid ? tdbgridIntfButtons : tdbGridButtons;
    if (grid->isColumnHidden(column)) return 0;
    const UnitColumn rule = UnitColumnRule(columnSlots_[size_t(column)]);
    return rule.setCaption ? rule.widthTwips : grid->columnWidth(column) * 15;
}

void frmRemotes1::Form_Deactivate() { CommitPendingEdits(); }

// Stores any cell still being edited in the four grids. An exception from one grid is dropped so
// that the others are still stored, which means a caller learns nothing from this method itself;
// those that must know wrap the call in StoredWithoutRefusal.
void frmRemotes1::CommitPendingEdits() {
    for (GridView* g : {tdbgridRemotes, tdbGridButtons, tdbgridInterface, tdbgridIntfButtons}) {
        try {
            g->CommitEditor();
        } catch (const std::exception&) {
        }
    }
}

void frmRemotes1::SSTab1_Click(int) {
    // Comes before RebindPage, because the refresh there reads the rows again and what was typed
    // has to be stored by then.
    CommitPendingEdits();
    const int page = SSTab1->currentIndex();
    const int help = page == 0 ? kHelpAccessories : kHelpControllers;
    SSTab1->setProperty("HelpContextID", help);
    SetHelpContextID(help);  // the page fills the window: F1 opens the page's topic
    RebindPage(page);
}

// Reads the accessories of one page again and returns to the same row, or to the last row if there
// are now fewer. With rebinding_ set, the refresh and the move start no handlers, so the single
// call at the end does the work. That call is also what points dataButtons at this page's
// accessory.
void frmRemotes1::RebindPage(int page) {
    GridView* grid = page == 0 ? tdbgridRemotes : tdbgridInterface;
    GridModel* model = page == 0 ? remotes_ : interfaces_;
    jet::DataControl* dc = page == 0 ? AllRemotes : AllInterfaces;
    const int row = std::max(CurrentRow(grid), 0);
    // Column 0 becomes column 1 here, as does having no current cell.
    const int col = std::max(CurrentCol(grid), 1);
    rebinding_ = true;
    try {
        if (!dc->DatabaseName().isEmpty()) dc->Refresh();
    } catch (const vb::Error& e) {
        ui::MsgBox(e.Description(), ui::vbOKOnly + ui::vbExclamation, gAppTitle);
    }
    if (model->rowCount() > 0) grid->setCurrentIndex(model->index(std::min(row, model->rowCount() - 1), col));
    rebinding_ = false;
    if (page == 0) {
        // Forces the function list to be filled again even when the row has the same model as
        // before.
        remoteListModel_ = -1;
        tdbgridRemotes_RowColChange(-1, -1);
    } else {
        interfaceListModel_ = -1;
        tdbgridInterface_RowColChange(-1, -1);
    }
}

void frmRemotes1::cmdDone_Click() {
    BeginUserAction();
    // A cell the project refused (told; it shows the stored value again) keeps the window.
    if (!StoredWithoutRefusal([this] { CommitPendingEdits(); })) return;
    // The window is only hidden, so a later opening finds it with its rows and page in place.
    Hide();
}

// The close box acts like Done. If every edit was stored, cmdDone_Click hides the window and the
// unload goes ahead; if the window is still visible, a cell was refused and the unload is
// cancelled. Other ways of unloading skip this and rely on the check in Form_Unload.
void frmRemotes1::Form_QueryUnload(int& cancel, int unloadMode) {
    cancel = 0;
    if (unloadMode != forms::vbFormControlMenu) return;
    cmdDone_Click();
    if (!isHidden()) cancel = 1;
}

void frmRemotes1::Form_Unload(int& cancel) {
    // What is typed in a cell goes into the working copy before the window lets go of it; a cell
    // the project refused keeps a window the user closes.
    const bool stored = StoredWithoutRefusal([this] { CommitPendingEdits(); });
    // A refused cell stops the unload here, before anything has been closed, so the user can go on
    // working in the grid. With gKeepFormsOpen set the release below goes ahead regardless.
    if (EditorUnloadCancel(!stored) && !gKeepFormsOpen) {
        cancel = 1;
        return;
    }
    cmbFunction->hide();
    cmbIntFunction->hide();
    Cmbzones->hide();
    for (jet::DataControl* dc : {AllUnits, AllRemotes, AllInterfaces, dataButtons}) {
        // Each control is closed in its own try block, so one that fails does not leave the others
        // open.
        try {
            dc->Close();
        } catch (const std::exception&) {
        }
    }
    try {
        if (!gUnitCatalogRS.IsNothing()) gUnitCatalogRS.Close();
    } catch (const std::exception&) {
    }
    // The global is emptied even if Close failed, so nobody finds a stale recordset in it.
    gUnitCatalogRS = jet::Recordset();
    // With gKeepFormsOpen the data has been released but the window itself stays. Form_Activate
    // refreshes the controls when it is next used.
    cancel = gKeepFormsOpen ? 1 : 0;
}

// ---- Cells ------------------------------------------------------------------------------------

QVariant frmRemotes1::FormatCell(Kind kind, int, int column, const QVariant& value, int role) const {
    // Called for each role of a cell in either accessory grid. The address column gets the look of
    // a row heading, while for the other columns only the display text is formed: the stored
    // number is looked up in the catalog, and a number unknown there is shown as it is.
    if (role == Qt::TextAlignmentRole && column == 1) return int(Qt::AlignCenter);
    if (role == Qt::BackgroundRole && column == 1) return palette().button();
    if (role == Qt::FontRole && column == 1) {
        QFont f = font();
        f.setBold(true);
        return f;
    }
    if (role != Qt::DisplayRole) return {};
    if (vb::IsNull(value)) return QString();
    const int v = N(value);
    switch (column) {
    case 0:
        if (const ModelInfo* m = catalog_.Model(kind, v)) return m->catalog;
        return QString::number(v);
    case 1:
        // Controllers are stored at addresses 17 to 24 but shown as 1 to 8, so 19 appears as 3.
        // Only the text differs; lookups and queries go on using the stored address.
        return kind == Kind::Interface && v >= 17 && v <= 24 ? QString::number(v - 16) : QString::number(v);
    case 2:
        if (v == 0) return QString();
        if (const FunctionInfo* f = catalog_.Function(v)) return f->name;
        return QString::number(v);
    default:
        return {};
    }
}

QVariant frmRemotes1::FormatButtonCell(bool relay, int row, int column, const QVariant& value, int role) const {
    if (column >= 1 && column <= 8) {
        // Any zone set at any of the unit's addresses shows the assignment picture.
        bool on = N(value) != 0;
        const UnitSlot& slot = units_[size_t(column)];
        if (!on && slot.found && slot.type > 0) {
            GridModel* grid = relay ? relays_ : buttons_;
            const int k = UnitAddressCount(slot.type);
            // A unit may take several addresses in a row, and its first column answers for all of
            // them. With a unit at 2 that takes 3 addresses, k is 3 and the loop looks at columns
            // 3 and 4. The tooltip still gives the number in this one column, so it can read 0
            // beside an assigned picture.
            for (int a = column + 1; a < column + k && a <= 8; ++a) on = on || N(grid->Stored(row, a)) != 0;
        }
        if (role == Qt::DecorationRole) return on ? pictureOn_ : pictureOff_;
        if (role == Qt::AccessibleTextRole) return TickText(on);
        if (role == Qt::BackgroundRole) return QColor(192, 192, 192);
        if (role == Qt::DisplayRole) return QString();
        if (role == Qt::ToolTipRole) return QString::number(N(value));
        return {};
    }
    if (column == 0) {
        if (role == Qt::TextAlignmentRole) return int(Qt::AlignCenter);
        if (role != Qt::DisplayRole) return {};
        GridView* owner = relay ? tdbgridInterface : tdbgridRemotes;
        GridModel* accessories = relay ? interfaces_ : remotes_;
        // What a button is called depends on the function of the accessory it belongs to, so the
        // text is looked up through the current row of the accessory grid on the same page.
        // Without a catalog text the number is shown, and -1 reads as ALL.
        const int function = N(accessories->Stored(CurrentRow(owner), QStringLiteral("Function")));
        const int button = N(value);
        if (auto text = catalog_.ButtonText(function, button)) return *text;
        return button == -1 ? QStringLiteral("ALL") : QString::number(button);
    }
    if (role == Qt::EditRole) return RelayCell(row, column);  // what a drop-down over the cell opens on
    if (role != Qt::DisplayRole) return {};
    const QVariant v = RelayCell(row, column);
    // RelayCell answers in three ways, and each is drawn differently: an invalid value, when the
    // controller has no model, leaves the cell empty; a text is shown as it stands; and a number
    // is an id to be looked up.
    if (!v.isValid()) return QString();
    if (v.typeId() == QMetaType::QString) return v;
    const int id = v.toInt();
    if (column == 9) {
        if (id == 0) return QStringLiteral("----");
        for (const auto& [value2, text] : controlUnitList_->items)
            if (value2 == id) return text;
        return QString::number(id);
    }
    return zoneTexts_.value(id, QString::number(id));
}

// A value picked by the user and held in the model wins over the one decoded from the stored
// bytes. This lets SetRelayZone read the new unit or zone through this method before it has been
// written.
QVariant frmRemotes1::RelayCell(int row, int column) const {
    if (relays_->HasUnbound(row, column)) return relays_->Unbound(row, column);
    return GetRelayZoneText(row, column);
}

// Decodes the row's eight bytes into the unit for column 9 or the zone for column 10. The zone
// comes back as the ID of its row in the Zones table, as 0 when there is none, or as text such as
// "Zone 5" when the bytes name a zone that the project does not list. SetRelayZone tells the last
// case apart by its type.
QVariant frmRemotes1::GetRelayZoneText(int row, int column) const {
    const QVariant model = interfaces_->Stored(CurrentRow(tdbgridInterface), QStringLiteral("Type"));
    if (vb::IsNull(model) || N(model) == 0) return {};
    if (column != 9 && column != 10) return {};
    const RelayTie tie = DecodeRelay(RowBytes(relays_, row), units_);
    if (column == 9) return tie.unit;
    if (tie.zone == 0) return 0;
    for (const ZoneRow& z : zones_)
        if (z.unit == tie.unit && z.zone == tie.zone) return z.id;
    return QStringLiteral("Zone ") + QString::number(tie.zone);
}

// Element n of the result belongs to field IDn, so index and unit address agree. Element 0 is not
// filled from the row and stays 0.
TalkBytes frmRemotes1::RowBytes(GridModel* grid, int row) const {
    TalkBytes b{};
    for (int i = 1; i <= 8; ++i) b[size_t(i)] = N(grid->Stored(row, i));
    return b;
}

// Writes just the fields that differ: if only ID3 goes from 0 to 4, only ID3 is sent. The result
// is false both when nothing changed and when the write was refused, and in neither case is the
// project marked unsaved.
bool frmRemotes1::WriteBytes(GridModel* grid, int row, const TalkBytes& bytes) {
    std::map<QString, QVariant> values;
    const TalkBytes old = RowBytes(grid, row);
    for (int i = 1; i <= 8; ++i)
        if (old[size_t(i)] != bytes[size_t(i)]) values[QStringLiteral("ID%1").arg(i)] = bytes[size_t(i)];
    if (values.empty()) return false;
    if (!grid->WriteRow(row, values)) return false;
    gSaved = vb::False;
    return true;
}

// ---- Accessories page -------------------------------------------------------------------------

void frmRemotes1::ShowModelPanel(Kind kind, int model) {
    // With no model to show, the picture and the three texts are emptied, so nothing of the
    // previous row stays behind.
    const ModelInfo* m = catalog_.PanelModel(kind, model);
    QLabel* image = kind == Kind::Remote ? Image1 : ImageIntf;
    image->setPixmap(m ? ModelPicture(m->picture) : QPixmap());
    (kind == Kind::Remote ? lblModel : lblModel2)->setText(m ? m->catalog : QString());
    (kind == Kind::Remote ? lblDesc : lblDesc2)->setText(m ? m->description : QString());
    (kind == Kind::Remote ? lblFunction : lblFunction2)->setText(m ? m->summary : QString());
}

void frmRemotes1::FillFunctionList(QComboBox* combo, Kind kind, int model) {
    const QSignalBlocker quiet(combo);  // filling the list is no choice
    combo->clear();
    // The model is recorded right after this, before the check for an empty list. Moving between
    // rows of a model without functions therefore does not repeat the message each time.
    const std::vector<FunctionInfo> list = catalog_.Functions(kind, model);
    (kind == Kind::Remote ? remoteListModel_ : interfaceListModel_) = model;
    if (list.empty()) {
        // An address without an accessory has nothing to choose: no need to say so.
        if (model != 0) ui::MsgBox(QStringLiteral("No Functions!"), ui::vbExclamation, gAppTitle);
        return;
    }
    for (const FunctionInfo& f : list) combo->addItem(f.name, f.id);
    // A combo box selects its first item when items are added to an empty list; this takes that
    // back, so no function seems chosen until SelectFunction sets one.
    combo->setCurrentIndex(-1);
}

void frmRemotes1::SelectFunction(QComboBox* combo, int function, bool* guard) {
    // A row whose function is not in the list shows none, so that any function can be picked.
    *guard = true;
    // Setting the index emits currentIndexChanged, which runs the same click handler as a pick by
    // the user. The guard is up only for this one line. findData gives -1 for an unknown function,
    // and that empties the selection.
    combo->setCurrentIndex(combo->findData(function));
    *guard = false;
}

void frmRemotes1::PlaceCombo(QComboBox* combo, GridView* grid, int column) {
    const QModelIndex at = grid->model()->index(CurrentRow(grid), column);
    const QRect cell = grid->visualRect(at);
    combo->move(cell.left(), cell.top());
    // The list may be taller than the cell, as it needs at least its own preferred height to be
    // readable.
    combo->setFixedHeight(std::max(cell.height(), combo->sizeHint().height()));
    combo->show();
    combo->raise();
}

// Switches both button grids to another set of rows. The record source is set even without an open
// database, but then no refresh is tried. A refresh that fails is told and not passed on, so
// callers carry on as if it had worked.
void frmRemotes1::PointButtonsAt(const QString& source) {
    dataButtons->SetRecordSource(source);
    try {
        if (!dataButtons->DatabaseName().isEmpty()) dataButtons->Refresh();
    } catch (const vb::Error& e) {
        ui::MsgBox(e.Description(), ui::vbOKOnly + ui::vbExclamation, gAppTitle);
    }
}

// Brings the page in line with the cell just entered. A different address, or a previous row of
// -1, counts as a new record: button rows, function list, model panel and hint are all renewed. A
// move inside the same record only shows or hides the function list over column 2. Addresses are
// compared rather than row numbers.
void frmRemotes1::tdbgridRemotes_RowColChange(int lastRow, int lastCol) {
    const int row = CurrentRow(tdbgridRemotes);
    const int col = CurrentCol(tdbgridRemotes);
    const int M = N(remotes_->Stored(row, QStringLiteral("Type")));
    const int A = N(remotes_->Stored(row, QStringLiteral("Address")));
    const int F = N(remotes_->Stored(row, QStringLiteral("Function")));
    buttons_->SetCaption(0, M == 35 ? RS(1013, "Group") : RS(1012, "Button"));
    if (row < 0) return;

    bool sameRecord = lastRow >= 0 && N(remotes_->Stored(lastRow, QStringLiteral("Address"))) == A;
    if (!sameRecord) {
        cmbFunction->hide();
        if (M == 0) {
            PointButtonsAt(kNoButtonsSql);
            lblModel->hide();
        } else {
            lblModel->show();
            PointButtonsAt(ButtonsSql(A));
            gCurrentAccessoryAddress = A;
        }
        // Filling is skipped while the list already holds this model's functions, so stepping
        // through rows of one model neither rebuilds it nor repeats a message.
        if (remoteListModel_ != M) FillFunctionList(cmbFunction, Kind::Remote, M);
        if (col == 2) {
            // Keeps cmbFunction_Click from writing while the list is set to the stored function.
            // That handler still adjusts the hint panel before it looks at this flag, which is why
            // the panel is set again from F at the end of the branch.
            mSettingFunction = vb::True;
            bool guard = false;
            SelectFunction(cmbFunction, F, &guard);
            mSettingFunction = vb::False;
            PlaceCombo(cmbFunction, tdbgridRemotes, 2);
        }
        ShowModelPanel(Kind::Remote, M);
        pnlHead->setVisible(F == 4);
        return;
    }
    // A move within the record.
    if (lastCol == col) return;
    if (col != 2) {
        cmbFunction->hide();
        return;
    }
    // The list may have been left with another model's functions, so it is checked here as well
    // before it is shown.
    if (remoteListModel_ != M) FillFunctionList(cmbFunction, Kind::Remote, M);
    mSettingFunction = vb::True;
    bool guard = false;
    SelectFunction(cmbFunction, F, &guard);
    mSettingFunction = vb::False;
    PlaceCombo(cmbFunction, tdbgridRemotes, 2);
}

void frmRemotes1::tdbgridRemotes_ComboSelect(int colIndex) {
    const int row = CurrentRow(tdbgridRemotes);
    const int M = N(remotes_->Stored(row, QStringLiteral("Type")));
    const int A = N(remotes_->Stored(row, QStringLiteral("Address")));
    const ModelInfo* m = catalog_.Model(Kind::Remote, M);
    buttons_->SetCaption(0, m && !m->caption.isEmpty() ? m->caption : QStringLiteral("Button"));
    // For a column other than 0 only the heading is renewed. The rest is the work of a model pick:
    // panel, function list and button rows.
    if (colIndex != 0 || row < 0) return;
    ShowModelPanel(Kind::Remote, M);
    lblModel->show();
    FillFunctionList(cmbFunction, Kind::Remote, M);
    if (M == 0) {
        PointButtonsAt(QString());
    } else {
        gCurrentAccessoryAddress = A;  // a save with the window open comes back to this accessory
        // The rows are synchronised before they are queried, so the grid shows the button set of
        // the new model at once instead of that of the old one.
        SyncButtons();
        PointButtonsAt(ButtonsSql(A));
    }
}

// Stores the picked function, adjusts the accessory's button rows to it and shows them. The three
// steps depend on each other: SyncButtons reads the function back from the row, so it has to be
// written first, and the query has to come after the rows are right.
void frmRemotes1::cmbFunction_Click() {
    const int G = cmbFunction->currentIndex() >= 0 ? cmbFunction->currentData().toInt() : 0;
    pnlHead->setVisible(G == 4);
    if (mSettingFunction) return;
    const int row = CurrentRow(tdbgridRemotes);
    if (row < 0 || cmbFunction->currentIndex() < 0) return;
    if (N(remotes_->Stored(row, QStringLiteral("Function"))) != G) {
        // A refused write ends here, so the button rows keep matching the function that is still
        // stored.
        if (!remotes_->WriteRow(row, {{QStringLiteral("Function"), G}})) return;
        gSaved = vb::False;
    }
    SyncButtons();
    PointButtonsAt(ButtonsSql(N(remotes_->Stored(row, QStringLiteral("Address")))));
}

// Brings the number of button rows for one accessory in line with its function. The function is
// looked up among those of the row's model, and its buttsToDefine is handed to SyncButtonRows with
// the address. A function that the model does not offer leaves the rows untouched and returns
// false.
bool frmRemotes1::SyncButtonsFor(Kind kind, GridModel* grid, int row) {
    if (row < 0) return false;
    const int F = N(grid->Stored(row, QStringLiteral("Function")));
    const int A = N(grid->Stored(row, QStringLiteral("Address")));
    const int M = N(grid->Stored(row, QStringLiteral("Type")));
    int n = 0;
    bool found = false;
    for (const FunctionInfo& f : catalog_.Functions(kind, M)) {
        if (f.id == F) {
            n = f.buttsToDefine;
            found = true;
            break;
        }
    }
    if (!found) {
        // A row that never had a function has nothing to be missing: the user picks one next.
        if (F != 0) ui::MsgBox(QStringLiteral("Can't find Function"), ui::vbOKOnly);
        return false;
    }
    // The loop allows one retry, and only for errObjectInvalid: the first such error goes round
    // again, while a second one, or any other error, is told to the user and returns false.
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            if (SyncButtonRows(gProjectDB, A, n)) gSaved = vb::False;
            return true;
        } catch (const vb::Error& e) {
            if (e.Number() == jet::errObjectInvalid && attempt == 0) continue;  // tried once more
            NoteWriteFailure();
            ui::MsgBox(QStringLiteral("The buttons of address %1 could not be updated: %2").arg(A).arg(e.Description()),
                       ui::vbOKOnly + ui::vbExclamation, gAppTitle);
            return false;
        }
    }
    return false;
}

void frmRemotes1::SyncButtons() { SyncButtonsFor(Kind::Remote, remotes_, CurrentRow(tdbgridRemotes)); }

void frmRemotes1::tdbGridButtons_RowColChange(int, int) {
    const int c = CurrentCol(tdbGridButtons);
    // Entering a unit cell counts as choosing it, with the arrow keys as well as with the mouse.
    // Columns outside 1 to 8 have nothing to toggle.
    if (c >= 1 && c <= 8) ToggleTalkTo();
}

// Switches the assignment of the unit in the current column for the current button. For most
// functions the whole unit is toggled in one step; for a raise/lower function the zone picker
// opens, and its mask is copied back into the row.
void frmRemotes1::ToggleTalkTo() {
    const int row = CurrentRow(tdbGridButtons);
    const int u = CurrentCol(tdbGridButtons);
    if (row < 0 || u < 1 || u > 8) return;
    const UnitSlot slot = units_[size_t(u)];
    if (!slot.found || slot.type < 0) return;
    const int k = UnitAddressCount(slot.type);
    // All of the unit's addresses must end at 8 or before: a unit at 7 that takes 3 addresses
    // would need 9, so the click does nothing.
    if (u + k - 1 > 8) return;
    const int F = N(remotes_->Stored(CurrentRow(tdbgridRemotes), QStringLiteral("Function")));

    // No unit at this address: nothing to talk to, and what a removed unit left is taken out.
    if (!IsRaiseLowerFunction(F) || slot.type == fields::kFreeAddress) {
        // The toggle works on a copy, and the row is written only if ToggleWholeUnit reports a
        // change.
        TalkBytes bytes = RowBytes(buttons_, row);
        if (ToggleWholeUnit(bytes, u, slot.type)) WriteBytes(buttons_, row, bytes);
        return;
    }
    // Raise/lower: the zones of the unit come from the picker.
    const QVariant button = buttons_->Stored(row, QStringLiteral("Button"));
    const QVariant accessory = dataButtons->RecordSource();
    gRLUnitID = u;
    gRLUnitName = slot.name;
    // The globals are the picker's input and must be complete before it is fetched and shown,
    // since it reads them while loading.
    gRLZoneMask = {0, 0, 0};
    const TalkBytes before = RowBytes(buttons_, row);
    // One byte of the mask for each address of the unit, three at most. With u = 3 and k = 2, ID3
    // and ID4 go into the first two bytes and the third stays 0. The same mapping is used on the
    // way back.
    for (int i = 0; i < k && i < 3; ++i) gRLZoneMask[size_t(i)] = before[size_t(u + i)];
    // The window may be destroyed while the picker is open. The guarded pointer then turns null,
    // and the method leaves without touching any member.
    QPointer<frmRemotes1> self(this);
    if (forms::Form* picker = forms::Forms::Get(QStringLiteral("frmRLZones"))) picker->Show(forms::vbModal);
    events::DoEvents();
    if (!self) return;
    // The row shown for that button, found again: the grid may have been read again meanwhile.
    if (dataButtons->RecordSource() != accessory.toString()) return;
    const int r = buttons_->RowOf(QStringLiteral("Button"), button);
    if (r < 0) return;
    // The bytes are read afresh, and only those of this unit are replaced, so changes made to
    // other units in the meantime are kept. After Cancel the mask is as it was given, and
    // WriteBytes usually finds nothing to write.
    TalkBytes bytes = RowBytes(buttons_, r);
    for (int i = 0; i < k && i < 3; ++i) bytes[size_t(u + i)] = gRLZoneMask[size_t(i)];
    WriteBytes(buttons_, r, bytes);
}

// ---- Controllers page -------------------------------------------------------------------------

void frmRemotes1::RelayCaption(int model) {
    const ModelInfo* m = catalog_.Model(Kind::Interface, model);
    relays_->SetCaption(0, m && !m->caption.isEmpty() ? m->caption : QStringLiteral("Button"));
}

void frmRemotes1::FitButtonColumn(accessories::GridView* g) {
    // The designed width at least; wider where the button texts or the heading need it.
    const int designed = TwipsToPixels(g == tdbGridButtons ? 1138 : relayModel_ == UnitColumnInterfaceModel ? 650 : 800);
    g->resizeColumnToContents(0);
    if (g->columnWidth(0) < designed) g->setColumnWidth(0, designed);
    FitHeading(g, 0);
}

// Chooses between the two forms of the relay grid. The UnitColumnInterfaceModel shows columns 1 to
// 8 to be ticked, less those the unit rule hides; other models show the control unit and zone
// columns instead. relayModel_ is set first because FitButtonColumn reads it to pick the designed
// width.
void frmRemotes1::RelayLayout(int model) {
    relayModel_ = model;
    const bool unitColumns = model == UnitColumnInterfaceModel;
    tdbgridIntfButtons->setColumnHidden(9, unitColumns);
    tdbgridIntfButtons->setColumnHidden(10, unitColumns);
    FitButtonColumn(tdbgridIntfButtons);
    for (int c = 1; c <= 8; ++c) {
        const UnitColumn rule = UnitColumnRule(columnSlots_[size_t(c)]);
        tdbgridIntfButtons->setColumnHidden(c, !unitColumns || rule.hidden);
    }
    // The zone list belongs to column 10, which has just been hidden, so it must not stay floating
    // over the grid.
    if (unitColumns) Cmbzones->hide();
}

// Counterpart of the handler on the first page, with the layout of the relay grid added. A row
// without a stored model stops after the heading. For a new record the function and zone lists are
// hidden, the relay rows are loaded and the panel is renewed; inside a record only the function
// list is shown or hidden.
void frmRemotes1::tdbgridInterface_RowColChange(int lastRow, int lastCol) {
    const int row = CurrentRow(tdbgridInterface);
    const int col = CurrentCol(tdbgridInterface);
    const QVariant model = interfaces_->Stored(row, QStringLiteral("Type"));
    const int M = N(model);
    const int A = N(interfaces_->Stored(row, QStringLiteral("Address")));
    RelayCaption(M);
    if (row < 0 || vb::IsNull(model)) return;
    RelayLayout(M);
    const bool sameRecord = lastRow >= 0 && N(interfaces_->Stored(lastRow, QStringLiteral("Address"))) == A;
    auto comboStep = [this, row] {
        // cmbIntFunction_Click returns at once while this is set, so showing the stored function
        // does not write it again.
        FunctionListFilling = true;
        SelectFunction(cmbIntFunction, N(interfaces_->Stored(row, QStringLiteral("Function"))), &FunctionListFilling);
        FunctionListFilling = false;
        PlaceCombo(cmbIntFunction, tdbgridInterface, 2);
    };
    if (!sameRecord) {
        cmbIntFunction->hide();
        Cmbzones->hide();
        // Another controller's relays follow, so the zone list counts as unfilled until one of
        // them asks for it.
        zoneComboUnit_ = -1;
        if (M == 0) {
            PointButtonsAt(kNoButtonsSql);
            lblModel2->hide();
        } else {
            lblModel2->show();
            PointButtonsAt(ButtonsSql(A));
            gCurrentAccessoryAddress = A;
        }
        if (interfaceListModel_ != M) FillFunctionList(cmbIntFunction, Kind::Interface, M);
        if (col == 2) comboStep();
        ShowModelPanel(Kind::Interface, M);
        return;
    }
    if (lastCol == col) return;
    if (col != 2) {
        cmbIntFunction->hide();
        return;
    }
    if (interfaceListModel_ != M) FillFunctionList(cmbIntFunction, Kind::Interface, M);
    comboStep();
}

// Renews the page after a model pick or after Enter in the model column. Either the function is
// put back to the first one offered, and cmbIntFunction_Click does the storing and loading, or the
// stored function is kept and the relay rows are synchronised here.
void frmRemotes1::tdbgridInterface_ButtonClick(int colIndex, bool modelChanged) {
    const int row = CurrentRow(tdbgridInterface);
    const int M = N(interfaces_->Stored(row, QStringLiteral("Type")));
    const int A = N(interfaces_->Stored(row, QStringLiteral("Address")));
    const int F = N(interfaces_->Stored(row, QStringLiteral("Function")));
    RelayCaption(M);
    if (colIndex != 0 || row < 0) return;
    RelayLayout(M);
    ShowModelPanel(Kind::Interface, M);
    lblModel2->show();
    FillFunctionList(cmbIntFunction, Kind::Interface, M);
    // The function goes back to the model's first one only when the model changed or no longer
    // offers it, so relays and their ties survive a second look at the same model.
    const bool offered = cmbIntFunction->findData(F) >= 0;
    if (cmbIntFunction->count() > 0 && (modelChanged || !offered)) {
        {
            // The signal is held back and the handler called by hand below, so it runs exactly
            // once.
            const QSignalBlocker quiet(cmbIntFunction);
            cmbIntFunction->setCurrentIndex(0);
        }
        if (M != 0) gCurrentAccessoryAddress = A;
        cmbIntFunction_Click();
        return;  // the pick synchronised the relay rows and showed them
    }
    if (M == 0) {
        PointButtonsAt(QString());
    } else {
        gCurrentAccessoryAddress = A;
        SyncIntfButtons();
        PointButtonsAt(ButtonsSql(A));
    }
}

void frmRemotes1::cmbIntFunction_Click() {
    if (FunctionListFilling) return;
    const int row = CurrentRow(tdbgridInterface);
    if (row < 0 || cmbIntFunction->currentIndex() < 0) return;
    const int G = cmbIntFunction->currentData().toInt();
    if (N(interfaces_->Stored(row, QStringLiteral("Function"))) != G) {
        if (!interfaces_->WriteRow(row, {{QStringLiteral("Function"), G}})) return;
        gSaved = vb::False;
    }
    // Runs even when the function was already the stored one. After a model pick the same function
    // id may ask for a different number of relay rows, and the handler above relies on this call
    // to adjust them.
    SyncIntfButtons();
    PointButtonsAt(ButtonsSql(N(interfaces_->Stored(row, QStringLiteral("Address")))));
}

void frmRemotes1::SyncIntfButtons() { SyncButtonsFor(Kind::Interface, interfaces_, CurrentRow(tdbgridInterface)); }

void frmRemotes1::FillZoneCombo(int unit, bool message) {
    const QSignalBlocker quiet(Cmbzones);
    Cmbzones->clear();
    // Recorded even if no zone is found, so the same unit is not searched and reported again at
    // the next row with it.
    zoneComboUnit_ = unit;
    bool any = false;
    for (const ZoneRow& z : zones_) {
        if (z.unit != unit) continue;
        // The text shows the zone number, but the item carries the ID of the zone's row, which is
        // the value that RelayCell gives for column 10 and that ZoneComboStep searches for.
        Cmbzones->addItem(QString::number(z.zone) + QStringLiteral(") ") + z.name, z.id);
        any = true;
    }
    Cmbzones->setCurrentIndex(-1);
    if (!any && message) ui::MsgBox(QStringLiteral("No Zones!"), ui::vbExclamation, gAppTitle);
}

void frmRemotes1::ZoneComboStep() {
    const int row = CurrentRow(tdbgridIntfButtons);
    // Keeps Cmbzones_Click from taking the selection below for a pick and writing the relay.
    ZoneListFilling = true;
    // A row whose zone is not in the list shows none, so that any zone can be picked.
    const QVariant zone = RelayCell(row, 10);
    Cmbzones->setCurrentIndex(zone.isValid() ? Cmbzones->findData(zone) : -1);
    ZoneListFilling = false;
    PlaceCombo(Cmbzones, tdbgridIntfButtons, 10);
}

void frmRemotes1::tdbgridIntfButtons_RowColChange(int lastRow, int lastCol) {
    const int row = CurrentRow(tdbgridIntfButtons);
    const int col = CurrentCol(tdbgridIntfButtons);
    if (row < 0) return;
    // In the unit column layout, entering a cell toggles it straight away, and neither the control
    // unit nor the zone list plays a part.
    if (col >= 1 && col <= 8 && !tdbgridIntfButtons->isColumnHidden(col)) {
        SetRelayZone();
        return;
    }
    const int unit = N(RelayCell(row, 9));
    // Rows are compared by the button they hold, as with the addresses in the accessory grids.
    const bool sameRow = lastRow >= 0 && relays_->Stored(lastRow, 0) == relays_->Stored(row, 0);
    if (!sameRow) {
        Cmbzones->hide();
        if (zoneComboUnit_ != unit) {
            // Unit 0 has no zones to look for, so the list is simply emptied, without the message
            // that a real unit without zones gets.
            if (unit != 0) FillZoneCombo(unit, true);
            else {
                const QSignalBlocker quiet(Cmbzones);
                Cmbzones->clear();
                zoneComboUnit_ = 0;
            }
        }
        if (col == 10) ZoneComboStep();
        else Cmbzones->hide();
    }
    if (lastCol == col) return;
    if (col != 10) {
        Cmbzones->hide();
        return;
    }
    // No message this time: the user has stayed on the row or was already told on entering it.
    if (zoneComboUnit_ != unit) FillZoneCombo(unit, false);
    ZoneComboStep();
}

// Runs after a control unit was picked. The old zone belongs to another unit, so the first zone of
// the new one is put in its place and the tie is stored at once. The zones were read in order of
// zone number, so the first match is the lowest.
void frmRemotes1::tdbgridIntfButtons_ComboSelect(int colIndex) {
    if (colIndex != 9) return;
    const int row = CurrentRow(tdbgridIntfButtons);
    const QVariant unitCell = RelayCell(row, 9);
    if (row < 0 || !unitCell.isValid()) return;
    const int unit = N(unitCell);
    FillZoneCombo(unit, false);
    int first = 0;
    for (const ZoneRow& z : zones_) {
        if (z.unit == unit) {
            first = z.id;
            break;
        }
    }
    // Must be set before SetRelayZone, which reads it back through RelayCell. A unit without zones
    // leaves 0 here, and SetRelayZone then keeps the stored bytes; unit 0 also gives 0, but there
    // the bytes are cleared.
    relays_->SetUnbound(row, 10, first);
    SetRelayZone();
}

void frmRemotes1::Cmbzones_Click() {
    if (ZoneListFilling || Cmbzones->currentIndex() < 0) return;
    const int row = CurrentRow(tdbgridIntfButtons);
    if (row < 0) return;
    // The pick is held as an unbound value first, because SetRelayZone takes its input from the
    // cells and not from the list.
    relays_->SetUnbound(row, 10, Cmbzones->currentData().toInt());
    SetRelayZone();
    Cmbzones->hide();
}

// Stores the current relay's tie. In the unit column layout it toggles the whole unit under the
// cursor; otherwise it builds the eight bytes from the control unit and zone cells. Both ways end
// in WriteBytes, which skips an unchanged row.
void frmRemotes1::SetRelayZone() {
    const int row = CurrentRow(tdbgridIntfButtons);
    if (row < 0) return;
    const QVariant unitCell = RelayCell(row, 9);
    if (!unitCell.isValid()) return;  // no interface model: nothing to tie
    const int c = CurrentCol(tdbgridIntfButtons);
    if (c >= 1 && c <= 8 && !tdbgridIntfButtons->isColumnHidden(c)) {
        TalkBytes bytes = RowBytes(relays_, row);
        if (ToggleWholeUnit(bytes, c, units_[size_t(c)].type)) WriteBytes(relays_, row, bytes);
        return;
    }
    // A single zone: one bit of one byte, every other byte 0.
    const int unit = N(unitCell);
    // Starting from zeros instead of the stored row removes the previous tie, so a relay cannot
    // end up holding two zones.
    TalkBytes bytes{};
    const QVariant zoneCell = RelayCell(row, 10);
    if (zoneCell.isValid() && !zoneCell.toString().isEmpty()) {
        bool isId = zoneCell.typeId() != QMetaType::QString;  // "Zone n" names no zone row
        // A text such as "Zone 5" has no row ID to look up. With a unit set, the method then
        // leaves the stored bytes alone rather than clearing a zone that it cannot name.
        const int zoneId = isId ? zoneCell.toInt() : 0;
        const ZoneRow* found = nullptr;
        if (isId)
            for (const ZoneRow& z : zones_)
                if (z.id == zoneId && z.unit == unit) found = &z;
        if (found) {
            const auto bit = EncodeZone(unit, found->zone);
            if (!bit) return;  // the zone's address would pass 8: leave the relay as it is
            bytes[size_t(bit->address)] = bit->value;
        } else if (unit != 0) {
            return;
        }
    }
    // Reached with one byte set for a valid zone, or with all zeros when the control unit is 0,
    // which unties the relay.
    WriteBytes(relays_, row, bytes);
}

namespace {
// Enters the window under the name that the zone picker uses to find it and place itself beside
// the clicked column.
[[maybe_unused]] const bool kRemotesRegistered =
    (forms::Forms::Register(QStringLiteral("frmRemotes1"), [] { return new frmRemotes1; }), true);
}
