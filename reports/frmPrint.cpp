/*
 * Two dialogs that choose what a report prints and then run the job. The first fills its lists
 * from the open project, enables controls as the options change, and on OK turns their state into
 * the shared print selection. It then hides and shows the second dialog modally, and that dialog
 * runs the whole job inside its own activation. The two share the selection object: the first must
 * complete it before the run starts, and the second's Cancel raises a flag in it. Events are
 * handled during the job through a hook that pumps the event loop.
 */
#include "reports/frmPrint.h"

#include "app/GenericSupport.h"
#include "app/Globals.h"
#include "app/MainWindowServices.h"
#include "app/Strings.h"
#include "platform/printing.h"
#include "platform/ui.h"
#include "platform/vb.h"
#include "project/ProjectGlobals.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QTimer>

using forms::Form;
using reports::gPrintSelection;

namespace {

// Returns its argument with the type unchanged, so a widget can be created, named and stored in
// one expression.
template <typename T>
T* Named(T* w, const QString& name) {
    w->setObjectName(name);
    return w;
}
// Builds the object name of an array element: "optPrint" and 1 give "optPrint_1".
QString Indexed(const char* base, int i) { return QStringLiteral("%1_%2").arg(QLatin1String(base)).arg(i); }

// Ticked for any state but clear (grey counts as ticked).
bool Ticked(const QCheckBox* box) { return box->checkState() != Qt::Unchecked; }

}  // namespace

// Draws the animation cells that timerPrinter_Timer steps through. The count of four must agree
// with the range check and the modulo there.
std::vector<QPixmap> PrinterPictureCells() {
    std::vector<QPixmap> cells;
    for (int i = 0; i < 4; ++i) {
        QPixmap pm(35, 30);
        pm.fill(QColor(192, 192, 192));
        {
        // The enclosing braces end the painter before the pixmap is copied into the vector; a
        // pixmap should not be copied while a painter is still active on it.
        QPainter p(&pm);
        p.setPen(Qt::black);
        // The sheet coming out of the printer, a little further in every cell.
        p.setBrush(Qt::white);
        p.drawRect(10, 2 + 0, 14, 8);
        p.setBrush(QColor(128, 128, 128));
        p.drawRect(3, 9, 28, 12);
        p.setBrush(Qt::white);
        // The sheet grows downwards by 3 pixels a cell: heights 2, 5, 8 and 11 for i = 0 to 3. The
        // last one ends at y = 28, still inside the 30 pixel cell.
        p.drawRect(9, 17 + 0, 16, 2 + 3 * i);
        p.setPen(QColor(0, 0, 128));
        // One more line of print per cell: none in the first, and at y = 20, 23 and 26 in the
        // last.
        for (int l = 0; l < i; ++l) p.drawLine(11, 20 + 3 * l, 22, 20 + 3 * l);
        p.setPen(i % 2 ? Qt::green : Qt::darkGreen);
        p.drawPoint(27, 12);
        }
        cells.push_back(pm);
    }
    return cells;
}

// ---- frmPrint -------------------------------------------------------------------------------

namespace {
constexpr int kWidth = 900;      // the dialog
// Two lists and the button gap must fit a frame: 8 + 190 + 43 + 190 = 431, within the frame width
// of 440.
constexpr int kListWidth = 190;  // each list of a list frame
}  // namespace

