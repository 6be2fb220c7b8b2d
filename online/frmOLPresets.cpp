/*
 * Runs the window that monitors one control unit at a time, showing its scene, fade and zone
 * levels eight columns at a time, and sends the user's level, scene and save choices over the
 * link. Timer1_Timer is the hub: a tick replays a choice that had to wait, sends live levels, or
 * asks the unit for its status and redraws. session_ holds the unit, scene, zone range and fade
 * code, while values_ holds the levels of the columns on show. Form_Load creates session_, so it
 * must run before Form_Activate, which fills the unit list and starts the polling.
 */
#include "online/frmOLPresets.h"

#include "app/Globals.h"
#include "link/Devices.h"
#include "link/LinkPanels.h"
#include "link/SerialComm.h"
#include "online/OLPresetLogic.h"
#include "platform/events.h"
#include "platform/keys.h"
#include "platform/resources.h"
#include "platform/ui.h"
#include "platform/vb.h"
#include "project/ProjectGlobals.h"
#include "scenes/Segment7.h"
#include "link/LinkPrompts.h"
#include "project/FieldRanges.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSerialPort>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTcpSocket>
#include <QTimer>
#include <algorithm>
#include <limits>

using namespace olpresets;

namespace {
// Positions are given in twips and 15 twips make one pixel, so the window width of 9465 becomes
// 631. The division drops the remainder: 800 gives 53.
constexpr int Px(int twips) { return twips / 15; }
const QColor kLit(0, 255, 0);
const QColor kUnlit(128, 128, 128);
const QColor kRangeLit(192, 64, 0);

// The fallback is used both when the id has no string and when the string it has is empty, so a
// caption never ends up blank for want of a resource. The fallback is read as Latin-1, so it must
// not hold UTF-8 text.
QString PresetsRes(int id, const char* fallback) {
    const QString s = resources::HasResString(id) ? LoadResString(id) : QString();
    return s.isEmpty() ? QString::fromLatin1(fallback) : s;
}

// A plain child widget does not paint its own background, so changing the palette alone would show
// nothing. The auto fill makes Qt paint the Window colour.
void SetBack(QWidget* w, const QColor& c) {
    w->setAutoFillBackground(true);
    QPalette p = w->palette();
    p.setColor(QPalette::Window, c);
    w->setPalette(p);
}

// Labels draw with WindowText and line edits with Text, so both roles are set and one function
// serves both kinds of widget. For the S and M labels the colour is also state: FadeTyped reads it
// back to learn whether the fade is in minutes.
void SetFore(QWidget* w, const QColor& c) {
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, c);
    p.setColor(QPalette::Text, c);
    w->setPalette(p);
}

// Makes the button's font small enough for the longest line of its text to fit `width`.
void FitFontToWidth(QPushButton* b, int width) {
    // The width is measured line by line, because the text may hold line breaks and the widest
    // line decides. The font shrinks by half a point at a time and stops at about 5 points even if
    // the text is still too wide, so the loop ends for a button of any width.
    QFont f = b->font();
    auto longest = [&b](const QFont& font) {
        int w = 0;
        for (const QString& line : b->text().split(QLatin1Char('\n'))) w = std::max(w, QFontMetrics(font).horizontalAdvance(line));
        return w;
    };
    while (longest(f) > width && f.pointSizeF() > 5) f.setPointSizeF(f.pointSizeF() - 0.5);
    b->setFont(f);
}
}  // namespace

// ---- Lamps and digits ------------------------------------------------------------------------

OLLedColumn::OLLedColumn(int count, QWidget* parent) : QWidget(parent), count_(count) {}

// The poll sets the same mask again and again, so an unchanged one asks for no repaint. update()
// only schedules the painting, so several changes in one pass cost one redraw.
void OLLedColumn::SetMask(int mask) {
    if (mask == mask_) return;
    mask_ = mask;
    update();
}

void OLLedColumn::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The lamp's diameter is the smaller of the column's width and one lamp's share of the height,
    // less 2 pixels of gap. Seven lamps in a column 12 wide and 82 high get 11 pixels each and are
    // drawn 9 across. A count of zero skips the division.
    const int d = qMin(width(), count_ > 0 ? height() / count_ : height()) - 2;
    for (int k = 0; k < count_; ++k) {
        // Bit 0 is the lowest lamp and higher bits go upward, so a rising level fills the column
        // from the bottom. With 82 pixels and seven lamps, lamp 0 has its cell at 71 and lamp 6 at
        // 5.
        const int y = height() - (k + 1) * (height() / count_);
        p.setBrush((mask_ >> k) & 1 ? kLit : kUnlit);
        p.setPen(Qt::black);
        p.drawEllipse(QRect((width() - d) / 2, y + 1, d, d));
    }
}

OLSegDigit::OLSegDigit(QWidget* parent) : QWidget(parent) {}

void OLSegDigit::SetMask(int mask) {
    if (mask == mask_) return;
    mask_ = mask;
    update();
}

void OLSegDigit::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    const int w = width(), h = height(), t = qMax(2, w / 8), m = t;
    // The order of this table is the meaning of the mask: bit k lights seg[k], from bit 0 for the
    // top bar to bit 6 for the bottom one. Moving an entry would light wrong bars for the masks
    // ShowFadeDisplay sets. Mask 0 leaves the digit black, which is how the temporary scene is
    // shown.
    const QRect seg[7] = {
        {m + t, m, w - 2 * (m + t), t},                      // top
        {m, m + t, t, h / 2 - m - t},                        // upper left
        {w - m - t, m + t, t, h / 2 - m - t},                // upper right
        {m + t, h / 2 - t / 2, w - 2 * (m + t), t},          // middle
        {m, h / 2 + t / 2, t, h / 2 - m - t},                // lower left
        {w - m - t, h / 2 + t / 2, t, h / 2 - m - t},        // lower right
        {m + t, h - m - t, w - 2 * (m + t), t},              // bottom
    };
    for (int k = 0; k < 7; ++k)
        if ((mask_ >> k) & 1) p.fillRect(seg[k], QColor(255, 0, 0));
}

// ---- The window --------------------------------------------------------------------------------

namespace {

// The unit list shows the longest unit name whole in its box: it widens, what stands right of it in
// the top row moves along, and the window widens with them. It never narrows again.
void FitUnitList(forms::Form* form, QComboBox* units) {
    int text = 0;
    for (int i = 0; i < units->count(); ++i) text = std::max(text, units->fontMetrics().horizontalAdvance(units->itemText(i)));
    QStyleOptionComboBox opt;
    opt.initFrom(units);
    opt.editable = units->isEditable();
    // The style is asked for the size of the whole box, so that its frame and arrow are counted
    // and not just the text. If a box 162 wide needs 200, grow is 38: the four widgets beside it
    // move right by 38 and the window's minimum width goes from 631 to 669.
    const int need = units->style()->sizeFromContents(QStyle::CT_ComboBox, &opt, QSize(text, units->height()), units).width();
    const int grow = need - units->width();
    if (grow <= 0) return;
    units->resize(need, units->height());
    for (const char* name : {"Frame1", "Label5_1", "cmbScenes", "lblMode"})
        if (auto* w = form->findChild<QWidget*>(QLatin1String(name))) w->move(w->x() + grow, w->y());
    form->setMinimumWidth(form->minimumWidth() + grow);
    form->resize(std::max(form->width(), form->minimumWidth()), form->height());
}

}  // namespace

frmOLPresets::frmOLPresets() : forms::Form(QStringLiteral("frmOLPresets"), true) {
    SetHelpContextID(1100);
    BuildControls();
}

frmOLPresets::~frmOLPresets() = default;

