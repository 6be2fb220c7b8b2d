/*
 * Builds the transfer options dialog in two variants and turns its choices into the global
 * gProgram... flags. One class serves both: orb_ leaves out the unit and accessory lists, so code
 * touching those widgets must test orb_ or null first. Build creates all widgets in the
 * constructor, Form_Activate fills the lists and clears the selection flags, and UpdateEnabled
 * recomputes what is enabled whenever an option changes. OK writes the flags and hides the window;
 * Cancel only sets gTransferProceed to 0 and hides it.
 */
#include "transfer/frmDownload.h"

#include "platform/jet/jet.h"
#include "platform/vb.h"
#include "project/ProjectGlobals.h"
#include "app/GenericSupport.h"
#include "app/Strings.h"
#include "link/MainLink.h"
#include "transfer/TransferFlags.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
constexpr int kDownloadHelpTopic = 1200;
}

frmDownload::frmDownload() : frmDownload(QStringLiteral("frmDownload"), false) {}

// orb_ has to be set before Build runs, since Build decides by it which widgets exist.
// UpdateEnabled, Form_Load, Form_Activate and the click handlers read the same flag later, so it
// must not change once the window is built.
frmDownload::frmDownload(const QString& name, bool orb) : forms::Form(name, false), orb_(orb) {
    setWindowFlag(Qt::Dialog);
    SetHelpContextID(kDownloadHelpTopic);
    Build();
}

frmDownloadORB::frmDownloadORB() : frmDownload(QStringLiteral("frmDownloadORB"), true) {}