frmPrint::frmPrint() : Form(QStringLiteral("frmPrint"), false) {
    // Wide and tall enough for the lists to show every control unit and whole entries
    // ("A3) Control Unit 3").
    setFixedSize(kWidth, 532);
    for (int i = 0; i < 2; ++i) {
        optPrint[i] = Named(new QRadioButton(this), Indexed("optPrint", i));
        optPrint[i]->setGeometry(8, 8 + 24 * i, 300, 20);
    }
    // optPrint and optProjInfo are children of the same form, and Qt makes sibling radio buttons
    // exclusive among themselves. The separate button groups let each pair keep its own choice.
    auto* printGroup = new QButtonGroup(this);
    printGroup->addButton(optPrint[0]);
    printGroup->addButton(optPrint[1]);
    for (int i = 0; i < 3; ++i) {
        cmdPrint[i] = Named(new QPushButton(this), Indexed("cmdPrint", i));
        cmdPrint[i]->setGeometry(kWidth - 100, 8 + 30 * i, 92, 26);
        // The index is captured by value, because the loop variable is gone by the time a click
        // arrives.
        connect(cmdPrint[i], &QPushButton::clicked, this, [this, i] { cmdPrint_Click(i); });
    }
    // Enter prints, as OK does.
    cmdPrint[0]->setDefault(true);
    forms::SetCancelButton(cmdPrint[1]);
    chkSystemOverview = Named(new QCheckBox(this), QStringLiteral("chkSystemOverview"));
    chkSystemOverview->setGeometry(8, 62, 180, 20);
    auto* infoGroup = new QButtonGroup(this);
    for (int i = 0; i < 2; ++i) {
        optProjInfo[i] = Named(new QRadioButton(this), Indexed("optProjInfo", i));
        optProjInfo[i]->setGeometry(26 + 220 * i, 84, 215, 20);
        infoGroup->addButton(optProjInfo[i]);
    }

    const int half = (kWidth - 20) / 2;
    // Frame order follows the index, not the layout: 0 is the units at the left, 1 the features
    // below, 2 the accessories at the right, 3 the power panels at the bottom. With half = 440,
    // frame 2 starts at x = 452, 4 pixels after frame 0 ends.
    const QRect frames[] = {{8, 108, half, 250}, {8, 362, kWidth - 16, 100}, {12 + half, 108, half, 250}, {8, 466, kWidth - 16, 58}};
    for (int i = 0; i < 4; ++i) {
        framePartial[i] = Named(new QGroupBox(this), Indexed("framePartial", i));
        framePartial[i]->setGeometry(frames[i]);
    }
    // The two list frames: all/list option pair, left and right list, four move buttons between.
    auto listFrame = [this](QGroupBox* frame, QRadioButton** opts, const char* optName, QListWidget** lists,
                            const char* listName, int firstButton) {
        auto* group = new QButtonGroup(frame);
        for (int i = 0; i < 2; ++i) {
            opts[i] = Named(new QRadioButton(frame), Indexed(optName, i));
            opts[i]->setGeometry(8, 18 + 20 * i, 270, 20);
            group->addButton(opts[i]);
            lists[i] = Named(new QListWidget(frame), Indexed(listName, i));
            lists[i]->setSelectionMode(QAbstractItemView::ExtendedSelection);
        }
        // Element 1 is the left list, whose items are printed, and element 0 the right list with
        // the rest. The other methods depend on this numbering.
        lists[1]->setGeometry(8, 62, kListWidth, 160);
        lists[0]->setGeometry(8 + kListWidth + 43, 62, kListWidth, 160);
        const char* const captions[] = {"<", "<<", ">", ">>"};
        for (int b = 0; b < 4; ++b) {
            // The accessory frame passes 4 as its first button, so its "<<" is button 5.
            // cmdMoveUnit_Click works back from this number to the frame and the direction.
            const int index = firstButton + b;
            cmdMoveUnit[index] = Named(new QPushButton(QString::fromLatin1(captions[b]), frame), Indexed("cmdMoveUnit", index));
            cmdMoveUnit[index]->setGeometry(12 + kListWidth, 70 + 36 * b, 35, 26);
            connect(cmdMoveUnit[index], &QPushButton::clicked, this, [this, index] { cmdMoveUnit_Click(index); });
        }
    };
    listFrame(framePartial[0], optControlUnits, "optControlUnits", listUnits, "listUnits", 0);
    listFrame(framePartial[2], optAccessories, "optAccessories", listAccessories, "listAccessories", 4);
    lblControllerAddr = Named(new QLabel(framePartial[2]), QStringLiteral("lblControllerAddr"));
    lblControllerAddr->setGeometry(8, 226, 2 * kListWidth + 43, 18);

    auto* featureGroup = new QButtonGroup(this);
    for (int i = 0; i < 2; ++i) {
        optHorarium[i] = Named(new QRadioButton(framePartial[1]), Indexed("optHorarium", i));
        optHorarium[i]->setGeometry(8 + half * i, 18, 270, 20);
        featureGroup->addButton(optHorarium[i]);
    }
    for (int i = 0; i < 6; ++i) {
        chkHorarium[i] = Named(new QCheckBox(framePartial[1]), Indexed("chkHorarium", i));
        // Two columns of three: i = 4 gives column 1 and row 1, so x = 448 and y = 59.
        chkHorarium[i]->setGeometry(8 + half * (i / 3), 40 + 19 * (i % 3), 270, 20);
    }
    chkPower = Named(new QCheckBox(framePartial[3]), QStringLiteral("chkPower"));
    chkPower->setGeometry(8, 22, 200, 20);
    Image1 = Named(new QLabel(this), QStringLiteral("Image1"));
    // Left of the buttons, clear of the frames below (it shows the accessory pictures printed).
    Image1->setGeometry(kWidth - 148, 8, 32, 32);

    // Design states.
    optPrint[0]->setChecked(true);
    chkSystemOverview->setChecked(true);
    optProjInfo[0]->setChecked(true);
    optControlUnits[0]->setChecked(true);
    optAccessories[0]->setChecked(true);
    optHorarium[0]->setChecked(true);
    chkPower->setChecked(true);
    lblControllerAddr->hide();

    // What each choice enables follows its state, however it was chosen (after the design states
    // above, which the Load's enabling covers).
    for (int i = 0; i < 2; ++i) {
        // A change of choice makes both buttons of a pair emit toggled, one going off and one
        // coming on. Only the one coming on calls the handler, so it runs once per change with the
        // index of the new choice.
        const auto chosen = [this, i](QRadioButton* option, void (frmPrint::*handler)(int)) {
            connect(option, &QRadioButton::toggled, this, [this, i, handler](bool on) {
                if (on) (this->*handler)(i);
            });
        };
        chosen(optPrint[i], &frmPrint::optPrint_Click);
        chosen(optControlUnits[i], &frmPrint::optControlUnits_Click);
        chosen(optAccessories[i], &frmPrint::optAccessories_Click);
        chosen(optHorarium[i], &frmPrint::optHorarium_Click);
    }
    connect(chkSystemOverview, &QCheckBox::toggled, this, [this] { chkSystemOverview_Click(); });
}