// Runs from the constructor, when session_ does not exist yet, so handlers that may fire early
// test it for null. The object names are keys as well: Form_Load, ArrangePanel and FitUnitList
// find widgets by them, several without checking the result, so a renamed widget must be renamed
// there too.
void frmOLPresets::BuildControls() {
    resize(Px(9465), Px(6225));
    // The panel is drawn to fixed positions: the child window never shrinks below it.
    setMinimumSize(Px(9465), Px(6225));
    auto label = [this](const QString& name, const QString& text, int l, int t, int w, int h, QWidget* parent = nullptr) {
        auto* lb = new QLabel(text, parent ? parent : this);
        lb->setObjectName(name);
        lb->setGeometry(Px(l), Px(t), Px(w), Px(h));
        return lb;
    };
    label("Label5_0", QString(), 240, 45, 3150, 240);
    UnitsInSystem = new QComboBox(this);
    UnitsInSystem->setObjectName("UnitsInSystem");
    findChild<QLabel*>("Label5_0")->setBuddy(UnitsInSystem);
    UnitsInSystem->setGeometry(Px(225), Px(315), Px(2430), Px(330));

    auto* frame = new QGroupBox(this);
    frame->setObjectName("Frame1");
    frame->setGeometry(Px(3420), 0, Px(3300), Px(870));
    cmbSceneToSave = new QComboBox(frame);
    cmbSceneToSave->setObjectName("cmbSceneToSave");
    // The item data is the scene number, while the index is the scene less one, with OFF (data 0)
    // at index 16. cmbScenes has the same order for these entries, so an index can be copied from
    // one list to the other. Its extra entry for the temporary scene, index 17, has no counterpart
    // here, which is why callers leave this list alone for scene 17.
    for (int s = 1; s <= 16; ++s) cmbSceneToSave->addItem(QString::number(s), s);
    cmbSceneToSave->addItem(QStringLiteral("OFF"), 0);
    cmbSceneToSave->setGeometry(Px(2430), Px(180), Px(800), Px(315));
    // The radio buttons are numbered 1 and 2, so slot 0 stays null and loops over them start at 1.
    optSave[0] = nullptr;
    for (int i = 1; i <= 2; ++i) {
        optSave[i] = new QRadioButton(frame);
        optSave[i]->setObjectName(QStringLiteral("optSave_%1").arg(i));
        optSave[i]->setGeometry(Px(60), Px(180 + (i - 1) * 300), Px(2350), Px(285));
    }
    optSave[1]->setChecked(true);
    cmdSave = new QPushButton(frame);
    cmdSave->setObjectName("cmdSave");
    cmdSave->setGeometry(Px(2430), Px(510), Px(800), Px(315));

    label("Label5_1", QString(), 6960, 30, 2400, 240);
    cmbScenes = new QComboBox(this);
    cmbScenes->setObjectName("cmbScenes");
    findChild<QLabel*>("Label5_1")->setBuddy(cmbScenes);
    cmbScenes->setGeometry(Px(6945), Px(270), Px(2400), Px(330));
    lblMode = label("lblMode", QString(), 6960, 705, 2400, 240);
    label("Label1_0", QString(), 90, 855, 7000, 240);

    auto* namePanel = new QWidget(this);
    namePanel->setObjectName("panelZoneName");
    namePanel->setGeometry(Px(225), Px(1080), Px(7200), Px(570));
    for (int i = 0; i < 8; ++i) {
        txtZoneName[i] = new QLineEdit(namePanel);
        txtZoneName[i]->setObjectName(QStringLiteral("txtZoneName_%1").arg(i));
        txtZoneName[i]->setReadOnly(true);
        // A name box is wider than its column, so neighbours stand on alternate rows. Box 0 covers
        // 0 to 1400 on the upper row, box 1 starts at 825 on the lower one and box 2 at 1650 on
        // the upper one, so none covers another.
        txtZoneName[i]->setGeometry(Px(i * 825 + (i % 2) * 0), Px((i % 2) * 285), Px(1400), Px(285));
    }

    Panel_Unit = new QWidget(this);
    Panel_Unit->setObjectName("Panel_Unit");
    Panel_Unit->setGeometry(Px(45), Px(1650), Px(9345), Px(4020));
    SetBack(Panel_Unit, QColor(32, 32, 32));

    panel_zninfo = new QWidget(Panel_Unit);
    panel_zninfo->setObjectName("panel_zninfo");
    panel_zninfo->setGeometry(Px(645), Px(105), Px(6630), Px(435));
    for (int i = 1; i <= 8; ++i) {
        // These labels count from 1 while the zone columns count from 0, so column i belongs to
        // lbl_zn[i + 1].
        lbl_zn[i] = label(QStringLiteral("lbl_zn_%1").arg(i), QStringLiteral("ZONE %1").arg(i), (i - 1) * 825, 120, 700, 240,
                          panel_zninfo);
        SetFore(lbl_zn[i], Qt::white);
    }
    lbl_zn[0] = nullptr;
    // The selector lies over the same strip as the zone headings. It starts hidden, and
    // ArrangePanel shows one or the other by the unit's number of zones.
    panel_znselect = new QWidget(Panel_Unit);
    panel_znselect->setObjectName("panel_znselect");
    panel_znselect->setGeometry(0, Px(30), Px(7050), Px(435));
    // The button takes the room left of the first column; its two lines in a font small enough for
    // that room.
    Cmd_znrange = new QPushButton(QStringLiteral("ZONE\nSELECT"), panel_znselect);
    Cmd_znrange->setObjectName("Cmd_znrange");
    Cmd_znrange->setGeometry(2, 0, Px(645) - 4, Px(435));
    FitFontToWidth(Cmd_znrange, Cmd_znrange->width() - 6);
    lbl_znrange[0] = nullptr;
    for (int i = 1; i <= 24; ++i) {
        // Each row of numbers is one zone range and each number stands over the column that shows
        // it. Number 17 falls in row 2, column 0, so it sits above the first column.
        const int row = (i - 1) / 8, col = (i - 1) % 8;
        lbl_znrange[i] = label(QStringLiteral("lbl_znrange_%1").arg(i), QString::number(i), 645 + col * 825, row * 140,
                               300, 140, panel_znselect);
        lbl_znrange[i]->setAlignment(Qt::AlignCenter);
        SetBack(lbl_znrange[i], i <= 8 ? kRangeLit : kUnlit);
        // Three rows of numbers in the selector's height: a font whose lines fit a row.
        QFont f = lbl_znrange[i]->font();
        f.setPixelSize(std::max(6, lbl_znrange[i]->height() - 1));
        const QRect room = lbl_znrange[i]->contentsRect();
        while (f.pixelSize() > 6 && QFontMetrics(f).boundingRect(room, Qt::AlignCenter, lbl_znrange[i]->text()).height() > room.height())
            f.setPixelSize(f.pixelSize() - 1);
        lbl_znrange[i]->setFont(f);
    }
    panel_znselect->hide();

    for (int i = 0; i < 8; ++i) {
        const int left = 645 + 825 * i;
        ZoneUp1[i] = new QPushButton(QStringLiteral("▲"), Panel_Unit);
        ZoneUp1[i]->setObjectName(QStringLiteral("ZoneUp1_%1").arg(i));
        ZoneUp1[i]->setGeometry(Px(left), Px(600), Px(300), Px(600));
        ZoneDown1[i] = new QPushButton(QStringLiteral("▼"), Panel_Unit);
        ZoneDown1[i]->setObjectName(QStringLiteral("ZoneDown1_%1").arg(i));
        ZoneDown1[i]->setGeometry(Px(left), Px(1230), Px(300), Px(600));
        ZoneLED[i] = new OLLedColumn(7, Panel_Unit);
        ZoneLED[i]->setObjectName(QStringLiteral("Zone%1LED").arg(i + 1));
        ZoneLED[i]->setGeometry(Px(left + 330), Px(600), Px(180), Px(1230));
        ZoneInfo[i] = new QLineEdit(Panel_Unit);
        ZoneInfo[i]->setObjectName(QStringLiteral("ZoneInfo_%1").arg(i));
        ZoneInfo[i]->setGeometry(Px(left - 60), Px(2010), Px(640), Px(330));
        ZoneInfo[i]->setAlignment(Qt::AlignCenter);
        ZoneInfo[i]->installEventFilter(this);
        numbers::Take(ZoneInfo[i], ZoneLevelForm());
        // A switched zone's digits are switches and a shade's keys its positions: no number.
        numbers::ReadsKeysAlone(ZoneInfo[i], [this, i] {
            const int type = session_ ? session_->LoadType(i) : 1;
            return IsSwitchedLoadType(type) || IsShadeLoadType(type);
        });
        // Repeating while a button is held is the work of rampTimer. Qt's own auto-repeat would
        // emit pressed and released over and over, and each released would run RibbonUp, with its
        // send, its stored level and its hold on the panel.
        for (QPushButton* b : {ZoneUp1[i], ZoneDown1[i]}) b->setAutoRepeat(false);
        // The code tells the ribbon methods which button it is: 1 and 2 raise and lower one zone,
        // 3 and 4 raise and lower them all, and 5 and 6 step the fade. RibbonDown tests for code
        // >= 3 and for odd codes, so the numbering cannot be changed freely. The master buttons
        // pass zone 0, which is not used as a column.
        connect(ZoneUp1[i], &QPushButton::pressed, this, [this, i] { RibbonDown(1, i); });
        connect(ZoneUp1[i], &QPushButton::released, this, [this, i] { RibbonUp(1, i); });
        connect(ZoneDown1[i], &QPushButton::pressed, this, [this, i] { RibbonDown(2, i); });
        connect(ZoneDown1[i], &QPushButton::released, this, [this, i] { RibbonUp(2, i); });
    }
    auto* hint1 = label("Label1_1", QString(), 195, 2400, 4300, 700, Panel_Unit);
    auto* hint2 = label("Label1_2", QString(), 195, 3195, 4300, 700, Panel_Unit);
    for (QLabel* h : {hint1, hint2}) {
        h->setWordWrap(true);
        SetFore(h, Qt::white);
    }
    hint1->setText(QStringLiteral("To change the zone intensity, use the raise/lower buttons or type a value and then press TAB or ENTER."));
    hint2->setText(QStringLiteral("Zone intensities reflect the current intensities in the space.  These may not be the preset for the current scene."));

    auto* right = new QWidget(Panel_Unit);
    right->setObjectName("Panel_top_1");
    right->setGeometry(Px(4600), Px(2400), Px(2600), Px(1600));
    auto* fadeLbl = label("Label2_0", QStringLiteral("FADE"), 0, 0, 600, 240, right);
    SetFore(fadeLbl, Qt::white);
    for (int k = 0; k < 2; ++k) {
        Seg[k] = new OLSegDigit(right);
        Seg[k]->setObjectName(QStringLiteral("LED1_%1").arg(k));
        Seg[k]->setGeometry(Px(k * 330), Px(260), Px(320), Px(520));
        lbl_Fade[k] = label(QStringLiteral("lbl_Fade_%1").arg(k), k == 0 ? "S" : "M", 700, 260 + k * 260, 240, 240, right);
        lbl_Fade[k]->installEventFilter(this);
        SetFore(lbl_Fade[k], k == 0 ? kLit : kUnlit);
    }
    FadeInfo = new QLineEdit(QStringLiteral("0"), right);
    FadeInfo->setObjectName("FadeInfo");
    FadeInfo->setAccessibleName(QStringLiteral("Fade"));
    FadeInfo->setGeometry(Px(0), Px(850), Px(500), Px(330));
    FadeInfo->installEventFilter(this);
    numbers::Take(FadeInfo, numbers::Whole(fields::kFadeShownMost));
    numbers::AfterGivenBack(FadeInfo, [this] { FadeTyped(); });
    FadeUp = new QPushButton(QStringLiteral("▲"), right);
    FadeUp->setObjectName("FadeUp");
    FadeUp->setGeometry(Px(1000), Px(260), Px(300), Px(420));
    FadeDown = new QPushButton(QStringLiteral("▼"), right);
    FadeDown->setObjectName("FadeDown");
    FadeDown->setGeometry(Px(1000), Px(700), Px(300), Px(420));
    auto* masterLbl = label("Label2_11", QStringLiteral("MASTER"), 1400, 0, 1100, 240, right);
    SetFore(masterLbl, Qt::white);
    cmdMstrRaise = new QPushButton(QStringLiteral("▲"), right);
    cmdMstrRaise->setObjectName("cmdMstrRaise");
    cmdMstrRaise->setGeometry(Px(1600), Px(260), Px(300), Px(420));
    cmdMstrLower = new QPushButton(QStringLiteral("▼"), right);
    cmdMstrLower->setObjectName("cmdMstrLower");
    cmdMstrLower->setGeometry(Px(1600), Px(700), Px(300), Px(420));
    // The arrows are read in words.
    FadeUp->setAccessibleName(QStringLiteral("Fade Up"));
    FadeDown->setAccessibleName(QStringLiteral("Fade Down"));
    cmdMstrRaise->setAccessibleName(QStringLiteral("Master Up"));
    cmdMstrLower->setAccessibleName(QStringLiteral("Master Down"));
    connect(cmdMstrRaise, &QPushButton::pressed, this, [this] { RibbonDown(3, 0); });
    connect(cmdMstrRaise, &QPushButton::released, this, [this] { RibbonUp(3, 0); });
    connect(cmdMstrLower, &QPushButton::pressed, this, [this] { RibbonDown(4, 0); });
    connect(cmdMstrLower, &QPushButton::released, this, [this] { RibbonUp(4, 0); });
    // The fade buttons do not go through RibbonDown, because a fade step changes only
    // session_->fadeCode and the display and puts nothing on the link. mButtonHeld is set before
    // the timer starts, since RampStep stops the timer when no button is held. With 3 waits of 50
    // ms the first repeat comes on the fourth tick.
    connect(FadeUp, &QPushButton::pressed, this, [this] {
        mButtonHeld = true;
        mHeldCode = 5;
        FadeStep(1);
        rampWaits_ = 3;
        rampTimer->start();
    });
    connect(FadeDown, &QPushButton::pressed, this, [this] {
        mButtonHeld = true;
        mHeldCode = 6;
        FadeStep(-1);
        rampWaits_ = 3;
        rampTimer->start();
    });
    for (QPushButton* b : {FadeUp, FadeDown})
        connect(b, &QPushButton::released, this, [this] {
            mButtonHeld = false;
            rampTimer->stop();
        });

    auto* scenes = new QWidget(Panel_Unit);
    scenes->setObjectName("panel_scenes");
    scenes->setGeometry(Px(7200), Px(1995), Px(1800), Px(1920));
    for (auto& b : cmdScene) b = nullptr;
    // These numbers are indexes in cmbScenes: 0 to 3 are scenes 1 to 4 and 16 is the off scene. A
    // click only moves the list, so the activation runs through cmbScenes_Click with its guards.
    // Clicking the scene already selected changes no index and so does nothing.
    const int ribbons[] = {0, 1, 2, 3, 16};
    for (int n = 0; n < 5; ++n) {
        const int i = ribbons[n];
        cmdScene[i] = new QPushButton(i == 16 ? QStringLiteral("OFF") : QString::number(i + 1), scenes);
        cmdScene[i]->setObjectName(QStringLiteral("cmdScene_%1").arg(i));
        cmdScene[i]->setGeometry(Px(300), Px(n * 370), Px(900), Px(330));
        connect(cmdScene[i], &QPushButton::clicked, this, [this, i] { cmbScenes->setCurrentIndex(i); });
        if (i < 4) {
            LED[i] = new OLLedColumn(1, scenes);
            LED[i]->setObjectName(QStringLiteral("LED_%1").arg(i));
            LED[i]->setGeometry(Px(1300), Px(n * 370 + 60), Px(220), Px(220));
        }
    }

    cmdDone = new QPushButton(QStringLiteral("&Done"), this);
    cmdDone->setObjectName("cmdDone");
    cmdDone->setGeometry(Px(8000), Px(5750), Px(1300), Px(400));

    Timer1 = new QTimer(this);
    Timer1->setObjectName("Timer1");
    // Timer1 is the poll, and Timer1_Timer lengthens its interval when ticks overlap. The others
    // limit how long an open scene list holds up the poll (10 s), wait for a pause in typing (1 s)
    // and drive the repeats of a held button (50 ms).
    Timer1->setInterval(200);
    timerTimedOut = new QTimer(this);
    timerTimedOut->setObjectName("timerTimedOut");
    timerTimedOut->setInterval(10000);
    timerZoneInfo = new QTimer(this);
    timerZoneInfo->setObjectName("timerZoneInfo");
    timerZoneInfo->setInterval(1000);
    rampTimer = new QTimer(this);
    rampTimer->setObjectName("rampTimer");
    rampTimer->setInterval(50);
    connect(Timer1, &QTimer::timeout, this, &frmOLPresets::Timer1_Timer);
    connect(timerTimedOut, &QTimer::timeout, this, &frmOLPresets::timerTimedOut_Timer);
    connect(timerZoneInfo, &QTimer::timeout, this, &frmOLPresets::timerZoneInfo_Timer);
    connect(rampTimer, &QTimer::timeout, this, &frmOLPresets::RampStep);
    connect(cmdDone, &QPushButton::clicked, this, &frmOLPresets::cmdDone_Click);
    connect(cmdSave, &QPushButton::clicked, this, &frmOLPresets::cmdSave_Click);
    connect(Cmd_znrange, &QPushButton::clicked, this, &frmOLPresets::Cmd_znrange_Click);
    // currentIndexChanged also fires when the program sets the index. Code that refills or moves
    // these lists must hold the signal back: UnitsInSystem with a QSignalBlocker, cmbScenes with
    // mSceneChanging, which cmbScenes_Click tests.
    connect(UnitsInSystem, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] { UnitsInSystem_Click(); });
    connect(cmbScenes, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] { cmbScenes_Click(); });
    cmbScenes->installEventFilter(this);
    // The drop-down list is a separate popup widget, the parent of the view. Its Show event is
    // what tells eventFilter that the list was opened.
    if (QWidget* popup = cmbScenes->view()->parentWidget()) popup->installEventFilter(this);
}