void frmDownload::Build() {
    // Gives array members an indexed object name, so optDownload with index 1 becomes
    // "optDownload_1"; the default of -1 keeps the plain name.
    auto named = [](QWidget* w, const QString& name, int index = -1) {
        w->setObjectName(index < 0 ? name : QStringLiteral("%1_%2").arg(name).arg(index));
        return w;
    };
    auto* root = new QVBoxLayout(this);

    // Each pair of radio buttons gets its own QButtonGroup, so that choosing in one pair cannot
    // uncheck a button of another pair. The id in the group equals the array index.
    auto* downloadGroup = new QButtonGroup(this);
    for (int i = 0; i < 2; ++i) {
        optDownload[i] = new QRadioButton(this);
        named(optDownload[i], "optDownload", i);
        downloadGroup->addButton(optDownload[i], i);
        root->addWidget(optDownload[i]);
        // What a choice enables follows its state, however it was chosen.
        connect(optDownload[i], &QRadioButton::toggled, this, [this, i](bool on) {
            // toggled fires for the button going off as well as for the one going on; reacting
            // only to "on" handles a change of choice once.
            if (on) optDownload_Click(i);
        });
    }

    // A pair of lists with the four move buttons between them: left = to program, right = not.
    auto listPair = [&](QListWidget* lists[2], int firstButton, QGridLayout* grid, int row) {
        // Index 1 is the left list, whose items get programmed, and index 0 the right one.
        // cmdMoveUnit_Click, Form_Activate and cmdOK_Click all rely on this numbering, which runs
        // against the order on screen.
        lists[1] = new QListWidget(this);
        named(lists[1], firstButton == 0 ? "listUnits" : "listAccessories", 1);
        lists[0] = new QListWidget(this);
        named(lists[0], firstButton == 0 ? "listUnits" : "listAccessories", 0);
        for (QListWidget* l : {lists[0], lists[1]}) {
            l->setSelectionMode(QAbstractItemView::ExtendedSelection);
            l->setMinimumWidth(140);
        }
        auto* buttons = new QVBoxLayout;
        // The order of the captions is part of the logic: cmdMoveUnit_Click derives the direction
        // and the single or double arrow from the button's position in its group of four.
        // Reordering them here means changing the arithmetic there.
        static const char* const kCaptions[4] = {"<", "<<", ">", ">>"};
        for (int b = 0; b < 4; ++b) {
            // The units pass 0 and the accessories 4 as first button, so cmdMoveUnit holds 0..3
            // for the units and 4..7 for the accessories.
            const int index = firstButton + b;
            cmdMoveUnit[index] = new QPushButton(QString::fromLatin1(kCaptions[b]), this);
            named(cmdMoveUnit[index], "cmdMoveUnit", index);
            cmdMoveUnit[index]->setFixedWidth(36);
            buttons->addWidget(cmdMoveUnit[index]);
            connect(cmdMoveUnit[index], &QPushButton::clicked, this, [this, index] { cmdMoveUnit_Click(index); });
        }
        NameListPair(lists[1], lists[0], &cmdMoveUnit[firstButton],
                     firstButton == 0 ? RS(53, "Control Units") : RS(57, "Accessory Controls"));
        grid->addWidget(lists[1], row, 0);
        grid->addLayout(buttons, row, 1);
        grid->addWidget(lists[0], row, 2);
    };
    auto optionPair = [&](QRadioButton* opts[2], const char* name, int caption0, const char* fb0, int caption1,
                          const char* fb1, QVBoxLayout* into, auto handler) {
        auto* group = new QButtonGroup(this);
        opts[0] = new QRadioButton(RS(caption0, fb0), this);
        opts[1] = new QRadioButton(RS(caption1, fb1), this);
        opts[0]->setChecked(true);  // the design state, before the handling that needs the whole window
        for (int i = 0; i < 2; ++i) {
            named(opts[i], QString::fromLatin1(name), i);
            group->addButton(opts[i], i);
            into->addWidget(opts[i]);
            // The connection outlives Build, so index and handler are captured by value. It is
            // made after the first button was checked above; otherwise UpdateEnabled would run
            // here while later widgets such as chkFilename are still missing.
            connect(opts[i], &QRadioButton::toggled, this, [this, i, handler](bool on) {
                if (on) (this->*handler)(i);
            });
        }
    };

    // Control units (and, for the time-clock dialog, only the unit-name box).
    framePartial[0] = new QGroupBox(RS(53, "Control Units"), this);
    named(framePartial[0], "framePartial", 0);
    auto* unitsBox = new QVBoxLayout(framePartial[0]);
    if (!orb_) {
        optionPair(optControlUnits, "optControlUnits", 54, "Program all Control Units", 55,
                   "Program Control Units in left list box", unitsBox, &frmDownload::optControlUnits_Click);
        auto* grid = new QGridLayout;
        listPair(listUnits, 0, grid, 0);
        // Adding the grid to the frame's layout makes the lists and move buttons children of the
        // frame, although they were created with the dialog as parent. That is why disabling the
        // frame also disables them.
        unitsBox->addLayout(grid);
    }
    chkUnitName = new QCheckBox(RS(56, "Program Control Unit Names"), this);
    named(chkUnitName, "chkUnitName");
    chkUnitName->setChecked(true);
    unitsBox->addWidget(chkUnitName);

    auto* middle = new QHBoxLayout;
    middle->addWidget(framePartial[0]);
    if (!orb_) {
        framePartial[2] = new QGroupBox(RS(57, "Accessory Controls"), this);
        named(framePartial[2], "framePartial", 2);
        auto* accBox = new QVBoxLayout(framePartial[2]);
        optionPair(optAccessories, "optAccessories", 58, "Program all Accessory Controls", 59,
                   "Program Accessory Controls in left list box", accBox, &frmDownload::optAccessories_Click);
        auto* grid = new QGridLayout;
        listPair(listAccessories, 4, grid, 0);
        accBox->addLayout(grid);
        lblControllerAddr = new QLabel(RS(1045, "*: Controller Address"), this);
        named(lblControllerAddr, "lblControllerAddr");
        accBox->addWidget(lblControllerAddr);
        middle->addWidget(framePartial[2]);
    }
    root->addLayout(middle);

    framePartial[1] = new QGroupBox(RS(60, "Horarium Features"), this);
    named(framePartial[1], "framePartial", 1);
    auto* featuresBox = new QVBoxLayout(framePartial[1]);
    optionPair(optHorarium, "optHorarium", 61, "Program all Horarium Features", 62, "Program selected Horarium Features",
               featuresBox, &frmDownload::optHorarium_Click);
    auto* checks = new QGridLayout;
    static const char* const kFeatures[6] = {"Schedule of Events", "Calendar Exceptions", "Weekday/Weekend Settings",
                                             "Super Sequence", "Wallstation Control", "Location"};
    // k ties three things together: the caption's string number (63 + k, so 68 for "Location"),
    // the grid cell (k = 4 goes to row 1, column 1) and the slot of gProgramTimeFeatures that
    // cmdOK_Click writes. A feature moved in the table changes which flag its box sets.
    for (int k = 0; k < 6; ++k) {
        chkHorarium[k] = new QCheckBox(RS(63 + k, kFeatures[k]), this);
        named(chkHorarium[k], "chkHorarium", k);
        checks->addWidget(chkHorarium[k], k / 3, k % 3);
    }
    featuresBox->addLayout(checks);
    root->addWidget(framePartial[1]);

    framePartial[3] = new QGroupBox(RS(69, "Power Panels"), this);
    named(framePartial[3], "framePartial", 3);
    auto* powerBox = new QVBoxLayout(framePartial[3]);
    chkPower = new QCheckBox(RS(70, "Program Power Panels"), this);
    named(chkPower, "chkPower");
    chkPower->setChecked(true);
    powerBox->addWidget(chkPower);
    root->addWidget(framePartial[3]);

    auto* bottom = new QHBoxLayout;
    chkFilename = new QCheckBox(RS(71, "Program Filename and Date"), this);
    named(chkFilename, "chkFilename");
    chkFilename->setChecked(true);
    bottom->addWidget(chkFilename, 0, Qt::AlignBottom);
    bottom->addStretch();
    auto* okCancel = new QVBoxLayout;
    cmdCancel = new QPushButton(RS(902, "&Cancel"), this);
    named(cmdCancel, "cmdCancel");
    forms::SetCancelButton(cmdCancel);
    cmdOK = new QPushButton(RS(900, "&OK"), this);
    named(cmdOK, "cmdOK");
    cmdOK->setDefault(true);
    okCancel->addWidget(cmdCancel);
    okCancel->addWidget(cmdOK);
    bottom->addLayout(okCancel);
    root->addLayout(bottom);
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });

    // This emits toggled and so already runs UpdateEnabled, which touches nearly every widget; it
    // has to stay after all of them have been created.
    optDownload[0]->setChecked(true);
    UpdateEnabled();
}

