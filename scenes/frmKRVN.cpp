/*
 * Runs the editor for one unit of the project at a time: scene levels and fades, load types, and a
 * few unit settings, on a painted front panel. Activation fills the unit list, and choosing a unit
 * saves the page shown, reads the new unit through SceneStore, lays the panel out for its type and
 * enters the current mode. Edited levels and load types wait in zoneTag_ and mFade, whose meaning
 * follows mMode, until a save. Whatever would replace them saves first, and a refused save of a
 * page stops the step. Held buttons drive one timed ramp, and the painted widgets draw straight
 * from the form's state.
 */
#include "scenes/frmKRVN.h"

#include "app/Globals.h"
#include "platform/events.h"
#include "platform/keys.h"
#include "platform/jet/datacontrol.h"
#include "platform/resources.h"
#include "platform/textcap.h"
#include "platform/ui.h"
#include "project/EditorGlobals.h"
#include "project/ProjectGlobals.h"
#include "scenes/LevelCodes.h"
#include "project/FieldRanges.h"

#include <QApplication>

#include <cmath>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>

namespace {

constexpr int kHelpContext = 200;
const QColor kKrvnLit(0, 255, 0);
const QColor kDark(128, 128, 128);
const QColor kPageMark(192, 64, 0);
const QColor kWhite(255, 255, 255);
const QColor kGreyBox(192, 192, 192);

// The numbers passed in are base ids. gResOffset is added at the call, so a caption already set
// keeps its old text when the offset changes later.
QString KrvnRes(int id) { return LoadResString(id + gResOffset); }
int KrvnPx(int twips) { return events::TwipsToPixels(twips); }

// A name box takes kNameLength characters; a longer stored name may be shortened but never typed
// longer, counted by characters as the field counts them.
int NameCap(const QString& shown) { return std::max(scenes::kNameLength, textcap::CharacterCount(shown)); }

// Zone columns, in pixels within the front panel.
constexpr int kColumnLeft = 14;
// Column k starts at 14 + 56 * k, so the first is at 14 and the eighth (k = 7) at 406. Arrows,
// value boxes, sliders, name boxes and LED bars are placed on this grid, so a change here moves
// them together.
constexpr int kColumnStep = 56;
constexpr int kLedTop = 36;
constexpr int kLedStep = 11;
int ColumnX(int k) { return kColumnLeft + k * kColumnStep; }

// This replaces the widget's whole style sheet, so any other style put on it is lost with the next
// colour change.
void SetKrvnBack(QWidget* w, const QColor& c) {
    w->setStyleSheet(QStringLiteral("background-color: %1;").arg(c.name()));
}
// Like SetKrvnBack this sets the complete style sheet. The black ground and bold weight are
// repeated so that a change between lit and dark keeps them.
void SetKrvnFore(QLabel* l, const QColor& c) {
    l->setStyleSheet(QStringLiteral("background-color: black; color: %1; font-weight: bold;").arg(c.name()));
}

QToolButton* MakeButton(QWidget* parent, const QString& name, const QString& text, const QRect& r) {
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(text);
    b->setGeometry(r);
    return b;
}

QLabel* MakeKrvnLabel(QWidget* parent, const QString& name, const QString& text, const QRect& r) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    // Without this a caption holding markup characters would be guessed to be rich text and drawn
    // as such.
    l->setTextFormat(Qt::PlainText);
    l->setGeometry(r);
    return l;
}

// The legend's fixed pages: caption, pattern (top LED first: L lit, - dark, F flashing).
struct LegendEntry {
    // Grid position on the canvas: the page across, then the row and column within that page,
    // turned into twips by the kLegend sizes below.
    int page, row, column;
    const char* caption;
    const char* pattern;
    int shadeOfPage2 = 0;  // 26 or 27: the two shade entries family 85 may hide
};
// KrvnLegend makes one caption per entry in this order and ShowPage pairs them again by index. The
// painter reads seven characters of every pattern, so a shorter one would be read past its end.
const LegendEntry kLegend[] = {
    {0, 0, 0, "Incandescent     Halogen(Tungsten) Magnetic Low Voltage   PQ 2 * 4 * 6 Loads (120V supply only)", "L------"},
    {0, 0, 1, "Electronic Low Voltage  VELMAR Softrun or Dimo-4 Fluorescent", "LL-----"},
    {0, 0, 2, "BI-LEAD Compact Fluorescent", "LL----L"},
    {0, 0, 3, "Neon/Cold Cathode", "LLL----"},
    {0, 1, 0, "Non-dim                    (last on, first off)", "LLLL---"},
    {0, 1, 1, "Non-dim                      (first on, first off)", "LLLLL--"},
    {0, 1, 2, "AC Shade", "F------"},
    {0, 1, 3, "Drapix Shade", "F-----L"},
    {1, 0, 0, "Incandescent     Halogen(Tungsten) Magnetic Low Voltage   PQ 2 * 4 * 6 Loads (120V supply only)", "L------"},
    {1, 0, 1, "Non-dim                    (last on, first off)", "LLLL---"},
    {1, 0, 2, "Non-dim                      (first on, first off)", "LLLLL--"},
    {1, 0, 3, "AC Shade", "F------"},
    {1, 1, 0, "Drapix Shade", "F-----L"},
    {2, 0, 0, "Unassigned/Non-Dim", "-------"},
    {2, 0, 1, "Auto Phase                                   ", "L-LL--L"},
    {2, 0, 2, "Last LED ON:    Trailing Edge            Last LED OFF:   Leading Edge", "L-LL---"},
    {2, 0, 3, "Electronic Low Voltage  Incandescent                QTV-EXDM", "L-----L"},
    {2, 1, 0, "Magnetic Low Voltage                                     ", "L------"},
    {2, 1, 1, "QTV-VLI", "LL-----"},
    {2, 1, 2, "0-10V ballasts", "LL---L-"},
    {2, 1, 3, "DSI Compatible ballasts", "LL---LL"},
    {2, 2, 0, "DALI (intensity broadcast only) ballasts", "LL--L--"},
    {2, 2, 1, "PWM ballasts", "LL--L-L"},
    {2, 2, 2, "Neon (magnetic neon transformers)", "LLL----"},
    {2, 2, 3, "Non Dim              (LOFO)", "LLLL---"},
    {2, 3, 0, "Non Dim                 (FOFO)", "LLLLL--"},
    {2, 3, 1, "AC Shade", "F------", 27},
    {2, 3, 2, "Drapix Shade", "F-----L", 26},
};
constexpr int kSceneFrameTop = 184;  // the scene frame's and the mode notes' top in the panel
constexpr int kLegendPageWidth = 9375;
constexpr int kLegendRow = 1995;
// Left edges of the captions in twips from the start of their page. The LEDs stand 300 twips
// further left, so the first column's are at 510 - 300 = 210.
const int kLegendColumns[4] = {510, 2760, 5060, 7320};

// The point is the centre and the radius is 4 pixels. The painter's pen and brush stay changed
// afterwards, so a caller that draws more sets its own.
void PaintLed(QPainter& p, const QPoint& centre, bool lit, const QColor& litColour = kKrvnLit) {
    p.setPen(Qt::black);
    p.setBrush(lit ? litColour : kDark);
    p.drawEllipse(centre, 4, 4);
}

// Bit k of the mask lights segment k: 0 top, 1 upper left, 2 upper right, 3 middle, 4 lower left,
// 5 lower right, 6 bottom. A mask of 36 has bits 2 and 5 set and lights the two right-hand
// strokes, a "1". Unlit segments are still drawn, in a dark green.
void PaintDigit(QPainter& p, const QRect& r, int mask) {
    p.fillRect(r, Qt::black);
    const int x0 = r.left() + 4, x1 = r.right() - 4, y0 = r.top() + 4, y1 = r.bottom() - 4, ym = (y0 + y1) / 2;
    const QLine segs[7] = {{x0, y0, x1, y0}, {x0, y0, x0, ym}, {x1, y0, x1, ym}, {x0, ym, x1, ym},
                           {x0, ym, x0, y1}, {x1, ym, x1, y1}, {x0, y1, x1, y1}};
    for (int k = 0; k < 7; ++k) {
        p.setPen(QPen((mask >> k) & 1 ? kKrvnLit : QColor(0, 40, 0), 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(segs[k]);
    }
}

}  // namespace

// The painted part of the front panel: the face, the LED bars, the scene LEDs and the two digits.
class KrvnPanelFace : public QWidget {
public:
    // The face holds no values of its own: it reads bars_, sceneLeds_ and display_ from the form
    // while painting. Code that changes one of them has to call update() on Panel_Unit, or the
    // change shows only with some later repaint.
    KrvnPanelFace(frmKRVN* form, QWidget* parent) : QWidget(parent), form_(form) { setObjectName(QStringLiteral("Panel_Unit")); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QColor(90, 90, 90));
        p.setBrush(QColor(210, 205, 195));
        p.drawRoundedRect(rect().adjusted(1, 1, -2, -2), 8, 8);  // shape_top / shape_base
        // The scene column is found from the master button, which ArrangeFor shifts when the panel
        // changes width, so digits and scene LEDs follow the real buttons.
        const int scenesLeft = form_->cmdMstrRaise->x() - 56;
        if (form_->mHasLEDBars) {
            // Index 0 is the bottom LED: its centre is at 36 + 6 * 11 + 4 = 106, while index 6 is
            // at 40. The limit of eight keeps the loop within the columns that exist, however many
            // zones the unit has.
            for (int k = 0; k < std::min(form_->Count(), 8); ++k)
                for (int led = 0; led < 7; ++led)
                    PaintLed(p, QPoint(ColumnX(k) + 14, kLedTop + (6 - led) * kLedStep + 4), form_->bars_[k][led]);
        }
        // Scene LEDs beside the scene buttons 1 to 4.
        for (int i = 0; i < 4; ++i)
            if (form_->cmdScene[i]->isVisible()) PaintLed(p, QPoint(scenesLeft + 42, form_->cmdScene[i]->y() + 10), form_->sceneLeds_[i]);
        // The two-digit display.
        PaintDigit(p, QRect(scenesLeft, 8, 22, 36), form_->display_.left);
        PaintDigit(p, QRect(scenesLeft + 23, 8, 22, 36), form_->display_.right);
    }

private:
    frmKRVN* form_;
};

// The load-type legend's canvas: three pages side by side, rows one viewport high.
class KrvnLegend : public QWidget {
public:
    // The labels belong to the canvas as child widgets, and captions_ merely points to them. All
    // three pages are built at once; SetupLegend later picks one by scrolling sideways and calling
    // ShowPage.
    KrvnLegend(frmKRVN* form, QWidget* parent) : QWidget(parent), form_(form) {
        setObjectName(QStringLiteral("legendCanvas"));
        resize(KrvnPx(3 * kLegendPageWidth), KrvnPx(7320));
        for (const LegendEntry& e : kLegend) {
            auto* l = new QLabel(QLatin1String(e.caption), this);
            l->setTextFormat(Qt::PlainText);
            l->setWordWrap(true);
            l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            l->setGeometry(KrvnPx(e.page * kLegendPageWidth + kLegendColumns[e.column]), KrvnPx(e.row * kLegendRow + 60), KrvnPx(1695), KrvnPx(1335));
            if (e.shadeOfPage2) l->setObjectName(QStringLiteral("Label4_%1").arg(e.shadeOfPage2));
            captions_.push_back(l);
        }
    }
    // Both the captions and the painted LEDs of the shade entries depend on this flag. After a
    // change it needs ShowPage for the captions and a repaint for the LEDs, otherwise the two
    // disagree.
    bool shadesShown = true;

    // Only the captions of the page the viewport shows (and the shades where they are offered):
    // the other pages' captions lie beyond this page's rows and columns.
    void ShowPage(int page) {
        // The index serves both lists, which works because the constructor filled captions_ in the
        // order of kLegend.
        for (size_t i = 0; i < captions_.size(); ++i)
            captions_[i]->setVisible(kLegend[i].page == page && (!kLegend[i].shadeOfPage2 || shadesShown));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The LEDs of every page are painted here, without asking which one is shown: the scroll
        // area's viewport cuts off the others.
        for (const LegendEntry& e : kLegend) {
            if (e.shadeOfPage2 && !shadesShown) continue;
            const int x = KrvnPx(e.page * kLegendPageWidth + kLegendColumns[e.column] - 300);
            for (int i = 0; i < 7; ++i) {  // top LED first
                const char c = e.pattern[i];
                // An F follows flashOn_, the same flag the panel's flashing LEDs use, so legend
                // and panel blink in step.
                const bool lit = c == 'L' || (c == 'F' && form_->flashOn_);
                PaintLed(p, QPoint(x, KrvnPx(e.row * kLegendRow + 120) + i * 9 + 4), lit);
            }
        }
    }

public:
    std::vector<QLabel*> captions_;

private:
    frmKRVN* form_;
};

