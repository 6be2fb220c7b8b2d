/*
 * Lets the user assign a wallstation address, type and buttons to two sections: section 0 is held
 * in SQ_Control, section 1 in TC_Control. Form_Load fills the lists, Form_Activate shows the
 * tables' values while nothing is pending, and StoreControls checks and writes the choices. Two
 * flags steer this: `loading_` silences Changed while code itself moves the lists, and
 * `mUnchanged` turns false once a choice awaits storing. In each list, item n stands for the
 * number n and item 0 for None, so positions and stored values are interchangeable.
 */
#include "schedules/WSControl.h"

#include "app/Globals.h"
#include "app/NumberEntry.h"
#include "app/Strings.h"
#include "platform/AccessibleRole.h"
#include "platform/events.h"
#include "platform/keys.h"
#include "platform/ui.h"
#include "platform/vb.h"
#include "project/ProjectGlobals.h"
#include "project/FieldRanges.h"

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

namespace {

// What a list's box may hold: "None" (or a start of it, while it is being rubbed out) or a whole
// number up to the list's limit, by the numbers' rule. Pasted text is judged as typed text is:
// refused with a beep.
constexpr int kLastAddress = fields::kWallstationAddress.span.most;
constexpr int kLastButton = fields::kFiveButton.span.most;

numbers::Form ListNumber(int limit) {
    numbers::Form form{0, false, limit, {RS(464, "None")}, {}};
    // The hint text is chosen by comparing the limit with kLastAddress, so the address limit and
    // the button limit must stay different numbers.
    form.takes = limit == kLastAddress ? QStringLiteral("an address from 1 to %1, or %2").arg(limit).arg(RS(464, "None"))
                                       : QStringLiteral("a button from 1 to %1, or %2").arg(limit).arg(RS(464, "None"));
    return form;
}

// The number a list's text names by the rule (an address or a button); "None" and a text that names
// none are 0.
int ListValue(const QComboBox* box, int limit) { return static_cast<int>(numbers::Value(box->currentText(), ListNumber(limit)).value_or(0)); }

}  // namespace

// The switches show address - 1 in binary, switch k being bit k. Address 6 gives 5, binary 0101,
// so switches 0 and 2 are down. An address below 1 leaves them all up.
bool DipSwitchDown(int address, int k) {
    if (k < 0 || k > 3 || address < 1) return false;
    return ((address - 1) >> k) & 1;
}

// Two functions clash when they use the same button of the same wallstation. A section whose
// address is 0 is not in use, so its buttons are not compared. With both sections at address 3,
// START on 2 and ON on 2 make the settings invalid; with the second section at address 4 they are
// valid.
bool WallstationSettingsValid(const WallstationSettings& s) {
    // Button 0 is None, which any number of functions may share.
    auto clash = [](int a, int b) { return a != 0 && a == b; };
    if (s.sqAddress > 0) {
        if (clash(s.start, s.pause) || clash(s.start, s.resume) || clash(s.pause, s.resume)) return false;
        if (s.tcAddress == s.sqAddress)
            for (int f : {s.start, s.pause, s.resume})
                if (clash(f, s.on) || clash(f, s.off)) return false;
    }
    if (s.tcAddress > 0) {
        if (clash(s.on, s.off)) return false;
        if (s.sqAddress == s.tcAddress)
            for (int f : {s.on, s.off})
                if (clash(f, s.start) || clash(f, s.pause) || clash(f, s.resume)) return false;
    }
    return true;
}

// ---- Pictures -----------------------------------------------------------------------------------

DipSwitchPicture::DipSwitchPicture(QWidget* parent) : QWidget(parent) { setFixedSize(events::TwipsToPixels(1350), events::TwipsToPixels(420)); }

void DipSwitchPicture::SetAddress(int address) {
    // Six switches are drawn, but DipSwitchDown answers false for k above 3, so the last two are
    // always shown up.
    for (int k = 0; k < 6; ++k) down[static_cast<size_t>(k)] = DipSwitchDown(address, k);
    update();
}