// Sets the texts, collects the widgets that are enabled together, and disables them all, which
// matches the initial choice of printing everything.
void frmPrint::Form_Load() {
    SetCaption(RS(300, "Print"));
    optPrint[0]->setText(RS(301, "Print All System Information"));
    optPrint[1]->setText(RS(302, "Print Selected System Information"));
    cmdPrint[0]->setText(RS(900, "&OK"));
    cmdPrint[1]->setText(RS(902, "&Cancel"));
    cmdPrint[2]->setText(RS(906, "&Setup"));
    chkSystemOverview->setText(RS(303, "System Overview"));
    optProjInfo[0]->setText(RS(304, "Show Project Information"));
    optProjInfo[1]->setText(RS(305, "Hide Project Information"));
    framePartial[0]->setTitle(RS(306, "Control Units"));
    optControlUnits[0]->setText(RS(307, "All Control Units"));
    optControlUnits[1]->setText(RS(308, "Control Units in left list box"));
    framePartial[2]->setTitle(RS(309, "Accessory Controls"));
    // The frame's title is read back here, so setTitle has to come first. The left list goes in
    // before the right one, and the pointer leads to the first of the frame's four buttons.
    NameListPair(listUnits[1], listUnits[0], &cmdMoveUnit[0], framePartial[0]->title());
    NameListPair(listAccessories[1], listAccessories[0], &cmdMoveUnit[4], framePartial[2]->title());
    optAccessories[0]->setText(RS(310, "All Accessory Controls"));
    optAccessories[1]->setText(RS(311, "Accessory Controls in left list box"));
    lblControllerAddr->setText(RS(1045, "*: Controller Address"));
    framePartial[1]->setTitle(RS(312, "Horarium Features"));
    optHorarium[0]->setText(RS(313, "All Horarium Features"));
    optHorarium[1]->setText(RS(314, "Selected Horarium Features"));
    // The six features take the consecutive text numbers 315 to 320.
    for (int i = 0; i < 6; ++i) chkHorarium[i]->setText(RS(315 + i, ""));
    framePartial[3]->setTitle(RS(321, "Power Panels"));
    chkPower->setText(RS(322, "Power Panels"));

    // Everything that depends only on "Print Selected" belongs here. The lists, move buttons and
    // feature boxes have a second condition and stay in groups of their own, which optPrint_Click
    // sets separately.
    selectionGroup_ = {framePartial[0], framePartial[1], framePartial[2], framePartial[3], chkSystemOverview,
                       optProjInfo[0], optProjInfo[1], optControlUnits[0], optControlUnits[1], optAccessories[0],
                       optAccessories[1], optHorarium[0], optHorarium[1], chkPower};
    unitGroup_ = {listUnits[0], listUnits[1], cmdMoveUnit[0], cmdMoveUnit[1], cmdMoveUnit[2], cmdMoveUnit[3]};
    accessoryGroup_ = {listAccessories[0], listAccessories[1], cmdMoveUnit[4], cmdMoveUnit[5], cmdMoveUnit[6], cmdMoveUnit[7]};
    featureGroup_ = {chkHorarium[0], chkHorarium[1], chkHorarium[2], chkHorarium[3], chkHorarium[4], chkHorarium[5]};
    EnableGroup(selectionGroup_, false);
    EnableGroup(unitGroup_, false);
    EnableGroup(accessoryGroup_, false);
    EnableGroup(featureGroup_, false);
    lblControllerAddr->setEnabled(false);
}

