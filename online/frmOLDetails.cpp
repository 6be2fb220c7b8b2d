/*
 * Shows the located control units in a read-only grid. The model keeps only the list of rows,
 * taken by Recount from online::StatusRows(); the cell texts are fetched through UnitDetailCell
 * whenever the view asks, so Rebind merely has to announce a change. An update waits for the link,
 * identifies the interface, locates the units and then recounts, in that order. The link calls may
 * destroy the window, so a QPointer is tested after them.
 */
#include "online/frmOLDetails.h"

#include "app/Globals.h"
#include "link/Devices.h"
#include "link/LinkPanels.h"
#include "link/SerialComm.h"
#include "online/UnitDetails.h"
#include "online/frmSystemStatus.h"
#include "platform/events.h"
#include "platform/resources.h"
#include "platform/ui.h"
#include "link/LinkPrompts.h"

#include <QHeaderView>
#include <QPointer>
#include <QPushButton>
#include <QTableView>

using events::TwipsToPixels;

namespace {
// gResOffset is added on each call, so the texts follow its current value.
QString Res(int id) { return LoadResString(id + gResOffset); }
}  // namespace

int UnitDetailsModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : RowCount(); }
int UnitDetailsModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 8; }

QVariant UnitDetailsModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= RowCount()) return {};
    // The address text is the one stored at the last Recount; the other columns read the unit at
    // r.address as it is now.
    const online::StatusRow& r = rows_[static_cast<size_t>(index.row())];
    return online::UnitDetailCell(r.address, r.addressText, index.column());
}

QVariant UnitDetailsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section > 7) return {};
    // Columns 0 to 7 take strings 231 to 238; 239 is the update button's caption.
    return Res(231 + section);
}

void UnitDetailsModel::Recount() {
    beginResetModel();
    // The swap sits between begin and end of the reset because the row count may change; views
    // then drop their indexes and ask again.
    rows_ = online::StatusRows();
    endResetModel();
}

void UnitDetailsModel::Rebind() {
    // The rows stay; a unit no longer at its address shows its cells as they are now.
    if (!rows_.empty()) emit dataChanged(index(0, 0), index(RowCount() - 1, 7));
}

frmOLDetails::frmOLDetails() : forms::Form(QStringLiteral("frmOLDetails"), true) {
    SetHelpContextID(1080);
    resize(TwipsToPixels(10200), TwipsToPixels(4200));
    setMinimumSize(size());  // the controls are placed, not laid out: the window keeps their room
    tdbgridOLDetails = new QTableView(this);
    tdbgridOLDetails->setObjectName(QStringLiteral("tdbgridOLDetails"));
    tdbgridOLDetails->setAccessibleName(QStringLiteral("Control Units"));
    tdbgridOLDetails->setGeometry(TwipsToPixels(120), TwipsToPixels(120), TwipsToPixels(9960), TwipsToPixels(3240));
    tdbgridOLDetails->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tdbgridOLDetails->verticalHeader()->setVisible(false);
    model = new UnitDetailsModel(this);
    tdbgridOLDetails->setModel(model);
    tdbgridOLDetails->horizontalHeader()->setStretchLastSection(true);
    cmdUpdate = new QPushButton(this);
    cmdUpdate->setObjectName(QStringLiteral("cmdUpdate"));
    cmdUpdate->setGeometry(TwipsToPixels(120), TwipsToPixels(3480), TwipsToPixels(1800), TwipsToPixels(480));
    cmdDone = new QPushButton(this);
    cmdDone->setObjectName(QStringLiteral("cmdDone"));
    cmdDone->setGeometry(TwipsToPixels(8640), TwipsToPixels(3480), TwipsToPixels(1440), TwipsToPixels(480));
    connect(cmdUpdate, &QPushButton::clicked, this, &frmOLDetails::cmdUpdate_Click);
    connect(cmdDone, &QPushButton::clicked, this, &frmOLDetails::cmdDone_Click);
}

void frmOLDetails::Form_Load() {
    SetCaption(Res(230));
    cmdUpdate->setText(Res(239));
    cmdDone->setText(Res(901));
    model->Recount();
    tdbgridOLDetails->resizeColumnsToContents();
}

void frmOLDetails::Form_Activate() { model->Rebind(); }

void frmOLDetails::cmdUpdate_Click() {
    // Becomes null if the window is deleted during one of the calls below that let events run.
    QPointer<frmOLDetails> self(this);
    LinkAction action(UserAction::UnitDetailsUpdate);  // the user's: a port failure is told for it
    ui::SetMousePointer(ui::vbHourglass);
    // With both buttons disabled, a second click cannot start a nested update while this one
    // waits.
    cmdUpdate->setEnabled(false);
    cmdDone->setEnabled(false);
    // Another exchange (a poll, the main clock) finishes first: the update never meets it half-way.
    if (gLinkBusy != 0) Link::Instance().WaitFor(5000, [] { return gLinkBusy == 0; });
    MakeLinkReady();
    QSerialPort* port = Link::Instance().SerialPort();
    const int kind = IdentifyInterface(port, COMPort, LinkPanel("pnlStatus"));
    // Nothing of the object may be touched once self is null, not even to enable the buttons.
    if (!self) return;
    if (kind == kDeviceInterface || kind == kDeviceTimeClock) {
        LocateControlUnits(port, LinkPanel("pnlStatus"));
        if (!self) return;
        // Rows are rebuilt only after an interface was identified; on failure the previous ones
        // stay.
        model->Recount();
        ui::SetMousePointer(ui::vbDefault);
    } else if (gLinkDropped != 0) {
        // The link dropped on the way: that has been told, and it closes this view.
        ui::SetMousePointer(ui::vbDefault);
    } else {
        ui::SetMousePointer(ui::vbDefault);
        // CommunicationType 2 names the network address and port, any other value the COM port.
        const QString text =
            CommunicationType == 2
                ? QStringLiteral("Not able to Locate a KPX at IPAddress ") + IPAddress + QStringLiteral(" Port:  ") +
                      QString::number(TelnetPort) + QStringLiteral(". Verify that all hardware connections are secure and powered.")
                : QStringLiteral("Not able to Locate a KPX or ORB Box at COM Port ") + QString::number(COMPort) +
                      QStringLiteral(". Verify that all hardware connections are secure and powered.");
        TellLink(LinkPrompt::UnitDetailsNotice, text, ui::vbOKOnly, gAppTitle);
        if (!self) return;
    }
    cmdUpdate->setEnabled(true);
    cmdDone->setEnabled(true);
}

// Hides without unloading, so the model and its rows remain; a later Form_Activate refreshes the
// cells.
void frmOLDetails::cmdDone_Click() { Hide(); }

void RegisterUnitDetailsForm() {
    if (forms::Forms::IsRegistered(QStringLiteral("frmOLDetails"))) return;
    forms::Forms::Register(QStringLiteral("frmOLDetails"), [] { return new frmOLDetails(); });
}

namespace {
// Initialising this constant registers the form, with no explicit call needed.
[[maybe_unused]] const bool kUnitDetailsRegistered = (RegisterUnitDetailsForm(), true);
}  // namespace