void frmOLPresets::Form_Load() {
    // The warning about unaffected zones is given once per load, so loading the window arms it
    // again.
    mUnaffectedWarned = false;
    session_ = std::make_unique<OLPresetSession>(gOnlineDB);
    if (cmbScenes->currentIndex() < 0) cmbSceneToSave->setCurrentIndex(0);
    SetCaption(PresetsRes(190, "Online Scenes"));
    findChild<QLabel*>("Label5_0")->setText(PresetsRes(191, "Unit Currently Being Monitored"));
    findChild<QLabel*>("Label5_1")->setText(PresetsRes(196, "Scene Currently Selected"));
    findChild<QGroupBox*>("Frame1")->setTitle(PresetsRes(192, "Save Options"));
    optSave[1]->setText(PresetsRes(193, "Save as temporary scene"));
    optSave[2]->setText(PresetsRes(194, "Save to scene"));
    cmdSave->setText(PresetsRes(195, "Save"));
    findChild<QLabel*>("Label1_0")->setText(PresetsRes(200, "Zone names are not available in online mode."));
    // The captions as wide as their texts: the save options and the mode beside them cover nothing.
    for (const char* name : {"Label5_0", "Label1_0"}) {
        auto* caption = findChild<QLabel*>(QLatin1String(name));
        caption->resize(caption->sizeHint().width(), caption->height());
    }
    // The save options show their whole texts: the scene list and Save move right of the longer one,
    // and the frame grows into the room left of it.
    auto* frame = findChild<QGroupBox*>("Frame1");
    int optionsRight = 0;
    for (int i = 1; i <= 2; ++i) {
        optSave[i]->resize(std::max(optSave[i]->width(), optSave[i]->sizeHint().width()), optSave[i]->height());
        optionsRight = std::max(optionsRight, optSave[i]->x() + optSave[i]->width());
    }
    // The shift is what the wider of the two options needs beyond the room it has, with a gap of 4
    // pixels. The scene list stands at 162; if an option ends at 194, the shift is 194 + 4 - 162 =
    // 36. Once the widgets have moved, the same sum gives 0, so running it again moves nothing.
    const int shift = std::max(0, optionsRight + Px(60) - cmbSceneToSave->x());
    if (shift > 0) {
        for (QWidget* w : {static_cast<QWidget*>(cmbSceneToSave), static_cast<QWidget*>(cmdSave)}) w->move(w->x() + shift, w->y());
        // The room left of the frame: up to the unit list and the text of its caption above it.
        auto* caption = findChild<QLabel*>("Label5_0");
        const int captionRight = caption->x() + caption->contentsMargins().left() +
                                 caption->fontMetrics().horizontalAdvance(caption->text());
        const int room =
            std::max(0, frame->x() - std::max(UnitsInSystem->geometry().right(), captionRight) - Px(120));
        const int leftward = std::min(shift, room);
        // The frame grows by the full shift but moves left only as far as there is room, and the
        // rest goes to the right. With a shift of 36 and room for 20, the left edge moves 20 to
        // the left and the right edge 16 to the right.
        frame->setGeometry(frame->x() - leftward, frame->y(), frame->width() + shift, frame->height());
    }
}

// The global handle may have been closed since the last activation, so it is opened again when it
// is empty. The session gets the handle on each call, as a fresh open replaces the one it was made
// with, and that must come before its store is used.
void frmOLPresets::ReopenDatabase() {
    if (gOnlineDB.IsNothing()) gOnlineDB = ProjectWorkspace().OpenDatabase(gOnlineDBPath);
    session_->SetDatabase(gOnlineDB);
    session_->Store().EnsureSceneRows();
}