void DipSwitchPicture::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor(0, 0, 160));
    // Switch 0, the lowest bit, stands rightmost of the first four, so these read from left to
    // right like a binary number. Switches 4 and 5 follow to their right.
    static const int lefts[6] = {700, 500, 300, 100, 900, 1100};  // by switch k
    const int size = events::TwipsToPixels(150);
    for (int k = 0; k < 6; ++k) {
        const int x = events::TwipsToPixels(lefts[k]);
        const bool isDown = down[static_cast<size_t>(k)];
        // The white knob and the dark slot swap places: a switch that is down has its knob in the
        // lower position and the slot above it.
        const int switchTop = events::TwipsToPixels(isDown ? 200 : 50), shadowTop = events::TwipsToPixels(isDown ? 50 : 200);
        p.fillRect(QRect(x, shadowTop, size, size), QColor(64, 64, 64));
        p.fillRect(QRect(x, switchTop, size, size), Qt::white);
        p.setPen(Qt::black);
        // A one-pixel outline drawn by drawRect extends one pixel past the given width and height,
        // hence size - 1 to stay on the knob.
        p.drawRect(QRect(x, switchTop, size - 1, size - 1));
    }
}

WallstationPicture::WallstationPicture(int t, QWidget* parent) : QWidget(parent), type(t) {
    setFixedSize(44, 80);
    setFocusPolicy(Qt::StrongFocus);  // the type is chosen from the keyboard too
    setAccessibleName(t == 0 ? QStringLiteral("Two-button wallstation") : QStringLiteral("Five-button wallstation"));
    // One of the two types to choose from: read as an option button, checked while its panel shows it
    // chosen.
    forms::SetAccessibleRole(this, QAccessible::RadioButton, [](const QWidget* picture) {
        // The picture holds no chosen state of its own. SelectPicture sets "selected" on the
        // surrounding panel, and reading it there keeps the accessible state in step with the
        // frame shown.
        return picture->parentWidget() && picture->parentWidget()->property("selected").toBool();
    });
}