// A zone's slider: the face with its slot and knob; a left press or drag moves the knob.
class KrvnSlider : public QWidget {
public:
    // The slider works in its own units, independent of pixels. The knob is 10.8 units high, so at
    // its lowest place, 99, it ends at 109.8 and still fits the face.
    static constexpr double kUnits = 110.0;  // face height in face units
    KrvnSlider(frmKRVN* form, int column, QWidget* parent) : QWidget(parent), form_(form), column_(column) {
        setObjectName(QStringLiteral("picSlider_%1").arg(column + 1));
    }
    // On a face 76 pixels high, pixel 38 gives 38 * 110 / 76 = 55 units. The result is not limited
    // here: a drag beyond the face gives a value below 0 or above 110, which MoveKnob passes on to
    // KnobTop.
    double UnitsOf(int pixelY) const { return pixelY * kUnits / height(); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), QColor(60, 60, 60));
        p.fillRect(QRect(width() / 2 - 2, 2, 4, height() - 4), Qt::black);  // picSlideTrack
        const double scale = height() / kUnits;
        const QRect knob(2, static_cast<int>(form_->knobTop_[column_] * scale), width() - 4, static_cast<int>(10.8 * scale) + 1);
        p.fillRect(knob, form_->knobWhite_[column_] ? Qt::white : Qt::black);  // pnlKnob
        p.setPen(QColor(160, 160, 160));
        p.drawRect(knob.adjusted(0, 0, -1, -1));
    }
    void mousePressEvent(QMouseEvent* e) override { Move(e); }
    void mouseMoveEvent(QMouseEvent* e) override { Move(e); }

private:
    void Move(QMouseEvent* e) {
        // The test is for exactly the left button, so a drag with a second button held is ignored.
        // The modes that edit no levels disable the slider through SetMode.
        if (e->buttons() != Qt::LeftButton || !isEnabled()) return;
        form_->MoveKnob(column_, UnitsOf(static_cast<int>(e->position().y())));
    }
    frmKRVN* form_;
    int column_;
};

// Builds the widgets and their connections once. Captions from the resources follow in Form_Load,
// while places, visibility and values that depend on the unit come from ArrangeFor and SetMode.
frmKRVN::frmKRVN() : forms::Form(QStringLiteral("frmKRVN"), true) {
    SetHelpContextID(kHelpContext);
    setMinimumSize(KrvnPx(10830), 560);
    resize(KrvnPx(10830), 560);

    ActiveUnits = new jet::DataControl(QStringLiteral("ActiveUnits"), this);
    ActiveUnits->SetRecordSource(QStringLiteral("KPXUnitsInSystem"));
    ActiveUnits->SetRecordsetType(jet::dbOpenDynaset);
    ZonesInUnit = new jet::DataControl(QStringLiteral("ZonesInUnit"), this);
    ZonesInUnit->SetRecordSource(QStringLiteral("ZonesByUnit"));
    ScenesByUnit = new jet::DataControl(QStringLiteral("ScenesByUnit"), this);
    ScenesByUnit->SetRecordSource(QStringLiteral("ScenesByUnit"));
    // No record source is set here, because it depends on the scene: LoadScenePresets gives it one
    // each time it shows a scene.
    PresetsByScene = new jet::DataControl(QStringLiteral("PresetsByScene"), this);

    lblComboHead = MakeKrvnLabel(this, QStringLiteral("lblComboHead"), QString(), QRect(10, 6, 250, 16));
    UnitsInSystem = new QComboBox(this);
    UnitsInSystem->setObjectName(QStringLiteral("UnitsInSystem"));
    lblComboHead->setBuddy(UnitsInSystem);
    UnitsInSystem->setGeometry(10, 24, 250, 24);
    // The signal activated comes from the user's choice and not from setCurrentIndex. The code can
    // therefore put the list back on another unit without starting a second switch, and has to
    // call UnitsInSystem_Click itself when it wants one.
    connect(UnitsInSystem, &QComboBox::activated, this, [this] { UnitsInSystem_Click(); });

    cmdDone = new QPushButton(this);
    cmdDone->setObjectName(QStringLiteral("cmdDone"));
    cmdDone->setGeometry(KrvnPx(10830) - 100, 18, 88, 28);
    connect(cmdDone, &QPushButton::clicked, this, [this] { cmdDone_Click(); });

    // The mode ribbon: 0..3, 5, 6 in Frame1 (1 and 5, 2 and 6 share their places), 4 alone.
    SSPanel2 = new QWidget(this);
    SSPanel2->setObjectName(QStringLiteral("SSPanel2"));
    SSPanel2->setGeometry(280, 2, 340, 64);
    // Grey pictures at rest, coloured while hovered or pressed.
    SSPanel2->setStyleSheet(QStringLiteral("QToolButton { background-color: #b8b8b8; border: 1px solid #707070; border-radius: 3px; }"
                                           "QToolButton:hover { background-color: #9fd89f; }"
                                           "QToolButton:checked { background-color: #30c030; }"));
    const int slot[7] = {0, 1, 2, 3, 4, 1, 2};  // 3 is never shown
    for (int k = 0; k < 7; ++k) {
        const int x = slot[k] * 64;
        static const char* kGlyphs[7] = {"P", "LS", "T", "", "Z", "MS", "AG"};
        ssribbonMode[k] = MakeButton(SSPanel2, QStringLiteral("ssribbonMode_%1").arg(k), QLatin1String(kGlyphs[k]), QRect(x + 16, 2, 30, 26));
        ssribbonMode[k]->setCheckable(true);
        lblMode[k] = MakeKrvnLabel(SSPanel2, QStringLiteral("lblMode_%1").arg(k), QString(), QRect(x, 30, 62, 32));
        lblMode[k]->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        lblMode[k]->setWordWrap(true);
        auto* b = ssribbonMode[k];
        // What a ribbon does follows its state, however it changed (the mouse, a key, a screen
        // reader's Toggle): the Zones ribbon shows or hides the names; a mode ribbon that goes down
        // enters its mode, and one that goes up while its mode is on stays down (the panel is always
        // in one mode). A mode the project refuses to leave keeps its ribbon down instead.
        if (k == kModeZones) {
            connect(b, &QToolButton::toggled, this, [this](bool down) { ZonesRibbon_Click(down); });
        } else {
            // The nested signals end because ssribbonMode_MouseDown sets mMode before it moves the
            // ribbons. When the old ribbon goes up its k no longer equals mMode, so it stays up.
            // After a refusal the pressed ribbon is put up again while mMode still names the old
            // one, which has stayed down.
            connect(b, &QToolButton::toggled, this, [this, k](bool down) {
                if (down && mMode != k) ssribbonMode_MouseDown(k);
                else if (!down && mMode == k) ssribbonMode[k]->setChecked(true);
            });
        }
    }
    lblMode[5]->setText(QStringLiteral("Master Slider"));
    lblMode[6]->setText(QStringLiteral("Air Gap"));
    ssribbonMode[0]->setChecked(true);
    ssribbonMode[3]->hide();
    lblMode[3]->hide();

    // The front panel.
    Panel_Unit = new KrvnPanelFace(this, this);
    Panel_Unit->setGeometry(3, 70, KrvnPx(9350), 300);
    pnlZoneInfo = new QWidget(Panel_Unit);
    pnlZoneInfo->setObjectName(QStringLiteral("pnlZoneInfo"));
    pnlZoneInfo->setGeometry(0, 135, KrvnPx(7200), 24);
    panel_zninfo = new QWidget(Panel_Unit);
    panel_zninfo->setObjectName(QStringLiteral("panel_zninfo"));
    panel_zninfo->setGeometry(0, 160, KrvnPx(7200), 16);
    // This panel lies on the same place as panel_zninfo. ArrangeFor shows one of the two: the page
    // numbers for a unit with pages, the zone captions for the others.
    panel_znselect = new QWidget(Panel_Unit);
    panel_znselect->setObjectName(QStringLiteral("panel_znselect"));
    panel_znselect->setGeometry(0, 160, KrvnPx(7200), 16);
    Cmd_znrange = new QPushButton(QStringLiteral(">"), panel_znselect);
    Cmd_znrange->setObjectName(QStringLiteral("Cmd_znrange"));
    Cmd_znrange->setAccessibleName(QStringLiteral("Next Zones"));
    Cmd_znrange->setGeometry(2, 0, 22, 16);
    connect(Cmd_znrange, &QPushButton::clicked, this, [this] { Cmd_znrange_Click(); });
    for (int k = 1; k <= 24; ++k) {
        lbl_znrange[k - 1] = MakeKrvnLabel(panel_znselect, QStringLiteral("lbl_znrange_%1").arg(k), QString::number(k),
                                       QRect(28 + (k - 1) * 18, 0, 17, 16));
        lbl_znrange[k - 1]->setAlignment(Qt::AlignCenter);
        // This is the marking MarkPage gives page 1, the page ArrangeFor starts with.
        SetKrvnBack(lbl_znrange[k - 1], k <= 8 ? kPageMark : kDark);
    }
    for (int k = 0; k < 8; ++k) {
        ZoneUp1[k] = MakeButton(Panel_Unit, QStringLiteral("ZoneUp1_%1").arg(k), QStringLiteral("▲"), QRect(ColumnX(k), 8, 30, 22));
        ZoneDown1[k] = MakeButton(Panel_Unit, QStringLiteral("ZoneDown1_%1").arg(k), QStringLiteral("▼"), QRect(ColumnX(k), 112, 30, 22));
        for (auto* b : {ZoneUp1[k], ZoneDown1[k]}) {
            const bool raise = b == ZoneUp1[k];
            // The handlers hang on pressed and released rather than clicked, because a ramp has to
            // start while the button is down and learn when it is let go.
            connect(b, &QToolButton::pressed, this, [this, k, raise] { ZoneButton_MouseDown(k, raise); });
            connect(b, &QToolButton::released, this, [this] { Button_MouseUp(); });
        }
        ZoneInfo[k] = new QLineEdit(pnlZoneInfo);
        ZoneInfo[k]->setObjectName(QStringLiteral("ZoneInfo_%1").arg(k));
        ZoneInfo[k]->setGeometry(ColumnX(k) - 6, 0, 44, 22);
        ZoneInfo[k]->setAlignment(Qt::AlignCenter);
        // The filter sees the keys before the box does, which lets ZoneInfoKeyPress refuse or
        // replace a character before it is inserted.
        ZoneInfo[k]->installEventFilter(this);
        numbers::Take(ZoneInfo[k], ZoneLevelForm());
        // What was typed, refused as a whole, gives the zone back the value its box shows again.
        numbers::AfterGivenBack(ZoneInfo[k], [this, k] { ZoneGivenBack(k); });
        // An on/off zone's digits are switches and a shade's keys its positions: no number.
        numbers::ReadsKeysAlone(ZoneInfo[k], [this, k] {
            // The type is looked up at the time of the question, not when the box is made, since
            // the zone behind a column changes with unit and page.
            const int type = LoadTypeOfColumn(k);
            return IsOnOffLoadType(type) || IsShadeLoadType(type);
        });
        lbl_zn[k] = MakeKrvnLabel(panel_zninfo, QStringLiteral("lbl_zn_%1").arg(k + 1), QStringLiteral("ZONE %1").arg(k + 1),
                              QRect(ColumnX(k) - 8, 0, 50, 16));
        lbl_zn[k]->setAlignment(Qt::AlignCenter);
        picSlider[k] = new KrvnSlider(this, k, Panel_Unit);
        picSlider[k]->setGeometry(ColumnX(k) + 3, 33, 24, 76);
        // Hidden until ArrangeFor knows whether the unit has LED bars or sliders in this place.
        picSlider[k]->hide();
    }
    // The left edge of the scene column. The master buttons stand 56 pixels right of it, and both
    // ArrangeFor and the panel face get this edge back as cmdMstrRaise->x() - 56, so that distance
    // must be the same in all three places.
    const int right = KrvnPx(7200);
    cmdMstrRaise = MakeButton(Panel_Unit, QStringLiteral("cmdMstrRaise"), QStringLiteral("▲"), QRect(right + 56, 150, 34, 24));
    cmdMstrLower = MakeButton(Panel_Unit, QStringLiteral("cmdMstrLower"), QStringLiteral("▼"), QRect(right + 56, 178, 34, 24));
    FadeUp = MakeButton(Panel_Unit, QStringLiteral("FadeUp"), QStringLiteral("+"), QRect(right + 52, 8, 26, 18));
    FadeDown = MakeButton(Panel_Unit, QStringLiteral("FadeDown"), QStringLiteral("−"), QRect(right + 52, 28, 26, 18));
    // The arrows and signs are read in words.
    cmdMstrRaise->setAccessibleName(QStringLiteral("Master Up"));
    cmdMstrLower->setAccessibleName(QStringLiteral("Master Down"));
    FadeUp->setAccessibleName(QStringLiteral("Fade Up"));
    FadeDown->setAccessibleName(QStringLiteral("Fade Down"));
    connect(cmdMstrRaise, &QToolButton::pressed, this, [this] { MasterButton_MouseDown(true); });
    connect(cmdMstrLower, &QToolButton::pressed, this, [this] { MasterButton_MouseDown(false); });
    connect(FadeUp, &QToolButton::pressed, this, [this] { FadeButton_MouseDown(true); });
    connect(FadeDown, &QToolButton::pressed, this, [this] { FadeButton_MouseDown(false); });
    for (auto* b : {cmdMstrRaise, cmdMstrLower, FadeUp, FadeDown})
        connect(b, &QToolButton::released, this, [this] { Button_MouseUp(); });
    FadeInfo = new QLineEdit(QStringLiteral("0"), Panel_Unit);
    FadeInfo->setObjectName(QStringLiteral("FadeInfo"));
    FadeInfo->setAccessibleName(QStringLiteral("Fade"));
    FadeInfo->setGeometry(right + 84, 16, 30, 22);
    // Two digits are enough because the unit is kept apart, in minutesLit_ and the S and M labels.
    FadeInfo->setMaxLength(2);
    FadeInfo->installEventFilter(this);
    numbers::Take(FadeInfo, numbers::Whole(fields::kFadeShownMost));
    numbers::AfterGivenBack(FadeInfo, [this] { FadeInfoKeyUp(); });
    lbl_Fade[1] = MakeKrvnLabel(Panel_Unit, QStringLiteral("lbl_Fade_1"), QStringLiteral("M"), QRect(right + 2, 48, 20, 14));
    lbl_Fade[0] = MakeKrvnLabel(Panel_Unit, QStringLiteral("lbl_Fade_0"), QStringLiteral("S"), QRect(right + 24, 48, 20, 14));
    for (int i = 0; i < 2; ++i) {
        lbl_Fade[i]->setAlignment(Qt::AlignCenter);
        // A label has no click signal, so eventFilter turns a mouse press on it into
        // lbl_Fade_Click. Index 0 is S and index 1 is M.
        lbl_Fade[i]->installEventFilter(this);
    }
    SetKrvnFore(lbl_Fade[0], kKrvnLit);
    SetKrvnFore(lbl_Fade[1], kDark);
    // An index is the scene number less one: 0 to 3 are scenes 1 to 4, and 16, the "Off" button,
    // is scene 17. Only these five entries get a button, so loops over cmdScene have to use the
    // same list of indexes.
    for (int i : {0, 1, 2, 3, 16}) {
        cmdScene[i] = MakeButton(Panel_Unit, QStringLiteral("cmdScene_%1").arg(i), i == 16 ? QStringLiteral("Off") : QString::number(i + 1),
                                 QRect(right + 4, i == 16 ? 178 : 68 + i * 24, 34, 20));
        connect(cmdScene[i], &QToolButton::clicked, this, [this, i] { cmdScene_Click(i); });
    }
    lbl_Info = MakeKrvnLabel(Panel_Unit, QStringLiteral("lbl_Info"), QString(), QRect(KrvnPx(585), KrvnPx(2385) + 20, KrvnPx(6300), KrvnPx(1545) - 40));
    lbl_Info->setStyleSheet(QStringLiteral("background-color: white;"));
    lbl_Info->setAlignment(Qt::AlignCenter);
    lbl_Info->hide();

    FrameScenes = new QGroupBox(Panel_Unit);
    FrameScenes->setObjectName(QStringLiteral("FrameScenes"));
    FrameScenes->setGeometry(KrvnPx(200), kSceneFrameTop, 440, 100);
    cmbScenes = new QComboBox(FrameScenes);
    cmbScenes->setObjectName(QStringLiteral("cmbScenes"));
    cmbScenes->setGeometry(10, 20, 150, 24);
    connect(cmbScenes, &QComboBox::activated, this, [this] { cmbScenes_Click(); });
    Label1 = MakeKrvnLabel(FrameScenes, QStringLiteral("Label1"), QString(), QRect(170, 22, 30, 20));
    txtScene = new QLineEdit(FrameScenes);
    txtScene->setObjectName(QStringLiteral("txtScene"));
    txtScene->setAccessibleName(QStringLiteral("Scene Name"));
    txtScene->setGeometry(10, 56, 150, 24);
    textcap::CapLineEdit(txtScene, scenes::kNameLength);
    txtScene->installEventFilter(this);
    // A long stored name may be shortened but never typed longer.
    connect(txtScene, &QLineEdit::textEdited, this,
            [this](const QString& t) { textcap::CapLineEdit(txtScene, NameCap(t)); });
    // The signal comes with Enter and when the box loses the focus. SaveSceneName compares the
    // text with the name shown, so merely passing through the box writes nothing.
    connect(txtScene, &QLineEdit::editingFinished, this, [this] { SaveSceneName(); });
    for (int i = 0; i < 2; ++i) {
        cmdCopy[i] = new QPushButton(FrameScenes);
        cmdCopy[i]->setObjectName(QStringLiteral("cmdCopy_%1").arg(i));
        cmdCopy[i]->setGeometry(220, 20 + i * 36, 28, 26);
        cmdCopy[i]->setText(QStringLiteral(">>"));
        connect(cmdCopy[i], &QPushButton::clicked, this, [this, i] { cmdCopy_Click(i); });
        lblCopy[i] = MakeKrvnLabel(FrameScenes, QStringLiteral("lblCopy_%1").arg(i), QString(), QRect(254, 24 + i * 36, 120, 20));
    }

    // Zone names and the load-type legend below the panel.
    panelZoneName = new QWidget(this);
    panelZoneName->setObjectName(QStringLiteral("panelZoneName"));
    panelZoneName->setGeometry(3, 374, KrvnPx(9350), 26);
    for (int k = 0; k < 8; ++k) {
        txtZoneName[k] = new QLineEdit(panelZoneName);
        txtZoneName[k]->setObjectName(QStringLiteral("txtZoneName_%1").arg(k));
        txtZoneName[k]->setGeometry(ColumnX(k) - 10, 2, 52, 22);
        textcap::CapLineEdit(txtZoneName[k], scenes::kNameLength);
        txtZoneName[k]->hide();
        txtZoneName[k]->installEventFilter(this);
        // textEdited comes from the user's typing and not from setText, so filling the boxes in
        // ShowName does not mark the names as changed.
        connect(txtZoneName[k], &QLineEdit::textEdited, this, [this, k](const QString& t) {
            mZoneNamesChanged = true;
            textcap::CapLineEdit(txtZoneName[k], NameCap(t));
        });
    }
    Label3 = MakeKrvnLabel(this, QStringLiteral("Label3"), QStringLiteral("Load Type Legend"), QRect(3, 404, KrvnPx(9375), KrvnPx(300)));
    Label3->setAlignment(Qt::AlignCenter);
    SSScroll1 = new QScrollArea(this);
    SSScroll1->setObjectName(QStringLiteral("SSScroll1"));
    SSScroll1->setAccessibleName(Label3->text());
    SSScroll1->setGeometry(3, 404 + KrvnPx(300), KrvnPx(9375) + 18, KrvnPx(1350));
    SSScroll1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    SSScroll1->setWidgetResizable(false);
    legend_ = new KrvnLegend(this, nullptr);
    // From here on the scroll area owns the canvas, which was made without a parent; legend_ stays
    // a plain pointer to it.
    SSScroll1->setWidget(legend_);
    // One click on the scroll bar's arrow or trough moves a whole row, which matches the snapping
    // below.
    SSScroll1->verticalScrollBar()->setSingleStep(KrvnPx(kLegendRow));
    SSScroll1->verticalScrollBar()->setPageStep(KrvnPx(kLegendRow));
    connect(SSScroll1->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int v) {
        // The legend always shows whole rows.
        const int snapped = SnapToRow(v, KrvnPx(kLegendRow));
        // Setting the value calls this handler again. The recursion ends there only because
        // SnapToRow has to give a value that is already on a row back unchanged.
        if (snapped != v) SSScroll1->verticalScrollBar()->setValue(snapped);
    });
    Label3->hide();
    SSScroll1->hide();

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(500);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1_Timer(); });
    TimerLEDFlash = new QTimer(this);
    TimerLEDFlash->setObjectName(QStringLiteral("TimerLEDFlash"));
    TimerLEDFlash->setInterval(500);
    connect(TimerLEDFlash, &QTimer::timeout, this, [this] { TimerLEDFlash_Timer(); });
    RampTimer = new QTimer(this);
    RampTimer->setObjectName(QStringLiteral("RampTimer"));
    // A single shot, because RampTick starts it again itself with the interval the next step
    // needs, and a ramp ends simply by not starting it.
    RampTimer->setSingleShot(true);
    connect(RampTimer, &QTimer::timeout, this, [this] { RampTick(); });
}