void frmOLPresets::Form_Activate() {
    // The calls below can run the event loop, and the window may be destroyed while they do. Hence
    // the guarded pointer: after such a call nothing of the window may be touched until self has
    // been tested. Other handlers here follow the same pattern.
    QPointer<frmOLPresets> self(this);
    try {
        // Done stays disabled while the window is being set up, so that it cannot be closed by
        // that button halfway through. Both the normal end and the error path enable it again.
        cmdDone->setEnabled(false);
        for (OLSegDigit* s : Seg) s->SetMask(0);
        mLiveMode = 0;
        lblMode->setText(PresetsRes(199, "Interrogating"));
        ReopenDatabase();
        ReopenLink(Link::Instance().SerialPort());
        if (!self) return;
        if (gLinkDropped) {
            forms::Forms::Unload(this);
            return;
        }
        const int remembered = qMax(0, UnitsInSystem->currentIndex());
        // The unit on show is noted before the list is rebuilt. The rebuild sends no signal, and
        // UnitsInSystem_Click is called by hand only if the selected unit then differs. Coming
        // back from another view with the same unit therefore keeps its rows and edits, while
        // after a real unload unitAddress is 0 and the unit is read afresh.
        const int shownUnit = session_->unitAddress;
        {
            QSignalBlocker block(UnitsInSystem);
            UnitsInSystem->clear();
            for (int a : OLPresetSession::ProgrammableUnits()) UnitsInSystem->addItem(gLocatedUnits[a].Name, a);
        }
        FitUnitList(this, UnitsInSystem);
        if (UnitsInSystem->count() == 0) {
            forms::Forms::Unload(this);
            TellLink(LinkPrompt::ScenesNoUnits, PresetsRes(144, "No 6500 or 7500 series Control Units in system!"));
            return;
        }
        {
            QSignalBlocker block(UnitsInSystem);
            // The list may have become shorter since it was last shown, so the remembered index is
            // capped at its last entry. Index 2 in a list that now holds one unit becomes 0.
            UnitsInSystem->setCurrentIndex(qMin(remembered, UnitsInSystem->count() - 1));
        }
        if (UnitsInSystem->currentData().toInt() != shownUnit) UnitsInSystem_Click();
        if (!self) return;
        events::DoEvents();
        if (!self) return;
        Timer1->start();
        cmdDone->setEnabled(true);
        // These flags may be left over from an earlier showing. Form_Unload sets mClosing even
        // when the unload is then cancelled, and with it set the poll returns at once, so a window
        // that was kept open would stay frozen without this reset.
        mClosing = mPolling = mSceneChanging = false;
        mPendingSceneIndex = -1;
        mZoneEditPending = false;
        mPendingPress = mPendingRelease = -1;
    } catch (const vb::Error& e) {
        if (!self) return;
        TellLink(LinkPrompt::ScenesActivateError, QStringLiteral("Form Activate Error -- ") + QString::number(e.Number()));
        if (self) cmdDone->setEnabled(true);
        if (self && gLinkDropped) forms::Forms::Unload(this);
    }
}

void frmOLPresets::Form_Deactivate() {
    // Every write already went to the online database in its own short transaction: leaving the
    // window for the terminal or another view keeps the unit's rows and the edits.
    Timer1->stop();
}

// mClosing is set before the waiting events run, so a tick already in the queue returns without
// starting an exchange while the window is on its way out.
void frmOLPresets::cmdDone_Click() {
    Timer1->stop();
    mClosing = true;
    events::DoEvents();
    forms::Forms::Unload(this);
    ui::SetMousePointer(ui::vbDefault);
}

void frmOLPresets::Form_Unload(int& cancel) {
    mClosing = true;
    Timer1->stop();
    timerTimedOut->stop();
    timerZoneInfo->stop();
    rampTimer->stop();
    // With gKeepFormsOpen set the unload is cancelled, though the timers are stopped either way.
    // The unit address is cleared only when the window really goes: that makes the next activation
    // read the unit again, and until then the poll and the scene list do nothing.
    cancel = gKeepFormsOpen ? -1 : 0;
    if (!cancel) session_->unitAddress = 0;
}

void frmOLPresets::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F6) {
        // F6 switches debug mode, in which RibbonUp reports how many stored records a zone button
        // changed. If the question was stopped without an answer, the mode stays as it was.
        const LinkAnswer answer = AskLink(LinkPrompt::ScenesDebugQuestion, QStringLiteral("Do you want to enable debug mode?"),
                                          ui::vbYesNo | ui::vbQuestion);
        if (!answer.Stopped()) gDebugMode = answer.Is(ui::vbYes) ? -1 : 0;
        return;
    }
    forms::Form::keyPressEvent(event);
}

// ---- Unit and panel -----------------------------------------------------------------------------

void frmOLPresets::UnitsInSystem_Click() {
    const int u = UnitsInSystem->currentData().toInt();
    // An empty list gives no data, which reads as 0. Choosing the unit already on show must not
    // read it again, as that would replace the edits in progress.
    if (u == 0 || u == session_->unitAddress) return;
    QPointer<frmOLPresets> self(this);
    // Opening the window or choosing a unit: the user's reading of that unit.
    LinkAction action(UserAction::OnlineScenesUnit);
    try {
        Timer1->stop();
        // The order matters from here on. SwitchUnit sets the unit, zone count and scene in the
        // session, ArrangePanel and FillScenes lay the window out from them, and only after
        // ReadScene are the fade, levels and names drawn.
        session_->SwitchUnit(u);
        if (!self) return;
        ArrangePanel();
        FillScenes();
        const int s = session_->currentScene;
        // Scenes 1 to 16 have the indexes 0 to 15 in the save list, and the off scene has 16. For
        // the temporary scene, 17, neither branch applies and the save target stays as the user
        // left it.
        if (s >= 1 && s <= 16) cmbSceneToSave->setCurrentIndex(s - 1);
        else if (s == 0) cmbSceneToSave->setCurrentIndex(16);
        session_->ReadScene();
        if (!self) return;
        session_->loadedScene = session_->currentScene;
        if (session_->currentScene == 17) for (OLSegDigit* d : Seg) d->SetMask(0);
        else ShowFadeDisplay(session_->fadeCode, true);
        ShowScenePresets();
        ShowZoneNames();
        // The unit switch starts at range 1: the indicator says so.
        for (int i = 1; i <= 24; ++i) SetBack(lbl_znrange[i], i <= 8 ? kRangeLit : kUnlit);
        Timer1->start();
    } catch (const vb::Error& e) {
        if (self) TellLink(LinkPrompt::ScenesUnitError, QStringLiteral("UnitsInSystem Click Event Error -- ") + QString::number(e.Number()));
        // The poll stopped for the switch runs on after a failed one.
        if (self && !mClosing) Timer1->start();
    }
}

void frmOLPresets::ArrangePanel() {
    const int n = session_->zoneCount;
    PanelClass pc;
    // The narrower panels of two and three zones leave no room beside their zone columns for the
    // fade and master block and the two hints: those units keep the full panel.
    if (PanelClassOf(std::max(n, 4), &pc) && Panel_Unit->width() != Px(pc.width)) {
        Panel_Unit->resize(Px(pc.width), Panel_Unit->height());
        findChild<QWidget*>("panel_scenes")->move(Px(pc.sceneLeft), findChild<QWidget*>("panel_scenes")->y());
        for (const char* hint : {"Label1_1", "Label1_2"})
            if (auto* l = findChild<QLabel*>(QLatin1String(hint))) l->resize(Px(pc.hintWidth), l->height());
    }
    for (int i = 0; i < 8; ++i) {
        // A unit of 16 zones or more uses all eight columns and turns pages with the zone range. A
        // smaller one shows only the columns it has: with 6 zones, columns 0 to 5 are visible and
        // the last two are hidden.
        const bool v = n >= 16 || i < n;
        for (QWidget* w : std::initializer_list<QWidget*>{ZoneUp1[i], ZoneDown1[i], ZoneLED[i], ZoneInfo[i], lbl_zn[i + 1]})
            w->setVisible(v);
    }
    panel_zninfo->setVisible(n < 16);
    panel_znselect->setVisible(n >= 16);
    // The third row of the selector appears only for zones that exist: a unit of 16 zones hides 17
    // to 24, and one of 24 shows them all.
    for (int i = 17; i <= 24; ++i) lbl_znrange[i]->setVisible(i <= n);
}

void frmOLPresets::FillScenes() {
    // Clearing and filling the list changes its index several times. The flag makes
    // cmbScenes_Click ignore those signals, which would otherwise activate scenes on the unit.
    mSceneChanging = true;
    cmbScenes->clear();
    const LocatedUnit& lu = gLocatedUnits[session_->unitAddress];
    for (int s = 1; s <= 16; ++s) {
        const QString name = lu.Scenes[s].Name.isEmpty() ? QStringLiteral("SCENE %1").arg(s) : lu.Scenes[s].Name;
        cmbScenes->addItem(name, s);
    }
    // The two entries after the sixteen scenes must stay in this order, off scene at index 16 and
    // temporary scene at 17, because SceneIndexOf and the OFF button count on it.
    cmbScenes->addItem(QStringLiteral("Off Scene"), 0);
    cmbScenes->addItem(QStringLiteral("TEMPORARY SCENE"), 17);
    cmbScenes->setCurrentIndex(SceneIndexOf(session_->currentScene));
    mSceneChanging = false;
}

// Turns a scene number into its index in cmbScenes: 1 gives 0, 16 gives 15 and 0 gives 16. Any
// other number, 17 among them, gives 17, the temporary scene.
int frmOLPresets::SceneIndexOf(int scene) const {
    if (scene >= 1 && scene <= 16) return scene - 1;
    return scene == 0 ? 16 : 17;
}

// Moves the list to what the unit is doing without sending anything to it. The flag is false on
// return whatever it was before, so a section that relies on mSceneChanging staying set must not
// call this.
void frmOLPresets::SelectSceneIndex(int index) {
    mSceneChanging = true;
    cmbScenes->setCurrentIndex(index);
    mSceneChanging = false;
}