void WallstationPicture::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(235, 235, 225));
    p.setPen(QColor(90, 90, 90));
    p.drawRoundedRect(QRectF(4, 2, width() - 8, height() - 4), 4, 4);
    p.setBrush(QColor(200, 200, 190));
    const int buttons = type == 0 ? 2 : 5;
    // The height of 80 leaves a span of 56 for the buttons: two get 28 pixels each and five get
    // 11.2, of which 4 are the gap between them.
    const double top = 12, span = height() - 24, h = span / buttons;
    for (int b = 0; b < buttons; ++b) p.drawRect(QRectF(12, top + b * h + 2, width() - 24, h - 4));
    if (hasFocus()) {
        p.setPen(QPen(palette().color(QPalette::Highlight), 1, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

void WallstationPicture::mousePressEvent(QMouseEvent*) { Choose(); }

void WallstationPicture::keyPressEvent(QKeyEvent* event) {
    const int k = event->key();
    if (event->modifiers() == Qt::NoModifier && (k == Qt::Key_Space || k == Qt::Key_Return || k == Qt::Key_Enter)) {
        Choose();
        return;
    }
    // Other keys go to the base class, which leaves them unaccepted so that they can travel on to
    // the parent.
    QWidget::keyPressEvent(event);
}

// Mouse and keyboard both end here. The window is found by climbing the parents, since the picture
// sits in a panel inside a group box. Without a WSControl above it, the call does nothing.
void WallstationPicture::Choose() {
    for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        if (auto* form = qobject_cast<WSControl*>(w)) {
            form->SelectPicture(property("section").toInt(), type);
            return;
        }
    }
}

// ---- The window -------------------------------------------------------------------------------

WSControl::WSControl() : forms::Form(QStringLiteral("WSControl"), true) {
    SetHelpContextID(890);
    auto combo = [](QWidget* parent, const char* name) {
        auto* c = new QComboBox(parent);
        c->setObjectName(QLatin1String(name));
        c->setEditable(true);
        // Text typed into a box must not become a new list entry, because an extra item would
        // break the match between position and number.
        c->setInsertPolicy(QComboBox::NoInsert);
        return c;
    };
    const char* frameNames[2] = {"frameWS_0", "frameWS_1"};
    // Both sections are built by the same pass, s = 0 on the left and s = 1 to its right. Child
    // positions are relative to their frame, so one set of coordinates serves both.
    for (int s = 0; s < 2; ++s) {
        auto* frame = new QGroupBox(this);
        frame->setObjectName(QLatin1String(frameNames[s]));
        frame->setGeometry(8 + s * 292, 8, 284, 330);
        auto* addrLabel = new QLabel(frame);
        addrLabel->setObjectName(QStringLiteral("Label1_%1").arg(s == 0 ? 3 : 6));
        addrLabel->setGeometry(10, 24, 130, 20);
        QComboBox* address = combo(frame, s == 0 ? "Combo_SQ" : "Combo_TC");
        addrLabel->setBuddy(address);
        address->setGeometry(140, 22, 80, 24);
        (s == 0 ? Combo_SQ : Combo_TC) = address;
        Panel_Switch[s] = new DipSwitchPicture(frame);
        Panel_Switch[s]->setObjectName(QStringLiteral("Panel_Switch_%1").arg(s));
        Panel_Switch[s]->move(140, 52);
        for (int i = 0; i < 2; ++i) {
            auto* panel = new QFrame(frame);
            panel->setObjectName(QStringLiteral("%1_%2").arg(s == 0 ? QStringLiteral("Opt_SQControl") : QStringLiteral("Opt_TCControl")).arg(i));
            panel->setGeometry(10 + i * 62, 52, 56, 92);
            panel->setAutoFillBackground(true);
            auto* pic = new WallstationPicture(i, panel);
            pic->setObjectName(QStringLiteral("%1_%2").arg(s == 0 ? QStringLiteral("SQControl") : QStringLiteral("TCControl")).arg(i));
            // WallstationPicture::Choose reads this property to tell the window which section was
            // clicked.
            pic->setProperty("section", s);
            pic->move(6, 6);
            OptPanel[s][i] = panel;
            Picture[s][i] = pic;
        }
        Panel_Button[s] = new QFrame(frame);
        Panel_Button[s]->setObjectName(QStringLiteral("Panel_Button_%1").arg(s));
        Panel_Button[s]->setFrameShape(QFrame::Panel);
        Panel_Button[s]->setFrameShadow(QFrame::Sunken);
        Panel_Button[s]->setGeometry(10, 152, 264, 168);
        auto* fn = new QLabel(Panel_Button[s]);
        fn->setObjectName(QStringLiteral("Label2_%1").arg(s == 0 ? 0 : 3));
        fn->setGeometry(10, 6, 100, 20);
        auto* bt = new QLabel(Panel_Button[s]);
        bt->setObjectName(QStringLiteral("Label2_%1").arg(s == 0 ? 1 : 2));
        bt->setGeometry(140, 6, 100, 20);
    }
    // Describes one button list: its section, its label's number, its object name and the member
    // that receives the new box.
    struct Row {
        int section, label;
        const char* name;
        QComboBox** target;
    };
    const Row rows[] = {{0, 7, "Combo_Start", &Combo_Start}, {0, 8, "Combo_Pause", &Combo_Pause}, {0, 9, "Combo_Resume", &Combo_Resume},
                        {1, 12, "Combo_ON", &Combo_ON},       {1, 11, "Combo_OFF", &Combo_OFF}};
    // Counts the rows placed so far in each section, so both stacks start at the top: START, PAUSE
    // and RESUME land at y = 32, 64 and 96, ON and OFF at 32 and 64.
    int line[2] = {0, 0};
    for (const Row& r : rows) {
        const int y = 32 + line[r.section]++ * 32;
        auto* l = new QLabel(Panel_Button[r.section]);
        l->setObjectName(QStringLiteral("Label1_%1").arg(r.label));
        l->setGeometry(10, y + 2, 100, 20);
        QComboBox* c = combo(Panel_Button[r.section], r.name);
        l->setBuddy(c);
        c->setGeometry(140, y, 80, 24);
        *r.target = c;
    }
    cmdDone = new QPushButton(this);
    cmdDone->setObjectName(QStringLiteral("cmdDone"));
    cmdDone->setGeometry(484, 346, 100, 28);
    connect(cmdDone, &QPushButton::clicked, this, [this] { cmdDone_Click(); });
    setFixedSize(592, 382);

    // The keys reach the box itself (its line passes the focus to it), so the rules sit on both.
    for (QComboBox* c : {Combo_SQ, Combo_TC, Combo_Start, Combo_Pause, Combo_Resume, Combo_ON, Combo_OFF}) {
        const bool address = c == Combo_SQ || c == Combo_TC;
        c->installEventFilter(this);
        c->lineEdit()->installEventFilter(this);
        // The event filter may be handed the line instead of the box; this property leads it back
        // to the box the line belongs to.
        c->lineEdit()->setProperty("combo", QVariant::fromValue(static_cast<QObject*>(c)));
        numbers::Take(c->lineEdit(), ListNumber(address ? kLastAddress : kLastButton));
        numbers::AfterGivenBack(c->lineEdit(), [this, c] { FollowTypedNumber(c); });
    }
    // Both address lists react through AddressChosen, which needs the section number. The button
    // lists only have to report a change. These signals also fire when code moves a list, which is
    // why `loading_` exists.
    connect(Combo_SQ, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] { AddressChosen(0); });
    connect(Combo_TC, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] { AddressChosen(1); });
    for (QComboBox* c : {Combo_Start, Combo_Pause, Combo_Resume, Combo_ON, Combo_OFF})
        connect(c, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] { Changed(); });
}

