// A long session as a user has it: the system read back into a project, then round after round the
// project transferred (and Online Mode taken), and the system read back again (and Edit Mode taken),
// all through the menus against the simulator, its prompts shown as the user sees them. Each round
// leaves the program holding what the first one left: no more windows, objects or open-file
// bookkeeping, and no picture its prompts carry that an earlier one did not (a prompt's icons made
// anew are new entries in Qt's pixmap cache each time; see platform/appstyle.h).
#include "FormStates.h"

#include "common/DevSim.h"
#include "common/PromptScript.h"
#include "app/Globals.h"
#include "horarium/binding/HorariumLibrary.h"
#include "link/SerialComm.h"
#include "platform/forms.h"
#include "platform/jet/jet_internal.h"
#include "project/ProjectGlobals.h"
#include "readback/frmPnlPower.h"
#include "transfer/frmDownload.h"

#include <QApplication>
#include <QComboBox>
#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>
#include <QWidget>
#include <gtest/gtest.h>

#include <optional>
#include <ostream>

namespace {

// What the program holds between rounds.
struct Held {
    QStringList forms;     // loaded, by name
    qsizetype objects = 0;  // objects of every window, of the application and of the link
    size_t connections = 0, databases = 0, sharedFiles = 0;  // the database layer's bookkeeping
    qsizetype icons = 0;  // the pictures the prompts shown so far carried, by identity
    bool operator==(const Held&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Held& h) {
    return os << h.forms.join(QLatin1Char(' ')).toStdString() << "; " << h.objects << " objects; " << h.connections
              << " indexed connections, " << h.databases << " handles, " << h.sharedFiles << " files shared by controls; "
              << h.icons << " pictures on prompts";
}

// The pictures on every prompt shown so far (the rows a file dialog lists come as its thread reads
// the folder: not those).
QSet<qint64>& PromptIcons() {
    static QSet<qint64> icons;
    return icons;
}
void LookAtPrompt(QWidget* dialog) { PromptIcons() += IconsOf(dialog, false); }

Held Now() {
    Held h;
    for (forms::Form* f : forms::Forms::Loaded()) h.forms << f->FormName();
    h.forms.sort();
    for (QWidget* w : QApplication::topLevelWidgets()) h.objects += 1 + w->findChildren<QObject*>().size();
    h.objects += qApp->findChildren<QObject*>().size() + Link::Instance().findChildren<QObject*>().size();
    h.connections = jet::detail::IndexedConnections();
    h.databases = jet::detail::TrackedDatabases();
    h.sharedFiles = jet::detail::DataControlSharedFiles();
    h.icons = PromptIcons().size();
    return h;
}

// The device of the session: an interface device with two units, an accessory, a power panel and a
// week map, kept small so a round is quick.
QJsonObject Device() {
    QJsonObject device = formstates::Session::RichDevice();
    QJsonArray units, accessories, panels;
    for (const QJsonValue u : device.value(QStringLiteral("units")).toArray())
        if (u.toObject().value(QStringLiteral("address")).toInt() <= 2) units.append(u);
    accessories.append(device.value(QStringLiteral("accessories")).toArray().first());
    panels.append(device.value(QStringLiteral("panels")).toArray().first());
    device.insert(QStringLiteral("units"), units);
    device.insert(QStringLiteral("accessories"), accessories);
    device.insert(QStringLiteral("panels"), panels);
    // Its week map only: the super sequence it holds has a step the program cannot read back as stored.
    device.insert(QStringLiteral("memory"), QJsonArray{device.value(QStringLiteral("memory")).toArray().first()});
    return device;
}

// Online Options > Decompile in monitor mode, into `file`, power panels read, then Edit Mode.
void ReadBack(formstates::Session& s, const QString& file) {
    s.Prompts().ShowEach(LookAtPrompt).FileSave(file).MsgBox(QStringLiteral("power panel data"), ui::vbYes).MsgBox(QStringLiteral("Edit Mode"), ui::vbYes);
    s.WhenShown(QStringLiteral("frmPnlPower"), [](forms::Form* f) {
        auto* dialog = static_cast<frmPnlPower*>(f);
        dialog->cmbAddress->setCurrentIndex(0);  // the device's one panel
        dialog->cmdOK_Click();
    });
    s.Command(QStringLiteral("pDecompile"));
    FlushDeletes();
}

// Online Options > Transfer Data in edit mode, the whole system, then Online Mode.
void Transfer(formstates::Session& s) {
    s.Prompts()
        .ShowEach(LookAtPrompt)
        .MsgBox(QStringLiteral("overwrite the configuration"), ui::vbYes)
        .MsgBox(QStringLiteral("Online Mode"), ui::vbYes);
    s.WhenShown(QStringLiteral("frmDownload"), [](forms::Form* f) { static_cast<frmDownload*>(f)->cmdOK_Click(); });
    s.Command(QStringLiteral("pTransfer"));
    FlushDeletes();
}

TEST(Rounds, TransferAndReadBackRoundsLeaveWhatTheFirstLeft) {
    formstates::Session s;
    horarium::HorariumLibrary::Program().SetFolder(s.Program().Path());
    s.Start();
    ASSERT_TRUE(s.GoOnline(Device())) << s.Why().toStdString();
    const QString file = s.File(QStringLiteral("Lobby.tav"));
    ReadBack(s, file);
    ASSERT_EQ(gOnline, 0);
    ASSERT_EQ(gProjectPath, file);

    std::optional<Held> first;
    for (int round = 1; round <= 3; ++round) {
        Transfer(s);
        ASSERT_NE(gOnline, 0) << "round " << round << ": the transfer did not end in Online Mode";
        ReadBack(s, file);
        ASSERT_EQ(gOnline, 0) << "round " << round << ": the read-back did not end in Edit Mode";
        ASSERT_EQ(gProjectPath, file);
        const Held now = Now();
        if (!first) first = now;
        EXPECT_EQ(now, *first) << "round " << round;
    }
    forms::Forms::DestroyAll();
    FlushDeletes();
    horarium::HorariumLibrary::Program().SetFolder(QString());
}

}  // namespace