void frmOLPresets::ShowZoneNames() {
    const int first = session_->FirstZone();
    for (int i = 0; i < 8; ++i) {
        const int z = first + i;
        // The zone's controls are read by its number on the page shown.
        const QString zone = QStringLiteral("Zone %1").arg(z);
        ZoneInfo[i]->setAccessibleName(zone);
        ZoneUp1[i]->setAccessibleName(zone + QStringLiteral(" Up"));
        ZoneDown1[i]->setAccessibleName(zone + QStringLiteral(" Down"));
        txtZoneName[i]->setAccessibleName(zone + QStringLiteral(" Name"));
        // Zones are stored eight to an address, so a larger unit reaches into the addresses after
        // its own. Zone 17 of unit 2 is found at address 2 + 16 / 8 = 4, as zone 1 there. Above
        // address 8, or past the end of the range, the name box is emptied and hidden.
        const int a = session_->unitAddress + (z - 1) / 8;
        const bool shown = i < session_->RangeCount() && a <= 8;
        txtZoneName[i]->setText(shown ? gLocatedUnits[a].Zones[(z - 1) % 8 + 1].Name : QString());
        txtZoneName[i]->setVisible(shown);
    }
}

void frmOLPresets::Cmd_znrange_Click() {
    LinkAction action(UserAction::OnlineScenesZoneRange);
    try {
        ui::SetMousePointer(ui::vbHourglass);
        for (int i = 0; i < 8; ++i) {
            ZoneInfo[i]->clear();
            txtZoneName[i]->clear();
        }
        const int r = NextZoneRange(session_->zoneRange, session_->zoneCount);
        // Lights the row of eight numbers that belongs to the new range. With r at 2 these are 9
        // to 16, since (9 - 1) / 8 + 1 and (16 - 1) / 8 + 1 both give 2.
        for (int i = 1; i <= 24; ++i) SetBack(lbl_znrange[i], (i - 1) / 8 + 1 == r ? kRangeLit : kUnlit);
        // The range goes into the session before the read and the redraw, because ShowScenePresets
        // and ShowZoneNames ask the session for the first zone and the number of columns.
        session_->zoneRange = r;
        session_->loadedScene = 17;
        session_->ReadScene();
        session_->loadedScene = session_->currentScene;
        ShowScenePresets();
        ShowZoneNames();
        ui::SetMousePointer(ui::vbDefault);
    } catch (const vb::Error& e) {
        ui::SetMousePointer(ui::vbDefault);
        TellLink(LinkPrompt::ScenesZoneRangeError, QStringLiteral("Znrange Button Click Err - ") + QString::number(e.Number()));
    }
}

// ---- Drawing ------------------------------------------------------------------------------------

void frmOLPresets::SetLED(int zone, int value, int style) {
    if (zone < 0 || zone > 7) return;
    const int lt = session_->LoadType(zone);
    // Style 0 moves the lamps on from the mask now showing, which suits a level changing step by
    // step. Any other style works the mask out from the level alone, for a value that was read,
    // typed or jumped to.
    ZoneLED[zone]->SetMask(style == 0 ? LedStepMask(ZoneLED[zone]->Mask(), value, lt) : LedMask(value, lt));
}

// Makes a box's text from the value by the zone rules of the online editor, which depend on the
// load type. The value goes in as the cell's tag and the text comes back in the same cell, so the
// boxes are written alike wherever a level changes.
ZoneCell frmOLPresets::Cell(int column) const {
    ZoneCell c;
    c.tag = QString::number(values_[column]);
    ZoneValueText(session_->LoadType(column), c, ZoneEditor::OnlineEditor);
    return c;
}

void frmOLPresets::ShowScenePresets() {
    // The fade buttons, codes 5 and 6, are not covered by this test, as they leave the zone boxes
    // alone.
    if (mButtonHeld && mHeldCode <= 4) return;  // a ramp owns the boxes
    const int first = session_->FirstZone();
    // The levels come from the stored rows of the current unit and scene, not from the link, so
    // callers read the scene first to have fresh ones. A zone without a row is shown as 0.
    const QMap<int, int> stored = session_->Store().Presets(session_->unitAddress, session_->currentScene, first, 8);
    for (int c = 0; c < session_->RangeCount(); ++c) {
        if (ZoneInfo[c]->hasFocus()) continue;  // the user is typing there
        values_[c] = stored.value(first + c, 0);
        ZoneInfo[c]->setText(Cell(c).text);
        SetLED(c, values_[c], 1);
        // zoneUnaffected is indexed by the zone number less one, not by column: on the second
        // range, column 0 is zone 9 and reads entry 8. red_ keeps the answer for the handlers that
        // warn when such a zone is edited.
        red_[c] = session_->zoneUnaffected[first - 1 + c];
        SetFore(ZoneInfo[c], red_[c] ? QColor(255, 0, 0) : QColor(0, 0, 0));
    }
    // Only scenes 1 to 4 have a lamp of their own. For a higher scene, the off scene or the
    // temporary one, all four are dark.
    for (int i = 0; i < 4; ++i) LED[i]->SetMask(session_->currentScene == i + 1 ? 1 : 0);
}

void frmOLPresets::ShowFadeDisplay(int fade, bool showText) {
    const FadeDigits d = FadeDisplay(fade);
    SetFore(lbl_Fade[1], d.minutes ? kLit : kUnlit);
    SetFore(lbl_Fade[0], d.minutes ? kUnlit : kLit);
    Seg[0]->SetMask(d.tensMask);
    Seg[1]->SetMask(d.unitsMask);
    // Callers pass false while the user is typing in the box, as writing the text again would move
    // the cursor. The lit S or M set above is what FadeTyped later takes the unit from.
    if (showText) FadeInfo->setText(QString::number(d.number));
}

// Index 0 is seconds and 1 is minutes. The number in the box stays and is read again in the unit
// just chosen. If that makes no valid fade, RefuseFadeText redraws the labels from the fade kept,
// which also undoes the two colours set here.
void frmOLPresets::lbl_Fade_Click(int index) {
    SetFore(lbl_Fade[index], kLit);
    SetFore(lbl_Fade[1 - index], kUnlit);
    if (const std::optional<int> code = FadeCodeFromBox(FadeInfo->text(), index == 1)) session_->fadeCode = *code;
    else RefuseFadeText();
}

void frmOLPresets::RefuseFadeText() {
    // A bad fade in the box (pasted: the keys never make one) is refused as a bad digit is: a beep,
    // and the box shows the fade kept.
    keys::Beep();
    ShowFadeDisplay(session_->fadeCode, true);
}

// ---- Scenes -------------------------------------------------------------------------------------

void frmOLPresets::cmbScenes_Click() {
    if (mSceneChanging || !session_ || session_->unitAddress == 0) return;
    QPointer<frmOLPresets> self(this);
    Timer1->stop();
    // Set for the whole handler. The index changes made below come straight back here as signals
    // and return at the top, and a poll tick that arrives during the exchange returns as well.
    mSceneChanging = true;
    // A level or a button press still waiting was meant for the scene being left. It is dropped,
    // so that it is not sent after the new scene is active.
    mZoneEditPending = false;
    if (mPendingPress != -1) mPendingPress = mPendingRelease = -1;
    const int s = cmbScenes->currentData().toInt();
    try {
        if (s != session_->currentScene) {
            if (gLinkBusy || gTerminalOpen) {
                // Another exchange holds the link: the choice waits, and the poll (which runs on)
                // replays it once the link is free.
                mPendingSceneIndex = cmbScenes->currentIndex();
                // Until the waiting choice is carried out, the list goes back to the scene the
                // unit is in.
                cmbScenes->setCurrentIndex(SceneIndexOf(session_->currentScene));
            } else {
                mPendingSceneIndex = -1;
                if (s != 17) cmbSceneToSave->setCurrentIndex(cmbScenes->currentIndex());
                // An activation that failed with a reason in problem is told to the user; one that
                // failed without a reason passes in silence.
                if (!session_->ActivateScene(s) && self && !session_->problem.isEmpty())
                    TellLink(LinkPrompt::ValuesDoNotFit, QStringLiteral("The scene was not sent: ") + session_->problem,
                             ui::vbOKOnly | ui::vbExclamation);
                if (!self) return;
                if (s != 17) ShowFadeDisplay(session_->fadeCode, true);
                // The list follows the scene the session now holds rather than the one picked, so
                // a choice that did not take effect does not stay on show.
                cmbScenes->setCurrentIndex(SceneIndexOf(session_->currentScene));
                if (session_->currentScene != 17) session_->zoneChanged.fill(false);
                ShowScenePresets();
            }
        } else {
            // A replayed selection that finds its scene current is done: the poll goes on.
            mPendingSceneIndex = -1;
            if (session_->currentScene != 17) session_->zoneChanged.fill(false);
            ShowScenePresets();
        }
    } catch (const vb::Error&) {
    }
    if (!self) return;
    // Reached after an error too, since the catch above only swallows it. Without these lines one
    // failed activation would leave the poll stopped and the flag set, and the window would follow
    // neither the unit nor the list any more.
    Timer1->start();
    timerTimedOut->stop();
    mSceneChanging = false;
}

