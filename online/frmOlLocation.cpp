/*
 * Turns the numeric record read over the link into read-only text, with place names looked up in
 * the cities catalog. Form_Load sets captions; after that an activation drives everything:
 * GetOLLocation fills words, then ShowStoredLocation renders them without talking to the device.
 * Since words is the only thing passed between the two, a failed read shows the earlier record
 * again, or zeros on a fresh window. A dropped link ends the activation by unloading the window
 * instead. The form registers itself by name during static initialization.
 */
#include "online/frmOlLocation.h"

#include "app/GenericSupport.h"
#include "app/Globals.h"
#include "link/SerialComm.h"
#include "online/frmSystemStatus.h"
#include "platform/events.h"
#include "platform/jet/jet.h"
#include "platform/resources.h"
#include "platform/ui.h"
#include "platform/vb.h"
#include "project/ProjectGlobals.h"
#include "schedules/basLocation.h"

#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {
QString LocationRes(int id) { return LoadResString(id + gResOffset); }

// One name from the cities catalog by number; "" when there is none (or the catalog cannot be read).
QString CatalogName(const QString& table, const QString& field, int id) {
    // Numbers below 1 name no catalog row, so a zero word gives an empty box without opening the
    // database.
    if (id < 1) return QString();
    try {
        jet::Database cities = ProjectWorkspace().OpenDatabase(AppFile(QStringLiteral("CITIES.MDB")), false, true);
        // Only the number is bound as a parameter; table and field are spliced into the SQL text,
        // so callers must pass fixed names, as ShowStoredLocation does.
        const QVariant v = cities.Lookup(QStringLiteral("SELECT %1 FROM %2 WHERE ID = ?").arg(field, table), {id});
        cities.Close();
        return vb::NzStr(v);
    } catch (const vb::Error&) {
        return QString();
    }
}
}  // namespace