// ---- Load, activation, unit choice -------------------------------------------------------------

void frmKRVN::Form_Load() {
    SetCaption(KrvnRes(120));
    lblComboHead->setText(KrvnRes(121));
    lblMode[4]->setText(KrvnRes(122));
    lblMode[0]->setText(KrvnRes(123));
    lblMode[1]->setText(KrvnRes(124));
    lblMode[2]->setText(KrvnRes(125));
    lblMode[3]->setText(KrvnRes(126));
    FrameScenes->setTitle(KrvnRes(127));
    lblCopy[0]->setText(KrvnRes(128));
    lblCopy[1]->setText(KrvnRes(129));
    // A button is read by the caption beside it, a mode button by the caption below it.
    for (int i = 0; i < 2; ++i) cmdCopy[i]->setAccessibleName(lblCopy[i]->text());
    // This has to come after the mode captions are set, since it copies them. Modes 5 and 6 have
    // had their texts since the constructor.
    for (int k = 0; k < 7; ++k) ssribbonMode[k]->setAccessibleName(lblMode[k]->text());
    cmdDone->setText(KrvnRes(901));
    mFade = 0;
    LoadLoadTypes();
    // The timer runs on from here in every mode; TimerLEDFlash_Timer returns at once unless the
    // load types are shown.
    TimerLEDFlash->start();
}

// Reads the catalog of load types. In the load-type mode zoneTag_ holds a position in this list
// counted from 1, so a reordered list changes what a tag stands for until ShowLoadTypes sets the
// tags again.
void frmKRVN::LoadLoadTypes() {
    mLoadTypes.clear();
    try {
        jet::Recordset rs = gProjectDB.OpenRecordset(
            QStringLiteral("SELECT Abbrev, SetValue, OnLEDBitmap,AllowedUnitBitmap, FlashLEDBitmap FROM LoadTypes ORDER BY ProgramOrder,ID"),
            jet::dbOpenSnapshot);
        std::vector<LoadTypeRow> rows;
        for (; !rs.AtEOF(); rs.MoveNext())
            rows.push_back({vb::NzStr(rs.Value(QStringLiteral("Abbrev"))), vb::NzInt(rs.Value(QStringLiteral("SetValue"))),
                            vb::NzInt(rs.Value(QStringLiteral("OnLEDBitmap"))), vb::NzInt(rs.Value(QStringLiteral("AllowedUnitBitmap"))),
                            vb::NzInt(rs.Value(QStringLiteral("FlashLEDBitmap")))});
        rs.Close();
        // The member is filled only after the whole table has been read. An error halfway leaves
        // it empty, as cleared above, rather than partly filled.
        mLoadTypes = MergeLoadTypes(rows);
    } catch (const vb::Error&) {
        // Without the catalog the load-type mode shows every zone as unknown.
    }
}

// A store is made for each use instead of being kept, so no store of the form outlives a change of
// gProjectDB.
scenes::SceneStore frmKRVN::Store() const { return scenes::SceneStore(gProjectDB); }

void frmKRVN::Report(const vb::Error& e) {
    // What the panel shows is not all in the working copy. Done, a save and the File commands store
    // through SaveEdits: the same refusal met again there is not told twice.
    if (savingEdits_ && refusal_.AlreadyTold(ShownValues())) return;
    NoteWriteFailure();
    ui::MsgBox(QStringLiteral("Error - %1(%2)").arg(e.Number()).arg(e.Description()));
}

// A picture of what the panel holds, for refusal_ to compare: unit, scene, mode, fade, scene name,
// and tag and name of the eight columns. A new kind of unsaved value on the panel has to be added
// here, or a refusal after changing it looks like the one already told.
QStringList frmKRVN::ShownValues() const {
    QStringList shown{QString::number(mShownUnitID), QString::number(mSceneID), QString::number(mMode), QString::number(mFade),
                      txtScene->text()};
    for (int k = 0; k < 8; ++k) shown << zoneTag_[static_cast<size_t>(k)] << txtZoneName[static_cast<size_t>(k)]->text();
    return shown;
}

// Rebuilds the unit list each time the window becomes active, since units may have been added,
// renamed or removed elsewhere, then chooses the current unit as if the user had done so.
void frmKRVN::Form_Activate() {
    gActiveForm = QStringLiteral("frmKRVN");
    // Names typed before the window lost the focus are kept, as every other occasion keeps them.
    if (mZoneNamesChanged) SaveZoneNames();
    std::vector<std::pair<QString, int>> units;
    try {
        ActiveUnits->Refresh();
        jet::Recordset rs = ActiveUnits->Recordset();
        if (!rs.IsNothing()) {
            for (rs.MoveFirst(); !rs.AtEOF(); rs.MoveNext())
                units.emplace_back(vb::NzStr(rs.Value(QStringLiteral("Name"))), vb::NzInt(rs.Value(QStringLiteral("ID"))));
            rs.MoveFirst();
        }
    } catch (const vb::Error&) {
        // An error at any point of the reading drops the units found so far, so the form ends in
        // the message below rather than with a partial list.
        units.clear();
    }
    if (units.empty()) {
        ui::MsgBox(KrvnRes(144), ui::vbOKOnly);
        Hide();
        return;
    }
    UnitsInSystem->clear();
    // The first unit is taken when gCurrentUnitID is no longer in the list.
    int chosen = 0;
    for (size_t i = 0; i < units.size(); ++i) {
        UnitsInSystem->addItem(units[i].first, units[i].second);
        if (units[i].second == gCurrentUnitID) chosen = static_cast<int>(i);
    }
    UnitsInSystem->setCurrentIndex(chosen);
    // Called directly because setCurrentIndex gives no activated signal. This also runs when the
    // unit is unchanged, so the page shown is saved and read again.
    UnitsInSystem_Click();
}