void frmOLPresets::cmdSave_Click() {
    // With the temporary option chosen there is no scene to program, so the button does nothing.
    if (optSave[1]->isChecked()) return;
    QPointer<frmOLPresets> self(this);
    try {
        events::DoEvents();
        if (!self) return;
        ui::SetMousePointer(ui::vbHourglass);
        // The poll stands still while the scene is programmed, so its status requests do not mix
        // with the save. The branches below that leave the window open start it again, as does the
        // error path.
        Timer1->stop();
        const int target = cmbSceneToSave->currentData().toInt();
        const int selected = cmbScenes->currentData().toInt();
        const auto result = session_->Program(target, selected);
        if (!self) return;
        ui::SetMousePointer(ui::vbDefault);
        if (result == OLPresetSession::ProgramResult::OffSceneAlwaysOff) {
            TellLink(LinkPrompt::ScenesOffSceneNotSaved,
                     PresetsRes(1026, "Off scene  for ") + QStringLiteral(" Uint ") + QString::number(session_->unitAddress) +
                         PresetsRes(1030, "can not be saved.") + "\n" + PresetsRes(1031, "Off Scene for this unit will always turn zones off. ") +
                         "\n" + PresetsRes(1029, "For more information about programmable off scene, please contact Velmar."));
        } else if (result == OLPresetSession::ProgramResult::DoesNotFit) {
            TellLink(LinkPrompt::ValuesDoNotFit, QStringLiteral("The scene was not sent: ") + session_->problem,
                     ui::vbOKOnly | ui::vbExclamation);
        } else if (result != OLPresetSession::ProgramResult::Done && result != OLPresetSession::ProgramResult::NotSent) {
            // The device's own refusal in its words, with the command it refused.
            TellLink(LinkPrompt::ScenesRefused,
                     QStringLiteral("The control unit did not accept the scene.") +
                         (session_->problem.isEmpty() ? QString() : QStringLiteral("\n") + session_->problem),
                     ui::vbOKOnly | ui::vbExclamation);
        } else {
            session_->zoneChanged.fill(false);
            // SelectSceneIndex is used so that showing the scene does not activate it once more.
            SelectSceneIndex(SceneIndexOf(session_->currentScene));
        }
        if (self) Timer1->start();
    } catch (const vb::Error& e) {
        // The pointer belongs to the application and not to this window, so it is put back before
        // self is tested; otherwise the hourglass would outlive a window that is gone.
        ui::SetMousePointer(ui::vbDefault);
        if (self) TellLink(LinkPrompt::ScenesSaveError, QStringLiteral("Save Event Error -- ") + QString::number(e.Number()));
        // The poll stopped for the save runs on after a failed one.
        if (self && !mClosing) Timer1->start();
    }
}

// ---- Poll ---------------------------------------------------------------------------------------

void frmOLPresets::Timer1_Timer() {
    if (mClosing || mSceneChanging || !session_ || session_->unitAddress == 0) return;
    if (mPolling && mLiveMode == 0) {
        // The tick arrived while an earlier one is still in its exchange. Each overlap adds 2 to
        // the count and each normal tick takes 1 off, so only frequent overlaps slow the poll.
        // From 0, six overlaps in a row bring the count to 12 and the seventh raises the interval
        // from 200 to 300 ms. While a live level is being sent this test is passed over.
        if (mOverlapCount > 10) {
            Timer1->setInterval(Timer1->interval() + 100);
            mOverlapCount = 0;
        } else {
            mOverlapCount += 2;
        }
        return;
    }
    // The link's single flight: while another exchange or the terminal holds it, send nothing.
    if (gLinkBusy || gTerminalOpen) return;
    // Replays a scene choice made while the link was busy. Moving the list calls cmbScenes_Click,
    // which clears the waiting index or stores it again if the link has been taken once more. The
    // tick ends here, so one tick does one job.
    if (mPendingSceneIndex != -1) {
        const int index = mPendingSceneIndex;
        if (cmbScenes->currentIndex() != index) cmbScenes->setCurrentIndex(index);
        else mPendingSceneIndex = -1;
        return;
    }
    // Replays a button press made while the link was busy. RibbonDown clears the waiting press,
    // and if the button was let go in the meantime it finishes with the release as well.
    if (mPendingPress >= 1 && mPendingPress <= 4) {
        const int code = mPendingPress, zone = mPendingZone;
        RibbonDown(code, zone);
        return;
    }
    if (mOverlapCount > 0) --mOverlapCount;
    QPointer<frmOLPresets> self(this);
    mPolling = true;
    const bool wasActive = Timer1->isActive();
    // The exchange below can let events run, so the timer is stopped to keep ticks from piling up
    // inside it. It is started again at the end, unless the window is closing or hidden.
    Timer1->stop();
    try {
        // In live mode the tick sends levels instead of reading the unit, so the stored levels are
        // not drawn over those being changed. A failed send without a reason leaves
        // mZoneEditPending set, and a later tick tries again.
        if (mZoneEditPending || mLiveMode == 1) {
            if (session_->SendLive(values_, mLiveZone, mLiveArg)) {
                mZoneEditPending = false;
            } else if (!session_->problem.isEmpty()) {
                // A level no command can carry is told once and not sent again; the poll goes on.
                mZoneEditPending = false;
                TellLink(LinkPrompt::ValuesDoNotFit, QStringLiteral("The level was not sent: ") + session_->problem,
                         ui::vbOKOnly | ui::vbExclamation);
                if (!self) return;
            }
        } else {
            // PollStatus may change the current scene. The scene from before is kept so that the
            // code below can tell whether the unit moved by itself, for instance from its own
            // buttons.
            const int before = session_->currentScene;
            if (session_->PollStatus() && self) {
                session_->loadedScene = before;
                const int index = SceneIndexOf(session_->currentScene);
                if (cmbScenes->currentIndex() != index) {
                    SelectSceneIndex(index);
                    if (session_->currentScene >= 1 && session_->currentScene <= 16)
                        cmbSceneToSave->setCurrentIndex(index);
                    // Live edits turn the unit to its temporary scene: they stay marked changed.
                    if (session_->currentScene != 17) session_->zoneChanged.fill(false);
                }
                const bool read = session_->ReadScene();
                if (self && read) {
                    session_->loadedScene = session_->currentScene;
                    // The fade is redrawn only when the scene has changed, so a tick within the
                    // same scene leaves the fade display as the user set it.
                    if (before != session_->currentScene) {
                        if (session_->currentScene == 17) for (OLSegDigit* d : Seg) d->SetMask(0);
                        else ShowFadeDisplay(session_->fadeCode, true);
                    }
                    ShowScenePresets();
                }
            }
        }
    } catch (const vb::Error&) {
    }
    if (!self) return;
    // Failures of the exchange are swallowed above, so this line is reached after them as well. If
    // mPolling stayed set, later ticks would count as overlaps and the poll would never run again.
    mPolling = false;
    (void)wasActive;
    if (!mClosing && isVisible()) Timer1->start();
}

void frmOLPresets::timerTimedOut_Timer() {
    // The scene list has been open for 10 seconds. The poll goes on even though the list may still
    // be open, so a forgotten list does not stop the monitoring.
    timerTimedOut->stop();
    Timer1->start();
}

void frmOLPresets::timerZoneInfo_Timer() {
    // A QTimer repeats until stopped, and one pause in typing should send once. Enter, Tab and
    // leaving a box also call this method directly, without waiting for the timer.
    timerZoneInfo->stop();
    {
        // A level typed (committed, or left a moment) goes live as the user's own change; the poll's
        // ticks that send it again after a failure are part of the run, told once.
        LinkAction action(UserAction::OnlineScenesLevel);
        Timer1_Timer();
    }
    HoldBack();
}

namespace {

// Holds the front panel back while the unit settles: its clicks are swallowed, and the keys typed
// into it wait and are typed when the hold ends, as the user typed them (none is lost). Tab and
// Shift+Tab still move the focus, which stays where the user puts it (a disabled panel would throw it
// out of the window's controls), unless keys typed before them wait.
class PanelHold : public QObject {
public:
    PanelHold(std::initializer_list<QWidget*> held, QObject* parent) : QObject(parent) {
        for (QWidget* w : held) held_.emplace_back(w);
        // The filter sits on the application because keys and clicks go to the boxes and buttons
        // inside the panel; a filter on the panel alone would not see them.
        qApp->installEventFilter(this);
    }
    ~PanelHold() override {
        // The filter is removed before the keys are replayed, or it would catch them again. They
        // are posted in the order typed and delivered once control is back in the event loop,
        // which also owns and deletes the new events. A key whose box no longer exists is dropped.
        if (qApp) qApp->removeEventFilter(this);
        for (Waiting& k : waiting_)
            if (k.target)
                QCoreApplication::postEvent(k.target, new QKeyEvent(k.type, k.key, k.modifiers, k.text, k.autoRepeat, k.count));
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            auto* key = static_cast<QKeyEvent*>(event);
            if (!Held(watched)) return false;
            // What edits a box waits (a character, Backspace, Delete, Enter), and so does every key
            // after it, to keep their order; the rest (the focus moves, Shift and Ctrl alone, the
            // arrows) goes through, each release with its press.
            const int k = key->key();
            const bool edits = !keys::TypedCharacter(key).isNull() || k == Qt::Key_Backspace || k == Qt::Key_Delete ||
                               k == Qt::Key_Return || k == Qt::Key_Enter;
            const bool pressWaits = std::any_of(waiting_.begin(), waiting_.end(), [k](const Waiting& w) { return w.key == k && w.type == QEvent::KeyPress; });
            // Typing 5 and then Tab keeps both back, so the digit still lands in its own box
            // before the focus moves on; Tab alone goes through. A release waits only if its press
            // waits, so a key pressed before the hold is still let go normally.
            const bool waits = key->type() == QEvent::KeyPress ? edits || !waiting_.empty() : pressWaits;
            if (!waits) return false;
            // The parts of the event are copied, because Qt's event object is valid only during
            // this call.
            waiting_.push_back({qobject_cast<QWidget*>(watched), key->type(), k, key->modifiers(), key->text(), key->isAutoRepeat(), key->count()});
            return true;
        }
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::ContextMenu:  // a right-click's menu (a box's Cut and Paste among them)
        case QEvent::Wheel:
            // Clicks are swallowed only on the widgets held, so the rest of the window, Done
            // included, still answers the mouse.
            return Held(watched);
        default: return false;
        }
    }