void frmPrint::EnableGroup(const std::vector<QWidget*>& group, bool on) {
    for (QWidget* w : group) w->setEnabled(on);
}

// Reads the units and accessories of the open project, brings both list pairs into line with them,
// and clears the selection. cmdPrint_Click relies on that clearing, since for listed items it only
// ever sets flags.
void frmPrint::Form_Activate() {
    lblControllerAddr->hide();
    struct Item {
        QString text;
        int id;
    };
    std::vector<Item> units, accessories;
    bool anyController = false;
    // One try covers both queries, so an error among the units leaves the accessories empty too,
    // and rebuild then drops the accessory entries from both lists.
    try {
        if (!gProjectDB.IsNothing()) {
            // -1 is how Jet represents True, so this takes the available units that have a type.
            jet::Recordset u = gProjectDB.OpenRecordset(QStringLiteral("SELECT * FROM Units WHERE Available = -1 AND Type <> 0 ORDER BY ID"),
                                                        jet::dbOpenSnapshot, jet::dbReadOnly);
            for (; !u.AtEOF(); u.MoveNext())
                units.push_back({QStringLiteral("A") + vb::NzStr(u.Value(QStringLiteral("Address"))) + QStringLiteral(") ") +
                                     vb::NzStr(u.Value(QStringLiteral("Name"))),
                                 vb::NzInt(u.Value(QStringLiteral("ID")))});
            jet::Recordset a = gProjectDB.OpenRecordset(QStringLiteral("SELECT * FROM Accessories WHERE  Type <> 0 ORDER BY ID"),
                                                        jet::dbOpenSnapshot, jet::dbReadOnly);
            for (; !a.AtEOF(); a.MoveNext()) {
                const int address = vb::NzInt(a.Value(QStringLiteral("Address")));
                const QString name = vb::NzStr(a.Value(QStringLiteral("Name")));
                // Addresses above 16 are shown with a star and counted again from 1: 18 gives "*
                // A2) " and 5 gives "A5) ". The star is explained by lblControllerAddr, which is
                // shown only when such an address occurs.
                if (address > 16) anyController = true;
                accessories.push_back({address > 16 ? QStringLiteral("* A%1) ").arg(address - 16) + name
                                                    : QStringLiteral("A%1) ").arg(address) + name,
                                       vb::NzInt(a.Value(QStringLiteral("ID")))});
            }
        }
    } catch (const vb::Error&) {
        // An unreadable project leaves the lists with what could be read.
    }
    // The left list keeps only items the open project still has, with their current text; every
    // other item of the project goes to the right list, so no item stands in both.
    auto rebuild = [](QListWidget* left, QListWidget* right, const std::vector<Item>& items) {
        QSet<int> kept;
        // Counts down because takeItem shifts the rows after the removed one. If an ID stands in
        // the list twice, the lower entry is therefore the one kept.
        for (int r = left->count() - 1; r >= 0; --r) {
            const int id = left->item(r)->data(Qt::UserRole).toInt();
            auto it = std::find_if(items.begin(), items.end(), [id](const Item& i) { return i.id == id; });
            if (it == items.end() || kept.contains(id)) {
                // takeItem hands the item over to the caller, so it has to be deleted here.
                delete left->takeItem(r);
            } else {
                left->item(r)->setText(it->text);
                kept.insert(id);
            }
        }
        right->clear();
        for (const Item& i : items) {
            if (kept.contains(i.id)) continue;
            // Constructing the item with the list as its parent appends it and gives the list
            // ownership.
            auto* item = new QListWidgetItem(i.text, right);
            item->setData(Qt::UserRole, i.id);
        }
    };
    rebuild(listUnits[1], listUnits[0], units);
    rebuild(listAccessories[1], listAccessories[0], accessories);
    if (anyController) lblControllerAddr->show();

    auto& ps = gPrintSelection();
    ps.OverviewSelected = false;
    ps.ProjectInfoOption = false;
    ps.UnitSelected.fill(false);
    ps.AccessorySelected.fill(false);
    ps.AnyAccessorySelected = false;
    ps.ScheduleFeatureSelected.fill(false);
}

