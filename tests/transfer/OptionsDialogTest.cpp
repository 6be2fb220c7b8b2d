// The transfer-options dialogs driven through their controls: the flags each choice leaves.
#include "TransferFixture.h"

#include "common/PromptScript.h"
#include "common/Progress.h"
#include "project/ProjectGlobals.h"
#include "link/MainLink.h"
#include "transfer/TransferFlags.h"
#include "transfer/frmDownload.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

// Common ground for the dialog tests. The dialogs report their outcome through process-wide flags,
// so a test shows a form with ShowThen, works its controls from the callback, and reads the flags
// once the form has closed. Those flags and the loaded forms outlive a single test, which is why
// both are reset around each one.
class OptionsTest : public transfer_test::ProjectDbTest {
protected:
    void SetUp() override {
        transfer_test::ProjectDbTest::SetUp();
        Exec("UPDATE Units SET Type=7508, Name='Hall' WHERE ID=1");
        Exec("UPDATE Units SET Type=7508, Name='Foyer' WHERE ID=3");
        Exec("UPDATE Accessories SET Type=5, Name='Door' WHERE ID=2");
        Exec("UPDATE Accessories SET Type=40, Name='Blinds' WHERE ID=19");
        // The base set-up has to come first, since db_ and Exec are used here. The global handle
        // is pointed at the same database so that the dialogs list the rows renamed above.
        gProjectDB = db_;
        ResetFlags();
    }
    void TearDown() override {
        // Closing a dialog only hides it, so loaded forms are destroyed here, before the global
        // database handle is replaced; otherwise the next test would inherit their chosen options.
        forms::Forms::DestroyAll();
        FlushDeletes();
        gProjectDB = jet::Database();
        transfer_test::ProjectDbTest::TearDown();
    }
    static void ResetFlags() {
        gPartialTransfer = gProgramFileName = gProgramUnitNames = gProgramPowerPanels = false;
        gProgramUnit.fill(false);
        gProgramAccessory.fill(false);
        gProgramTimeFeatures.fill(false);
        // -1 counts as true, so a false value after a showing proves that the dialog cleared it.
        gTransferProceed = -1;
    }
    template <typename T>
    T* W(forms::Form* f, const char* name) {
        // Qt searches all descendants for an object of this name that is a T or derives from it.
        // Asking for QWidget therefore finds a frame whatever its exact class, while a wrong type
        // yields null just as a wrong name does.
        T* w = f->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    // Shows the dialog as the Transfer Data command does; `act` drives it and must close it.
    forms::Form* ShowThen(const char* name, std::function<void(forms::Form*)> act) {
        forms::Form* f = forms::Forms::Get(QString::fromLatin1(name));
        // Acts once the window has settled as the active one, as a user would.
        auto* poll = new QTimer(f);
        // Shared by pointer so that successive ticks consult the same object instead of starting
        // the wait afresh.
        auto patience = std::make_shared<progress::Patience>();
        QObject::connect(poll, &QTimer::timeout, f, [f, act, poll, patience] {
            if (!f->isActiveWindow()) {
                // The desktop activates a dialog shown modal; the offscreen platform does not always:
                // it is activated as a window manager would.
                QApplication::setActiveWindow(f);
                // Until the patience runs out, the next tick tries again. After that the code
                // falls through: the expectation below records the failure, and act still runs,
                // because nothing else would close the modal dialog and the test would hang.
                if (!patience->Over()) return;
            }
            EXPECT_TRUE(f->isActiveWindow()) << "the dialog never became the active window; the active one: "
                                             << (QApplication::activeWindow() ? QApplication::activeWindow()->objectName().toStdString() : "none");
            // Stopped before act runs, so that an event loop entered by act cannot trigger it a
            // second time. Deletion is deferred because this code is running inside the timer's
            // own signal.
            poll->stop();
            poll->deleteLater();
            act(f);
        });
        // Must start before Show, which returns only after the dialog is closed; the ticks are
        // delivered while it is open.
        poll->start(1);
        f->Show(forms::vbModal);
        return f;
    }
    static int CountSet(const auto& flags) { return static_cast<int>(std::count(flags.begin(), flags.end(), true)); }
};

TEST_F(OptionsTest, TransferAllSetsEveryFlagButPartialAndTheInterfaceAddress) {
    forms::Form* f = ShowThen("frmDownload", [this](forms::Form* f) { W<QPushButton>(f, "cmdOK")->click(); });
    EXPECT_EQ(f->Caption(), "Transfer Options - QTV-KPX");
    EXPECT_FALSE(f->isVisible());
    EXPECT_FALSE(gPartialTransfer);
    EXPECT_TRUE(gProgramFileName && gProgramUnitNames && gProgramPowerPanels && gTransferProceed);
    // The lists in this project offer just two units and two accessories, so a full transfer does
    // not take its flags from them.
    EXPECT_EQ(CountSet(gProgramUnit), 8);
    EXPECT_EQ(CountSet(gProgramAccessory), 23);
    // Index 16 is the interface address that the test name excepts.
    EXPECT_FALSE(gProgramAccessory[16]);
    EXPECT_EQ(CountSet(gProgramTimeFeatures), 6);
}

TEST_F(OptionsTest, PartialChoicesThroughListsAndBoxes) {
    ShowThen("frmDownload", [this](forms::Form* f) {
        EXPECT_FALSE(W<QListWidget>(f, "listUnits_0")->isEnabled());
        W<QRadioButton>(f, "optDownload_1")->click();
        // Enabling works in two stages: the partial option opens the frame, but a list or box
        // inside it stays disabled until the option of its own group is chosen too.
        EXPECT_TRUE(W<QWidget>(f, "framePartial_0")->isEnabled());
        EXPECT_FALSE(W<QListWidget>(f, "listUnits_0")->isEnabled());
        EXPECT_FALSE(W<QCheckBox>(f, "chkHorarium_0")->isEnabled());
        W<QRadioButton>(f, "optControlUnits_1")->click();
        auto* right = W<QListWidget>(f, "listUnits_0");
        ASSERT_EQ(right->count(), 2);
        EXPECT_EQ(right->item(0)->text(), "A1) Hall");
        EXPECT_TRUE(right->isEnabled());
        // The second entry is Foyer, the unit with ID 3, so after OK the flag at index 3 is the
        // one expected.
        right->item(1)->setSelected(true);
        W<QPushButton>(f, "cmdMoveUnit_0")->click();
        EXPECT_EQ(W<QListWidget>(f, "listUnits_1")->count(), 1);

        auto* accessories = W<QListWidget>(f, "listAccessories_0");
        ASSERT_EQ(accessories->count(), 2);
        // The number shown is not the flag index: accessory 19 appears as A3, yet its flag is
        // gProgramAccessory[19].
        EXPECT_EQ(accessories->item(1)->text(), "* A3) Blinds");
        EXPECT_TRUE(W<QLabel>(f, "lblControllerAddr")->isVisibleTo(f));
        W<QRadioButton>(f, "optAccessories_1")->click();
        W<QPushButton>(f, "cmdMoveUnit_5")->click();  // "<<": all
        EXPECT_EQ(W<QListWidget>(f, "listAccessories_1")->count(), 2);
        W<QPushButton>(f, "cmdMoveUnit_6")->click();  // ">" with nothing selected: nothing moves
        EXPECT_EQ(W<QListWidget>(f, "listAccessories_1")->count(), 2);

        W<QRadioButton>(f, "optHorarium_1")->click();
        W<QCheckBox>(f, "chkHorarium_2")->setChecked(true);
        W<QCheckBox>(f, "chkPower")->setChecked(false);
        W<QCheckBox>(f, "chkFilename")->setChecked(false);
        W<QPushButton>(f, "cmdOK")->click();
    });
    // This flag does not simply mirror the partial option. With one unit chosen it ends false
    // here, while the second showing below, with no unit chosen, ends with it true.
    EXPECT_FALSE(gPartialTransfer);
    EXPECT_EQ(CountSet(gProgramUnit), 1);
    EXPECT_TRUE(gProgramUnit[3]);
    EXPECT_EQ(CountSet(gProgramAccessory), 2);
    EXPECT_TRUE(gProgramAccessory[2] && gProgramAccessory[19]);
    EXPECT_EQ(CountSet(gProgramTimeFeatures), 1);
    EXPECT_TRUE(gProgramTimeFeatures[2]);
    EXPECT_FALSE(gProgramPowerPanels);
    EXPECT_FALSE(gProgramFileName);
    EXPECT_TRUE(gProgramUnitNames);

    // The next showing keeps the options but renews the lists and clears the list flags.
    ShowThen("frmDownload", [this](forms::Form* f) {
        EXPECT_TRUE(W<QRadioButton>(f, "optDownload_1")->isChecked());
        EXPECT_EQ(W<QListWidget>(f, "listUnits_1")->count(), 0);
        EXPECT_EQ(W<QListWidget>(f, "listUnits_0")->count(), 2);
        // Checked before OK is clicked, which shows that the flags are cleared when the dialog
        // opens and not when it is accepted.
        EXPECT_EQ(CountSet(gProgramUnit), 0);
        W<QPushButton>(f, "cmdOK")->click();
    });
    EXPECT_TRUE(gPartialTransfer);  // units from the (empty) left list
    EXPECT_EQ(CountSet(gProgramUnit), 0);
}

TEST_F(OptionsTest, CancelAndTheWindowFrameStopTheTransfer) {
    ShowThen("frmDownload", [this](forms::Form* f) { W<QPushButton>(f, "cmdCancel")->click(); });
    EXPECT_FALSE(gTransferProceed);
    // Set back to -1 because Cancel has just left it false; without this the check after closing
    // the frame would pass even if closing did nothing.
    gTransferProceed = -1;
    forms::Form* f = ShowThen("frmDownload", [](forms::Form* f) { f->close(); });
    EXPECT_FALSE(gTransferProceed);
    // Closing through the frame hides the form but keeps it loaded, so f may still be used below.
    EXPECT_TRUE(forms::Forms::IsLoaded("frmDownload"));
    EXPECT_FALSE(f->isVisible());
}

TEST_F(OptionsTest, TimeClockDialog) {
    // Set beforehand so that the zero count after OK proves this dialog clears unit and accessory
    // flags, which it has no unit list to choose from.
    gProgramUnit[2] = gProgramAccessory[5] = true;
    ShowThen("frmDownloadORB", [this](forms::Form* f) {
        // Calls findChild directly, since W would record a failure for the null expected here.
        EXPECT_EQ(f->findChild<QListWidget*>("listUnits_0"), nullptr);
        W<QPushButton>(f, "cmdOK")->click();
    });
    EXPECT_EQ(forms::Forms::Find("frmDownloadORB")->Caption(), "Horarium Transfer Options ");
    EXPECT_FALSE(gPartialTransfer);
    EXPECT_EQ(CountSet(gProgramUnit) + CountSet(gProgramAccessory), 0);
    EXPECT_TRUE(gProgramUnitNames && gProgramFileName);
    // Unlike frmDownload, a full transfer from this dialog leaves the power panels out.
    EXPECT_FALSE(gProgramPowerPanels);
    EXPECT_EQ(CountSet(gProgramTimeFeatures), 6);

    ShowThen("frmDownloadORB", [this](forms::Form* f) {
        W<QRadioButton>(f, "optDownload_1")->click();
        W<QRadioButton>(f, "optHorarium_1")->click();
        // Only box 5 is ticked, so of the six time features a full transfer sets, just index 5
        // remains.
        W<QCheckBox>(f, "chkHorarium_5")->setChecked(true);
        W<QCheckBox>(f, "chkUnitName")->setChecked(false);
        W<QPushButton>(f, "cmdOK")->click();
    });
    EXPECT_TRUE(gPartialTransfer);
    EXPECT_FALSE(gProgramUnitNames);
    EXPECT_EQ(CountSet(gProgramTimeFeatures), 1);
    EXPECT_TRUE(gProgramTimeFeatures[5]);
}

}  // namespace