// Changes the unit in a fixed order: save the old page, move the ids, read the new unit, then
// arrange and fill the panel. The saves use mShownUnitID and mSceneID, so both must still name the
// old unit and scene while they run.
void frmKRVN::UnitsInSystem_Click() {
    StopRamp();
    // While this is set cmbScenes_Click does not save the scene. It has to be cleared on both ways
    // out of the method.
    mSwitchingUnit = true;
    // The list already stands on the unit chosen; the panel still shows the old one, and its page is
    // saved into that one (ShownUnitID), never into the list's current item.
    const int unitId = UnitsInSystem->currentData().toInt();
    SaveSceneName();
    if (mZoneNamesChanged) SaveZoneNames();
    // Only the two modes that edit zones have a page to save here; the unit settings are stored at
    // each button press. While gRestoringUnitView is set the preset page is not saved at all.
    if ((mMode == kModeLoadTypes && !SaveZones()) || (mMode == kModePresets && !gRestoringUnitView && !SaveScene())) {
        // The unit shown stays with its unsaved values, chosen again or not (an activation chooses
        // it again): reading it afresh would put the stored values over them.
        const int back = UnitsInSystem->findData(mShownUnitID);
        // The old unit may be missing from the list, because it was removed or none was shown yet.
        // Then there is nothing to go back to and the switch goes on.
        if (back >= 0) {
            if (back != UnitsInSystem->currentIndex()) UnitsInSystem->setCurrentIndex(back);
            mSwitchingUnit = false;
            return;
        }
    }
    // Both ids move only after the old page has been saved or there was no unit to stay on.
    gCurrentUnitID = unitId;
    mShownUnitID = unitId;
    try {
        ActiveUnits->Recordset().FindFirst(QStringLiteral("ID = %1").arg(unitId));
    } catch (const vb::Error&) {
    }
    scenes::UnitRow unit;
    try {
        auto store = Store();
        unit = store.Unit(unitId);
        scenes_ = store.Scenes(unitId);
        zones_ = store.Zones(unitId);
        ScenesByUnit->SetRecordSource(QStringLiteral("SELECT * From Scenes WHERE UnitID = %1 ORDER BY Scene").arg(unitId));
        ScenesByUnit->Refresh();
        ZonesInUnit->SetRecordSource(QStringLiteral("SELECT * FROM Zones WHERE UnitID = %1 ORDER BY Zone").arg(unitId));
        ZonesInUnit->Refresh();
    } catch (const vb::Error& e) {
        Report(e);
    }
    // A new unit starts on its first scene. With no scenes the index is -1 and the id 0, and
    // SaveScene takes an id below 1 as nothing to save.
    sceneIndex_ = scenes_.empty() ? -1 : 0;
    mSceneID = scenes_.empty() ? 0 : scenes_.front().id;
    gCurrentSceneID = mSceneID;  // the remembered scene belongs to the unit shown, in every mode
    FillSceneChooser();
    // This comes before the names and the mode, because it sets the page and zone count by which
    // columns are matched to zones.
    ArrangeFor(unit.type);
    ShowZoneNames();
    mZoneOverride = unit.zoneOverride;
    mPll = unit.pll;
    // ApplyMasterSlider reads mPll, so it has to follow the assignment above; it also needs the
    // knob readings ArrangeFor has just refreshed.
    if (!mHasLEDBars) ApplyMasterSlider();
    // The member is passed and not a mode remembered from before, since ArrangeFor may have gone
    // back to the presets when the new unit lacks the old mode.
    SetMode(mMode);
    mSwitchingUnit = false;
}

void frmKRVN::FillSceneChooser() {
    cmbScenes->clear();
    // Items are added in the order of scenes_, so the list's index is the index into scenes_.
    // cmbScenes_Click relies on that.
    for (const auto& s : scenes_) cmbScenes->addItem(s.name, s.id);
    if (sceneIndex_ >= 0 && sceneIndex_ < static_cast<int>(scenes_.size())) {
        cmbScenes->setCurrentIndex(sceneIndex_);
        ShowName(txtScene, scenes_[sceneIndex_].name);
        Label1->setText(QString::number(scenes_[sceneIndex_].scene));
    } else {
        ShowName(txtScene, QString());
        Label1->clear();
    }
}

// Reads the unit's scenes again while staying on the same scene. It is found by its id, as its
// position may have changed. If it is gone the index stays -1 and the name box is emptied; if the
// reading fails the old rows remain.
void frmKRVN::ReloadScenes() {
    try {
        scenes_ = Store().Scenes(mShownUnitID);
    } catch (const vb::Error& e) {
        Report(e);
        return;
    }
    sceneIndex_ = -1;
    for (size_t i = 0; i < scenes_.size(); ++i)
        if (scenes_[i].id == mSceneID) sceneIndex_ = static_cast<int>(i);
    FillSceneChooser();
}

void frmKRVN::ShowName(QLineEdit* box, const QString& name) {
    // The limit is set before the text, because a box cuts a text longer than its limit. A stored
    // name longer than kNameLength would otherwise lose its end just by being shown.
    textcap::CapLineEdit(box, NameCap(name));
    box->setText(name);
    if (box == txtScene) {
        // What is remembered is the box's text and not the name passed in. Whatever the box itself
        // changed in the text then does not count as an edit when SaveSceneName compares.
        shownSceneName_ = box->text();
        return;
    }
    for (int k = 0; k < 8; ++k)
        if (box == txtZoneName[k]) shownZoneNames_[k] = box->text();
}

int frmKRVN::TypedLimit(int column) const { return IsShadeLoadType(LoadTypeOfColumn(column)) ? 6 : 2; }

// Puts a text into a value box whatever its length. The limit is widened first: "MAX" has three
// characters, and under the limit of 2 for a typed level the box would cut it to "MA".
void frmKRVN::SetZoneText(int column, const QString& text) {
    ZoneInfo[column]->setMaxLength(std::max<int>(TypedLimit(column), text.size()));
    ZoneInfo[column]->setText(text);
}

// Finds the row by the zone's number, not by its position, and gives null when the unit has no
// such zone. The pointer leads into zones_, so it is void as soon as the zones are read again.
const scenes::ZoneRow* frmKRVN::ZoneAt(int number) const {
    for (const auto& z : zones_)
        if (z.zone == number) return &z;
    return nullptr;
}

int frmKRVN::LoadTypeOfColumn(int column) const {
    const scenes::ZoneRow* z = ZoneAt(FirstZone() + column);
    // A column without a zone row counts as load type 1, so the callers need no test for a missing
    // zone.
    return z ? z->loadType : 1;
}

// What the number means depends on the mode: a level in the presets, where -1 stands for "UA", and
// a position in mLoadTypes counted from 1 in the load-type mode.
int frmKRVN::TagValue(int column) const { return ZoneTagValue(zoneTag_[column]); }

// Lays the panel out for a unit type and resets what belongs to the old unit: page, master zone
// and LED bars. It stores nothing, so the old page must have been saved before.
void frmKRVN::ArrangeFor(int unitType) {
    mUnitType = unitType;
    const PanelLayout l = ArrangePanel(unitType);
    mZonePage = 1;
    mMasterZone = 0;
    mZoneCount = l.zoneCount;
    if (l.resize && Panel_Unit->width() != KrvnPx(l.panelWidth)) {
        Panel_Unit->resize(KrvnPx(l.panelWidth), Panel_Unit->height());
        // The shift is measured from where the buttons stand now, not from where the constructor
        // put them, so going from one width to another and back does not add up.
        const int dx = KrvnPx(l.scenesLeft) - (cmdMstrRaise->x() - 56);
        for (QWidget* w : {static_cast<QWidget*>(cmdMstrRaise), static_cast<QWidget*>(cmdMstrLower), static_cast<QWidget*>(FadeUp),
                           static_cast<QWidget*>(FadeDown), static_cast<QWidget*>(FadeInfo), static_cast<QWidget*>(lbl_Fade[0]),
                           static_cast<QWidget*>(lbl_Fade[1])})
            w->move(w->x() + dx, w->y());
        for (int i : {0, 1, 2, 3, 16}) cmdScene[i]->move(cmdScene[i]->x() + dx, cmdScene[i]->y());
        lbl_Info->resize(KrvnPx(l.infoWidth), lbl_Info->height());
        pnlZoneInfo->resize(KrvnPx(l.infoWidth) + 40, pnlZoneInfo->height());
    }
    PlaceSceneFrame();
    mHasLEDBars = l.hasLedBars;
    ssribbonMode[1]->setVisible(mHasLEDBars);
    ssribbonMode[2]->setVisible(mHasLEDBars);
    lblMode[1]->setVisible(mHasLEDBars);
    lblMode[2]->setVisible(mHasLEDBars);
    ssribbonMode[5]->setVisible(!mHasLEDBars);
    ssribbonMode[6]->setVisible(!mHasLEDBars);
    lblMode[5]->setVisible(!mHasLEDBars);
    lblMode[6]->setVisible(!mHasLEDBars);
    pnlZoneInfo->move(pnlZoneInfo->x(), mHasLEDBars ? 135 : 135);
    for (int k = 0; k < 8; ++k) {
        const bool shown = k < mZoneCount;
        ZoneUp1[k]->setVisible(shown);
        ZoneDown1[k]->setVisible(shown);
        ZoneInfo[k]->setVisible(shown);
        // The bars are cleared so that no LED of the old unit stays lit; SetMode fills them again
        // where the mode uses them.
        bars_[k] = LedBar{};
        picSlider[k]->setVisible(shown && !mHasLEDBars);
        if (!mHasLEDBars) {
            knobWhite_[k] = false;
            // The reading is recovered from the knob's place, which outlasts the change of unit: a
            // knob at 40 reads 99 - 40 = 59.
            knobTag_[k] = RoundAway(std::abs(knobTop_[k] - 99));
        }
    }
    // Buttons 1 and 3 are scenes 2 and 4, which a slider panel does not offer. Their LEDs follow,
    // because the face paints a scene LED only beside a visible button.
    for (int i : {1, 3}) cmdScene[i]->setVisible(mHasLEDBars);
    if (!l.pages) {
        panel_znselect->hide();
        for (int k = 0; k < 8; ++k) lbl_zn[k]->setVisible(k < mZoneCount && mHasLEDBars);
        panel_zninfo->show();
    } else {
        // Numbers 17 to 24 exist only on a unit with that many zones; the first sixteen are shown
        // on every unit with pages.
        for (int k = 17; k <= 24; ++k) lbl_znrange[k - 1]->setVisible(k <= mZoneCount);
        MarkPage();
        panel_zninfo->hide();
        panel_znselect->show();
    }
    Panel_Unit->show();
    ssribbonMode[3]->hide();
    lblMode[3]->hide();
    // The question is whether the ribbon's caption would be visible inside this form. isVisible
    // would be false for every caption while the form itself is not shown yet, and the mode would
    // be lost each time.
    if (!lblMode[mMode]->isVisibleTo(this)) {
        // The mode is set before the ribbons move. Their toggled handler then finds it already on
        // and does not enter it through ssribbonMode_MouseDown, which would save in the middle of
        // a switch.
        mMode = kModePresets;
        for (int k = 0; k < 7; ++k)
            if (k != kModeZones) ssribbonMode[k]->setChecked(k == 0);
    }
    Panel_Unit->update();
}

void frmKRVN::MarkPage() {
    // Integer division puts eight numbers on a page: for page 2 these are 9, (9 - 1) / 8 = 1, up
    // to 16, (16 - 1) / 8 = 1.
    for (int k = 1; k <= 24; ++k) SetKrvnBack(lbl_znrange[k - 1], (k - 1) / 8 == mZonePage - 1 ? kPageMark : kDark);
}

// Takes the master zone from the low two bits of mPll: 0 is no master, 1 the last column shown, 2
// the first. With 3, or with no columns, all stays as it was. The master's knob is white and its
// reading becomes mSliderValue.
void frmKRVN::ApplyMasterSlider() {
    const int s = mPll & 3;
    const int last = std::min(mZoneCount, 8) - 1;
    if (s == 3 || last < 0) return;
    for (int k = 0; k < 8; ++k) knobWhite_[k] = false;
    if (s == 0) {
        mMasterZone = 0;
        // Without a master the value is full scale, so the conversion in ZoneValueTyped changes
        // nothing: level * 99 / 99.
        mSliderValue = 99;
    } else if (s == 1) {
        knobWhite_[last] = true;
        mMasterZone = 8;
        mSliderValue = knobTag_[last];
    } else {
        knobWhite_[0] = true;
        mMasterZone = 1;
        mSliderValue = knobTag_[0];
    }
    for (QWidget* w : picSlider) w->update();
}