void frmDownload::Form_Load() {
    SetCaption(orb_ ? RS(72, "Horarium Transfer Options ") : RS(50, "Transfer Options - QTV-KPX"));
    // Build creates these two buttons without text; they get their captions here.
    optDownload[0]->setText(RS(51, "Transfer all system information"));
    optDownload[1]->setText(RS(52, "Transfer partial system information"));
}

// Enabling follows the options: the partial section with "partial", the lists with their "in left
// list box" option, the feature boxes with "selected features".
void frmDownload::UpdateEnabled() {
    const bool partial = optDownload[1]->isChecked();
    // A disabled frame keeps everything inside it disabled, whatever a child's own setting is. The
    // time-clock variant has no accessory frame, hence the null test.
    for (QGroupBox* frame : framePartial)
        if (frame) frame->setEnabled(partial);
    for (QRadioButton* o : {optControlUnits[0], optControlUnits[1], optAccessories[0], optAccessories[1],
                            optHorarium[0], optHorarium[1]})
        if (o) o->setEnabled(partial);
    chkFilename->setEnabled(partial);
    chkUnitName->setEnabled(partial);
    chkPower->setEnabled(partial);
    // The lists, their move buttons and the address label do not exist in the time-clock variant,
    // and the lines below use them without a null test.
    if (!orb_) {
        const bool unitLists = partial && optControlUnits[1]->isChecked();
        for (QWidget* w : {static_cast<QWidget*>(listUnits[0]), static_cast<QWidget*>(listUnits[1])}) w->setEnabled(unitLists);
        for (int i = 0; i < 4; ++i) cmdMoveUnit[i]->setEnabled(unitLists);
        const bool accLists = optAccessories[1]->isChecked();
        for (QWidget* w : {static_cast<QWidget*>(listAccessories[0]), static_cast<QWidget*>(listAccessories[1])})
            w->setEnabled(accLists);
        for (int i = 4; i < 8; ++i) cmdMoveUnit[i]->setEnabled(accLists);
        lblControllerAddr->setEnabled(accLists);
    }
    // The six boxes keep their check marks while disabled, so a selection comes back when the user
    // returns to "selected features".
    const bool features = partial && optHorarium[1]->isChecked();
    for (QCheckBox* c : chkHorarium) c->setEnabled(features);
}