void WSControl::Form_Load() {
    SetCaption(RS(460, "Wallstation Controls"));
    findChild<QGroupBox*>(QStringLiteral("frameWS_0"))->setTitle(RS(461, "Super Sequence"));
    findChild<QGroupBox*>(QStringLiteral("frameWS_1"))->setTitle(RS(462, "Horarium Events"));
    const struct {
        const char* name;
        int id;
        const char* text;
    } labels[] = {{"Label1_3", 463, "Address of Control"}, {"Label1_6", 463, "Address of Control"}, {"Label2_0", 465, "Function"},
                  {"Label2_3", 465, "Function"},           {"Label2_1", 466, "Button"},             {"Label2_2", 466, "Button"},
                  {"Label1_7", 467, "START"},              {"Label1_8", 468, "PAUSE"},              {"Label1_9", 469, "RESUME"},
                  {"Label1_12", 470, "ON"},                {"Label1_11", 471, "OFF"}};
    // Labels are looked up by the object names given in the constructor. A name that is not found
    // is skipped, so renaming a label there would silently leave it without text.
    for (const auto& l : labels)
        if (auto* label = findChild<QLabel*>(QLatin1String(l.name))) label->setText(RS(l.id, QLatin1String(l.text)));
    cmdDone->setText(RS(901, "&Done"));
    // Adding the first item to an empty list selects it and fires its signal. Without this flag,
    // merely loading the window would mark the project as changed.
    loading_ = true;
    const QString none = RS(464, "None");
    for (QComboBox* c : {Combo_SQ, Combo_TC, Combo_Start, Combo_Pause, Combo_Resume, Combo_ON, Combo_OFF}) c->addItem(none);
    // The list can end before kLastAddress in a project of type 1. Form_Activate and the typing
    // rules still accept addresses up to kLastAddress.
    const int last = gProjectType == 1 ? fields::kLastWallstation : kLastAddress;
    for (int a = 1; a <= last; ++a) {
        Combo_SQ->addItem(QString::number(a));
        Combo_TC->addItem(QString::number(a));
    }
    // The button lists start out with the two-button choices; SelectPicture rebuilds them once a
    // wallstation type is set.
    for (QComboBox* c : {Combo_Start, Combo_Pause, Combo_Resume, Combo_ON, Combo_OFF}) {
        c->addItem(QStringLiteral("1"));
        c->addItem(QStringLiteral("2"));
    }
    // A section shows only its address box until an address is chosen.
    for (int s = 0; s < 2; ++s) HideSection(s);
    loading_ = false;
}