// Works out the other columns' levels after the master moved. It starts from knobTag_, the knob's
// own reading, and not from the level shown, so rounding does not build up over a long drag. The
// grey box tells that the level shown is not simply where the knob stands.
void frmKRVN::RescaleFromMaster(int masterColumn) {
    // Bits 2 and 3 of mPll as a number from 0 to 3: for mPll = 13 this is (13 / 4) & 3 = 3. The
    // same number limits how far down a knob goes.
    const int f = (mPll / 4) & 3;
    for (int j = 0; j < std::min(mZoneCount, 8); ++j) {
        if (j == masterColumn) continue;
        const int v = MasterScaled(knobTag_[j], mSliderValue, f);
        zoneTag_[j] = QString::number(v);
        SetZoneText(j, QString::number(v));
        SetKrvnBack(ZoneInfo[j], kGreyBox);
    }
}

// Turns a pointer height into a knob place and a level. The scale runs upwards: a knob top of 0
// reads 99 and one of 99 reads 0. Like the buttons it changes only the panel; the project gets the
// level with the next SaveScene.
void frmKRVN::MoveKnob(int column, double pointerY) {
    if (column < 0 || column > 7 || column >= mZoneCount) return;
    const int f = (mPll / 4) & 3;
    knobTop_[column] = KnobTop(pointerY, f);
    const double reading = 99 - knobTop_[column];
    if (IsMasterColumn(column)) {
        const int r = RoundAway(reading);
        zoneTag_[column] = QString::number(r);
        SetZoneText(column, QString::number(r));
        // The master keeps its own reading unscaled, and mSliderValue has to be set before
        // RescaleFromMaster, which scales the others by it.
        knobTag_[column] = r;
        mSliderValue = r;
        RescaleFromMaster(column);
    } else {
        const int v = ScaledReading(reading, mSliderValue);
        zoneTag_[column] = QString::number(v);
        SetZoneText(column, QString::number(v));
        // Two numbers are kept for a column under a master: the tag is the level as scaled, and
        // this is the knob's own reading, from which later master moves start.
        knobTag_[column] = RoundAway(reading);
    }
    SetKrvnBack(ZoneInfo[column], kWhite);
    picSlider[column]->update();
}

// ---- Pages, Done, closing ----------------------------------------------------------------------

void frmKRVN::Cmd_znrange_Click() {
    StopRamp();
    if (mZoneNamesChanged) SaveZoneNames();
    // Eight zones to a page: more than 16 zones need three pages, and any other paged unit has
    // two.
    const int pages = mZoneCount > 16 ? 3 : 2;
    // In the other modes the button leaves the page alone and merely refreshes the names.
    if (mMode == kModePresets || mMode == kModeLoadTypes) {
        // A page the project refused stays, with its values, rather than make way for the next.
        if (!(mMode == kModePresets ? SaveScene() : SaveZones())) return;
        // The page number moves only after the save, since the columns stand for the zones of the
        // page shown. Beyond the last page it goes back to 1.
        mZonePage = mZonePage >= pages ? 1 : mZonePage + 1;
        MarkPage();
        if (mMode == kModePresets) LoadScenePresets(mSceneID);
        else ShowLoadTypes();
    }
    ShowZoneNames();
}

// Stores all that is unsaved on the panel and tells whether everything went in. Each save is
// called before "&& stored" is looked at, so one refusal does not keep the others from being
// tried; with the operands turned round it would.
bool frmKRVN::SaveEdits() {
    savingEdits_ = true;
    bool stored = true;
    if (mZoneNamesChanged) stored = SaveZoneNames() && stored;
    stored = SaveSceneName() && stored;
    if (mMode == kModePresets) stored = SaveScene() && stored;
    else if (mMode == kModeLoadTypes) stored = SaveZones() && stored;
    savingEdits_ = false;
    // After a complete save the remembered refusal is forgotten, so the same one met later is told
    // again.
    if (stored) refusal_.Clear();
    return stored;
}

void frmKRVN::cmdDone_Click() {
    StopRamp();
    BeginUserAction();
    if (!SaveEdits()) return;  // told; the panel stays with its values
    // With no scene id SaveScene has nothing to write, so a later occasion cannot save the hidden
    // panel's values again. SetMode starts from the unit's first scene when it finds 0.
    mSceneID = 0;
    Hide();
}

void frmKRVN::Form_QueryUnload(int& cancel, int unloadMode) {
    if (unloadMode != forms::vbFormControlMenu) return;
    // Closing with the window's own control does what Done does: the form hides, or stays visible
    // when a save was refused, and that is how the result is read below.
    cmdDone_Click();
    if (!isHidden()) cancel = 1;  // what the project refused keeps the window
}

void frmKRVN::Form_Unload(int& cancel) {
    StopRamp();
    cancel = EditorUnloadCancel(!SaveEdits());
    if (cancel && !gKeepFormsOpen) return;  // kept over values it could not store, on the same data
    // Each control is closed in its own try, so that an error from one does not leave the rest
    // open.
    for (jet::DataControl* dc : {ActiveUnits, PresetsByScene, ScenesByUnit, ZonesInUnit}) {
        try {
            dc->Close();
        } catch (const vb::Error&) {
        }
    }
    if (!cancel) {  // (a project save keeps it loaded for the rebind)
        mSceneID = 0;
        mMode = 0;
    }
}

// ---- Scenes and presets ------------------------------------------------------------------------

void frmKRVN::SetTag(int column, int value) {
    // The tag is the value itself and the box's text is made from it, so the two are set in this
    // order.
    zoneTag_[column] = QString::number(value);
    ShowZoneValue(column);
}

// Shows a column's tag as text by the rules of its load type. The tag goes in as part of the cell,
// but only the text is taken back, so showing a value does not alter it.
void frmKRVN::ShowZoneValue(int column) {
    ZoneCell cell{ZoneInfo[column]->text(), zoneTag_[column], 0};
    ZoneValueText(LoadTypeOfColumn(column), cell, ZoneEditor::SceneEditor);
    SetZoneText(column, cell.text);
}

// Fills the panel's page from a scene as stored: values, bars, scene LED, note, name and fade. It
// does not set mSceneID; the callers that change the scene do that after it, so anything unsaved
// must have been saved before the call.
void frmKRVN::LoadScenePresets(int sceneID) {
    std::map<int, int> presets;
    // Maps the zone's number within the unit to its stored value.
    try {
        auto store = Store();
        presets = store.Presets(sceneID);
        // The fade and name come from the scene as stored now: a copy or another write may have
        // changed them since the unit's scenes were read.
        if (const auto stored = store.Scene(sceneID)) {
            for (auto& s : scenes_)
                if (s.id == sceneID) s = *stored;
        }
        PresetsByScene->SetRecordSource(QStringLiteral("SELECT Presets.*, Zones.Zone, Zones.Loadtype FROM Presets INNER JOIN Zones ON "
                                                       "Presets.ZoneID = Zones.ID WHERE SceneID = %1 ORDER BY ZoneID")
                                            .arg(sceneID));
        PresetsByScene->Refresh();
    } catch (const vb::Error& e) {
        Report(e);
    }
    for (int n = FirstZone(); n < FirstZone() + Count(); ++n) {
        const int k = ColumnOfZone(n - 1);
        const auto it = presets.find(n);
        // A zone with no preset in this scene is shown as 0, and the next SaveScene writes that 0
        // for it along with the rest of the page.
        if (it == presets.end()) {
            zoneTag_[k] = QStringLiteral("0");
            SetZoneText(k, QStringLiteral("0"));
            SetKrvnBack(ZoneInfo[k], mHasLEDBars ? kWhite : kGreyBox);
            if (mHasLEDBars) SetLED(k, 0, 1);
        } else {
            zoneTag_[k] = QString::number(it->second);
            ShowZoneValue(k);
            // On a slider panel a white box means the knob shows the stored value.
            SetKrvnBack(ZoneInfo[k], mHasLEDBars || it->second == knobTag_[k] ? kWhite : kGreyBox);
            if (mHasLEDBars) SetLED(k, it->second, 1);
        }
    }
    // Cleared first, so that one LED at most is lit and a scene above 4 lights none.
    sceneLeds_ = {};
    for (size_t i = 0; i < scenes_.size(); ++i)
        if (scenes_[i].id == sceneID) sceneIndex_ = static_cast<int>(i);
    // The scene the panel shows is the one a rebind after a save comes back to.
    if (sceneIndex_ >= 0 && sceneIndex_ < static_cast<int>(scenes_.size()) && scenes_[sceneIndex_].id == sceneID)
        gCurrentSceneID = sceneID;
    const QString nl = QStringLiteral("\n\r");
    if (sceneIndex_ >= 0 && sceneIndex_ < static_cast<int>(scenes_.size())) {
        const scenes::SceneRow& s = scenes_[sceneIndex_];
        // Scenes 1 to 4 have a numbered button with an LED. For any other number the note gets two
        // more lines instead.
        if (s.scene >= 1 && s.scene < 5) {
            sceneLeds_[s.scene - 1] = true;
            lbl_Info->setText(KrvnRes(130) + nl + KrvnRes(131));
        } else {
            lbl_Info->setText(KrvnRes(130) + nl + KrvnRes(131) + nl + nl + KrvnRes(141) + nl + KrvnRes(142));
        }
        mFade = scenes::ClampFade(s.fade);
        cmbScenes->setItemText(sceneIndex_, s.name);
        cmbScenes->setCurrentIndex(sceneIndex_);
        ShowName(txtScene, s.name);
        Label1->setText(QString::number(s.scene));
    }
    // This comes after mFade has been set from the stored scene, and it also writes the number
    // into the fade box.
    ShowDisplay(QString::number(mFade), true);
    Panel_Unit->update();
}

void frmKRVN::ShowZoneNames() {
    const bool shown = ssribbonMode[kModeZones]->isChecked();
    for (int k = 0; k < 8; ++k) {
        // The zone's controls are read by its number on the page shown.
        const QString zone = QStringLiteral("Zone %1").arg(FirstZone() + k);
        ZoneInfo[k]->setAccessibleName(zone);
        ZoneUp1[k]->setAccessibleName(zone + QStringLiteral(" Up"));
        ZoneDown1[k]->setAccessibleName(zone + QStringLiteral(" Down"));
        txtZoneName[k]->setAccessibleName(zone + QStringLiteral(" Name"));
        const scenes::ZoneRow* z = ZoneAt(FirstZone() + k);
        // The count of the page is tested as well as the row, because the columns beyond it show
        // no zone.
        const bool has = k < Count() && z;
        // The text is set even while the box stays hidden, so that box and remembered name agree
        // for SaveZoneNames.
        ShowName(txtZoneName[k], has ? z->name : QString());
        txtZoneName[k]->setVisible(shown && has);
    }
    // The boxes now hold stored names, so nothing counts as typed. Names typed before are
    // overwritten here, and a caller that wants them kept has to save them first.
    mZoneNamesChanged = false;
}

bool frmKRVN::SaveScene() {
    // Having no scene is not a failure: the callers take false as a reason to stay where they are.
    if (mSceneID < 1) return true;
    std::map<int, int> values;
    // Only the zones of the page shown are collected. Values on other pages are stored when their
    // page is left.
    for (int n = FirstZone(); n < FirstZone() + Count(); ++n) values[n] = TagValue(ColumnOfZone(n - 1));
    try {
        Store().SaveScene(mSceneID, mFade, values);
        // The copy in scenes_ gets the fade too, so that it agrees with the project without being
        // read again.
        for (auto& s : scenes_)
            if (s.id == mSceneID) s.fade = scenes::ClampFade(mFade);
        return true;
    } catch (const vb::Error& e) {
        Report(e);  // the panel keeps its values for the next occasion
        return false;
    }
}

bool frmKRVN::SaveZoneNames() {
    // Only the boxes the user changed are written; the others keep their stored names whole.
    std::map<int, QString> names;
    for (int k = 0; k < Count(); ++k)
        if (txtZoneName[k]->text() != shownZoneNames_[k]) names[FirstZone() + k] = txtZoneName[k]->text();
    try {
        Store().SaveZoneNames(mShownUnitID, names);
        // The zones are read again so that ZoneAt, and with it ShowZoneNames, gives the new names.
        zones_ = Store().Zones(mShownUnitID);
        // The texts just stored become the ones later edits are compared with. After an error this
        // is not reached, so the names still count as changed.
        for (int k = 0; k < 8; ++k) shownZoneNames_[k] = txtZoneName[k]->text();
        mZoneNamesChanged = false;
        return true;
    } catch (const vb::Error& e) {
        Report(e);
        return false;
    }
}

// Stores the load types chosen on the page shown. A tag is a position counted from 1, while the
// project keeps the type's SetValue: tag 3 stores mLoadTypes[2].SetValue.
bool frmKRVN::SaveZones() {
    std::map<int, int> types;
    const int n = static_cast<int>(mLoadTypes.size());
    for (int k = 0; k < Count(); ++k) {
        const int i = TagValue(k);
        if (i < 1 || i > n) continue;  // no valid entry: this zone keeps its stored type
        types[FirstZone() + k] = mLoadTypes[i - 1].SetValue;
    }
    try {
        Store().SaveLoadTypes(mShownUnitID, types);
        // LoadTypeOfColumn reads zones_, so without reading them again the presets mode would go
        // on treating the zones by their old types.
        zones_ = Store().Zones(mShownUnitID);
        return true;
    } catch (const vb::Error& e) {
        Report(e);
        return false;
    }
}