// The inner groups need both conditions: with "Print Selected" on and "All Control Units" chosen,
// the frame is enabled but its lists and move buttons stay disabled. Going back to "Print All"
// disables everything without losing the choices made.
void frmPrint::optPrint_Click(int index) {
    const bool selected = index == 1;
    EnableGroup(selectionGroup_, selected);
    EnableGroup(unitGroup_, selected && optControlUnits[1]->isChecked());
    const bool acc = selected && optAccessories[1]->isChecked();
    EnableGroup(accessoryGroup_, acc);
    lblControllerAddr->setEnabled(acc);
    EnableGroup(featureGroup_, selected && optHorarium[1]->isChecked());
}

void frmPrint::optControlUnits_Click(int index) { EnableGroup(unitGroup_, index == 1); }

void frmPrint::optAccessories_Click(int index) {
    EnableGroup(accessoryGroup_, index == 1);
    lblControllerAddr->setEnabled(index == 1);
}

void frmPrint::optHorarium_Click(int index) { EnableGroup(featureGroup_, index == 1); }

// Showing or hiding project information is a choice only while the overview itself is ticked.
void frmPrint::chkSystemOverview_Click() {
    const bool on = Ticked(chkSystemOverview);
    optProjInfo[0]->setEnabled(on);
    optProjInfo[1]->setEnabled(on);
}

// Buttons 0 to 3 serve the units and 4 to 7 the accessories. Within a frame the first two move
// from right to left and the last two back, and an odd index is a double arrow. Button 5 gives k =
// 1: accessories, right to left, with 1 as the last argument.
void frmPrint::cmdMoveUnit_Click(int index) {
    QListWidget* const* lists = index < 4 ? listUnits : listAccessories;
    const int k = index % 4;
    if (k < 2)
        MoveListItems(lists[0], lists[1], k % 2);
    else
        MoveListItems(lists[1], lists[0], k % 2);
}