frmOlLocation::frmOlLocation() : forms::Form(QStringLiteral("frmOlLocation"), true) {
    SetHelpContextID(700);
    auto* outer = new QVBoxLayout(this);
    // The boxes start as children of the form; adding one to a group's grid later moves it under
    // that group.
    auto box = [this](const QString& name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(name);
        e->setReadOnly(true);
        return e;
    };
    frameSysLocation = new QGroupBox(this);
    frameSysLocation->setObjectName(QStringLiteral("frameSysLocation"));
    auto* g1 = new QGridLayout(frameSysLocation);
    txtCity = box(QStringLiteral("txtCity"));
    txtState = box(QStringLiteral("txtState"));
    txtCountry = box(QStringLiteral("txtCountry"));
    const char* heads[] = {"Country", "State", "City"};
    QLineEdit* boxes[] = {txtCountry, txtState, txtCity};
    // The index counts down while the row is 2 - i, so City (i = 2) lands in row 0 and Country (i
    // = 0) in row 2.
    for (int i = 2; i >= 0; --i) {
        auto* l = new QLabel(QLatin1String(heads[i]), frameSysLocation);
        l->setObjectName(QStringLiteral("lblHead_%1").arg(i));
        l->setBuddy(boxes[i]);
        g1->addWidget(l, 2 - i, 0);
        g1->addWidget(boxes[i], 2 - i, 1);
    }
    for (int i = 0; i < 2; ++i) {
        optLocation[i] = new QRadioButton(frameSysLocation);
        optLocation[i]->setObjectName(QStringLiteral("optLocation_%1").arg(i));
        optLocation[i]->setEnabled(false);  // they only tell which kind of location is stored
        g1->addWidget(optLocation[i], 3 + i, 0, 1, 2);
    }
    outer->addWidget(frameSysLocation);

    auto* frame2 = new QGroupBox(this);
    frame2->setObjectName(QStringLiteral("Frame3D2"));
    auto* g2 = new QGridLayout(frame2);
    txtTimeZone = box(QStringLiteral("txtTimeZone"));
    LatitudeTxt = box(QStringLiteral("LatitudeTxt"));
    LongitudeTxt = box(QStringLiteral("LongitudeTxt"));
    // The add helper captures this counter by reference and advances it with each field, so it has
    // to go back to 0 before the next grid is filled.
    int row = 0;
    auto add = [&row](QGridLayout* g, QWidget* parent, int res, QWidget* field) {
        auto* l = new QLabel(LocationRes(res), parent);
        l->setBuddy(field);
        g->addWidget(l, row, 0);
        g->addWidget(field, row++, 1);
    };
    add(g2, frame2, 153, txtTimeZone);
    add(g2, frame2, 151, LatitudeTxt);
    add(g2, frame2, 152, LongitudeTxt);
    outer->addWidget(frame2);

    auto* frame1 = new QGroupBox(this);
    frame1->setObjectName(QStringLiteral("Frame3D1"));
    auto* g3 = new QGridLayout(frame1);
    txtDLSDelta = box(QStringLiteral("txtDLSDelta"));
    row = 0;
    add(g3, frame1, 154, txtDLSDelta);
    txtStartMonth = box(QStringLiteral("txtStartMonth"));
    txtStartWeekDay = box(QStringLiteral("txtStartWeekDay"));
    txtStartMonthDay = box(QStringLiteral("txtStartMonthDay"));
    StartTimeTxt = box(QStringLiteral("StartTimeTxt"));
    txtEndMonth = box(QStringLiteral("txtEndMonth"));
    txtEndWeekDay = box(QStringLiteral("txtEndWeekDay"));
    txtEndMonthDay = box(QStringLiteral("txtEndMonthDay"));
    EndTimeTxt = box(QStringLiteral("EndTimeTxt"));
    QLineEdit* rule[] = {txtStartMonth, txtStartWeekDay, txtStartMonthDay, StartTimeTxt,
                         txtEndMonth,   txtEndWeekDay,   txtEndMonthDay,   EndTimeTxt};
    // The first four panels hold the start of the rule and the last four its end, side by side
    // below the correction in row 0. For i = 5, txtEndWeekDay gets caption 160 and goes to row 2,
    // column 1. The order of rule[] must therefore match the caption ids from 155 to 162.
    for (int i = 0; i < 8; ++i) {
        Panel3D1[i] = new QWidget(frame1);
        Panel3D1[i]->setObjectName(QStringLiteral("Panel3D1_%1").arg(i));
        auto* h = new QGridLayout(Panel3D1[i]);
        h->setContentsMargins(0, 0, 0, 0);
        auto* caption = new QLabel(LocationRes(155 + i), Panel3D1[i]);
        caption->setBuddy(rule[i]);
        h->addWidget(caption, 0, 0);
        rule[i]->setParent(Panel3D1[i]);
        h->addWidget(rule[i], 0, 1);
        g3->addWidget(Panel3D1[i], 1 + i % 4, i / 4);
    }
    outer->addWidget(frame1);
    cmdDone = new QPushButton(this);
    cmdDone->setObjectName(QStringLiteral("cmdDone"));
    connect(cmdDone, &QPushButton::clicked, this, &frmOlLocation::cmdDone_Click);
    outer->addWidget(cmdDone, 0, Qt::AlignRight);
    frame2->setTitle(LocationRes(163));
    frame1->setTitle(LocationRes(164));
}

void frmOlLocation::Form_Load() {
    SetCaption(LocationRes(150));
    frameSysLocation->setTitle(LocationRes(150));
    optLocation[0]->setText(LocationRes(726));
    optLocation[1]->setText(LocationRes(727));
    // Only a default: the two buttons share a parent and exclude each other, so checking the first
    // on activation clears this one.
    optLocation[1]->setChecked(true);
    cmdDone->setText(LocationRes(901));
}