void WSControl::HideSection(int section) {
    OptPanel[section][0]->hide();
    OptPanel[section][1]->hide();
    Panel_Switch[section]->hide();
    Panel_Button[section]->hide();
}

// Common end of the edits: the project counts as unsaved, and the window has choices that
// StoreControls must write.
void WSControl::Changed() {
    if (loading_) return;
    gSaved = vb::False;
    mUnchanged = false;
}

void WSControl::Form_Activate() {
    // Choices not yet saved stay as they are; only an untouched window shows the tables afresh.
    if (!mUnchanged || gProjectDB.IsNothing()) return;
    // The selections below fire the same signals as a user's choice; muted, they leave
    // `mUnchanged` true.
    loading_ = true;
    try {
        jet::Recordset sqRs = gProjectDB.OpenRecordset(QStringLiteral("SELECT * FROM SQ_Control"), jet::dbOpenSnapshot);
        jet::Recordset tcRs = gProjectDB.OpenRecordset(QStringLiteral("SELECT * FROM TC_Control"), jet::dbOpenSnapshot);
        // Both tables must have a row; if either is empty, the lists stay as they are.
        if (!sqRs.AtEOF() && !tcRs.AtEOF()) {
            auto value = [&](const char* table, const char* field) {
                // The table's first letter picks the recordset: 'S' is SQ_Control, anything else
                // TC_Control.
                const jet::Recordset& rs = table[0] == 'S' ? sqRs : tcRs;
                return vb::NzInt(rs.Value(QLatin1String(field)));
            };
            // A stored button the list does not offer is shown as None.
            auto select = [](QComboBox* c, int position) { c->setCurrentIndex(position >= 0 && position < c->count() ? position : 0); };
            const int sq = value("SQ_Control", "Address"), tc = value("TC_Control", "Address");
            // An address the list does not offer (16 in a programmable project) is shown as typed.
            auto address = [this](QComboBox* c, int section, int a, int type) {
                if (a >= c->count() && a <= kLastAddress) {
                    // The index is set first, because selecting an item replaces the text. Setting
                    // the text afterwards moves no index and so fires no AddressChosen, which is
                    // why the switches are shown by hand.
                    c->setCurrentIndex(0);
                    c->setEditText(QString::number(a));
                    ShowAddressSwitches(section, a);
                } else {
                    c->setCurrentIndex(a >= 0 && a < c->count() ? a : 0);
                }
                if (a >= 1 && a <= kLastAddress) SelectPicture(section, type == 1 ? 1 : 0);
            };
            // Addresses and types come before the buttons, because SelectPicture rebuilds the
            // button lists. A stored button 4 can only be selected once the five-button list is in
            // place. If both addresses are the same, SelectPicture carries the type across, so the
            // type in TC_Control, applied last, holds for both.
            address(Combo_SQ, 0, sq, value("SQ_Control", "Type"));
            address(Combo_TC, 1, tc, value("TC_Control", "Type"));
            select(Combo_Start, value("SQ_Control", "START"));
            select(Combo_Pause, value("SQ_Control", "PAUSE"));
            select(Combo_Resume, value("SQ_Control", "RESUME"));
            select(Combo_ON, value("TC_Control", "ON"));
            select(Combo_OFF, value("TC_Control", "OFF"));
        }
        sqRs.Close();
        tcRs.Close();
    } catch (const vb::Error& e) {
        ui::MsgBox(QString::number(e.Number()) + QStringLiteral("- ") + e.Description(), ui::vbOKOnly);
    }
    // Reached after a failed read as well, so that later choices by the user are noticed again.
    loading_ = false;
    mUnchanged = true;
    ui::SetMousePointer(ui::vbDefault);
}