void frmPrint::cmdPrint_Click(int index) {
    switch (index) {
    case 0: {
        auto& ps = gPrintSelection();
        // "Print All" prints everything the dialog's design states select, whatever the disabled
        // controls were left at.
        const bool all = optPrint[0]->isChecked();
        ps.OverviewSelected = all || Ticked(chkSystemOverview);
        ps.ProjectInfoOption = all || optProjInfo[0]->isChecked();
        if (all || optControlUnits[0]->isChecked()) {
            ps.UnitSelected.fill(true);
        } else {
            // Only the left list counts. Its IDs index the flag array directly, so the range check
            // keeps an ID outside 1 to 8 from writing elsewhere.
            for (int r = 0; r < listUnits[1]->count(); ++r) {
                const int id = listUnits[1]->item(r)->data(Qt::UserRole).toInt();
                if (id >= 1 && id <= 8) ps.UnitSelected[id] = true;
            }
        }
        if (all || optAccessories[0]->isChecked()) {
            ps.AccessorySelected.fill(true);
            ps.AnyAccessorySelected = true;
        } else {
            for (int r = 0; r < listAccessories[1]->count(); ++r) {
                const int id = listAccessories[1]->item(r)->data(Qt::UserRole).toInt();
                if (id >= 1 && id <= 24) ps.AccessorySelected[id] = true;
                ps.AnyAccessorySelected = true;
            }
        }
        // A feature's own box matters only when neither "Print All" nor "All Horarium Features" is
        // chosen.
        for (int k = 0; k < 6; ++k) ps.ScheduleFeatureSelected[k] = all || optHorarium[0]->isChecked() || Ticked(chkHorarium[k]);
        ps.PanelsSelected = all || Ticked(chkPower);
        // The selection must be complete by now: StartPrintRun shows the status dialog, which
        // prints from it straight away.
        Hide();
        StartPrintRun();
        break;
    }
    case 1:
        CancelPrint();
        break;
    case 2:
        try {
            // This flag makes the common dialog open as printer set-up instead of the print
            // dialog. What is chosen there can still be undone by CancelPrint.
            CMDialog1().Flags = ui::CommonDialog::cdlPDPrintSetup;
            CMDialog1().ShowPrinter();
        } catch (...) {
            // A failing set-up dialog changes nothing.
        }
        break;
    default:
        break;
    }
}

void frmPrint::Form_QueryUnload(int&, int unloadMode) {
    if (unloadMode == forms::vbFormControlMenu) CancelPrint();  // the close box acts as Cancel
}

void frmPrint::showEvent(QShowEvent* event) {
    // Remembers the printer set-up as it stands when the dialog appears, before Setup can change
    // it; CancelPrint puts this state back.
    setupShown_ = printing::SetupChoices::Now();
    forms::Form::showEvent(event);
}

// A printer set-up made through Setup belongs to this printing: Cancel takes it back with the rest.
void frmPrint::CancelPrint() {
    setupShown_.PutBack();
    Hide();
}

void frmPrint::StartPrintRun() {
    // Cleared before the status dialog opens, because that dialog's Cancel sets it. A request left
    // from an earlier run would otherwise still stand when this one begins.
    gPrintSelection().CancelRequested = false;
    auto* status = forms::Forms::Get<frmPrintStatus>(QStringLiteral("frmPrintStatus"));
    if (!status) return;
    status->lblFilename->setText(gProjectPath);
    status->lblPrintStatus->setText(QString());
    status->imgPrinter->setPixmap(status->picclipPrinter[0]);
    CenterForm(status);
    // Shown modally; the printing itself is started by the dialog's Form_Activate.
    status->Show(forms::vbModal);
}

// ---- frmPrintStatus -------------------------------------------------------------------------

std::function<void(frmPrintStatus*, int)>& frmPrintStatus::CheckHook() {
    // One hook for every instance, empty until a caller assigns to the returned reference, so it
    // is tested before it is called.
    static std::function<void(frmPrintStatus*, int)> hook;
    return hook;
}

std::function<reports::ReportContext()>& frmPrintStatus::ContextProvider() {
    // While this is empty, Form_Activate uses CurrentReportContext instead.
    static std::function<reports::ReportContext()> provider;
    return provider;
}

frmPrintStatus::frmPrintStatus() : Form(QStringLiteral("frmPrintStatus"), false) {
    setFixedSize(380, 120);
    lblFilename = Named(new QLabel(this), QStringLiteral("lblFilename"));
    lblFilename->setGeometry(10, 10, 360, 20);
    lblPrintStatus = Named(new QLabel(this), QStringLiteral("lblPrintStatus"));
    lblPrintStatus->setGeometry(60, 44, 310, 20);
    imgPrinter = Named(new QLabel(this), QStringLiteral("imgPrinter"));
    imgPrinter->setGeometry(12, 40, 35, 30);
    picclipPrinter = PrinterPictureCells();
    timerPrinter = new QTimer(this);
    timerPrinter->setObjectName(QStringLiteral("timerPrinter"));
    timerPrinter->setInterval(1000);
    connect(timerPrinter, &QTimer::timeout, this, [this] { timerPrinter_Timer(); });
    cmdCancel = Named(new QPushButton(this), QStringLiteral("cmdCancel"));
    forms::SetCancelButton(cmdCancel);
    cmdCancel->setGeometry(145, 82, 90, 26);
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
}

