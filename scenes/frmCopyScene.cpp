/*
 * Lets the user copy the scene shown in the editor to other scenes of its unit, or all scenes of
 * the unit to other units. The constructor builds the controls for both uses, Form_Load fills both
 * lists from the open editor and the project, and Prepare shows the half that its mode asks for.
 * Done collects the selected rows, passes their IDs to SceneStore and closes the form unless the
 * copy failed.
 */
#include "scenes/frmCopyScene.h"

#include "app/Globals.h"
#include "app/MainWindowServices.h"
#include "platform/events.h"
#include "platform/resources.h"
#include "platform/ui.h"
#include "project/ProjectGlobals.h"
#include "scenes/SceneStore.h"
#include "scenes/frmKRVN.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>

namespace {
QString CopySceneRes(int id) { return LoadResString(id + gResOffset); }
}  // namespace

frmCopyScene::frmCopyScene() : forms::Form(QStringLiteral("frmCopyScene"), false) {
    SetHelpContextID(200);
    setMinimumSize(430, 400);
    resize(430, 400);
    frameOptions = new QGroupBox(this);
    frameOptions->setObjectName(QStringLiteral("frameOptions"));
    frameOptions->setGeometry(10, 10, 410, 80);
    // In the order names, fade, intensities, with the same values as the defaults of CopyOptions.
    // CopyScenes reads the three pairs in this order.
    const bool defaults[3] = {false, true, true};
    std::array<QRadioButton*, 2>* pairs[3] = {&opt1, &opt2, &opt3};
    for (int p = 0; p < 3; ++p) {
        // Each pair gets a group box of its own because Qt makes radio buttons exclusive among
        // siblings; under one parent only one of the six could be checked.
        pnlOpt[p] = new QGroupBox(frameOptions);
        pnlOpt[p]->setObjectName(QStringLiteral("pnlOpt_%1").arg(p));
        pnlOpt[p]->setGeometry(8 + p * 134, 18, 128, 54);
        // Index 0 is Yes and 1 is No; CopyScenes relies on this when it reads button 0 of each
        // pair.
        for (int i = 0; i < 2; ++i) {
            auto* b = new QRadioButton(i == 0 ? QStringLiteral("Yes") : QStringLiteral("No"), pnlOpt[p]);
            b->setObjectName(QStringLiteral("opt%1_%2").arg(p + 1).arg(i));
            b->setGeometry(8 + i * 58, 24, 56, 22);
            (*pairs[p])[i] = b;
        }
        (*pairs[p])[defaults[p] ? 0 : 1]->setChecked(true);
    }
    for (int i = 0; i < 2; ++i) {
        Label1[i] = new QLabel(this);
        Label1[i]->setObjectName(QStringLiteral("Label1_%1").arg(i));
        Label1[i]->setGeometry(10, 98 + i * 22, 130, 20);
    }
    lblCurrentUnit = new QLabel(this);
    lblCurrentUnit->setObjectName(QStringLiteral("lblCurrentUnit"));
    // Unit names are the user's text. Without this the label would render a name that looks like
    // markup instead of showing it as typed.
    lblCurrentUnit->setTextFormat(Qt::PlainText);
    lblCurrentUnit->setGeometry(145, 98, 270, 20);
    lblCurrentScene = new QLabel(this);
    lblCurrentScene->setObjectName(QStringLiteral("lblCurrentScene"));
    lblCurrentScene->setTextFormat(Qt::PlainText);
    lblCurrentScene->setGeometry(145, 120, 270, 20);
    for (int i = 0; i < 2; ++i) {
        // Both frames take the same place; Prepare shows one and hides the other.
        frameCopy[i] = new QGroupBox(this);
        frameCopy[i]->setObjectName(QStringLiteral("frameCopy_%1").arg(i));
        frameCopy[i]->setGeometry(10, 146, 410, 180);
    }
    listScenes = new QListWidget(frameCopy[0]);
    listScenes->setObjectName(QStringLiteral("listScenes_0"));
    listUnits = new QListWidget(frameCopy[1]);
    listUnits->setObjectName(QStringLiteral("listUnits_0"));
    for (QListWidget* l : {listScenes, listUnits}) {
        l->setGeometry(8, 20, 394, 152);
        // Each click toggles a row, so several targets can be picked without holding a key.
        l->setSelectionMode(QAbstractItemView::MultiSelection);
    }
    lblHow = new QLabel(this);
    lblHow->setObjectName(QStringLiteral("lblHow"));
    lblHow->setGeometry(10, 332, 300, 20);
    pnlStatus = new QProgressBar(this);
    pnlStatus->setObjectName(QStringLiteral("pnlStatus"));
    pnlStatus->setGeometry(10, 360, 300, 24);
    pnlStatus->setRange(0, 100);
    pnlStatus->hide();
    cmdDone = new QPushButton(this);
    cmdDone->setObjectName(QStringLiteral("cmdDone"));
    cmdDone->setDefault(true);  // Enter presses Done
    cmdDone->setGeometry(330, 358, 90, 28);
    connect(cmdDone, &QPushButton::clicked, this, [this] { cmdDone_Click(); });
}