void frmDownload::Form_Activate() {
    if (orb_) return;
    lblControllerAddr->setVisible(false);
    // The lists are rebuilt on every activation, so items moved to the left earlier go back to the
    // right-hand list and nothing is preselected.
    for (QListWidget* l : {listUnits[0], listUnits[1], listAccessories[0], listAccessories[1]}) l->clear();
    if (!gProjectDB.IsNothing()) {
        // Both queries share one try: if reading the units fails, the accessories are not read
        // either, and rows added before the failure stay listed.
        try {
            // Jet stores a true Yes/No value as -1, which is what the condition on Available
            // compares with. Rows of type 0 are left out.
            jet::Recordset rs = gProjectDB.OpenRecordset(
                QStringLiteral("SELECT * FROM Units WHERE Available = ") + QString::number(-1) +
                    QStringLiteral(" AND Type <> 0 ORDER BY ID"),
                jet::dbOpenSnapshot);
            for (; !rs.AtEOF(); rs.MoveNext()) {
                auto* item = new QListWidgetItem(QStringLiteral("A") + vb::NzStr(rs.Value("Address")) +
                                                 QStringLiteral(") ") + vb::NzStr(rs.Value("Name")));
                // The text shows the address, but the item carries the ID, and it is the ID that
                // cmdOK_Click uses as index into gProgramUnit.
                item->setData(Qt::UserRole, vb::NzInt(rs.Value("ID")));
                listUnits[0]->addItem(item);
            }
            rs = gProjectDB.OpenRecordset(QStringLiteral("SELECT * FROM Accessories WHERE Type <> 0 ORDER BY ID"),
                                          jet::dbOpenSnapshot);
            for (; !rs.AtEOF(); rs.MoveNext()) {
                const int address = vb::NzInt(rs.Value("Address"));
                const QString name = vb::NzStr(rs.Value("Name"));
                QString text;
                // Addresses above 16 are shown reduced by 16 and starred: 5 gives "A5) ", 20 gives
                // "* A4) ". The label explaining the star appears only when at least one such row
                // was listed.
                if (address <= 16) {
                    text = QStringLiteral("A%1) ").arg(address) + name;
                } else {
                    text = QStringLiteral("* A%1) ").arg(address - 16) + name;
                    lblControllerAddr->setVisible(true);
                }
                auto* item = new QListWidgetItem(text);
                item->setData(Qt::UserRole, vb::NzInt(rs.Value("ID")));
                listAccessories[0]->addItem(item);
            }
        } catch (const std::exception&) {
            // A project whose tables cannot be read lists nothing; the choice "all" still works.
        }
    }
    // cmdOK_Click only ever sets unit and accessory flags to true in the full dialog, so they must
    // be cleared here first, or an earlier selection would be added to the new one. This runs even
    // when no project is open or its tables could not be read.
    gProgramUnit.fill(false);
    gProgramAccessory.fill(false);
    gProgramTimeFeatures.fill(false);
}

void frmDownload::Form_QueryUnload(int& cancel, int unloadMode) {
    // Closing by the window frame counts as Cancel; the dialog stays loaded like after Cancel.
    if (unloadMode == forms::vbFormControlMenu) {
        // Setting cancel keeps the form loaded; other unload modes pass through untouched.
        cancel = 1;
        cmdCancel_Click();
    }
}

void frmDownload::optDownload_Click(int) { UpdateEnabled(); }
void frmDownload::optControlUnits_Click(int) { UpdateEnabled(); }
void frmDownload::optAccessories_Click(int) { UpdateEnabled(); }
void frmDownload::optHorarium_Click(int) { UpdateEnabled(); }

void frmDownload::cmdMoveUnit_Click(int index) {
    if (orb_) return;
    QListWidget** lists = index < 4 ? listUnits : listAccessories;
    // Positions 0 and 1 of a group move to the left list, 2 and 3 to the right; odd positions are
    // the double arrows. Button 5 is "<<" of the accessories: 5 % 4 = 1, so from lists[0] to
    // lists[1], with 1 as last argument. Button 6 is ">", from lists[1] to lists[0] with 0.
    const bool toLeft = (index % 4) < 2;
    MoveListItems(toLeft ? lists[0] : lists[1], toLeft ? lists[1] : lists[0], index % 2);
}