bool frmOlLocation::GetOLLocation() {
    LinkAction reading(UserAction::StoredLocationReading);  // the user came to the window: its reading is theirs
    ui::SetMousePointer(ui::vbHourglass);
    // Waits at most 5000 ms for an exchange in progress, then goes on whether or not the link came
    // free.
    if (gLinkBusy != 0) Link::Instance().WaitFor(5000, [] { return gLinkBusy == 0; });
    MakeLinkReady();
    const std::optional<online::LocationWords> read = online::ReadStoredLocation();
    if (read) words = *read;  // nothing stored or nothing read: the words stay as they were
    ui::SetMousePointer(ui::vbDefault);
    return read.has_value();
}

void frmOlLocation::Form_Activate() {
    // A second activation arriving while the first is still reading returns here, so two reads
    // never overlap.
    if (reading_) return;
    reading_ = true;
    // The window can be destroyed while the read waits, so no member is touched afterwards until
    // this pointer has been checked.
    QPointer<frmOlLocation> self(this);
    GetOLLocation();
    if (!self) return;
    reading_ = false;
    if (gLinkDropped != 0) {
        // The unload is queued so that it runs after this handler has returned; the pointer is
        // tested again because the window may be gone by then.
        QTimer::singleShot(0, [self] {
            if (self) forms::Forms::Unload(self.data());
        });
        return;
    }
    // City number 0 selects the first option; a number above 0 selects the second in
    // ShowStoredLocation.
    if (words[0] == 0) optLocation[0]->setChecked(true);
    ShowStoredLocation();
}

void frmOlLocation::ShowStoredLocation() {
    // Words 0, 1 and 2 are the catalog numbers of city, state and country, used only when the city
    // number is above 0. The time zone in word 3 is looked up either way.
    const int city = words[0];
    if (city > 0) {
        txtCity->setText(CatalogName(QStringLiteral("Cities"), QStringLiteral("City"), city));
        txtState->setText(CatalogName(QStringLiteral("State"), QStringLiteral("Name"), words[1]));
        txtCountry->setText(CatalogName(QStringLiteral("Country"), QStringLiteral("Name"), words[2]));
        optLocation[1]->setChecked(true);
    }
    LatitudeTxt->setText(FormatLatitude(words[4]));
    LongitudeTxt->setText(FormatLongitude(words[5]));
    txtTimeZone->setText(CatalogName(QStringLiteral("Timezones"), QStringLiteral("Name"), words[3]));
    txtDLSDelta->setText(online::CorrectionText(words[15]));
    // A correction of 0 means there is no rule to show, so all eight panels are hidden, though
    // their boxes are still filled below.
    for (QWidget* p : Panel3D1) p->setVisible(words[15] != 0);
    // Words 7 to 14 come in start and end pairs: months in 7 and 8, month days in 9 and 10,
    // weekdays in 11 and 12, times in 13 and 14. The panels are grouped differently, all of the
    // start first.
    txtStartMonth->setText(online::MonthText(words[7]));
    txtEndMonth->setText(online::MonthText(words[8]));
    txtStartMonthDay->setText(online::OrdinalText(words[9]));
    txtEndMonthDay->setText(online::OrdinalText(words[10]));
    txtStartWeekDay->setText(online::WeekdayText(words[11]));
    txtEndWeekDay->setText(online::WeekdayText(words[12]));
    StartTimeTxt->setText(online::RuleTimeText(words[13]));
    EndTimeTxt->setText(online::RuleTimeText(words[14]));
}

void frmOlLocation::cmdDone_Click() { forms::Forms::Unload(this); }

void RegisterStoredLocationForm() {
    // Makes a repeated call harmless, so the function can also be called explicitly after the
    // static registration below.
    if (forms::Forms::IsRegistered(QStringLiteral("frmOlLocation"))) return;
    forms::Forms::Register(QStringLiteral("frmOlLocation"), [] { return new frmOlLocation(); });
}

namespace {
// The comma expression runs the registration and then yields true for the constant. This happens
// before main, so the form registry must already be usable at that point.
[[maybe_unused]] const bool kStoredLocationRegistered = (RegisterStoredLocationForm(), true);
}  // namespace