private:
    bool Held(QObject* watched) const {
        auto* w = qobject_cast<QWidget*>(watched);
        // An event counts as held when it goes to a held widget or to anything inside one. Objects
        // that are not widgets, such as the native window an event passes first, are let through
        // and the event is judged again at the widget.
        return w && std::any_of(held_.begin(), held_.end(), [w](const QPointer<QWidget>& h) { return h && (w == h || h->isAncestorOf(w)); });
    }
    struct Waiting {
        QPointer<QWidget> target;
        QEvent::Type type;
        int key;
        Qt::KeyboardModifiers modifiers;
        QString text;
        bool autoRepeat;
        int count;
    };
    std::vector<QPointer<QWidget>> held_;
    std::vector<Waiting> waiting_;
};

}  // namespace

void frmOLPresets::HoldBack() {
    // The unit takes a moment to settle after a value: the front panel takes no input for a second,
    // the window keeps painting.
    QPointer<frmOLPresets> self(this);
    // A call during a hold keeps the one in place, so keys already waiting are not replayed early.
    // The hold ends a second after the call that started it, and later calls do not lengthen it.
    if (!hold_) hold_ = new PanelHold({Panel_Unit, cmdSave}, this);
    QTimer::singleShot(1000, this, [self] {
        if (self) self->EndHold();
    });
}

void frmOLPresets::EndHold() {
    // Deleting the hold posts the waiting keys, and they arrive after this method has returned.
    // Live mode is therefore off by then, and a replayed digit starts a new edit of its own
    // through ZoneKeyPress.
    delete hold_.data();
    mLiveMode = 0;
    lblMode->setText(PresetsRes(199, "Interrogating"));
}

// ---- Ribbons ------------------------------------------------------------------------------------

void frmOLPresets::StepZone(int c, int delta) {
    const int lt = session_->LoadType(c);
    int& v = values_[c];
    if (IsShadeLoadType(lt)) {
        // For this load type, a step in the direction already shown goes back to 0: raising gives
        // 1 and raising again gives 0, lowering gives 2 and then 0.
        if (lt == kShadeLoadType) v = delta > 0 ? (v == 1 ? 0 : 1) : (v == 2 ? 0 : 2);
        else if (delta < 0) v = v == 1 ? 3 : v == 3 ? 4 : v == 4 ? 5 : 2;
        else v = (v == 2 || v == 45 || v == 96 || v == 116) ? 5 : v == 5 ? 4 : v == 4 ? 3 : 1;
    } else if (IsSwitchedLoadType(lt)) {
        v = delta > 0 ? 99 : 0;
    } else {
        // The level stays within 0 to 99, so raising 99 leaves 99.
        v = qBound(0, v + delta, 99);
    }
    ZoneInfo[c]->setText(Cell(c).text);
    SetLED(c, v, IsSwitchedLoadType(lt) ? 1 : 0);
}

void frmOLPresets::RibbonDown(int code, int zone) {
    if (gLinkBusy || gTerminalOpen) {
        // The link is taken, so the press is noted and Timer1_Timer replays it once the link is
        // free. Only the latest press is kept, and a release noted for an earlier one is
        // forgotten.
        mPendingPress = code;
        mPendingZone = zone;
        mPendingRelease = -1;
        return;
    }
    mPendingPress = -1;
    const bool master = code >= 3;
    const int delta = code == 1 || code == 3 ? 1 : -1;
    mLiveMode = 1;
    lblMode->setText(PresetsRes(198, "Sending"));
    mLiveArg = QStringLiteral(" 1");
    // 1000 stands for all zones; otherwise this is the column's number on the page counted from 1.
    // The leave-box code in eventFilter tests for 1000 too.
    mLiveZone = master ? 1000 : zone + 1;
    mHeldCode = code;
    mHeldZone = zone;
    const int first = session_->FirstZone();
    if (master) {
        for (int c = 0; c < session_->RangeCount(); ++c) {
            const int lt = session_->LoadType(c);
            // The master buttons move only zones with a real level; switched zones and shades stay
            // as they are. A zone already at its end is passed over before it is marked, so it
            // does not count as changed.
            if (IsSwitchedLoadType(lt) || IsShadeLoadType(lt)) continue;
            if (delta < 0 ? values_[c] <= 0 : values_[c] >= 99) continue;
            session_->zoneChanged[first - 1 + c] = true;
            StepZone(c, delta);
        }
    } else {
        const int v = values_[zone];
        const int lt = session_->LoadType(zone);
        const QString text = ZoneInfo[zone]->text();
        // A single zone is skipped when it has no level (a negative value, such as the -1 of "UA")
        // or is at its end. Shades have no numeric end; for load type 17 the end is known by the
        // word in its box.
        const bool skip = delta < 0 ? (v < 0 || (!IsShadeLoadType(lt) && v == 0) || (lt == 17 && text == "Close"))
                                    : (v < 0 || (!IsShadeLoadType(lt) && v >= 99) || (lt == 17 && text == "Open"));
        if (!skip) {
            session_->zoneChanged[first - 1 + zone] = true;
            StepZone(zone, delta);
        }
    }
    mButtonHeld = true;
    Timer1->start();
    // The button was let go while its press was waiting, so the release runs at once and no ramp
    // starts. mPendingPress was cleared above, or RibbonUp would take the press as still waiting
    // and only note the release again.
    if (mPendingRelease == code) {
        RibbonUp(code, mHeldZone);
        return;
    }
    rampClock_.start();
    lastForced_ = 0;
    rampWaits_ = 6;  // the first repeat after 0.3 s
    rampTimer->start();
}

void frmOLPresets::RampStep() {
    if (!mButtonHeld) {
        rampTimer->stop();
        return;
    }
    // Ticks are counted down before a step is made: 6 after a zone or master press, 3 after a fade
    // press. This gives a short click time to end as a single step.
    if (rampWaits_ > 0) {
        --rampWaits_;
        return;
    }
    if (mHeldCode == 5 || mHeldCode == 6) {
        FadeStep(mHeldCode == 5 ? 1 : -1);
        // One waiting tick after each step makes the fade move every 100 ms, half as fast as a
        // level.
        rampWaits_ = 1;
        return;
    }
    const int delta = mHeldCode == 1 || mHeldCode == 3 ? 1 : -1;
    bool moved = false;
    if (mHeldCode >= 3) {
        // Each tick moves the levels by one, so a held button goes about 20 levels a second and
        // from 0 to 99 in some five seconds.
        for (int c = 0; c < session_->RangeCount(); ++c) {
            const int lt = session_->LoadType(c);
            if (IsSwitchedLoadType(lt) || IsShadeLoadType(lt)) continue;
            if (delta < 0 ? values_[c] <= 0 : (values_[c] >= 99 || values_[c] < -1)) continue;
            StepZone(c, delta);
            moved = true;
        }
    } else {
        const int lt = session_->LoadType(mHeldZone);
        const int v = values_[mHeldZone];
        // Shades and switched zones do not ramp: holding the button does no more than the single
        // step made on the press.
        if (!IsShadeLoadType(lt) && !IsSwitchedLoadType(lt) && v >= 0 && (delta < 0 ? v > 0 : v < 99)) {
            StepZone(mHeldZone, delta);
            moved = true;
        }
    }
    // Once nothing can move any further the timer stops by itself. The button still counts as held
    // until it is released, and RibbonUp then sends the final level.
    if (!moved) {
        rampTimer->stop();
        return;
    }
    // Send the ramp's level at least twice a second, besides the poll's own ticks.
    if (rampClock_.elapsed() > lastForced_ + 500) {
        Timer1_Timer();
        // The clock is read again after the send, because an exchange takes time of its own and
        // the half second should count from its end.
        lastForced_ = rampClock_.elapsed();
    }
}

void frmOLPresets::RibbonUp(int code, int zone) {
    // The press itself is still waiting for the link, so the release is noted with it. Running it
    // now would send and store a level that was never stepped.
    if (mPendingPress == code) {
        mPendingRelease = code;
        return;
    }
    mPendingRelease = -1;
    if (code == 5 || code == 6) return;
    // The ramp is stopped before the final send, so the level sent is the one the user stopped at.
    rampTimer->stop();
    mButtonHeld = false;
    {
        LinkAction action(UserAction::OnlineScenesRibbon);
        Timer1_Timer();  // the final level, live: the user's own change
    }
    if (code <= 2) {
        // A single zone's level is also stored under its number in the unit: column 0 of the
        // second range is zone 9. The row written is that of the scene picked in the save list,
        // which may differ from the scene now active. The master buttons do not store anything
        // here.
        const int z = session_->FirstZone() + zone;
        long affected = 0;
        session_->Store().UpdateIntensity(session_->unitAddress, cmbSceneToSave->currentData().toInt(), z, values_[zone],
                                          &affected);
        if (gDebugMode)
            TellLink(LinkPrompt::ScenesRecordsUpdated,
                     QString::number(affected) + (code == 2 ? QStringLiteral(" records were updated by this lower command")
                                                            : QStringLiteral(" records were updated by this raise command")));
        if (red_[zone] && !mUnaffectedWarned) ShowUnaffectedWarning();
    }
    HoldBack();
}

void frmOLPresets::FadeStep(int delta) {
    const int next = session_->fadeCode + delta;
    // A step out of the fade's span is refused and ends the repeat, and the last valid fade stays
    // in place.
    if (!fields::kFade.span.Holds(next)) {
        rampTimer->stop();
        return;
    }
    session_->fadeCode = next;
    ShowFadeDisplay(next, true);
}

void frmOLPresets::ShowUnaffectedWarning() {
    TellLink(LinkPrompt::ScenesUnaffectedInRed,
             PresetsRes(1042, "Unaffected zone intensitities are shown in red.") + "\r\n" +
                 PresetsRes(1043, "These changes will not be saved to the scene."),
             ui::vbInformation | ui::vbOKOnly);
    // Callers test this flag first, so the message appears once until Form_Load clears it.
    mUnaffectedWarned = true;
}

// ---- Value boxes --------------------------------------------------------------------------------