void frmDownload::cmdOK_Click() {
    // Sets flags 1 to 24 except 16, which keeps the value it had. An item with ID 16 in the left
    // list does set it in the partial branch below.
    auto allAccessories = [] {
        for (int a = 1; a <= 24; ++a)
            if (a != 16) gProgramAccessory[a] = true;
    };
    gPartialTransfer = true;
    if (orb_) {
        // Form_Activate returns early for this variant and clears nothing, so unit and accessory
        // flags left by the full dialog are reset here.
        gProgramUnit.fill(false);
        gProgramAccessory.fill(false);
        gProgramPowerPanels = false;
        if (optDownload[0]->isChecked()) {
            gPartialTransfer = false;
            gProgramUnitNames = true;
            gProgramFileName = true;
            gProgramTimeFeatures.fill(true);
        } else {
            gProgramUnitNames = chkUnitName->isChecked();
            gProgramFileName = chkFilename->isChecked();
            for (int k = 0; k < 6; ++k) gProgramTimeFeatures[k] = optHorarium[0]->isChecked() || chkHorarium[k]->isChecked();
        }
        Hide();
        return;
    }
    // The full transfer ignores the partial section altogether: check boxes cleared there earlier
    // are disabled but keep their state, so every flag is set outright instead of being read from
    // them.
    if (optDownload[0]->isChecked()) {
        gPartialTransfer = false;
        for (int u = 1; u <= 8; ++u) gProgramUnit[u] = true;
        allAccessories();
        gProgramUnitNames = true;
        gProgramFileName = true;
        gProgramTimeFeatures.fill(true);
        gProgramPowerPanels = true;
        Hide();
        return;
    }
    if (optControlUnits[0]->isChecked()) {
        gPartialTransfer = false;
        for (int u = 1; u <= 8; ++u) gProgramUnit[u] = true;
    } else {
        // In this branch the flag depends on the unit list alone: it is true with an empty left
        // list and false once one unit is in it. Accessories, features and power panels do not
        // affect it.
        gPartialTransfer = listUnits[1]->count() == 0;
        for (int i = 0; i < listUnits[1]->count(); ++i) {
            const int id = listUnits[1]->item(i)->data(Qt::UserRole).toInt();
            // The range test keeps an unexpected ID from indexing outside slots 1 to 8; such an
            // item is passed over silently.
            if (id >= 1 && id <= 8) gProgramUnit[id] = true;
        }
    }
    if (optAccessories[0]->isChecked()) {
        allAccessories();
    } else {
        for (int i = 0; i < listAccessories[1]->count(); ++i) {
            const int id = listAccessories[1]->item(i)->data(Qt::UserRole).toInt();
            if (id >= 1 && id <= 24) gProgramAccessory[id] = true;
        }
    }
    gProgramUnitNames = chkUnitName->isChecked();
    gProgramFileName = chkFilename->isChecked();
    // With "all features" chosen the boxes do not matter; otherwise each flag follows its own box.
    for (int k = 0; k < 6; ++k) gProgramTimeFeatures[k] = optHorarium[0]->isChecked() || chkHorarium[k]->isChecked();
    gProgramPowerPanels = chkPower->isChecked();
    Hide();
}

void frmDownload::cmdCancel_Click() {
    // OK never writes gTransferProceed, so a caller can tell the two apart only if the value was
    // non-zero before the dialog was shown. The program flags are left as they are, and after a
    // Cancel they do not describe a choice.
    gTransferProceed = 0;
    Hide();
}

void RegisterTransferForms() {
    // Makes repeated calls harmless, so the function can also be called explicitly besides the
    // static initialiser below.
    static bool registered = false;
    if (registered) return;
    registered = true;
    // Only a factory is stored; no widget is constructed at registration, which matters because Qt
    // widgets need a QApplication and this can run before main.
    forms::Forms::Register(QStringLiteral("frmDownload"), [] { return new frmDownload; });
    forms::Forms::Register(QStringLiteral("frmDownloadORB"), [] { return new frmDownloadORB; });
}

namespace {
// Registers both forms during static initialisation; the comma expression merely supplies a value
// for the constant.
[[maybe_unused]] const bool kTransferFormsRegistered = (RegisterTransferForms(), true);
}