void WSControl::ShowAddressSwitches(int section, int address) {
    Panel_Switch[section]->SetAddress(address);
    Panel_Switch[section]->show();
    Panel_Button[section]->show();
    OptPanel[section][0]->show();
    OptPanel[section][1]->show();
}

void WSControl::AddressChosen(int section) {
    QComboBox* box = section == 0 ? Combo_SQ : Combo_TC;
    QComboBox* other = section == 0 ? Combo_TC : Combo_SQ;
    // The number comes from the text, not the index, so a typed address outside the list counts
    // too.
    const int a = ListValue(box, kLastAddress);
    if (a > 0 && a <= kLastAddress) {
        ShowAddressSwitches(section, a);
        const int otherType = section == 0 ? mTCType : mSQType;
        const int thisType = section == 0 ? mSQType : mTCType;
        // Two sections at one address describe the same wallstation and must agree on its type.
        // The section whose address has just changed takes over the type of the other.
        if (box->currentText() == other->currentText() && thisType != otherType) SelectPicture(section, otherType);
    } else {
        HideSection(section);
    }
    Changed();
}

// Marks one of the two types as chosen, rebuilds the section's button lists for it and keeps the
// other section in step when both have the same address.
void WSControl::SelectPicture(int section, int index) {
    for (int i = 0; i < 2; ++i) {
        QFrame* panel = OptPanel[section][i];
        panel->setFrameShape(i == index ? QFrame::Panel : QFrame::NoFrame);
        panel->setFrameShadow(QFrame::Raised);
        QPalette pal = panel->palette();
        pal.setColor(QPalette::Window, i == index ? QColor(0x80, 0x80, 0x80) : QColor(0xC0, 0xC0, 0xC0));
        panel->setPalette(pal);
        // Shown reads the type to be stored from this property, so it must follow each change of
        // the frame's look.
        panel->setProperty("selected", i == index);
    }
    (section == 0 ? mSQType : mTCType) = index;
    const QList<QComboBox*> lists = section == 0 ? QList<QComboBox*>{Combo_Start, Combo_Pause, Combo_Resume} : QList<QComboBox*>{Combo_ON, Combo_OFF};
    // The earlier value is put back rather than plain false: during Form_Activate the flag is
    // already set and has to stay so for the selections that follow.
    const bool wasLoading = loading_;
    loading_ = true;
    for (QComboBox* c : lists) {
        // The position survives the rebuild if the new list still has it. Button 2 is kept in
        // either type, while button 4 falls back to None when the type changes to two buttons.
        const int position = c->currentIndex();
        c->clear();
        c->addItem(RS(464, "None"));
        for (int b = 1; b <= (index == 0 ? fields::kTwoButton.span.most : kLastButton); ++b) c->addItem(QString::number(b));
        c->setCurrentIndex(position >= 0 && position < c->count() ? position : 0);
    }
    loading_ = wasLoading;
    QComboBox* box = section == 0 ? Combo_SQ : Combo_TC;
    QComboBox* other = section == 0 ? Combo_TC : Combo_SQ;
    const int otherSection = 1 - section;
    // The other section is changed only if it shows a different type. That ends the recursion: the
    // second call finds this section's panel already selected.
    if (box->currentText() == other->currentText() && !OptPanel[otherSection][index]->property("selected").toBool())
        SelectPicture(otherSection, index);
    Changed();
}

