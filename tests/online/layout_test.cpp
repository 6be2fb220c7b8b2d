// Online Scenes shows the texts of its save options whole: the scene list and Save sit beside the
// longer option, inside the window.
#include "OnlineViewTest.h"
#include "app/GenericSupport.h"
#include "common/Fixtures.h"
#include "common/Layout.h"
#include "online/frmOLPresets.h"
#include "platform/resources.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>

namespace {

class OnlineScenesLayout : public OnlineViewTest {
protected:
    void SetUp() override {
        qputenv("TAVINOR_APPDIR", QFile::encodeName(app_.Path()));
        InitAppPaths();
        resources::LoadStringTable(app_.File("strings.txt"));
        ASSERT_TRUE(OpenOnlineDB(app_.File("mt_kpx.mdb")));
    }
    void TearDown() override {
        DestroyViews();
        CloseOnlineDB();
        qunsetenv("TAVINOR_APPDIR");
    }
    StartupScope startup_;  // the paths and settings the program is started on here, given back
    TempWinDir win_;
    TempProgramFolder app_;
};

TEST_F(OnlineScenesLayout, SaveOptionsShowTheirWholeTexts) {
    auto* f = forms::Forms::Get<frmOLPresets>("frmOLPresets");  // loaded, not shown: no device needed
    ASSERT_NE(f, nullptr);
    auto* frame = f->findChild<QGroupBox*>("Frame1");
    auto* temporary = f->findChild<QRadioButton*>("optSave_1");
    ASSERT_EQ(temporary->text(), "Save as temporary scene");
    const QStringList cut = CutTexts(frame);
    EXPECT_TRUE(cut.isEmpty()) << cut.join('\n').toStdString();
    EXPECT_GE(temporary->width(), temporary->sizeHint().width());
    EXPECT_GE(f->cmbSceneToSave->x(), temporary->x() + temporary->width());
    // The frame keeps clear of the unit list at its left and the scene list at its right.
    EXPECT_GT(frame->x(), f->UnitsInSystem->geometry().right());
    auto* unitCaption = f->findChild<QLabel*>("Label5_0");
    EXPECT_GT(frame->x(), unitCaption->x() + unitCaption->fontMetrics().horizontalAdvance(unitCaption->text()));
    EXPECT_LT(frame->geometry().right(), f->cmbScenes->x());
    EXPECT_LE(f->cmdSave->geometry().right(), frame->contentsRect().right());
}

}  // namespace