bool frmKRVN::SaveSceneName() {
    // With no scene shown there is nothing to store, which counts as success.
    if (sceneIndex_ < 0 || sceneIndex_ >= static_cast<int>(scenes_.size())) return true;
    scenes::SceneRow& s = scenes_[sceneIndex_];
    // Written only when the user changed the box: a name shown is never a rename.
    if (txtScene->text() == shownSceneName_) return true;
    try {
        Store().RenameScene(s.id, txtScene->text());
        // The row, the box and the chooser take the name in the form it is stored, which may
        // differ from what was typed. ShowName also makes it the text the next comparison starts
        // from.
        s.name = scenes::StoredName(txtScene->text());
        ShowName(txtScene, s.name);
        cmbScenes->setItemText(sceneIndex_, s.name);
        return true;
    } catch (const vb::Error& e) {
        Report(e);
        return false;
    }
}

void frmKRVN::cmbScenes_Click() {
    if (mMode == kModeLoadTypes) return;
    StopRamp();
    const int index = cmbScenes->currentIndex();
    if (index < 0 || index >= static_cast<int>(scenes_.size())) return;
    // The chooser already stands on the new scene, but the name goes to scenes_[sceneIndex_],
    // which still means the old one. So this has to come before the index is moved.
    SaveSceneName();
    if (mMode == kModePresets && !mSettingMode && !mSwitchingUnit && !SaveScene()) {
        cmbScenes->setCurrentIndex(sceneIndex_);  // the scene shown stays with its unsaved values
        return;
    }
    sceneIndex_ = index;
    try {
        ScenesByUnit->Recordset().FindFirst(QStringLiteral("ID = %1").arg(scenes_[index].id));
    } catch (const vb::Error&) {
    }
    // The id follows after the panel has been filled. From then on SaveScene writes to the new
    // scene, whose values are the ones shown.
    LoadScenePresets(scenes_[index].id);
    gCurrentSceneID = scenes_[index].id;
    mSceneID = scenes_[index].id;
}

void frmKRVN::cmdScene_Click(int index) {
    if (mMode != kModePresets) return;
    StopRamp();
    // The button's index plus one is the scene number looked for, so "Off" (16) goes to scene 17.
    int target = -1;
    for (size_t i = 0; i < scenes_.size(); ++i)
        if (scenes_[i].scene == index + 1) target = static_cast<int>(i);
    if (target < 0) return;  // the unit has no such scene: the scene shown stays
    SaveSceneName();
    if (!SaveScene()) return;  // the scene shown stays with its unsaved values
    sceneIndex_ = target;
    try {
        ScenesByUnit->Recordset().FindFirst(QStringLiteral("ID = %1").arg(scenes_[target].id));
    } catch (const vb::Error&) {
    }
    LoadScenePresets(scenes_[target].id);
    mSceneID = scenes_[target].id;
    gCurrentSceneID = mSceneID;  // one current scene for chooser, buttons and the rebind
}

// ---- LEDs, display, modes ----------------------------------------------------------------------

void frmKRVN::SetLED(int column, int value, int redrawWholeBar) {
    // The value is read by the mode in mMode: a pattern of seven bits in the load-type mode, a
    // level in the presets and temporary modes. In the remaining modes the bars are left alone.
    if (column < 0 || column > 7) return;
    if (mMode == kModeLoadTypes) {
        bars_[column] = PatternToBar(value);
    } else if (mMode == kModePresets || mMode == kModeTemporary) {
        const int type = LoadTypeOfColumn(column);
        // A whole redraw builds the bar from the value alone, while a step starts from the bar as
        // it is. A ramp uses the step unless mRedrawWholeBar is set.
        bars_[column] = redrawWholeBar ? ZoneValueBar(value, type) : ZoneValueBarStep(bars_[column], value, type);
    } else {
        return;
    }
    Panel_Unit->update();
}

// Puts a number or code on the two digits. With updateText false the fade box is left as it is,
// which FadeInfoKeyUp needs: writing the number back while the user types would disturb the text
// and the cursor.
void frmKRVN::ShowDisplay(const QString& value, bool updateText) {
    const DisplayDigits d = ComputeDisplay(mMode, value);
    // A value that leads to no change keeps the digits, the unit labels and the box as they were.
    if (d.changed) {
        display_ = d;
        if (d.unitsChanged) {
            minutesLit_ = d.minutes;
            SetKrvnFore(lbl_Fade[1], d.minutes ? kKrvnLit : kDark);
            SetKrvnFore(lbl_Fade[0], d.minutes ? kDark : kKrvnLit);
        }
        if (updateText) FadeInfo->setText(d.number);
    }
    Panel_Unit->update();
}

// Sets the controls for a mode and fills the panel for it. mMode must already hold the same mode,
// because SetLED and ShowDisplay go by the member and not by this argument.
void frmKRVN::SetMode(int mode) {
    StopRamp();
    mSettingMode = true;
    Label3->hide();
    SSScroll1->hide();
    const int n = std::min(mZoneCount, 8) - 1;
    // In every mode but the presets Timer1 lets a light run through the four scene LEDs. It is
    // stopped before LoadScenePresets sets them, since one more tick would overwrite the scene
    // shown.
    if (mode == kModePresets) Timer1->stop();
    else if (!Timer1->isActive()) Timer1->start();
    if (mode != kModePresets) {
        // Outside the presets neither unit applies, so both labels are lit. Loading a scene shows
        // the fade again and with it the proper unit.
        SetKrvnFore(lbl_Fade[0], kKrvnLit);
        SetKrvnFore(lbl_Fade[1], kKrvnLit);
    }
    for (int i = 0; i <= n; ++i) {
        switch (mode) {
        case kModePresets:
            ZoneUp1[i]->setEnabled(true);
            ZoneDown1[i]->setEnabled(true);
            ZoneInfo[i]->show();
            picSlider[i]->setEnabled(true);
            break;
        case kModeLoadTypes:
            ZoneUp1[i]->setEnabled(true);
            ZoneDown1[i]->setEnabled(true);
            ZoneInfo[i]->hide();
            break;
        case kModeTemporary:
            SetLED(i, 0, 1);
            ZoneUp1[i]->setEnabled(false);
            ZoneDown1[i]->setEnabled(false);
            ZoneInfo[i]->hide();
            break;
        // The slider modes lock the knobs but leave the arrows as they were; outside the presets
        // and load types a press on an arrow does nothing.
        default:
            picSlider[i]->setEnabled(false);
            ZoneInfo[i]->hide();
            break;
        }
    }
    pnlZoneInfo->setVisible(mode == kModePresets);
    FadeUp->setEnabled(mode == kModePresets || mode == kModeTemporary);
    FadeDown->setEnabled(mode == kModePresets || mode == kModeTemporary);
    FadeInfo->setVisible(mode == kModePresets);
    switch (mode) {
    case kModePresets:
        // After Done the id is 0, so the unit's first scene is loaded. A unit without scenes loads
        // nothing.
        if (mSceneID > 0 || !scenes_.empty()) LoadScenePresets(mSceneID > 0 ? mSceneID : scenes_.front().id);
        PlaceSceneFrame();
        FrameScenes->show();
        lbl_Info->hide();
        break;
    case kModeLoadTypes:
        ShowDisplay(QStringLiteral("LS"), true);
        ShowLoadTypes();
        FrameScenes->hide();
        lbl_Info->hide();
        Label3->show();
        SSScroll1->show();
        break;
    case kModeTemporary:
        ShowDisplay(TemporaryModeCode(mZoneOverride), true);
        FrameScenes->hide();
        lbl_Info->show();
        break;
    case kModeMasterSlider:
        ShowDisplay(MasterSliderCode(mPll), true);
        ApplyMasterSlider();
        FrameScenes->hide();
        lbl_Info->show();
        break;
    case kModeAirGap:
        ShowDisplay(AirGapCode(mPll), true);
        FrameScenes->hide();
        lbl_Info->show();
        break;
    default:
        break;
    }
    const QString info = ModeInfoText(mode);
    // An empty text leaves lbl_Info with what it had, in the presets mode the note
    // LoadScenePresets has written.
    if (!info.isEmpty()) lbl_Info->setText(info);
    // Done after the text is set, because PlaceInfo measures it.
    if (lbl_Info->isVisibleTo(this)) PlaceInfo();
    if (mode == kModePresets) {
        // The scene LEDs show the current scene again.
        Panel_Unit->update();
    }
    mSettingMode = false;
}

void frmKRVN::PlaceSceneFrame() {
    // The scene frame fills the panel up to the scene buttons' column at most; the copy buttons and
    // their captions keep their designed places where the captions fit, else move left as far as
    // they need, and the scene list and name take what is left (a two-zone panel is too narrow for
    // the designed widths).
    const int left = KrvnPx(200);
    // On a wide panel the frame has its designed 440 pixels; on a narrower one it stops 8 pixels
    // before the panel's edge.
    const int width = std::min(440, Panel_Unit->width() - left - 8);
    // Below the scene and master buttons where it reaches their column.
    int top = kSceneFrameTop;
    // Where the frame reaches under these buttons it has to start below them. The lower master
    // button takes up 178 to 201, so the top becomes 205 instead of 184.
    for (QWidget* b : {static_cast<QWidget*>(cmdScene[16]), static_cast<QWidget*>(cmdMstrLower)})
        if (b->x() < left + width) top = std::max(top, b->geometry().bottom() + 4);
    // With the top at 205 in a panel 300 pixels high, the height is 300 - 205 - 6 = 89 rather than
    // 100.
    FrameScenes->setGeometry(left, top, width, std::min(100, Panel_Unit->height() - top - 6));
    // The designed places (captions at 254) where the captions fit there, else as far left as needed.
    int caption = 0;
    for (QLabel* l : lblCopy) caption = std::max(caption, l->fontMetrics().horizontalAdvance(l->text()) + 4);
    // With captions 120 pixels wide a frame of 440 keeps them at 254, since 440 - 8 - 120 = 312 is
    // further right. A frame of 300 moves them to 172.
    const int captionLeft = std::min(254, width - 8 - caption);
    for (int i = 0; i < 2; ++i) {
        lblCopy[i]->setGeometry(captionLeft, lblCopy[i]->y(), caption, lblCopy[i]->height());
        cmdCopy[i]->move(captionLeft - 6 - cmdCopy[i]->width(), cmdCopy[i]->y());
    }
    // Everything is placed from right to left. Captions at 172 put the copy buttons at 172 - 6 -
    // 28 = 138 and the scene number at 138 - 6 - 30 = 102, and the list and name box get 102 - 10
    // - 10 = 82 pixels.
    const int numberLeft = std::min(170, cmdCopy[0]->x() - 6 - Label1->width());
    Label1->move(numberLeft, Label1->y());
    for (QWidget* box : {static_cast<QWidget*>(cmbScenes), static_cast<QWidget*>(txtScene)})
        box->resize(std::min(150, numberLeft - 10 - box->x()), box->height());
}

void frmKRVN::PlaceInfo() {
    // The mode's note stands where the scene frame stands in the presets mode, below the zone
    // buttons and captions it would otherwise cover, as tall as its lines and as wide as it needs
    // (within the panel, left of the scene buttons).
    const int right = cmdScene[0]->x() - 8;
    const int need = lbl_Info->sizeHint().width() + 16;
    int left = KrvnPx(585);
    int width = std::max(KrvnPx(ArrangePanel(mUnitType).infoWidth), need);
    // A note too wide for its designed place starts at 8 and is cut to the room before the scene
    // buttons. The limit of 0 keeps the width from going negative.
    if (left + width > right) {
        left = 8;
        width = std::max(right - left, 0);
    }
    const int top = kSceneFrameTop;
    lbl_Info->setGeometry(left, top, width, Panel_Unit->height() - top - 8);
}

// Leaves the current mode and enters another. The page of the old mode is saved first, because
// SetMode reads the stored values over zoneTag_, where the two modes keep different things.
void frmKRVN::ssribbonMode_MouseDown(int index) {
    if (index == kModeZones) return;
    StopRamp();
    // Values the project refused keep their mode (and the ribbon shows it), rather than be read over.
    const bool stored = mMode == kModePresets ? SaveScene() : mMode == kModeLoadTypes ? SaveZones() : true;
    // This has to come before the ribbons are set: their toggled handler compares with mMode, and
    // with the old mode still in it the handler would push the old ribbon down again.
    if (stored) mMode = index;
    for (int k = 0; k < 7; ++k)
        if (k != kModeZones) ssribbonMode[k]->setChecked(k == mMode);
    if (stored) SetMode(mMode);
}

void frmKRVN::ZonesRibbon_Click(bool down) {
    // The ribbon usually has this state already, as the call comes from its own signal. Setting
    // the same state gives no new signal, so the call does not repeat itself.
    ssribbonMode[kModeZones]->setChecked(down);
    if (!down && mZoneNamesChanged) SaveZoneNames();
    ShowZoneNames();
}

void frmKRVN::Timer1_Timer() {
    // The light goes round through 0 to 3. At step 0 the one to put out is (0 + 3) % 4 = 3, the
    // last of the round before.
    mChaseStep = (mChaseStep + 1) % 4;
    sceneLeds_[(mChaseStep + 3) % 4] = false;
    sceneLeds_[mChaseStep] = true;
    Panel_Unit->update();
}