// Gathers the settings from the widgets, the one place where the current choices live. With no
// type chosen yet, a section reports type 0.
WallstationSettings WSControl::Shown() const {
    auto n = [](QComboBox* c) { return ListValue(c, kLastButton); };
    WallstationSettings s;
    s.sqAddress = ListValue(Combo_SQ, kLastAddress);
    s.tcAddress = ListValue(Combo_TC, kLastAddress);
    s.start = n(Combo_Start);
    s.pause = n(Combo_Pause);
    s.resume = n(Combo_Resume);
    s.on = n(Combo_ON);
    s.off = n(Combo_OFF);
    s.sqType = OptPanel[0][1]->property("selected").toBool() ? 1 : 0;
    s.tcType = OptPanel[1][1]->property("selected").toBool() ? 1 : 0;
    return s;
}

// False means only that two functions clash; a failing database statement throws instead. With
// nothing pending, the result is true without a write.
bool WSControl::SaveWallstationControls() {
    const WallstationSettings s = Shown();
    if (!WallstationSettingsValid(s)) return false;
    if (!mUnchanged && !gProjectDB.IsNothing()) {
        // Each column has its own statement with its value bound as a parameter. The brackets are
        // needed for names such as ON, which is a reserved word in SQL.
        const struct {
            const char* sql;
            int value;
        } updates[] = {{"UPDATE SQ_Control SET [Address] = ?", s.sqAddress}, {"UPDATE SQ_Control SET [START] = ?", s.start},
                       {"UPDATE SQ_Control SET [PAUSE] = ?", s.pause},       {"UPDATE SQ_Control SET [RESUME] = ?", s.resume},
                       {"UPDATE SQ_Control SET [Type] = ?", s.sqType},       {"UPDATE TC_Control SET [Address] = ?", s.tcAddress},
                       {"UPDATE TC_Control SET [ON] = ?", s.on},             {"UPDATE TC_Control SET [OFF] = ?", s.off},
                       {"UPDATE TC_Control SET [Type] = ?", s.tcType}};
        for (const auto& u : updates) gProjectDB.Execute(QLatin1String(u.sql), jet::Params{u.value});
        // The new values are in the project database, but the project itself still has to be
        // saved.
        gSaved = vb::False;
    }
    return true;
}

// Turns both kinds of failure into a message and false. `mUnchanged` is then still false, so the
// choices remain pending and a later call tries them again.
bool WSControl::StoreControls() {
    try {
        if (!SaveWallstationControls()) {
            ui::MsgBox(RS(472, "No two functions can be mapped to the same button at the same address!"), ui::vbExclamation, gAppTitle);
            return false;
        }
    } catch (const vb::Error& e) {
        const WallstationSettings s = Shown();
        refusal_.Tell({QString::number(s.sqAddress), QString::number(s.sqType), QString::number(s.start), QString::number(s.pause),
                       QString::number(s.resume), QString::number(s.tcAddress), QString::number(s.tcType), QString::number(s.on),
                       QString::number(s.off)},
                      QStringLiteral("The wallstation control settings"), e);
        return false;
    }
    mUnchanged = true;  // what is shown is now what the tables hold
    refusal_.Clear();
    return true;
}

void WSControl::WritePendingEdits() {
    if (!mUnchanged) StoreControls();
}

void WSControl::cmdDone_Click() {
    BeginUserAction();
    // The window is hidden, not unloaded, and only after a successful store; a clash leaves it
    // open with the choices in view.
    if (StoreControls()) Hide();
}

void WSControl::AcceptControls() { cmdDone_Click(); }

void WSControl::Form_QueryUnload(int& cancel, int unloadMode) {
    unloadMode_ = unloadMode;
    cancel = 0;
    if (unloadMode == forms::vbFormControlMenu) {
        // As Done: choices that were not stored keep the window so they can be mended or stored again.
        BeginUserAction();
        if (!StoreControls()) cancel = 1;
        return;
    }
    // When the window is unloaded for another reason, a failed store does not cancel here. It
    // leaves `mUnchanged` false, and Form_Unload passes that on.
    StoreControls();
}