void frmOLPresets::CommitZone(int c) {
    const int lt = session_->LoadType(c);
    // A shade's value was already set when its key was pressed, and its box holds a word, so the
    // text is not read back.
    if (!IsShadeLoadType(lt)) {
        const QString t = ZoneInfo[c]->text();
        // "UA" becomes -1. Other text is read as a number and brought into 0 to 99: "150" gives
        // 99, and an empty or unreadable box gives 0 because toInt returns 0 for it.
        values_[c] = t == "UA" ? -1 : qBound(0, t.toInt(), 99);
        ZoneInfo[c]->setText(Cell(c).text);
    }
    session_->zoneChanged[session_->FirstZone() - 1 + c] = true;
    SetLED(c, values_[c], 1);
}

// Returning true means the key is used up; false lets the box handle it as usual. Enter, Tab and
// the shade and switch keys take effect here, while the digits of a level go on into the box and
// are committed later.
bool frmOLPresets::ZoneKeyPress(int c, QKeyEvent* key) {
    const int k = key->key();
    const bool enter = k == Qt::Key_Return || k == Qt::Key_Enter;
    const bool focusMove = keys::IsFocusMove(key);
    // The arrows and the box's editing keys (Ctrl+A, Ctrl+Z) are the box's own: no zone rule, and
    // their release tidies nothing.
    if (!enter && !focusMove && k != Qt::Key_Backspace && keys::TypedCharacter(key).isNull()) {
        mLastZoneKey.clear();
        return false;
    }
    mLiveMode = 1;
    lblMode->setText(PresetsRes(198, "Sending"));
    mLiveZone = c + 1;
    // The poll stops and each key restarts the one-second timer, so keys typed in quick succession
    // are not interrupted by an exchange.
    Timer1->stop();
    timerZoneInfo->start(1000);
    mLastZoneKey = key->text();
    const int lt = session_->LoadType(c);
    if (enter || focusMove) {
        // The edit is marked and committed before the timer's handler is called directly, since
        // that handler's tick sends what values_ holds. The timer is stopped first, so the same
        // level does not go out again a second later.
        mZoneEditPending = true;
        CommitZone(c);
        timerZoneInfo->stop();
        timerZoneInfo_Timer();
        if (red_[c] && !mUnaffectedWarned) ShowUnaffectedWarning();
        return !focusMove;  // Tab and Shift+Tab go on to the next control
    }
    if (IsShadeLoadType(lt)) {
        // A shade's box holds a whole word set by one key, so there is nothing to delete letter by
        // letter and Backspace is ignored.
        if (k == Qt::Key_Backspace) return true;
        // A character that sets no shade is refused as it is typed, as a letter in a level is.
        if (!key->text().isEmpty() && !IsShadeKey(key->text().at(0), lt, ZoneEditor::OnlineEditor)) {
            keys::Beep();
            return true;
        }
        if (!key->text().isEmpty()) {
            ZoneCell cell = Cell(c);
            ParseZoneCellText(key->text().at(0), lt, cell, ZoneEditor::OnlineEditor);
            values_[c] = ZoneTagValue(cell.tag);
            ZoneInfo[c]->setText(cell.text);
        }
        return true;  // the parse wrote the text
    }
    const QChar digit = numbers::ProgramChar(key->text(), numbers::Whole());
    // Backspace is no digit either, so it has to be let through before the test that beeps.
    if (k == Qt::Key_Backspace) return false;
    if (digit.isNull()) {
        keys::Beep();
        return true;
    }
    // The word must go before the digit arrives, or a 5 would be added to it and give "UA5".
    if (ZoneInfo[c]->text() == "UA") ZoneInfo[c]->clear();
    if (IsSwitchedLoadType(lt)) {
        // A switched zone's digit is read alone: "0" off, any other full on, whatever the box held.
        ZoneInfo[c]->setText(OnOffZoneText(digit));
        return true;
    }
    return false;
}

namespace {
// The number a zone box's text reads as, by the box's own rule: a level it holds is that level;
// nothing, a word of the box or a start of one is 0; a text the box takes none of (pasted "1e3333",
// a number past its most) is infinity: no level.
double BoxValue(const QString& text) {
    const numbers::Form form = ZoneLevelForm();
    if (!numbers::Normalized(text, form)) return std::numeric_limits<double>::infinity();
    return numbers::Value(text, form).value_or(0.0);
}
}  // namespace

void frmOLPresets::ZoneKeyUp(int c, int key) {
    const int lt = session_->LoadType(c);
    if (IsShadeLoadType(lt)) return;  // a shade's key set its text and value when it was typed
    const bool backspace = key == Qt::Key_Backspace || mLastZoneKey == QLatin1String("\b");
    // The key is judged by the text remembered from its press. The keys the box handles itself
    // clear that text, so their release stops at the next line.
    const bool digit = !numbers::ProgramChar(mLastZoneKey, numbers::Whole()).isNull();
    if (!digit && !backspace) return;  // Enter and Tab committed on the key; other keys beeped
    QLineEdit* box = ZoneInfo[c];
    // The text is tidied, not committed: a non-dim zone is off or full, and an emptied box shows 0.
    if (IsSwitchedLoadType(lt)) box->setText(BoxValue(box->text()) == 0.0 ? QStringLiteral("0") : QStringLiteral("99"));
    const double v = BoxValue(box->text());
    // An emptied box also reads as 0, so deleting the last digit shows "0". It is selected, so
    // that typing 5 next gives "5" and not "05".
    if (v == 0.0) {
        box->setText(QStringLiteral("0"));
        box->selectAll();  // the next digit replaces it
    } else if (backspace && v != -2.0 && !(v >= 1.0 && v <= 99.0)) {
        // After a Backspace, text that is no level from 1 to 99, such as a pasted remainder that
        // BoxValue gives as infinity, turns into "UA", which CommitZone reads as -1.
        box->setText(QStringLiteral("UA"));
    }
}

void frmOLPresets::FadeTyped() {
    // The lit label is the only record of whether the number typed means seconds or minutes, so
    // the colour given by SetFore must be exactly kLit. The box itself is not rewritten on
    // success, so the cursor stays where the user is typing.
    const bool minutes = lbl_Fade[1]->palette().color(QPalette::WindowText) == kLit;
    if (const std::optional<int> code = FadeCodeFromBox(FadeInfo->text(), minutes)) {
        session_->fadeCode = *code;
        ShowFadeDisplay(session_->fadeCode, false);
    } else {
        RefuseFadeText();
    }
}

bool frmOLPresets::eventFilter(QObject* watched, QEvent* event) {
    for (int c = 0; c < 8; ++c) {
        if (watched != ZoneInfo[c]) continue;
        if (event->type() == QEvent::KeyRelease) {
            ZoneKeyUp(c, static_cast<QKeyEvent*>(event)->key());
        } else if (event->type() == QEvent::FocusIn) {
            // While a box has the focus the poll rests, and it starts again when the focus leaves.
            Timer1->stop();
            ZoneInfo[c]->selectAll();
            mLiveMode = 1;
        } else if (event->type() == QEvent::KeyPress) {
            return ZoneKeyPress(c, static_cast<QKeyEvent*>(event));
        } else if (event->type() == QEvent::FocusOut) {
            CommitZone(c);
            // Nothing is sent from here while a button is held, or when the master buttons were
            // the last live target, as RibbonUp sends those levels itself. In other cases leaving
            // the box sends its level at once, as Enter does.
            if (!mButtonHeld && mLiveZone != 1000) {
                mZoneEditPending = true;
                timerZoneInfo->stop();
                timerZoneInfo_Timer();
            }
            if (red_[c] && !mUnaffectedWarned) ShowUnaffectedWarning();
            Timer1->start();
        }
        return false;
    }
    for (int k = 0; k < 2; ++k)
        if (watched == lbl_Fade[k] && event->type() == QEvent::MouseButtonPress) {
            lbl_Fade_Click(k);
            return true;
        }
    if (watched == FadeInfo && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const QString t = key->text();
        // M and S typed in the fade box switch between minutes and seconds, as a click on the
        // labels does. The letter is used up, so it never reaches the number.
        if (t.compare("m", Qt::CaseInsensitive) == 0 || t.compare("s", Qt::CaseInsensitive) == 0) {
            lbl_Fade_Click(t.compare("m", Qt::CaseInsensitive) == 0 ? 1 : 0);
            ShowFadeDisplay(session_->fadeCode, false);
            return true;
        }
        // Enter, Backspace, Tab and the box's editing keys (Ctrl+A, Ctrl+Z) are the box's own.
        if (keys::TypedCharacter(key).isNull()) return false;
        const QChar digit = numbers::ProgramChar(t, numbers::Whole());
        if (digit.isNull()) {
            keys::Beep();
            return true;
        }
        // The digit is judged by the text it would produce, so the cursor and the selection count:
        // a digit typed over selected text replaces it instead of making the number longer.
        if (!FadeDigitAccepted(FadeInfo->text(), FadeInfo->cursorPosition(), FadeInfo->selectionStart(),
                               FadeInfo->selectedText().size(), digit)) {
            keys::Beep();
            return true;
        }
        return false;
    }
    if (watched == FadeInfo && event->type() == QEvent::KeyRelease) {
        // By the release the box has taken the key in, so its text is complete. On the press it
        // would still be the old one.
        FadeTyped();
        return false;
    }
    if (watched == cmbScenes->view()->parentWidget() && event->type() == QEvent::Show) {
        // The list is open: the poll waits so the selection does not move under the user.
        Timer1->stop();
        timerTimedOut->start();
    }
    if (watched == cmbScenes && event->type() == QEvent::KeyPress) {
        // A key pressed in the closed scene list means that the popup is no longer the concern, so
        // its time limit is dropped and the poll runs again.
        timerTimedOut->stop();
        Timer1->start();
    }
    return forms::Form::eventFilter(watched, event);
}

// The comma expression makes the registration run while the program's static objects are set up,
// before any form is asked for by name. The constant exists only for that effect.
[[maybe_unused]] const bool kRegistered =
    (forms::Forms::Register(QStringLiteral("frmOLPresets"), [] { return new frmOLPresets; }), true);