void frmKRVN::TimerLEDFlash_Timer() {
    if (mMode != kModeLoadTypes) return;
    // The flash colour starts as neither colour, so the first tick paints grey.
    flashOn_ = flashTicks_ == 0 ? false : !flashOn_;
    ++flashTicks_;
    const int n = static_cast<int>(mLoadTypes.size());
    for (int i = 0; i < std::min(mZoneCount, 8); ++i) {
        const int t = TagValue(i);
        // A tag outside the list, which is an unknown type, flashes all seven LEDs (127) and has
        // none steadily lit.
        const int flash = (t > n || t < 1) ? 127 : mLoadTypes[t - 1].FlashLEDBitmap;
        const int on = (t > n || t < 1) ? 0 : mLoadTypes[t - 1].OnLEDBitmap;
        // The highest of the seven bits belongs to index 0, the bottom LED: a flash value of 64
        // gives 64 >> 6 = 1 at j = 0. Where a bit is set in both masks the flashing wins.
        for (int j = 0; j < 7; ++j)
            if ((flash >> (6 - j)) & 1) bars_[i][j] = flashOn_;
            else bars_[i][j] = (on >> (6 - j)) & 1;
    }
    Panel_Unit->update();
    legend_->update();
}

// ---- Load types ------------------------------------------------------------------------------

void frmKRVN::ShowLoadTypes() {
    // Works in two passes over the page: zones whose type the unit does not allow are given the
    // replacement, then all are shown. Entering this mode can therefore write to the project
    // before the user has changed anything.
    const int family = Family();
    const int replacement = ReplacementLoadType(family);
    std::map<int, int> repairs;
    for (int zone = FirstZone(); zone < FirstZone() + Count(); ++zone) {
        const scenes::ZoneRow* z = ZoneAt(zone);
        if (!z) continue;
        const int j = LoadTypeIndex(mLoadTypes, z->loadType);
        // LoadTypeIndex counts from 1 and gives a number beyond the list for an unknown type. That
        // is tested before the entry is read, and such a zone is not replaced. A negative
        // replacement means there is none for the family.
        if (j <= static_cast<int>(mLoadTypes.size()) && replacement >= 0 &&
            !LoadTypeAllowed(mLoadTypes[j - 1], family, mZoneCount))
            repairs[zone] = replacement;
    }
    if (!repairs.empty()) {
        try {
            Store().SaveLoadTypes(mShownUnitID, repairs);
            // Read again so that the second pass shows the types as repaired.
            zones_ = Store().Zones(mShownUnitID);
        } catch (const vb::Error& e) {
            Report(e);
        }
    }
    for (int zone = FirstZone(); zone < FirstZone() + Count(); ++zone) {
        const int k = ColumnOfZone(zone - 1);
        const scenes::ZoneRow* z = ZoneAt(zone);
        const int j = LoadTypeIndex(mLoadTypes, z ? z->loadType : -1000);
        // A type not found leaves a tag beyond the list. The flash timer shows it as unknown and
        // SaveZones passes it over, so the stored type survives.
        zoneTag_[k] = QString::number(j);
        SetLED(k, j > static_cast<int>(mLoadTypes.size()) ? 0 : mLoadTypes[j - 1].OnLEDBitmap, 1);
    }
    SetupLegend();
}