void WSControl::Form_Unload(int& cancel) {
    // Waiting events are handled before the flag is read, so an edit still in the queue is
    // counted.
    events::DoEvents();
    cancel = EditorUnloadCancel(!mUnchanged);
}

// Applies the typing rules to all seven boxes. Accepted digits are entered here and not by the
// box, so the text can be judged before it appears.
bool WSControl::eventFilter(QObject* watched, QEvent* event) {
    auto* box = qobject_cast<QComboBox*>(watched);
    auto* line = box ? box->lineEdit() : qobject_cast<QLineEdit*>(watched);
    if (!box && line) box = qobject_cast<QComboBox*>(line->property("combo").value<QObject*>());
    if (!box || !line) return forms::Form::eventFilter(watched, event);
    const bool address = box == Combo_SQ || box == Combo_TC;
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Backspace, Escape, Enter, Tab, the arrows and the box's editing keys (Ctrl+A, Ctrl+Z) pass.
        const QChar typed = keys::TypedCharacter(key);
        if (typed.isNull()) return false;
        const numbers::Form form = ListNumber(address ? kLastAddress : kLastButton);
        const QChar c = numbers::ProgramChar(key->text(), form);
        const bool digitOk = address ? c.isDigit() : (c >= QLatin1Char('1') && c <= QLatin1Char('5'));
        // With a selection, the digit is judged as if the line were empty, since it will replace
        // the text.
        const QString current = line->hasSelectedText() ? QString() : line->text();
        // The whole resulting text is tested, not just the key: with "1" in a button box and 2
        // typed, it is "12" that is held against the limit. The second test keeps a digit from
        // being added to text that has no valid value.
        if (digitOk && numbers::Value(current + c, form) && (current.isEmpty() || numbers::Value(current, form))) {
            if (line->hasSelectedText()) line->del();
            line->setText(current + c);
            Changed();
            // The key is used up; passing it on would enter the digit a second time.
            return true;
        }
        // Letters are refused as well, so None is picked from the list or comes back when the
        // number is rubbed out.
        keys::Beep();
        return true;
    }
    // On the release of a key that changed the text (not of the Tab that brought the focus here).
    const auto edits = [](const QKeyEvent* k) {
        return !keys::TypedCharacter(k).isNull() || ((k->key() == Qt::Key_Backspace || k->key() == Qt::Key_Delete) && k->modifiers() == Qt::NoModifier);
    };
    if (event->type() == QEvent::KeyRelease && edits(static_cast<QKeyEvent*>(event))) FollowTypedNumber(box);
    return forms::Form::eventFilter(watched, event);
}

// Brings the rest of the window in line with a typed number. For an address the index is left
// alone, which is why the other methods read the text.
void WSControl::FollowTypedNumber(QComboBox* box) {
    const bool address = box == Combo_SQ || box == Combo_TC;
    const int n = ListValue(box, address ? kLastAddress : kLastButton);
    if (address) {
        const int section = box == Combo_SQ ? 0 : 1;
        if (n >= 1 && n <= kLastAddress) {
            ShowAddressSwitches(section, n);
        } else {
            Panel_Switch[section]->hide();
            Panel_Button[section]->hide();
            // Selecting item 0 puts None back into the box. If that moves the index, AddressChosen
            // hides the type pictures as well and records the change.
            box->setCurrentIndex(0);
        }
    } else if (n >= 0 && n < box->count()) {
        // An emptied button box has the value 0 and so returns to None. A number beyond the end of
        // the list does not move the index.
        box->setCurrentIndex(n);
    }
}

namespace {
// A form registered under this name before (a stand-in of a test program) is kept.
[[maybe_unused]] const bool kWSControlRegistered = forms::Forms::IsRegistered(QStringLiteral("WSControl")) ||
                                          (forms::Forms::Register(QStringLiteral("WSControl"), [] { return new WSControl; }), true);
}
