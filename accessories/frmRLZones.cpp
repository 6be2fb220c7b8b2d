/*
 * Fills a multiple-choice list with the zones of the unit in gRLUnitID, selects those already set
 * in gRLZoneMask, and turns the final selection back into the mask when the form unloads. The
 * caller must set the three globals before the form loads. Two flags decide whether the mask is
 * rewritten: mAccepted is raised at the end of a load that found usable zones and dropped by
 * Cancel, and mChosen is raised by a selection change after that. Done, Cancel and an empty list
 * all end in Forms::Unload, so Form_Unload is the one place where a selection is written back.
 */
#include "accessories/frmRLZones.h"

#include "app/Strings.h"
#include "platform/ui.h"
#include "platform/vb.h"
#include "project/ProjectGlobals.h"

#include <QAbstractItemView>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QHeaderView>
#include <QTimer>
#include <QVBoxLayout>

int gRLUnitID = 0;
QString gRLUnitName;
accessories::ZoneMask gRLZoneMask = {0, 0, 0};

frmRLZones::frmRLZones() : forms::Form(QStringLiteral("frmRLZones"), false) {
    auto* layout = new QVBoxLayout(this);
    lblHow = new QLabel(this);
    lblHow->setObjectName(QStringLiteral("lblHow"));
    lblHow->setWordWrap(true);
    lblControlUnit = new QLabel(this);
    lblControlUnit->setObjectName(QStringLiteral("lblControlUnit"));
    lblControlUnit->setTextFormat(Qt::PlainText);
    lstZones = new QListWidget(this);
    lstZones->setObjectName(QStringLiteral("lstZones"));
    lstZones->setAccessibleName(QStringLiteral("Zones"));
    lstZones->setSelectionMode(QAbstractItemView::ExtendedSelection);
    auto* buttons = new QHBoxLayout;
    CmdSelectAll = new QPushButton(QStringLiteral("&Select All"), this);
    CmdSelectAll->setObjectName(QStringLiteral("CmdSelectAll"));
    CmdClearAll = new QPushButton(QStringLiteral("C&lear All"), this);
    CmdClearAll->setObjectName(QStringLiteral("CmdClearAll"));
    buttons->addWidget(CmdSelectAll);
    buttons->addWidget(CmdClearAll);
    auto* ends = new QHBoxLayout;
    cmdDone = new QPushButton(this);
    cmdDone->setObjectName(QStringLiteral("cmdDone"));
    cmdDone->setDefault(true);  // Enter presses Done
    cmdCancel = new QPushButton(this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    forms::SetCancelButton(cmdCancel);
    ends->addWidget(cmdDone);
    ends->addWidget(cmdCancel);
    layout->addWidget(lblControlUnit);
    layout->addWidget(lstZones, 1);
    layout->addWidget(lblHow);
    layout->addLayout(buttons);
    layout->addLayout(ends);
    resize(260, 360);
    setWindowModality(Qt::ApplicationModal);

    // The signal fires for the setSelected calls in Form_Load as well as for the user's clicks;
    // lstZones_Click tells them apart by mAccepted.
    connect(lstZones, &QListWidget::itemSelectionChanged, this, &frmRLZones::lstZones_Click);
    connect(CmdSelectAll, &QPushButton::clicked, this, &frmRLZones::CmdSelectAll_Click);
    connect(CmdClearAll, &QPushButton::clicked, this, &frmRLZones::CmdClearAll_Click);
    connect(cmdDone, &QPushButton::clicked, this, &frmRLZones::cmdDone_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmRLZones::cmdCancel_Click);
}

void frmRLZones::Form_Load() {
    SetCaption(RS(545, "Raise/Lower Zones"));
    lblHow->setText(RS(546, "Press and hold the CTRL key to select multiple items."));
    cmdCancel->setText(RS(902, "&Cancel"));
    cmdDone->setText(RS(901, "&Done"));
    // Both flags start down, so selection changes made while the list is being filled do not count
    // as a choice.
    mAccepted = false;
    mChosen = false;

    // Opens at the right-hand edge of the clicked unit column of the accessory window's button grid.
    if (forms::Form* owner = forms::Forms::Find(QStringLiteral("frmRemotes1"))) {
        if (auto* grid = owner->findChild<QTableView*>(QStringLiteral("tdbGridButtons"))) {
            // The unit number serves directly as the column number, because column 0 of that grid
            // holds the button and columns 1 to 8 the units.
            const int x = grid->columnViewportPosition(gRLUnitID) + grid->columnWidth(gRLUnitID);
            const QPoint at = grid->viewport()->mapToGlobal(QPoint(x, 0));
            // The top is kept from going negative: a grid at height 40 gives 0, not -20.
            move(at.x(), std::max(0, at.y() - 60));
        }
    }

    lblControlUnit->setText(gRLUnitName);
    std::vector<std::pair<int, QString>> zones;
    try {
        jet::Recordset rs = gProjectDB.OpenRecordset(QStringLiteral("SELECT * FROM Zones WHERE UnitID = ? ORDER BY Zone"),
                                                     jet::Params{gRLUnitID}, jet::dbOpenSnapshot);
        while (!rs.AtEOF()) {
            zones.emplace_back(vb::NzInt(rs.Value(QStringLiteral("Zone"))), vb::NzStr(rs.Value(QStringLiteral("Name"))));
            rs.MoveNext();
        }
        rs.Close();
    } catch (const vb::Error&) {
        // A read that fails halfway counts as no zones at all, so a partial list is never offered.
        zones.clear();
    }
    if (zones.empty()) {
        // A unit without zones works as a plain switch. The toggled mask is already the result,
        // and with mAccepted down Form_Unload does not overwrite it.
        mAccepted = false;
        ui::MsgBox(QStringLiteral("No Zones"), ui::vbOKOnly);
        gRLZoneMask = accessories::ToggleEmptyMask(gRLZoneMask);
        return;
    }
    // Each item stands for its own zone number; only zones 1 to 24 fit the three bytes.
    for (const auto& [zone, name] : zones) {
        if (zone < 1 || zone > 24) continue;
        auto* item = new QListWidgetItem(name, lstZones);
        item->setData(Qt::UserRole, zone);
    }
    if (lstZones->count() == 0) {
        // Zones, but none the three bytes can hold: nothing to choose, and the bytes stay as they are.
        ui::MsgBox(QStringLiteral("No Zones"), ui::vbOKOnly);
        return;
    }
    for (int i = 0; i < lstZones->count(); ++i) {
        QListWidgetItem* item = lstZones->item(i);
        item->setSelected(accessories::ZoneInMask(gRLZoneMask, item->data(Qt::UserRole).toInt()));
    }
    lstZones->scrollToTop();
    // Raised last: from here on a selection change is the user's.
    mAccepted = true;
}

void frmRLZones::Form_Activate() {
    // A unit without zones: the bytes were toggled while loading; nothing to choose.
    if (lstZones->count() == 0) {
        // The unload waits for the event loop, so the form is not taken down inside its own
        // activation handler.
        QTimer::singleShot(0, this, [this] { forms::Forms::Unload(this); });
    }
}

void frmRLZones::Form_Unload(int&) {
    // Looking is no choice: without a change of the selection the bytes stay exactly as given (bits
    // the list cannot show included).
    if (!mAccepted || !mChosen) return;
    std::vector<int> chosen;
    for (int i = 0; i < lstZones->count(); ++i)
        if (lstZones->item(i)->isSelected()) chosen.push_back(lstZones->item(i)->data(Qt::UserRole).toInt());
    // The mask is built anew from the selected items, so after a change only zones shown in the
    // list can be set in it.
    gRLZoneMask = accessories::MaskOfZones(chosen);
}

void frmRLZones::lstZones_Click() {
    if (!mAccepted) return;
    mChosen = true;
    gSaved = vb::False;
}

// The list's own signal carries the change to lstZones_Click, so neither this button nor Clear All
// handles the flags.
void frmRLZones::CmdSelectAll_Click() { lstZones->selectAll(); }

void frmRLZones::CmdClearAll_Click() { lstZones->clearSelection(); }

void frmRLZones::cmdDone_Click() { forms::Forms::Unload(this); }

void frmRLZones::cmdCancel_Click() {
    // Must come before the unload, because Form_Unload reads the flag to decide whether to write
    // the mask.
    mAccepted = false;
    forms::Forms::Unload(this);
}

namespace {
// Runs during static initialisation, so the form can be fetched by its name without the caller
// including its constructor. The comma expression only serves to give the constant a value.
[[maybe_unused]] const bool kRegistered =
    (forms::Forms::Register(QStringLiteral("frmRLZones"), [] { return new frmRLZones; }), true);
}