// Without an open editor both lists stay empty and just the captions are set. A failed read shows
// its message, and the captions still follow.
void frmCopyScene::Form_Load() {
    auto* editor = dynamic_cast<frmKRVN*>(forms::Forms::Find(QStringLiteral("frmKRVN")));
    if (editor) {
        // Both IDs are taken here once, and CopyScenes uses them as the source of the copy.
        unitId_ = editor->ShownUnitID();
        sceneId_ = editor->mSceneID;
        scenes::SceneStore store(gProjectDB);
        try {
            const scenes::UnitRow unit = store.Unit(unitId_);
            lblCurrentUnit->setText(QStringLiteral("A") + unit.address + QStringLiteral(") ") + unit.name);
            int currentNumber = 0;
            // Looks the scene up in the editor's own list. Its number then keeps the scene from
            // being offered as its own target below.
            for (const auto& s : editor->scenes_) {
                if (s.id == sceneId_) {
                    currentNumber = s.scene;
                    lblCurrentScene->setText(QString::number(s.scene) + QStringLiteral(") ") + s.name);
                }
            }
            for (const auto& s : store.Scenes(unitId_)) {
                if (s.scene == currentNumber) continue;
                auto* item = new QListWidgetItem(QString::number(s.scene) + QStringLiteral(") ") + s.name, listScenes);
                // The row carries the database ID, which CopyScenes reads back as the target; the
                // text is for display alone.
                item->setData(Qt::UserRole, s.id);
            }
            for (const auto& u : store.ProgrammableUnits()) {
                if (u.id == unitId_) continue;
                auto* item = new QListWidgetItem(QStringLiteral("A") + u.address + QStringLiteral(") ") + u.name, listUnits);
                item->setData(Qt::UserRole, u.id);
            }
        } catch (const vb::Error& e) {
            ui::MsgBox(e.Description());
        }
    }
    SetCaption(CopySceneRes(490));
    frameOptions->setTitle(CopySceneRes(491));
    Label1[0]->setText(CopySceneRes(492));
    Label1[1]->setText(CopySceneRes(493));
    pnlOpt[0]->setTitle(CopySceneRes(494));
    pnlOpt[1]->setTitle(CopySceneRes(495));
    pnlOpt[2]->setTitle(CopySceneRes(496));
    // The two text numbers run against the frame index: 498 titles the scene list and 497 the unit
    // list.
    frameCopy[0]->setTitle(CopySceneRes(498));
    frameCopy[1]->setTitle(CopySceneRes(497));
    lblHow->setText(CopySceneRes(499));
    cmdDone->setText(CopySceneRes(900));
}

// Mode 1 copies whole units; any other value is taken as 0, the scene copy, so mode_ can index
// frameCopy.
void frmCopyScene::Prepare(int mode) {
    mode_ = mode == 1 ? 1 : 0;
    if (QWidget* main = MainWindowWidget()) {
        const QRect r = main->geometry();
        // Centres the dialog on the main window: with its centre at (800, 450), a 430 by 400
        // dialog moves to (585, 250). Without a main window the position stays as it is.
        move(r.center() - QPoint(width() / 2, height() / 2));
    }
    // The current scene has no bearing on a unit copy, so its caption and name are shown in mode 0
    // only.
    Label1[1]->setVisible(mode_ == 0);
    lblCurrentScene->setVisible(mode_ == 0);
    frameCopy[mode_]->raise();
    frameCopy[mode_]->show();
    frameCopy[1 - mode_]->hide();
}

// Runs the copy on the calling thread and returns whether it succeeded, which decides in
// cmdDone_Click whether the form closes.
bool frmCopyScene::CopyScenes(int mode) {
    QListWidget* list = mode == 0 ? listScenes : listUnits;
    std::vector<int> targets;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->isSelected()) targets.push_back(list->item(i)->data(Qt::UserRole).toInt());
    pnlStatus->setValue(0);
    pnlStatus->show();
    ui::SetMousePointer(ui::vbHourglass);
    // Positional, so the order must match the members of CopyOptions: names, fade, intensities.
    const scenes::CopyOptions options{opt1[0]->isChecked(), opt2[0]->isChecked(), opt3[0]->isChecked()};
    auto progress = [this](int percent) {
        pnlStatus->setValue(percent);
        // Painted at once, because the event loop doesn't run during the copy and an ordinary
        // update would wait until it ends.
        pnlStatus->repaint();
    };
    scenes::SceneStore store(gProjectDB);
    QString error;
    const bool ok = mode == 0 ? store.CopyScene(sceneId_, targets, options, progress, &error)
                              : store.CopyUnit(unitId_, targets, options, progress, &error);
    // Pointer and bar are put back before either message appears, so the user doesn't answer it
    // under an hourglass.
    ui::SetMousePointer(ui::vbDefault);
    pnlStatus->hide();
    if (ok) ui::MsgBox(CopySceneRes(500), ui::vbOKOnly);
    // Nothing of the copy was kept: said in words, the project counts as unsaved, and the dialog
    // stays with the choice made, so Done can be pressed again.
    else ShowRefusal(mode == 0 ? QStringLiteral("The scene could not be copied") : QStringLiteral("The scenes could not be copied"),
                     vb::Error(0, error));
    return ok;
}

void frmCopyScene::cmdDone_Click() {
    QListWidget* list = mode_ == 0 ? listScenes : listUnits;
    // With nothing selected, Done simply closes the form. After a failed copy it returns here,
    // leaving the form and its selection in place.
    if (!list->selectedItems().isEmpty() && !CopyScenes(mode_)) return;
    events::DoEvents();
    // Kept as the last statement, so no member is used once the form has been unloaded.
    forms::Forms::Unload(this);
}

namespace {
// Registers the form by name while the program's static objects are initialised. The comma
// expression discards the call's result and gives the constant its value.
[[maybe_unused]] const bool kCopySceneRegistered =
    (forms::Forms::Register(QStringLiteral("frmCopyScene"), [] { return new frmCopyScene; }), true);
}