void frmKRVN::SetupLegend() {
    const int family = Family();
    const int page = LegendPage(family);
    Label3->setText(LegendTitle(family, mZoneCount));
    const bool narrow = family == 75 && mZoneCount > 8;
    // The narrow legend never scrolls: it has no room for a scroll bar, and its viewport ends at
    // 6800 twips, before the fourth entry of a row (which such a unit cannot take), so no entry is
    // shown cut at its edge.
    const int frame = 2 * SSScroll1->frameWidth();
    SSScroll1->resize(narrow ? KrvnPx(6800) + frame : KrvnPx(9375) + 18, SSScroll1->height());
    // The canvas height sets how far the legend can be scrolled: page 2 has four rows, the other
    // two pages at most two.
    legend_->resize(KrvnPx(3 * kLegendPageWidth), KrvnPx(page == 2 ? 7320 : 3330));
    // The horizontal scroll bar is hidden but still moves the view, and this is how a page is
    // chosen. Page 2 begins at 2 * 9375 = 18750 twips.
    SSScroll1->horizontalScrollBar()->setValue(KrvnPx(page * kLegendPageWidth));
    SSScroll1->setVerticalScrollBarPolicy(narrow ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    SSScroll1->verticalScrollBar()->setValue(0);
    auto* legend = static_cast<KrvnLegend*>(legend_);
    if (family == 85) {
        // Whether the shade entries are offered is read from the unit bits of the type with value
        // 16. If the catalog lacks that type, the flag stays as it was.
        const int j = LoadTypeIndex(mLoadTypes, 16);
        if (j <= static_cast<int>(mLoadTypes.size())) legend->shadesShown = mLoadTypes[j - 1].AllowedUnitBitmap & 4;
    }
    legend->ShowPage(page);
    legend_->update();
}

// ---- Buttons and ramps -------------------------------------------------------------------------

bool frmKRVN::RampRunning() const { return ramp_.kind != RampKind::None; }

// Ends a ramp where it stands, keeping the values reached. It is called before the scene, page,
// mode or unit changes, because a tick still waiting would otherwise step the values of whatever
// is shown next.
void frmKRVN::StopRamp() {
    RampTimer->stop();
    ramp_.kind = RampKind::None;
    mButtonHeld = false;
}

// Clears the flag without stopping the timer. The tick still waiting finishes its work, so even a
// short tap gets its LEDs or digits drawn, and then finds the button released.
void frmKRVN::Button_MouseUp() {
    for (auto* b : {cmdMstrRaise, cmdMstrLower, FadeUp, FadeDown}) b->setDown(false);
    mButtonHeld = false;
}

void frmKRVN::ZoneButton_MouseDown(int column, bool raise) {
    if (column < 0 || column > 7) return;
    mRedrawWholeBar = 0;
    if (mMode == kModeLoadTypes) {
        // A step of 0 means there is no other type to go to; otherwise it is the new position in
        // the list, counted from 1. There is no ramp here: one press is one type.
        const int i = LoadTypeStep(mLoadTypes, TagValue(column), !raise, Family(), mZoneCount);
        if (i == 0) return;
        zoneTag_[column] = QString::number(i);
        SetLED(column, mLoadTypes[i - 1].OnLEDBitmap, 1);
        return;
    }
    if (mMode != kModePresets) return;
    const int type = LoadTypeOfColumn(column);
    const ZoneStep s = ZoneButtonStep(TagValue(column), type, raise, ZoneInfo[column]->text());
    if (s.refused) return;
    StopRamp();
    mButtonHeld = true;
    if (s.redrawWhole) mRedrawWholeBar = 1;
    // The value and its text change at once, while the bar waits for the first tick of the ramp,
    // 200 ms later.
    SetTag(column, s.value);
    ramp_ = {};
    ramp_.kind = RampKind::Zone;
    ramp_.column = column;
    ramp_.raise = raise;
    ramp_.value = s.value;
    RampTimer->start(200);
}

void frmKRVN::MasterButton_MouseDown(bool raise) {
    mRedrawWholeBar = 0;
    if (mMode == kModePresets) {
        StopRamp();
        mButtonHeld = true;
        ramp_ = {};
        ramp_.kind = RampKind::Master;
        ramp_.raise = raise;
        ramp_.phase = RampPhase::First;
        // Marks the columns that have reached their end; RampTick passes over them without
        // spending a tick on them.
        for (int i = 0; i < Count(); ++i) ramp_.finished[i] = false;
        RampTick();  // the first column steps at once
        return;
    }
    if (mMode == kModeTemporary || mMode == kModeMasterSlider || mMode == kModeAirGap) StepUnitSetting(raise);
}

void frmKRVN::FadeButton_MouseDown(bool raise) {
    if (mMode == kModeTemporary) {
        StepUnitSetting(raise);
        return;
    }
    if (mMode != kModePresets) return;
    // At the end of the range the press is refused before anything changes, so no ramp starts.
    if (raise ? mFade + 1 > fields::kFade.span.most : mFade - 1 < fields::kFade.span.least) return;
    StopRamp();
    // The number counts at once but is shown with the first tick, 200 ms later. The fade is stored
    // with the scene, not here.
    mFade += raise ? 1 : -1;
    mButtonHeld = true;
    ramp_ = {};
    ramp_.kind = RampKind::Fade;
    ramp_.raise = raise;
    RampTimer->start(200);
}

void frmKRVN::StepUnitSetting(bool raise) {
    // Every stored change is an unsaved change of the project, whichever button made it.
    try {
        auto store = Store();
        if (mMode == kModeTemporary) {
            mZoneOverride = StepZoneOverride(mZoneOverride, raise);
            ShowDisplay(TemporaryModeCode(mZoneOverride), true);
            store.SetZoneOverride(mShownUnitID, mZoneOverride);
        } else if (mMode == kModeMasterSlider) {
            mPll = StepMasterSlider(mPll, raise);
            ShowDisplay(MasterSliderCode(mPll), true);
            // The step may have moved the master to another column, so knob colours and slider
            // value are set anew from the changed bits.
            ApplyMasterSlider();
            store.SetPll(mShownUnitID, mPll);
        } else if (mMode == kModeAirGap) {
            // The direction plays no part here, so both buttons take the same step. Master slider
            // and air gap share mPll, which is why each step works on the whole number and stores
            // it whole.
            mPll = StepAirGap(mPll);
            ShowDisplay(AirGapCode(mPll), true);
            store.SetPll(mShownUnitID, mPll);
        }
    } catch (const vb::Error& e) {
        Report(e);
    }
}

void frmKRVN::MasterColumnStep(int i, bool firstPass) {
    int v = TagValue(i);
    const int type = LoadTypeOfColumn(i);
    // MasterStep moves v itself. False means that this column cannot go further, and it is left
    // out for the rest of the press.
    if (!MasterStep(v, type, ramp_.raise)) {
        ramp_.finished[i] = true;
        return;
    }
    // Once set this holds until the next press, so the columns after an on/off zone are drawn
    // whole as well.
    if (IsOnOffLoadType(type)) mRedrawWholeBar = 1;
    else if (!mHasLEDBars) SetKrvnBack(ZoneInfo[i], kGreyBox);
    SetTag(i, v);
    SetLED(i, v, mRedrawWholeBar);
    // Marked as soon as the end is reached, which saves an empty tick in the next pass.
    if (ramp_.raise ? v >= 99 : v <= 0) ramp_.finished[i] = true;
    (void)firstPass;
}

void frmKRVN::RampTick() {
    QPointer<frmKRVN> self(this);
    // One tick of whichever ramp runs. A branch either starts the timer for the next tick or sets
    // the kind to None; leaving without doing one of them would make the ramp hang with
    // RampRunning still true.
    switch (ramp_.kind) {
    case RampKind::None:
        return;
    case RampKind::Zone: {
        const int c = ramp_.column;
        // The first tick draws the value set by the press. A held zone button so gives its first
        // step at once, the next after 200 + 100 ms, and further ones every 50 ms.
        if (ramp_.phase == RampPhase::First) {
            SetLED(c, TagValue(c), mRedrawWholeBar);
            const int type = LoadTypeOfColumn(c);
            const int v = TagValue(c);
            // A shade takes one step per press, and a level of -1 ("UA") does not ramp on either.
            if (IsShadeLoadType(type) || !mButtonHeld || v <= -1 || (ramp_.raise && v >= 99)) {
                ramp_.kind = RampKind::None;
                return;
            }
            ramp_.phase = RampPhase::Repeat;
            RampTimer->start(100);
            return;
        }
        int v = TagValue(c);
        if (!ZoneRampNext(v, ramp_.raise)) {
            ramp_.kind = RampKind::None;
            return;
        }
        // An on/off zone has no levels in between: raised from 5, say, it goes straight to 99, and
        // the ramp ends there.
        if (IsOnOffLoadType(LoadTypeOfColumn(c)) && v >= 0 && v < 99 && ramp_.raise) v = 99;
        SetTag(c, v);
        SetLED(c, v, mRedrawWholeBar);
        if (mButtonHeld && (ramp_.raise ? v < 99 : v > 0)) RampTimer->start(50);
        else ramp_.kind = RampKind::None;
        return;
    }
    case RampKind::Master: {
        // One column per 0.05 s, in order; after each pass the other pages step once in the project.
        const int count = Count();
        while (ramp_.next < count && ramp_.finished[ramp_.next]) ++ramp_.next;
        // One tick steps one column, so a pass over eight takes about 8 * 50 = 400 ms. Columns
        // already at their end are skipped within the same tick.
        if (ramp_.next < count) {
            MasterColumnStep(ramp_.next, ramp_.phase == RampPhase::First);
            ++ramp_.next;
            RampTimer->start(50);
            return;
        }
        // Only units with at least 16 zones have further pages. Their levels are changed directly
        // in the project, while those of the page shown wait for SaveScene.
        if (mZoneCount >= 16) {
            try {
                Store().StepOtherPages(mSceneID, mShownUnitID, mZoneCount, mZonePage, ramp_.raise);
            } catch (const vb::Error& e) {
                if (!self) return;
                Report(e);
            }
        }
        // A release is noticed only here, at the end of a pass, so the columns of the page take
        // equal numbers of steps unless one has reached its end. While the button is held the
        // passes go on even with every shown column finished, since the other pages are stepped
        // too.
        if (!mButtonHeld) {
            ramp_.kind = RampKind::None;
            return;
        }
        ramp_.phase = RampPhase::Repeat;
        ramp_.next = 0;
        RampTimer->start(50);
        return;
    }
    case RampKind::Fade: {
        // As with a zone, the first tick shows the step the press has already made; later ticks
        // change the fade and show it together.
        if (ramp_.phase == RampPhase::First) {
            ShowDisplay(QString::number(mFade), true);
            if (!mButtonHeld) {
                ramp_.kind = RampKind::None;
                return;
            }
            ramp_.phase = RampPhase::Repeat;
            RampTimer->start(100);
            return;
        }
        if (ramp_.raise ? mFade >= fields::kFade.span.most : mFade <= fields::kFade.span.least) {
            ramp_.kind = RampKind::None;
            return;
        }
        mFade += ramp_.raise ? 1 : -1;
        ShowDisplay(QString::number(mFade), true);
        if (mButtonHeld && (ramp_.raise ? mFade < fields::kFade.span.most : mFade > fields::kFade.span.least)) RampTimer->start(100);
        else ramp_.kind = RampKind::None;
        return;
    }
    }
}

// Switches the number in the fade box between the units, 0 for S and 1 for M. Both share the one
// number mFade, where minutes lie kMinuteFades higher, so the digits stay and only the offset
// changes.
void frmKRVN::lbl_Fade_Click(int index) {
    if (mMode != kModePresets || index < 0 || index > 1) return;
    SetKrvnFore(lbl_Fade[index], kKrvnLit);
    SetKrvnFore(lbl_Fade[1 - index], kDark);
    minutesLit_ = index == 1;
    mFade = scenes::ClampFade(ZoneTagValue(FadeInfo->text()) + index * fields::kMinuteFades);
}

// ---- Typed values ------------------------------------------------------------------------------

bool frmKRVN::ZoneInfoKeyPress(int column, const QString& text) {
    // The result is what eventFilter returns: true keeps the key from the box, false lets the box
    // insert it. Either way the character stays in mLastKey, which ZoneInfoKeyUp goes by.
    if (text.isEmpty()) return false;
    mLastKey = text.left(1);
    const QChar k = mLastKey[0];
    const bool pass = k == QChar(13) || k == QChar(8) || k == u'U' || k == u'u' || !numbers::ProgramChar(mLastKey, ZoneLevelForm()).isNull();
    if (IsShadeLoadType(LoadTypeOfColumn(column))) return true;  // the shade rules apply on key up
    if (!pass) {
        keys::Beep();  // refused as it is typed, not when the key is let go
        return true;
    }
    const QString shown = ZoneInfo[column]->text();
    const QChar digit = numbers::ProgramChar(mLastKey, ZoneLevelForm());
    if (k == u'U' || k == u'u') {
        SetZoneText(column, QStringLiteral("UA"));  // the key stands for the word; its release applies it
        return true;
    }
    if (!digit.isNull() && IsOnOffLoadType(LoadTypeOfColumn(column))) {
        // An on/off zone's digit is a switch, read alone: "0" off, any other on, whatever the box
        // held before it (so "50" switches on, then off). Its release applies it.
        SetZoneText(column, OnOffZoneText(digit));
        return true;
    }
    if (!digit.isNull() && (shown == QLatin1String("UA") || shown == QLatin1String("MAX"))) {
        // Otherwise a digit typed after the word would be added to it, "UA5" for instance, or be
        // refused because the box is full.
        ZoneInfo[column]->clear();
        ZoneInfo[column]->setMaxLength(TypedLimit(column));  // a typed value has two digits at most
    }
    return false;
}

// Applies the typed text when the key is let go, by which time the box holds the new character.
// The rule goes by mLastKey, so a release with no remembered key does nothing.
void frmKRVN::ZoneInfoKeyUp(int column) {
    if (mLastKey.isEmpty()) return;
    const int type = LoadTypeOfColumn(column);
    const QChar k = mLastKey[0];
    const bool enterOrBack = k == QChar(13) || k == QChar(8);
    if (IsShadeLoadType(type)) {
        // Enter and Backspace leave a shade's text and tag alone; other keys are read by
        // ParseZoneCellText, which may change both.
        if (!enterOrBack) {
            ZoneCell cell{ZoneInfo[column]->text(), zoneTag_[column], ZoneInfo[column]->maxLength()};
            ParseZoneCellText(k, type, cell, ZoneEditor::SceneEditor);
            zoneTag_[column] = cell.tag;
            SetZoneText(column, cell.text);
        }
        SetLED(column, TagValue(column), 1);
        return;
    }
    QString text = ZoneInfo[column]->text();
    if (!enterOrBack && numbers::ProgramChar(mLastKey, ZoneLevelForm()).isNull()) {
        if (k == u'U' || k == u'u') {
            text = QStringLiteral("UA");
        } else {
            return;  // refused (with its beep) as it was typed
        }
    } else {
        // (An on/off zone's digit set its text as it was typed.)
        if (IsOnOffLoadType(type) && text != QLatin1String("UA")) text = OnOffZoneText(text);
        const int shown = ZoneTagValue(text);
        // Enter or Backspace over something that is no level from 1 to 99 turns the zone to "UA":
        // a 0 followed by Enter does so. While digits are being typed the text is left as it is.
        if (enterOrBack && shown != -2 && (shown < 1 || shown > 99)) text = QStringLiteral("UA");
    }
    if (ZoneInfo[column]->text() != text) SetZoneText(column, text);
    ZoneValueTyped(column, text == QLatin1String("UA") ? -1 : ZoneTagValue(text));
}

// Brings tag, bar and knob back in line after the box has returned to an earlier text, since the
// release of a key may already have applied the refused one.
void frmKRVN::ZoneGivenBack(int column) {
    const int type = LoadTypeOfColumn(column);
    const int value = ZoneValueOf(type, ZoneInfo[column]->text(), ZoneEditor::SceneEditor);
    if (IsShadeLoadType(type)) {
        zoneTag_[column] = QString::number(value);
        SetLED(column, value, 1);
    } else {
        ZoneValueTyped(column, value);
    }
}

// Takes a typed level into the tag and makes the rest of the panel follow: the bar on an LED
// panel, the knobs on a slider panel. On the master column the other levels change with it.
void frmKRVN::ZoneValueTyped(int column, int value) {
    zoneTag_[column] = QString::number(value);
    if (mHasLEDBars) {
        SetLED(column, TagValue(column), 1);
    } else if (IsMasterColumn(column)) {
        mSliderValue = TagValue(column);
        knobTag_[column] = mSliderValue;
        // The knob stands at 99 less the value, but not below the stop set by bits 2 and 3 of
        // mPll. With mPll = 8 the stop is 99 - 2 = 97, so a value of 0 or -1 puts the knob there.
        knobTop_[column] = std::clamp(99.0 - mSliderValue, 0.0, 99.0 - ((mPll / 4) & 3));
        RescaleFromMaster(column);
        picSlider[column]->update();
    } else {
        // A typed level puts the knob where it gives that level under the master, as a drag to it
        // does: the next master move scales the typed level, not the knob's old place.
        const int level = TagValue(column);
        // "UA" is -1 and has no place on the slider, so the knob stays where it was.
        if (level >= 0) {
            // With the master at 50 a typed 20 needs the reading 20 * 99 / 50 = 39.6, rounded to
            // 40, so the knob goes to 59. A typed 80 would need 158 and is held at 99. With the
            // master at 0 the division is avoided and the level itself is used.
            const int reading = mSliderValue > 0 ? std::min(99, RoundAway(level * 99.0 / mSliderValue)) : level;
            knobTag_[column] = reading;
            knobTop_[column] = std::clamp(99.0 - reading, 0.0, 99.0 - ((mPll / 4) & 3));
            picSlider[column]->update();
        }
        SetKrvnBack(ZoneInfo[column], kGreyBox);
    }
}

// Refuses a digit that would make too large a number before it reaches the box. The letters m and
// s switch the unit instead of being typed. As in ZoneInfoKeyPress, true means the key is used up.
bool frmKRVN::FadeInfoKeyPress(const QString& text) {
    if (text.isEmpty()) return false;
    const QChar k = text[0];
    if (k == u'm' || k == u'M') {
        lbl_Fade_Click(1);
        return true;
    }
    if (k == u's' || k == u'S') {
        lbl_Fade_Click(0);
        return true;
    }
    const QChar digit = numbers::ProgramChar(text.left(1), numbers::Whole());
    if (digit.isNull()) {
        if (k == QChar(13) || k == QChar(8)) return false;
        keys::Beep();
        return true;
    }
    const QString t = FadeInfo->text();
    const int pos = FadeInfo->cursorPosition();
    // The text as it would be after the key. With "5" in the box and the cursor behind it, a 9
    // gives "59". A digit that replaces the whole of a longer selection leaves this empty and is
    // let through, being a single digit.
    QString would;
    if (!FadeInfo->hasSelectedText()) {
        if (pos == 0) would = digit + t;
        else if (pos == 1) would = t + digit;
    } else if (FadeInfo->selectedText().size() == 1 && FadeInfo->selectionStart() == 0) {
        would = digit + t.mid(1);
    }
    if (!would.isEmpty() && ZoneTagValue(would) > fields::kFadeShownMost) {
        keys::Beep();
        return true;
    }
    return false;
}

// Builds the fade from the number and the unit lit: with M lit kMinuteFades is added. The box is
// not written back, as the user may still be typing in it.
void frmKRVN::FadeInfoKeyUp() {
    mFade = scenes::ClampFade(ZoneTagValue(FadeInfo->text()) + (minutesLit_ ? fields::kMinuteFades : 0));
    ShowDisplay(QString::number(mFade), false);
}

bool frmKRVN::eventFilter(QObject* watched, QEvent* event) {
    const auto type = event->type();
    if (type == QEvent::KeyPress || type == QEvent::KeyRelease) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Only typed characters, Enter and Backspace are the boxes' keys: Tab, the arrows and the
        // editing keys (Ctrl+A, Ctrl+Z) go to the box or move the focus, and their release applies
        // no rule (nor the rule of the key typed before them).
        const QChar typed = keys::TypedCharacter(key);
        QString text = typed.isNull() ? QString() : QString(typed);
        // Both Enter keys and Backspace are given as characters 13 and 8, the codes the
        // typed-value rules test for.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) text = QString(QChar(13));
        if (key->key() == Qt::Key_Backspace) text = QString(QChar(8));
        if (text.isEmpty()) {
            if (type == QEvent::KeyPress) mLastKey.clear();
            return forms::Form::eventFilter(watched, event);
        }
        for (int k = 0; k < 8; ++k) {
            if (watched == ZoneInfo[k]) {
                if (type == QEvent::KeyPress) return ZoneInfoKeyPress(k, text);
                ZoneInfoKeyUp(k);
                return false;
            }
            // This only marks that a look is needed. SaveZoneNames compares each box with the name
            // it was given, so a key that changed nothing writes no name.
            if (watched == txtZoneName[k] && type == QEvent::KeyPress && !text.isEmpty()) mZoneNamesChanged = true;
        }
        if (watched == FadeInfo) {
            if (type == QEvent::KeyPress) return FadeInfoKeyPress(text);
            FadeInfoKeyUp();
            return false;
        }
    } else if (type == QEvent::FocusIn) {
        // Selecting is put off until the event is done, since the mouse press that gave the focus
        // would place the cursor and undo the selection. The box is the timer's context, so
        // nothing is called if it is destroyed first.
        if (auto* edit = qobject_cast<QLineEdit*>(watched)) QTimer::singleShot(0, edit, [edit] { edit->selectAll(); });
    } else if (type == QEvent::MouseButtonPress) {
        for (int i = 0; i < 2; ++i)
            if (watched == lbl_Fade[i]) lbl_Fade_Click(i);
    }
    return forms::Form::eventFilter(watched, event);
}

// Stores the panel and then opens the copy dialog for one scene (0) or the whole unit (1). The
// dialog copies what the project holds, so whatever is unsaved here would be missing from the
// copy.
void frmKRVN::cmdCopy_Click(int index) {
    StopRamp();
    SaveSceneName();
    // The copy takes the scene as stored: one the project refused is not copied in its stead.
    if (!SaveScene()) return;
    if (mZoneNamesChanged) SaveZoneNames();
    events::DoEvents();
    forms::Form* dialog = forms::Forms::Get(QStringLiteral("frmCopyScene"));
    if (!dialog) return;
    dialog->setProperty("Tag", QString::number(index));
    // The dialog is known here only as a forms::Form, so its method is called by name. The call
    // depends on Prepare staying invokable with this name and a single int.
    QMetaObject::invokeMethod(dialog, "Prepare", Q_ARG(int, index));
    // The form could be destroyed while the modal dialog runs its own event loop; the guarded
    // pointer shows this before a member is touched again.
    QPointer<frmKRVN> self(this);
    dialog->Show(forms::vbModal);
    // The copy wrote scenes behind the panel's back: names and fades are read again, so that a
    // later save does not put the old values back.
    if (self) ReloadScenes();
}

namespace {
// Runs when the program starts and ties the form's name to a function that makes it, so that
// others can ask Forms for it by name. The comma expression merely gives the constant a value.
[[maybe_unused]] const bool kKrvnRegistered =
    (forms::Forms::Register(QStringLiteral("frmKRVN"), [] { return new frmKRVN; }), true);
}