void frmPrintStatus::Form_Load() {
    SetCaption(QStringLiteral("Print"));
    cmdCancel->setText(QStringLiteral("&Cancel"));
    // StartPrintRun puts cell 0 on the picture, so the first tick goes on with cell 1.
    timerTag = 1;
    timerPrinter->start();
}

// Only raises the flag and leaves the dialog open; Form_Activate unloads it once the run has
// returned.
void frmPrintStatus::cmdCancel_Click() { gPrintSelection().CancelRequested = true; }

void frmPrintStatus::timerPrinter_Timer() {
    // Keeps the index within the four cells; the step below goes 0, 1, 2, 3 and back to 0.
    if (timerTag < 0 || timerTag > 3) timerTag = 0;
    imgPrinter->setPixmap(picclipPrinter[static_cast<size_t>(timerTag)]);
    imgPrinter->repaint();
    timerTag = (timerTag + 1) % 4;
}

void frmPrintStatus::Form_QueryUnload(int& cancel, int unloadMode) {
    // While the run prints, the close box asks it to stop at its next check.
    if (running_ && unloadMode == forms::vbFormControlMenu) {
        gPrintSelection().CancelRequested = true;
        // Refuses the close, since Form_Activate is still on the stack and using this dialog.
        // Outside a run the close is not held back.
        cancel = 1;
    }
}

void frmPrintStatus::Form_Activate() {
    if (ran_) return;
    // Set before the work starts: the run handles events and may show message boxes, so the dialog
    // can be activated again meanwhile, and that must not start a second job.
    ran_ = true;
    running_ = true;
    // Becomes null if the dialog is destroyed while events are handled. The hooks and the code
    // after the run test it before touching members.
    QPointer<frmPrintStatus> self(this);
    auto& ps = gPrintSelection();
    reports::ReportContext ctx = ContextProvider() ? ContextProvider()() : reports::CurrentReportContext();
    ctx.modelPictureShown = [](const QImage& picture) {
        // The selection dialog is looked up by name each time, so a missing one just means no
        // preview. The picture keeps its proportions: 64 by 32 becomes 32 by 16.
        if (auto* dialog = qobject_cast<frmPrint*>(forms::Forms::Find(QStringLiteral("frmPrint"))))
            dialog->Image1->setPixmap(QPixmap::fromImage(picture).scaled(32, 32, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    };
    // A printer of the job's own: nothing an earlier failed job left behind carries over.
    const std::unique_ptr<QPrinter> printer = printing::NewJobPrinter();
    {
        // The canvas refers to the printer and the writer to the canvas, so they are declared in
        // this order and destroyed in reverse. The block ends both before the dialog is unloaded.
        reports::PrinterCanvas canvas(*printer);
        reports::ReportWriter writer(canvas);
        int checks = 0;
        reports::RunHooks hooks;
        hooks.announce = [&](const QString& status) {
            if (!self) return;
            lblPrintStatus->setText(status);
            // Paints at once, because the run holds up the event loop and a normal update would
            // wait for the next check.
            lblPrintStatus->repaint();
        };
        hooks.check = [&] {
            ++checks;
            // The hook gets the number of the check, counted from 1, and runs before events are
            // handled.
            if (self && CheckHook()) CheckHook()(this, checks);
            // Lets Cancel clicks, the close box and the animation timer through during the run.
            // The dialog may be gone afterwards.
            QApplication::processEvents();
        };
        hooks.failed = [&](const QString& message) { ui::MsgBox(message, ui::vbExclamation, gAppTitle); };
        reports::RunPrint(writer, ps, ctx, hooks);
    }
    if (!self) return;
    // Lowered before the unload, so the guard in Form_QueryUnload no longer applies.
    running_ = false;
    timerPrinter->stop();
    forms::Forms::Unload(this);
}

namespace {
// The comma operator runs both registrations while static objects are initialised and leaves true
// as the value. The names must match those used with Get and Find.
const bool printRegistered = (forms::Forms::Register(QStringLiteral("frmPrint"), [] { return new frmPrint; }),
                         forms::Forms::Register(QStringLiteral("frmPrintStatus"), [] { return new frmPrintStatus; }), true);
}  // namespace
