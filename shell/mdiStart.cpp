#include "shell/mdiStart.h"

#include "app/ContextIDs.h"
#include "app/Globals.h"
#include "app/MainWindowServices.h"
#include "app/Preferences.h"
#include "app/ShowMenus.h"
#include "app/Strings.h"
#include "link/MainLink.h"
#include "link/SerialComm.h"
#include "platform/events.h"
#include "platform/jet/datacontrol.h"
#include "platform/jet/jet.h"
#include "platform/ui.h"
#include "project/Compatibility.h"
#include "project/ProjectFiles.h"
#include "project/ProjectGlobals.h"
#include "project/QTVKPX.h"
#include "scenes/LevelCodes.h"
#include "scenes/Segment7.h"
#include "shell/Artwork.h"
#include "shell/EditRouter.h"
#include "link/LinkPrompts.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStyleOptionToolButton>
#include <QStylePainter>
#include <QSerialPort>
#include <QStyle>
#include <QTcpSocket>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <vector>

using events::TwipsToPixels;

namespace {

QPointer<mdiStart> gMain;
std::function<void()> gEndProgram;

const int kSmallToolbarHeight = 465;
const int kBigToolbarHeight = 810;
const int kDesktopStripHeight = 240;
const int kStatusBarHeight = 360;
const int kStatusPanelHeight = 300;
// The date panel holds the long date ("Wednesday, 30 September 2026"), wider than its time neighbour.
const int kModelWidth = 1800, kTimeWidth = 1100, kDateWidth = 3200;
// The big edit toolbar's file block (four 750-wide buttons in a row) and the set-up block after it.
const int kFileBlockWidth = 3000;
const int kSetupBlockLeft = 70 + kFileBlockWidth + 335;
// Room kept between the last button of a toolbar and its Exit button, and after Exit.
const int kExitGap = 100;

QColor ColorFromVb(long c) { return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }

void PlaceStartControl(QWidget* w, int left, int top, int width, int height) {
    w->setGeometry(TwipsToPixels(left), TwipsToPixels(top), TwipsToPixels(width), TwipsToPixels(height));
}

int TwipsOf(int pixels) { return events::PixelsToTwips(pixels); }

// The strip at the top of a child's sub-window that holds its title bar (with the frame above it).
int TitleBarHeight(QMdiSubWindow* sub) {
    const int top = sub->contentsMargins().top();
    return top > 0 ? top : sub->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, sub);
}

// The picture of a greyed group over the buttons it covers; it takes no input itself, so the
// buttons below it cannot be clicked while it is shown.
class DisabledOverlay : public QFrame {
public:
    explicit DisabledOverlay(QWidget* parent) : QFrame(parent) {
        setAutoFillBackground(false);
        setEnabled(false);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), QColor(192, 192, 192, 190));
    }
};

// A big toolbar button: its picture at the top and its caption below, on two lines where one line
// does not fit the button's width (the captions were made for buttons that wrap their text).
class CaptionButton : public QToolButton {
public:
    using QToolButton::QToolButton;

protected:
    void paintEvent(QPaintEvent*) override {
        QStylePainter p(this);
        QStyleOptionToolButton opt;
        initStyleOption(&opt);
        opt.text.clear();
        opt.icon = QIcon();
        p.drawComplexControl(QStyle::CC_ToolButton, opt);
        const int shift = isDown() ? 1 : 0;
        const QRect r = rect().adjusted(2 + shift, 2 + shift, -2 + shift, -2 + shift);
        const QSize is = iconSize();
        icon().paint(&p, QRect(r.center().x() - is.width() / 2, r.top(), is.width(), is.height()), Qt::AlignCenter,
                     isEnabled() ? QIcon::Normal : QIcon::Disabled);
        p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
        const QRect textRect(r.left(), r.top() + is.height() + 1, r.width(), r.height() - is.height() - 1);
        p.drawText(textRect, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, WrappedCaption(textRect.width()));
    }

private:
    QString WrappedCaption(int width) const {
        const QString caption = text();
        if (fontMetrics().horizontalAdvance(caption) <= width || caption.contains(QLatin1Char(' '))) return caption;
        // One word too wide ("Time/Date"): break after its slash.
        const int slash = static_cast<int>(caption.indexOf(QLatin1Char('/')));
        return slash > 0 ? caption.left(slash + 1) + QLatin1Char('\n') + caption.mid(slash + 1) : caption;
    }
};

}  // namespace

mdiStart::mdiStart() : forms::Form(QStringLiteral("mdiStart"), false) {
    setWindowIcon(AppIcon());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    menuBar_ = new QMenuBar(this);
    menuBar_->setObjectName(QStringLiteral("menuBar"));
    layout->setMenuBar(menuBar_);

    BuildToolbars();
    for (const char* name : {"toolbar_1", "toolbar_2", "oltoolbar_1", "oltoolbar_2"}) layout->addWidget(Control(QLatin1String(name)));
    layout->addWidget(pnlDesktop_);

    mdiArea_ = new QMdiArea(this);
    mdiArea_->setObjectName(QStringLiteral("mdiArea"));
    mdiArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdiArea_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdiArea_->viewport()->setMouseTracking(true);
    mdiArea_->viewport()->installEventFilter(this);
    layout->addWidget(mdiArea_, 1);

    BuildStatusBar();
    layout->addWidget(pnlStatus1_);
    BuildMenus();

    timerHelp_ = new QTimer(this);
    timerHelp_->setObjectName(QStringLiteral("timerHelp"));
    timerHelp_->setInterval(1000);
    connect(timerHelp_, &QTimer::timeout, this, &mdiStart::timerHelp_Timer);
    timerTime_ = new QTimer(this);
    timerTime_->setObjectName(QStringLiteral("timerTime"));
    timerTime_->setInterval(60000);
    timerTime_->start();
    connect(timerTime_, &QTimer::timeout, this, &mdiStart::clockTick);
    connect(this, &mdiStart::clockTick, this, [] { timerTime_Timer(); });
    // The device link owns the port and the socket; the main window only names them.
    commRS232_ = Link::Instance().SerialPort();
    winsock1_ = Link::Instance().Socket();

    Resize(9510, 6585);
    SetBackColor(kDefaultDesktopColor);
}

mdiStart::~mdiStart() = default;

mdiStart* mdiStart::Instance() { return gMain; }

mdiStart* mdiStart::Get() { return forms::Forms::Get<mdiStart>(QStringLiteral("mdiStart")); }

void mdiStart::SetEndProgram(std::function<void()> end) { gEndProgram = std::move(end); }

void mdiStart::EndProgram() {
    if (gEndProgram) gEndProgram();
    else QCoreApplication::exit(0);
}

void mdiStart::Register(const QString& name, QObject* object) {
    object->setObjectName(name);
    controls_.insert(name, object);
}

QAction* mdiStart::Item(const QString& name) const { return qobject_cast<QAction*>(controls_.value(name)); }

QWidget* mdiStart::Control(const QString& name) const { return qobject_cast<QWidget*>(controls_.value(name)); }

QMenu* mdiStart::Menu(const QString& name) const {
    QAction* a = Item(name);
    return a ? a->menu() : nullptr;
}

// ---- Construction ------------------------------------------------------------------------------

QMenu* mdiStart::AddMenu(QMenuBar* bar, QMenu* parentMenu, const QString& name, const QString& caption) {
    QMenu* menu = bar ? bar->addMenu(caption) : parentMenu ? parentMenu->addMenu(caption) : new QMenu(caption, this);
    menu->setObjectName(name);
    Register(name, menu->menuAction());
    return menu;
}

QAction* mdiStart::AddItem(QMenu* menu, const QString& name, const QString& caption, const QString& shortcut) {
    QAction* a = nullptr;
    if (caption == QLatin1String("-")) {
        a = menu->addSeparator();
    } else {
        a = menu->addAction(caption);
        if (!shortcut.isEmpty()) a->setShortcut(QKeySequence(shortcut));
        connect(a, &QAction::triggered, this, [this, name] { RunCommand(name); });
    }
    Register(name, a);
    return a;
}

QAction* mdiStart::AddChildKey(const QString& name, const QString& caption, const QList<QKeySequence>& keys,
                               std::function<void()> run) {
    // An action of the main window itself: its keys work wherever the focus is in the main window or
    // a child, never while another window (a prompt, a dialog) is the active one.
    auto* a = new QAction(caption, this);
    a->setShortcuts(keys);
    a->setShortcutContext(Qt::WindowShortcut);
    addAction(a);
    connect(a, &QAction::triggered, this, [this, name] { RunCommand(name); });
    commands_.insert(name, std::move(run));
    Register(name, a);
    return a;
}

void mdiStart::BuildMenus() {
    // File
    QMenu* file = AddMenu(menuBar_, nullptr, QStringLiteral("mnuFileEdit"), RS(920, "&File"));
    AddItem(file, QStringLiteral("fNew"), RS(921, "&New"));
    AddItem(file, QStringLiteral("fOpen"), RS(922, "&Open"));
    AddItem(file, QStringLiteral("fSave"), RS(923, "&Save"))->setEnabled(false);
    AddItem(file, QStringLiteral("fSaveAs"), RS(924, "Save &As"))->setEnabled(false);
    AddItem(file, QStringLiteral("h0"), QStringLiteral("-"));
    QMenu* import = AddMenu(nullptr, file, QStringLiteral("fImport"), RS(925, "&Import"));
    AddItem(import, QStringLiteral("fiKHR"), QStringLiteral("Korvan &Horarium (.KHR)"));
    QMenu* convert = AddMenu(nullptr, file, QStringLiteral("fConvert"), QStringLiteral("&Convert Project Type"));
    AddItem(convert, QStringLiteral("fcConvert_0"), QStringLiteral("Horarium Only -> Programmable System"));
    AddItem(convert, QStringLiteral("fcConvert_1"), QStringLiteral("Programmable System -> Horarium Only"));
    AddItem(file, QStringLiteral("h1"), QStringLiteral("-"));
    AddItem(file, QStringLiteral("fPrintSetup"), RS(926, "Print Set&up..."));
    AddItem(file, QStringLiteral("fPrint"), RS(927, "&Print..."))->setEnabled(false);
    AddItem(file, QStringLiteral("h3"), QStringLiteral("-"));
    AddItem(file, QStringLiteral("fMonitorMode_0"), RS(928, "Go to &Edit Mode"));
    AddItem(file, QStringLiteral("fMonitorMode_1"), RS(929, "Go to Online &Mode"));
    AddItem(file, QStringLiteral("h2"), QStringLiteral("-"));
    AddItem(file, QStringLiteral("fExit"), RS(930, "E&xit"));
    // The keys the desktop's programs give these commands, as the platform names them (Ctrl+N, Ctrl+O,
    // Ctrl+S, Ctrl+P, Ctrl+Q), wherever the focus is in the main window or a child.
    const struct {
        const char* item;
        QKeySequence::StandardKey key;
        Qt::Key letter;  // where the platform names none
    } fileKeys[] = {
        {"fNew", QKeySequence::New, Qt::Key_N},     {"fOpen", QKeySequence::Open, Qt::Key_O},
        {"fSave", QKeySequence::Save, Qt::Key_S},   {"fPrint", QKeySequence::Print, Qt::Key_P},
        {"fExit", QKeySequence::Quit, Qt::Key_Q},
    };
    for (const auto& k : fileKeys) {
        QList<QKeySequence> keys = QKeySequence::keyBindings(k.key);
        if (keys.isEmpty()) keys = {QKeySequence(Qt::CTRL | k.letter)};
        Item(QLatin1String(k.item))->setShortcuts(keys);
    }

    // The popup menu of the schedule and super-sequence editors (never in the menu bar).
    QMenu* pop = AddMenu(nullptr, nullptr, QStringLiteral("mnuPop"), QStringLiteral("pop me up"));
    Item(QStringLiteral("mnuPop"))->setVisible(false);
    AddItem(pop, QStringLiteral("pPop_0"), RS(931, "Cu&t"));
    AddItem(pop, QStringLiteral("pPop_1"), RS(932, "&Copy"));
    AddItem(pop, QStringLiteral("pPop_2"), RS(933, "&Paste"));
    AddItem(pop, QStringLiteral("pPop_3"), RS(934, "&Delete"));
    AddItem(pop, QStringLiteral("pPop_4"), QStringLiteral("&Insert"))->setVisible(false);

    // Edit
    QMenu* edit = AddMenu(menuBar_, nullptr, QStringLiteral("mnuEdit"), RS(935, "&Edit"));
    AddItem(edit, QStringLiteral("eUndo"), RS(936, "&Undo"), QStringLiteral("Ctrl+Z"));
    AddItem(edit, QStringLiteral("h8"), QStringLiteral("-"));
    AddItem(edit, QStringLiteral("eEdit_0"), RS(931, "Cu&t"), QStringLiteral("Ctrl+X"));
    AddItem(edit, QStringLiteral("eEdit_1"), RS(932, "&Copy"), QStringLiteral("Ctrl+C"));
    AddItem(edit, QStringLiteral("eEdit_2"), RS(933, "&Paste"), QStringLiteral("Ctrl+V"));
    AddItem(edit, QStringLiteral("eEdit_3"), RS(934, "&Delete"), QStringLiteral("Del"));
    // The editing keys reach the focused text box first; the menu items take them only when no
    // text box wants them.
    for (const char* n : {"eUndo", "eEdit_0", "eEdit_1", "eEdit_2", "eEdit_3"})
        Item(QLatin1String(n))->setShortcutContext(Qt::WindowShortcut);

    // View
    QMenu* view = AddMenu(menuBar_, nullptr, QStringLiteral("mnuView"), RS(937, "&View"));
    Item(QStringLiteral("mnuView"))->setEnabled(false);
    AddItem(view, QStringLiteral("vProjInfo"), RS(938, "&Project Information"));
    AddItem(view, QStringLiteral("vPreferences"), RS(939, "P&references"));
    AddItem(view, QStringLiteral("vLocation"), RS(940, "&Location"));

    // Set Up
    QMenu* setup = AddMenu(menuBar_, nullptr, QStringLiteral("mnuSetUp7070"), RS(941, "&Set Up"));
    Item(QStringLiteral("mnuSetUp7070"))->setEnabled(false);
    AddItem(setup, QStringLiteral("sAddUnits"), RS(943, "Specify &Control Units"));
    AddItem(setup, QStringLiteral("sAddRemotes"), RS(944, "Specify &Accessories"));
    AddItem(setup, QStringLiteral("sProgram"), RS(945, "&Program Control Units"));
    AddItem(setup, QStringLiteral("sProgramDim"), RS(946, "P&rogram Power Panels"));

    // Time clock
    QMenu* horarium = AddMenu(menuBar_, nullptr, QStringLiteral("mnuHorarium"), RS(947, "Ho&rarium"));
    Item(QStringLiteral("mnuHorarium"))->setEnabled(false);
    AddItem(horarium, QStringLiteral("tSchedules"), RS(948, "&Schedules"));
    AddItem(horarium, QStringLiteral("tCalendar"), RS(949, "&Calendar"));
    AddItem(horarium, QStringLiteral("tSuperSEQ"), RS(950, "Super Se&quence"));
    AddItem(horarium, QStringLiteral("tWallstation"), RS(951, "W&allstation Control"));
    AddItem(horarium, QStringLiteral("tWeekmap"), RS(952, "&Weekday/Weekend"));
    AddItem(horarium, QStringLiteral("tAfterHours"), RS(1066, "After &Hours Mode "));

    // Online Options
    QMenu* program = AddMenu(menuBar_, nullptr, QStringLiteral("mnuProgram"), RS(953, "&Online Options"));
    Item(QStringLiteral("mnuProgram"))->setEnabled(false);
    AddItem(program, QStringLiteral("pEstablish"), RS(954, "Establish &Communications"));
    QMenu* comSetting = AddMenu(nullptr, program, QStringLiteral("pSetCOM"), QStringLiteral("Communication Setting"));
    for (int i = 1; i <= 4; ++i) {
        QAction* a = AddItem(comSetting, QStringLiteral("psCOM_%1").arg(i), QStringLiteral("COM &%1").arg(i));
        a->setCheckable(true);
    }
    AddItem(comSetting, QStringLiteral("psOtherCom"), QStringLiteral("Other COM Port"))->setCheckable(true);
    AddItem(comSetting, QStringLiteral("psTelnet"), QStringLiteral("Telnet:"))->setCheckable(true);
    const struct {
        const char* name;
        int id;
        const char* caption;
    } linkItems[] = {
        {"h4", 0, "-"},
        {"pTransfer", 955, "&Transfer Data"},
        {"pDecompile", 956, "Deco&mpile"},
        {"pSetTime", 957, "Set T&ime and Date"},
        {"h6", 0, "-"},
        {"pSystemStatus", 960, "System &Status"},
        {"pOLDetails", 958, "System &Details"},
        {"pOLWSDets", 959, "&Accessory Details"},
        {"pOLPreset", 961, "&Online Scenes"},
        {"pOLEvents", 962, "Today's &Events"},
        {"pOLSupSeq", 963, "Online Super Se&quence"},
        {"pOLLdSched", 0, "Online &Power Panels"},
        {"pAfterHours", 1066, "After &Hours Mode "},
        {"pOlLocation", 940, "&Location"},
        {"h7", 0, "-"},
        {"pTerminal", 964, "Te&rminal"},
    };
    for (const auto& li : linkItems) {
        const QString caption = li.id ? RS(li.id, li.caption) : QString::fromUtf8(li.caption);
        AddItem(program, QLatin1String(li.name), caption)->setVisible(QLatin1String(li.name) == QLatin1String("pOlLocation"));
    }

    // Window: its items, then the list of open child windows.
    QMenu* window = AddMenu(menuBar_, nullptr, QStringLiteral("mnuWindow"), RS(965, "&Window"));
    AddItem(window, QStringLiteral("wTile"), RS(966, "&Tile"));
    AddItem(window, QStringLiteral("wCascade"), RS(967, "&Cascade"));
    connect(window, &QMenu::aboutToShow, this, &mdiStart::RebuildWindowList);
    // The keys that move between the child windows, as on the desktop: Ctrl+Tab or Ctrl+F6 to the
    // next child of the window list, with Shift to the one before. They are no items of the Window
    // menu; each child's own window menu offers Next beside its Close (FitChildWindowMenu).
    AddChildKey(QStringLiteral("keyNextChild"), QStringLiteral("N&ext"),
                {QKeySequence(Qt::CTRL | Qt::Key_F6), QKeySequence(Qt::CTRL | Qt::Key_Tab)}, [this] { ActivateChild(1); });
    AddChildKey(QStringLiteral("keyPreviousChild"), QStringLiteral("Pre&vious"),
                {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F6), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab),
                 QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab)},
                [this] { ActivateChild(-1); });

    // Help
    QMenu* helpMenu = AddMenu(menuBar_, nullptr, QStringLiteral("mnuHelp"), RS(968, "&Help"));
    AddItem(helpMenu, QStringLiteral("hContents"), RS(969, "&Contents"), QStringLiteral("F1"));
    AddItem(helpMenu, QStringLiteral("hSearch"), RS(970, "&Search for Help On..."));
    AddItem(helpMenu, QStringLiteral("hSupport"), RS(971, "&Obtaining Technical Support"));
    AddItem(helpMenu, QStringLiteral("h5"), QStringLiteral("-"));
    AddItem(helpMenu, QStringLiteral("hCommands"), RS(972, "&QTV-KPX Command Set"))->setVisible(false);
    AddItem(helpMenu, QStringLiteral("hAbout"), RS(973, "&About TAVINOR"));

    // ---- What each item runs ----
    auto on = [this](const char* item, std::function<void()> f) { commands_.insert(QLatin1String(item), std::move(f)); };
    on("fNew", [] { fNew_Click(); });
    on("fOpen", [] { fOpen_Click(); });
    on("fSave", [] { fSave_Click(); });
    on("fSaveAs", [] { fSaveAs_Click(); });
    on("fiKHR", [] { fImport_Click(); });
    on("fcConvert_0", [] { fcConvert_Click(0); });
    on("fcConvert_1", [] { fcConvert_Click(1); });
    on("fExit", [] { fExit_Click(); });
    on("fPrintSetup", [this] { fPrintSetup_Click(); });
    on("fMonitorMode_0", [this] { fMonitorMode_Click(0); });
    on("fMonitorMode_1", [this] { fMonitorMode_Click(1); });
    for (int i = 0; i < 4; ++i) {
        commands_.insert(QStringLiteral("eEdit_%1").arg(i), [this, i] { eEdit_Click(i); });
    }
    for (int i = 0; i < 5; ++i) {
        commands_.insert(QStringLiteral("pPop_%1").arg(i), [this, i] { pPop_Click(i); });
    }
    on("eUndo", [this] { eUndo_Click(); });
    for (int i = 1; i <= 4; ++i) commands_.insert(QStringLiteral("psCOM_%1").arg(i), [this, i] { psCOM_Click(i); });
    on("psOtherCom", [] { ::psOtherCom_Click(); });
    on("psTelnet", [] { ::psTelnet_Click(); });
    on("sProgram", [this] { sProgram_Click(); });
    on("pOLSupSeq", [this] { pOLSupSeq_Click(); });
    on("pTerminal", [this] { pTerminal_Click(); });
    on("wTile", [this] { TileSideBySide(); });
    on("wCascade", [this] { CascadeChildren(); });
    on("hContents", [this] { hContents_Click(); });
    on("hSearch", [] { ShowHelpSearch(); });
    on("hSupport", [] { ShowHelpContext(1040); });
    on("hAbout", [this] { hAbout_Click(); });

    // The items that show a form, with the common steps they take (T timer off first, H hourglass,
    // O online database, D data sources, C centre, S show, P pointer back, B balloon off; m modal).
    const struct {
        const char* item;
        const char* form;
        const char* steps;
    } formCommands[] = {
        {"fPrint", "frmPrint", "TCSm"},
        {"vProjInfo", "frmProjInfo", "HDCSPB"},
        {"vPreferences", "frmPreferences", "CSB"},
        {"vLocation", "frmLocation", "HCSPB"},
        {"sAddRemotes", "frmRemotes1", "HDCSPB"},
        {"sProgramDim", "frmLoadSchedule", "HDCSPB"},
        {"tSchedules", "frmSchSetup", "HDCSPB"},
        {"tCalendar", "frmYearView", "HCYSPB"},
        {"tSuperSEQ", "frmSSQ", "HDCSPB"},
        {"tWallstation", "WSControl", "CSB"},
        {"tWeekmap", "frmWeekmap", "CSB"},
        {"tAfterHours", "frmT24Data", "CSB"},
        {"pSetTime", "frmSetTime", "CSm"},
        {"pSystemStatus", "frmSystemStatus", "RCS"},
        {"pOLDetails", "frmOLDetails", "CS"},
        {"pOLWSDets", "frmOLWSDets", "HOCSP"},
        {"pOLPreset", "frmOLPresets", "HODCYRSP"},
        {"pOLEvents", "frmOLEvents", "HODCSP"},
        {"pOLLdSched", "frmOLLoadSchedule", "HODCSP"},
        {"pAfterHours", "frmOLT24Data", "CSB"},
        {"pOlLocation", "frmOlLocation", "CSB"},
        {"pEstablish", "frmEstComm", "HCSmP"},
        {"pTransfer", "Compil", "CSm"},
        {"pDecompile", "DeCompil", "CSm"},
    };
    for (const auto& fc : formCommands) {
        const QString item = QLatin1String(fc.item), form = QLatin1String(fc.form), steps = QLatin1String(fc.steps);
        commandForms_.insert(item, {form});
        commands_.insert(item, [this, item, form, steps] { OpenFormCommand(item, form, steps); });
    }
    // The link commands (the device link carries them; the table above names their forms).
    on("pEstablish", [] { ::pEstablish_Click(); });
    on("pTransfer", [] { ::pTransfer_Click(); });
    on("pDecompile", [] { ::pDecompile_Click(); });
    on("sAddUnits", [this] {
        const QString form = gProjectType == 1 ? QStringLiteral("frmMains") : QStringLiteral("frmSystem");
        OpenFormCommand(QStringLiteral("sAddUnits"), form, QStringLiteral("HDCSPB"));
    });
    commandForms_.insert(QStringLiteral("sAddUnits"), {QStringLiteral("frmMains"), QStringLiteral("frmSystem")});
    commandForms_.insert(QStringLiteral("sProgram"), {QStringLiteral("frmKRVN")});
    commandForms_.insert(QStringLiteral("pOLSupSeq"), {QStringLiteral("frmOLSupSeq")});
    commandForms_.insert(QStringLiteral("pTerminal"), {QStringLiteral("frmTerm")});
    commandForms_.insert(QStringLiteral("hAbout"), {QStringLiteral("frmAbout")});
}

QToolButton* mdiStart::AddButton(QWidget* parent, bool online, int index, const QString& icon, int left, int top,
                                 int width, int height, const QString& caption, int tag) {
    auto* b = caption.isEmpty() ? new QToolButton(parent) : new CaptionButton(parent);
    const QString name = QStringLiteral("%1_%2").arg(online ? QStringLiteral("olButtonBar") : QStringLiteral("ButtonBar")).arg(index);
    Register(name, b);
    b->setIcon(ToolIcon(icon));
    b->setAutoRaise(false);
    b->setFocusPolicy(Qt::NoFocus);
    if (caption.isEmpty()) {
        b->setIconSize(QSize(20, 20));
        b->setToolButtonStyle(Qt::ToolButtonIconOnly);
    } else {
        b->setText(caption);
        b->setIconSize(QSize(20, 20));
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        QFont f = b->font();
        f.setPointSizeF(7);
        b->setFont(f);
    }
    PlaceStartControl(b, left, top, width, height);
    b->setMouseTracking(true);
    b->installEventFilter(this);
    buttonCommand_.insert(name, tag >= 0 ? tag : index);
    connect(b, &QToolButton::clicked, this, [this, online, index] {
        if (online) olButtonBar_Click(index);
        else ButtonBar_Click(index);
    });
    return b;
}

void mdiStart::BuildToolbars() {
    auto makeBar = [this](const QString& name, int height) {
        auto* bar = new QFrame(this);
        Register(name, bar);
        bar->setFixedHeight(TwipsToPixels(height));
        bar->setAutoFillBackground(true);
        QPalette pal = bar->palette();
        pal.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0));
        bar->setPalette(pal);
        bar->setMouseTracking(true);
        bar->installEventFilter(this);
        bar->hide();
        return bar;
    };
    const int small = 360, top = 30;

    // Small edit toolbar.
    QFrame* tb1 = makeBar(QStringLiteral("toolbar_1"), kSmallToolbarHeight);
    const struct {
        int index, left;
        const char* icon;
    } smallEdit[] = {{27, 100, "new"},       {0, 465, "open"},     {1, 825, "save"},      {2, 1185, "print"},
                     {3, 1800, "units"},     {4, 2160, "accessories"}, {5, 2520, "program"}, {6, 2880, "panel"},
                     {7, 3465, "schedule"},  {8, 3825, "calendar"}, {9, 4185, "supseq"},   {26, 4545, "wallstation"},
                     {10, 4905, "weekmap"},  {11, 5265, "location"}, {12, 0, "exit"}};
    for (const auto& b : smallEdit) AddButton(tb1, false, b.index, QLatin1String(b.icon), b.left, top, small, small);
    auto* ov0 = new DisabledOverlay(tb1);
    Register(QStringLiteral("imgDisabledButtons_0"), ov0);
    PlaceStartControl(ov0, 810, 0, 4845, 465);

    // Big edit toolbar: the file block, the set-up and time-clock block, and Exit.
    QFrame* tb2 = makeBar(QStringLiteral("toolbar_2"), kBigToolbarHeight);
    // The file block shows its four buttons in one row, so Save and Print are never behind its scroll
    // bar; the set-up block follows it at the same distance as in the two-row design.
    auto* picture2 = new QFrame(tb2);
    Register(QStringLiteral("Picture2"), picture2);
    PlaceStartControl(picture2, 70, 30, kFileBlockWidth, 750);
    auto* container1 = new QFrame(picture2);
    Register(QStringLiteral("picButtonContainer_1"), container1);
    PlaceStartControl(container1, 0, 0, kFileBlockWidth, 1530);
    auto* scroll1 = new QScrollBar(Qt::Vertical, picture2);
    Register(QStringLiteral("VScroll1_1"), scroll1);
    PlaceStartControl(scroll1, kFileBlockWidth - 330, 0, 330, 700);
    auto* picture1 = new QFrame(tb2);
    Register(QStringLiteral("Picture1"), picture1);
    PlaceStartControl(picture1, kSetupBlockLeft, 30, 5565, 750);
    auto* container0 = new QFrame(picture1);
    Register(QStringLiteral("picButtonContainer_0"), container0);
    PlaceStartControl(container0, 90, 0, 5085, 1530);
    auto* scroll0 = new QScrollBar(Qt::Vertical, picture1);
    Register(QStringLiteral("VScroll1_0"), scroll0);
    PlaceStartControl(scroll0, 5160, 0, 330, 700);
    for (int i = 0; i < 2; ++i) {
        QScrollBar* s = i == 0 ? scroll0 : scroll1;
        s->setRange(0, 750);
        s->setSingleStep(750);
        s->setPageStep(750);
        connect(s, &QScrollBar::valueChanged, this, [this, i] { VScroll1_Change(i); });
    }
    scroll1->hide();
    const struct {
        int index;
        bool setupBlock;
        int left, top;
        int captionId;
        const char* caption;
        int tag;
        const char* icon;
    } bigEdit[] = {
        {28, false, 0, 0, 0, "New", 27, "new"},
        {25, false, 750, 0, 974, "Open", 0, "open"},
        {24, false, 1500, 0, 975, "Save", 1, "save"},
        {14, false, 2250, 0, 976, "Print", 2, "print"},
        {23, true, 0, 0, 977, "Control Units", 3, "units"},
        {17, true, 1005, 0, 978, "Accessories", 4, "accessories"},
        {16, true, 2010, 0, 979, "Program", 5, "program"},
        {15, true, 3015, 0, 980, "Power Panel", 6, "panel"},
        {22, true, 15, 750, 981, "Schedule", 7, "schedule"},
        {21, true, 1005, 750, 982, "Calendar", 8, "calendar"},
        {19, true, 2010, 750, 983, "Super Seq..", 9, "supseq"},
        {18, true, 3015, 750, 984, "Define", 10, "weekmap"},
        {20, true, 4005, 750, 985, "Location", 11, "location"},
    };
    for (const auto& b : bigEdit) {
        const QString caption = b.captionId ? RS(b.captionId, b.caption) : QString::fromUtf8(b.caption);
        AddButton(b.setupBlock ? container0 : container1, false, b.index, QLatin1String(b.icon), b.left, b.top,
                  b.setupBlock ? 1005 : 750, 705, caption, b.tag);
    }
    AddButton(tb2, false, 13, QStringLiteral("exit"), 0, 30, 750, 705, RS(986, "Exit"), 12);
    auto* ov1 = new DisabledOverlay(tb2);
    Register(QStringLiteral("imgDisabledButtons_1"), ov1);
    PlaceStartControl(ov1, kSetupBlockLeft - 60, 20, 5800, 750);

    // Small online toolbar.
    QFrame* ol1 = makeBar(QStringLiteral("oltoolbar_1"), kSmallToolbarHeight);
    const struct {
        int index, left;
        const char* icon;
    } smallOnline[] = {{0, 100, "clock"},     {1, 715, "status"},    {2, 1075, "details"},
                       {3, 1435, "accdetails"}, {4, 1795, "scenes"},  {5, 2155, "events"},
                       {6, 2515, "olsupseq"}, {7, 2875, "olpanels"}, {8, 3490, "terminal"}, {12, 0, "exit"}};
    for (const auto& b : smallOnline) AddButton(ol1, true, b.index, QLatin1String(b.icon), b.left, top, small, small);
    auto* olov1 = new DisabledOverlay(ol1);
    Register(QStringLiteral("imgDisabledolButtons_1"), olov1);
    PlaceStartControl(olov1, 60, 0, 3825, 450);

    // Big online toolbar.
    QFrame* ol2 = makeBar(QStringLiteral("oltoolbar_2"), kBigToolbarHeight);
    const struct {
        int index, left, width;
        const char* caption;
        int tag;
        const char* icon;
    } bigOnline[] = {{17, 60, 750, "Time/Date", 0, "clock"},
                     {11, 850, 1005, "System Status", 1, "status"},
                     {9, 1845, 1005, "System Details", 2, "details"},
                     {14, 2835, 1005, "Acc. Details", 3, "accdetails"},
                     {15, 3825, 1005, "Online Scenes", 4, "scenes"},
                     {10, 4815, 1005, "Today's Events", 5, "events"},
                     {13, 5805, 1005, "Online Sup Seq", 6, "olsupseq"},
                     {16, 6795, 1005, "Online Panels", 7, "olpanels"},
                     {19, 7860, 750, "Terminal", 8, "terminal"},
                     {20, 0, 750, "Exit", 12, "exit"}};
    for (const auto& b : bigOnline)
        AddButton(ol2, true, b.index, QLatin1String(b.icon), b.left, top, b.width, 705, QString::fromUtf8(b.caption), b.tag);
    auto* olov2 = new DisabledOverlay(ol2);
    Register(QStringLiteral("imgDisabledolButtons_2"), olov2);
    PlaceStartControl(olov2, 0, 20, 8610, 810);

    // The strip below the small toolbars with the hint balloon.
    pnlDesktop_ = new QFrame(this);
    Register(QStringLiteral("pnlDesktop"), pnlDesktop_);
    pnlDesktop_->setFixedHeight(TwipsToPixels(kDesktopStripHeight));
    pnlDesktop_->setAutoFillBackground(true);
    pnlDesktop_->hide();
    pnlBalloon_ = new QLabel(pnlDesktop_);
    Register(QStringLiteral("pnlBalloon"), pnlBalloon_);
    pnlBalloon_->setAutoFillBackground(true);
    pnlBalloon_->setFrameShape(QFrame::Box);
    QPalette bp = pnlBalloon_->palette();
    bp.setColor(QPalette::Window, QColor(255, 255, 225));
    bp.setColor(QPalette::WindowText, Qt::black);
    pnlBalloon_->setPalette(bp);
    pnlBalloon_->setContentsMargins(3, 0, 3, 0);
    PlaceStartControl(pnlBalloon_, 0, 0, 540, 240);
    pnlBalloon_->hide();
}

void mdiStart::BuildStatusBar() {
    pnlStatus1_ = new QFrame(this);
    Register(QStringLiteral("pnlStatus1"), pnlStatus1_);
    pnlStatus1_->setFixedHeight(TwipsToPixels(kStatusBarHeight));
    pnlStatus1_->setFrameShape(QFrame::NoFrame);
    pnlStatus1_->setAutoFillBackground(true);
    auto panel = [this](const QString& name, int width) {
        auto* l = new QLabel(pnlStatus1_);
        Register(name, l);
        l->setFrameShape(QFrame::Panel);
        l->setFrameShadow(QFrame::Sunken);
        l->setContentsMargins(4, 0, 4, 0);
        PlaceStartControl(l, 30, 30, width, kStatusPanelHeight);
        return l;
    };
    panel(QStringLiteral("pnlStatus"), 6000);
    panel(QStringLiteral("pnlModel"), kModelWidth)->hide();
    panel(QStringLiteral("pnlTime"), kTimeWidth)->setAlignment(Qt::AlignCenter);
    panel(QStringLiteral("pnlDate"), kDateWidth)->setAlignment(Qt::AlignCenter);
    Control(QStringLiteral("pnlTime"))->hide();
    Control(QStringLiteral("pnlDate"))->hide();
}

// ---- Load, close request, Unload ---------------------------------------------------------------

void mdiStart::Form_Load() {
    gMain = this;
    // The rest of the program reaches this window through the seams from now on.
    InstallSeams();
    forms::Forms::SetMdiArea(mdiArea_);
    ui::SetPromptParent(this);

    // 1. Background colour from the settings.
    SetBackColor(DesktopColor);
    // 2.
    gTerminalOpen = 0;
    gDeviceClockUnset = 0;
    gSaved = -1;
    gLinkConnected = 0;
    mLastHintButton = -1;
    // 3.
    gWorkspace = &jet::Workspace::Default();
    // 4. The glyph and level tables every editor reads.
    InitSegment7();
    InitLevelTable();
    // 5. The toolbar of the mode in the chosen size.
    for (const char* n : {"toolbar_1", "toolbar_2", "oltoolbar_1", "oltoolbar_2"}) Control(QLatin1String(n))->hide();
    if (ButtonSize == 1 || ButtonSize == 2) {
        Control(QStringLiteral("toolbar_%1").arg(ButtonSize))->setVisible(gOnline != -1);
        Control(QStringLiteral("oltoolbar_%1").arg(ButtonSize))->setVisible(gOnline != 0);
    }
    // 6.
    SetPsComTelnetCaption();
    // 7. The Exit buttons at the right edge of the screen (of the window while it is narrower).
    PlaceExitButtons();
    // 8. Overlay heights.
    Control(QStringLiteral("imgDisabledButtons_0"))->setFixedHeight(Control(QStringLiteral("toolbar_1"))->height());
    Control(QStringLiteral("imgDisabledButtons_1"))->setFixedHeight(Control(QStringLiteral("toolbar_2"))->height());
    Control(QStringLiteral("imgDisabledolButtons_1"))->setFixedHeight(Control(QStringLiteral("oltoolbar_1"))->height());
    Control(QStringLiteral("imgDisabledolButtons_2"))->setFixedHeight(Control(QStringLiteral("oltoolbar_2"))->height());
    // 9.
    LayoutBigEditToolbar(events::ScreenWidthTwips());
    // 10. Caption by mode.
    SetCaption(gOnline != 0 ? gAppTitle + QStringLiteral(" ") + RS(771, "[Monitor Mode]") : gAppTitle);
    // 11, 12: the captions were set from the string table when the controls were made.
    // 13.
    gCommLogEnabled = 0;
    gLinkDropped = 0;
    gLinkBusy = 0;
    // 14. Help belongs to the main window from now on.
    InitHelp(this);
    InstallDialogHelpKey();
    ApplyCommandAvailability();
    LayoutStatusBar();
    FitMinimumSize();
}

namespace {
const char* const kExitButtons[] = {"ButtonBar_12", "ButtonBar_13", "olButtonBar_12", "olButtonBar_20"};
bool IsExitButton(const QObject* o) {
    for (const char* n : kExitButtons)
        if (o->objectName() == QLatin1String(n)) return true;
    return false;
}
}  // namespace

void mdiStart::PlaceExitButtons() {
    const int gap = TwipsToPixels(kExitGap);
    for (const char* n : kExitButtons) {
        QWidget* b = Control(QLatin1String(n));
        QWidget* bar = b->parentWidget();
        // The screen's right edge, or the window's while it is narrower; never over the other buttons.
        int right = TwipsToPixels(events::ScreenWidthTwips()) - gap;
        if (bar->isVisible()) right = std::min(right, bar->width() - gap);
        right = std::max(right, ToolbarContentRight(bar) + gap + b->width());
        b->move(right - b->width(), b->y());
    }
}

int mdiStart::ToolbarContentRight(QWidget* bar) const {
    int right = 0;
    for (QToolButton* b : bar->findChildren<QToolButton*>())
        if (!IsExitButton(b) && !b->isHidden()) right = std::max(right, b->mapTo(bar, QPoint(b->width(), 0)).x());
    // The blocks holding them (and their overlays) too: the Exit button never stands on a block's
    // empty end.
    for (QObject* o : bar->children()) {
        auto* w = qobject_cast<QWidget*>(o);
        if (w && !w->isHidden() && !IsExitButton(w)) right = std::max(right, w->geometry().right() + 1);
    }
    return right;
}

int mdiStart::MinimumWidthNeeded() const {
    // Every toolbar shown with all its buttons and its Exit button.
    int need = 0;
    for (const char* n : {"toolbar_1", "toolbar_2", "oltoolbar_1", "oltoolbar_2"}) {
        QWidget* bar = Control(QLatin1String(n));
        if (bar->isHidden()) continue;
        int exit = 0;
        for (QToolButton* b : bar->findChildren<QToolButton*>())
            if (IsExitButton(b)) exit = b->width();
        need = std::max(need, ToolbarContentRight(bar) + exit + TwipsToPixels(2 * kExitGap));
    }
    // The status bar's panels of fixed width, with room left for the message panel.
    int panels = TwipsToPixels(2000);
    for (const char* n : {"pnlModel", "pnlTime", "pnlDate"}) panels += Control(QLatin1String(n))->width() + 4;
    return std::max(need, panels);
}

void mdiStart::FitMinimumSize() {
    const int need = MinimumWidthNeeded();
    if (minimumWidth() != need) setMinimumWidth(need);
}

void mdiStart::LayoutBigEditToolbar(int screenWidthTwips) {
    QWidget* container = Control(QStringLiteral("picButtonContainer_0"));
    QWidget* ov0 = Control(QStringLiteral("imgDisabledButtons_0"));
    QWidget* ov1 = Control(QStringLiteral("imgDisabledButtons_1"));
    QWidget* picture1 = Control(QStringLiteral("Picture1"));
    const int secondRow[] = {22, 21, 19, 18, 20};
    auto setWidth = [](QWidget* w, int twips) { w->resize(TwipsToPixels(twips), w->height()); };
    if (screenWidthTwips >= 12500) {
        for (QWidget* w : {container, ov0, ov1, picture1}) setWidth(w, 10000);
        Control(QStringLiteral("VScroll1_0"))->hide();
        for (int k = 0; k < 5; ++k)
            Control(QStringLiteral("ButtonBar_%1").arg(secondRow[k]))->move(TwipsToPixels(4020 + 80 + 1005 * k), 0);
    } else {
        setWidth(container, 5085);
        setWidth(ov0, 5685);
        setWidth(picture1, 5565);
        Control(QStringLiteral("VScroll1_0"))->show();
        for (int k = 0; k < 5; ++k)
            Control(QStringLiteral("ButtonBar_%1").arg(secondRow[k]))->move(TwipsToPixels(1005 * k), TwipsToPixels(750));
    }
    FitMinimumSize();
}

void mdiStart::Form_QueryUnload(int& cancel, int unloadMode) {
    if (unloadMode != forms::vbFormControlMenu) return;
    // The close box runs the Exit command; its save question may cancel it.
    inCloseRequest_ = true;
    exitConfirmed_ = false;
    fExit_Click();
    inCloseRequest_ = false;
    if (!exitConfirmed_) cancel = 1;
}

void mdiStart::InstallSeams() {
    MainWindowServices services;
    services.window = this;
    services.caption = [this] { return Caption(); };
    services.setCaption = [this](const QString& caption) { SetCaption(caption); };
    services.layoutStatusBar = [this] { LayoutStatusBar(); };
    services.bars = [this] { return Bars(); };
    services.backColor = [this] { return BackColor(); };
    services.unload = [this] {
        // Inside the close box's request the Exit command only confirms; the request then unloads.
        if (InCloseRequest()) {
            ConfirmExit();
            return;
        }
        forms::Forms::Unload(this, forms::vbFormCode);
    };
    InstallMainWindowServices(std::move(services));
    InstallShowMenus([](int editMenus, int onlineMenus, int forceOnline, int forcedVisible) {
        // A main window unloaded since is loaded again, as at the first call.
        if (mdiStart* main = mdiStart::Get())
            main->ApplyMenuState(ComputeMenuState(CurrentMenuInputs(editMenus, onlineMenus, forceOnline, forcedVisible)));
    });
}

void mdiStart::Form_Unload(int& cancel) {
    (void)cancel;
    if (unloaded_) return;
    unloaded_ = true;
    SavePreferences();
    HelpQuit();
    if (commRS232_->isOpen() || winsock1_->state() == QAbstractSocket::ConnectedState) CloseComm(commRS232_);
    EndProgram();
}

// ---- Menu state --------------------------------------------------------------------------------

void mdiStart::ApplyMenuState(const MenuState& state) {
    for (auto it = state.controls.cbegin(); it != state.controls.cend(); ++it) {
        QObject* o = controls_.value(it.key());
        if (!o) continue;
        if (auto* a = qobject_cast<QAction*>(o)) {
            if (it->visible) a->setVisible(*it->visible);
            if (it->enabled) a->setEnabled(*it->enabled);
        } else if (auto* w = qobject_cast<QWidget*>(o)) {
            if (it->visible) w->setVisible(*it->visible);
            if (it->enabled) w->setEnabled(*it->enabled);
        }
    }
    // The file block shows all its buttons in one row: its scroll bar would only cover Print.
    Control(QStringLiteral("VScroll1_1"))->hide();
    if (state.status != StatusLayout::Unchanged) statusLayout_ = state.status;
    LayoutStatusBar();
    if (state.status == StatusLayout::MonitorForced) statusLayout_ = StatusLayout::Monitor;
    ApplyCommandAvailability();
    FitMinimumSize();
    PlaceExitButtons();
}

bool mdiStart::CommandAvailable(const QString& item) const {
    // Converting between the project kinds comes with the project code's conversion.
    if (item.startsWith(QLatin1String("fcConvert"))) return commands_.contains(item);
    auto it = commandForms_.find(item);
    if (it == commandForms_.end()) return true;
    for (const QString& form : *it)
        if (forms::Forms::IsRegistered(form)) return true;
    return false;
}

void mdiStart::ApplyCommandAvailability() {
    QStringList items = commandForms_.keys();
    items << QStringLiteral("fcConvert_0") << QStringLiteral("fcConvert_1");
    for (const QString& item : items)
        if (!CommandAvailable(item)) Item(item)->setEnabled(false);
    // Toolbar buttons of commands this build lacks.
    static const QHash<int, QString> editCommands = {
        {2, QStringLiteral("fPrint")},      {3, QStringLiteral("sAddUnits")},   {4, QStringLiteral("sAddRemotes")},
        {5, QStringLiteral("sProgram")},    {6, QStringLiteral("sProgramDim")}, {7, QStringLiteral("tSchedules")},
        {8, QStringLiteral("tCalendar")},   {9, QStringLiteral("tSuperSEQ")},   {10, QStringLiteral("tWeekmap")},
        {11, QStringLiteral("vLocation")},  {26, QStringLiteral("tWallstation")}};
    static const QHash<int, QString> onlineCommands = {
        {0, QStringLiteral("pSetTime")},   {1, QStringLiteral("pSystemStatus")}, {2, QStringLiteral("pOLDetails")},
        {3, QStringLiteral("pOLWSDets")},  {4, QStringLiteral("pOLPreset")},     {5, QStringLiteral("pOLEvents")},
        {6, QStringLiteral("pOLSupSeq")},  {7, QStringLiteral("pOLLdSched")},    {8, QStringLiteral("pTerminal")}};
    for (auto it = buttonCommand_.cbegin(); it != buttonCommand_.cend(); ++it) {
        const bool online = it.key().startsWith(QLatin1String("ol"));
        const QString command = (online ? onlineCommands : editCommands).value(it.value());
        if (auto* w = Control(it.key())) w->setEnabled(command.isEmpty() || CommandAvailable(command));
    }
}

void mdiStart::LayoutStatusBar() {
    QWidget* status = Control(QStringLiteral("pnlStatus"));
    QWidget* model = Control(QStringLiteral("pnlModel"));
    QWidget* time = Control(QStringLiteral("pnlTime"));
    QWidget* date = Control(QStringLiteral("pnlDate"));
    // The panels right of the message are as wide as the longest text they were given.
    for (QWidget* panel : {model, time, date}) {
        auto* label = qobject_cast<QLabel*>(panel);
        const QMargins m = label->contentsMargins();
        const int need = label->fontMetrics().horizontalAdvance(label->text()) + m.left() + m.right() + 4;
        if (need > label->width()) label->resize(need, label->height());
    }
    const int w = TwipsOf(pnlStatus1_->width());
    auto width = [](QWidget* x) { return TwipsOf(x->width()); };
    auto setWidth = [](QWidget* x, int twips) { x->resize(TwipsToPixels(std::max(0, twips)), x->height()); };
    auto setLeft = [](QWidget* x, int twips) { x->move(TwipsToPixels(twips), x->y()); };
    if (statusLayout_ == StatusLayout::Edit && (!time->isHidden() || !date->isHidden())) {
        // A link opened in edit mode shows its port and state at the right, as in monitor mode.
        setWidth(status, w - width(time) - width(date) - (model->isHidden() ? 0 : width(model) + 60) - 180);
        setLeft(date, w - width(date) - 60);
        setLeft(time, TwipsOf(date->x()) - width(time) - 60);
        if (!model->isHidden()) setLeft(model, TwipsOf(time->x()) - width(model) - 60);
    } else if (statusLayout_ == StatusLayout::Edit) {
        setWidth(status, w - 60);
    } else if (statusLayout_ == StatusLayout::Monitor || statusLayout_ == StatusLayout::MonitorForced) {
        setWidth(status, w - width(time) - width(date) - width(model) - 240);
        setLeft(date, w - width(date) - 60);
        setLeft(time, TwipsOf(date->x()) - width(time) - 60);
        if (statusLayout_ == StatusLayout::MonitorForced || !model->isHidden())
            setLeft(model, TwipsOf(time->x()) - width(model) - 60);
    }
}

void mdiStart::resizeEvent(QResizeEvent* event) {
    forms::Form::resizeEvent(event);
    if (pnlStatus1_) LayoutStatusBar();
    // The toolbars take their new width with the layout; the Exit buttons follow it.
    QTimer::singleShot(0, this, [self = QPointer<mdiStart>(this)] {
        if (self) self->PlaceExitButtons();
    });
}

void mdiStart::SetPsComTelnetCaption() { ::SetPsComTelnetCaption(); }

long mdiStart::BackColor() const { return backColor_; }

void mdiStart::SetBackColor(long color) {
    backColor_ = color;
    const QColor c = ColorFromVb(color);
    if (mdiArea_) mdiArea_->setBackground(c);
    if (pnlDesktop_) {
        QPalette pal = pnlDesktop_->palette();
        pal.setColor(QPalette::Window, c);
        pnlDesktop_->setPalette(pal);
    }
}

BarHeights mdiStart::Bars() const {
    BarHeights b;
    auto h = [this](const char* n) { return TwipsOf(Control(QLatin1String(n))->height()); };
    auto shown = [this](const char* n) { return !Control(QLatin1String(n))->isHidden(); };
    b.toolbar1 = shown("toolbar_1");
    b.toolbar2 = shown("toolbar_2");
    b.oltoolbar1 = shown("oltoolbar_1");
    b.oltoolbar2 = shown("oltoolbar_2");
    b.toolbar1Height = h("toolbar_1");
    b.toolbar2Height = h("toolbar_2");
    b.oltoolbar1Height = h("oltoolbar_1");
    b.oltoolbar2Height = h("oltoolbar_2");
    b.pnlDesktop = h("pnlDesktop");
    b.pnlStatus = h("pnlStatus");
    return b;
}

void mdiStart::SetStatusTexts(const QString& status, const QString& model) {
    qobject_cast<QLabel*>(Control(QStringLiteral("pnlStatus")))->setText(status);
    qobject_cast<QLabel*>(Control(QStringLiteral("pnlModel")))->setText(model);
}

void mdiStart::RebuildWindowList() {
    QMenu* window = Menu(QStringLiteral("mnuWindow"));
    for (QAction* a : window->actions())
        if (a->property("windowListEntry").toBool()) {
            window->removeAction(a);
            a->deleteLater();
        }
    const auto subs = mdiArea_->subWindowList();
    if (subs.isEmpty()) return;
    QAction* sep = window->addSeparator();
    sep->setProperty("windowListEntry", true);
    int n = 1;
    for (QMdiSubWindow* sub : subs) {
        // The first nine are reached by their digit; a title's own ampersands are no underline.
        const QString number = n <= 9 ? QStringLiteral("&%1").arg(n) : QString::number(n);
        ++n;
        QString title = sub->windowTitle();
        title.replace(QLatin1Char('&'), QStringLiteral("&&"));
        QAction* a = window->addAction(number + QLatin1Char(' ') + title);
        a->setProperty("windowListEntry", true);
        a->setCheckable(true);
        a->setChecked(sub == mdiArea_->activeSubWindow());
        QPointer<QMdiSubWindow> target(sub);
        connect(a, &QAction::triggered, this, [this, target] {
            if (target) mdiArea_->setActiveSubWindow(target);
        });
    }
}

namespace {

// A modal window (a prompt, a dialog, a run's window) keeps the child-window keys to itself.
bool ModalWindowUp() {
    if (QApplication::activeModalWidget()) return true;
    for (forms::Form* f : forms::Forms::Loaded())
        if (f->IsShownModal()) return true;
    return false;
}

}  // namespace

void mdiStart::FitChildWindowMenu(QMdiSubWindow* sub) {
    // A child's own window menu (its title-bar icon), as on the desktop: Close with Ctrl+F4 (the
    // platform's close keys keep working beside it) and Next with Ctrl+F6. Close is the close box's
    // path: QueryUnload and Unload decide, and a child that refuses stays open.
    if (!sub || sub->property("childKeysFitted").toBool() || !sub->systemMenu()) return;
    sub->setProperty("childKeysFitted", true);
    QMenu* menu = sub->systemMenu();
    const QString closeCaption = QMdiSubWindow::tr("&Close");
    for (QAction* a : menu->actions()) {
        if (a->text() != closeCaption) continue;
        QList<QKeySequence> keys{QKeySequence(Qt::CTRL | Qt::Key_F4)};
        for (const QKeySequence& k : a->shortcuts())
            if (!keys.contains(k)) keys << k;
        a->setShortcuts(keys);
        // The keys reach the child's shortcut while the main window is still the active one, which it
        // is until the window manager has activated a modal window just shown: the modal window keeps
        // them, as it keeps Next.
        QObject::disconnect(a, &QAction::triggered, sub, nullptr);
        connect(a, &QAction::triggered, sub, [sub] {
            if (!ModalWindowUp()) sub->close();
        });
    }
    menu->addAction(Item(QStringLiteral("keyNextChild")));
}

void mdiStart::ActivateChild(int step) {
    if (ModalWindowUp()) return;
    // The visible children in the order of the window list, round in a ring. Activating one runs
    // its Activate (and the Deactivate of the one before) as a click on its title bar does.
    QList<QMdiSubWindow*> ring;
    for (QMdiSubWindow* sub : mdiArea_->subWindowList(QMdiArea::CreationOrder))
        if (sub->isVisible()) ring << sub;
    if (ring.isEmpty()) return;
    const int n = static_cast<int>(ring.size());
    const int at = static_cast<int>(ring.indexOf(mdiArea_->currentSubWindow()));
    const int next = at < 0 ? (step > 0 ? 0 : n - 1) : ((at + step) % n + n) % n;
    mdiArea_->setActiveSubWindow(ring.at(next));
}

// ---- Commands ----------------------------------------------------------------------------------

void mdiStart::RunCommand(const QString& item) {
    auto it = commands_.find(item);
    if (it == commands_.end()) return;
    if (!CommandAvailable(item)) return;
    auto command = *it;  // the handler may rebuild menus
    command();
}

void mdiStart::TileSideBySide() {
    // Vertical tiling: every open child the full height of the area, in columns of equal width.
    // Minimised children stay where they are. A child never goes below its minimum size (a form of
    // fixed size keeps its size): it then overlaps its neighbours, moved left as far as it needs to
    // end inside the area. Children that overlap are stacked so that none covers another's title
    // bar: each lies on top of those it overlaps and starts below their title bars. The active child
    // goes on top.
    QList<QMdiSubWindow*> subs;
    for (QMdiSubWindow* sub : mdiArea_->subWindowList())
        if (sub->isVisible() && !sub->isMinimized()) subs << sub;
    if (subs.isEmpty()) return;
    const QRect area = mdiArea_->viewport()->rect();
    const int n = static_cast<int>(subs.size());
    std::vector<std::pair<int, int>> columns;  // left and width of each child
    for (int i = 0; i < n; ++i) {
        QMdiSubWindow* sub = subs.at(i);
        if (sub->isMaximized()) sub->showNormal();
        const int left = area.width() * i / n, right = area.width() * (i + 1) / n;
        const int width = std::clamp(right - left, sub->minimumWidth(), std::max(sub->minimumWidth(), sub->maximumWidth()));
        columns.emplace_back(std::max(0, std::min(left, area.width() - width)), width);
    }
    std::vector<int> order(static_cast<size_t>(n));  // bottom to top
    for (int i = 0; i < n; ++i) order[static_cast<size_t>(i)] = i;
    if (const int active = static_cast<int>(subs.indexOf(mdiArea_->activeSubWindow())); active >= 0) {
        order.erase(std::find(order.begin(), order.end(), active));
        order.push_back(active);
    }
    std::vector<int> tops(static_cast<size_t>(n), 0);
    std::vector<int> placed;
    for (int i : order) {
        QMdiSubWindow* sub = subs.at(i);
        const auto [left, width] = columns[static_cast<size_t>(i)];
        int top = 0;
        for (int j : placed) {
            const auto [otherLeft, otherWidth] = columns[static_cast<size_t>(j)];
            if (left < otherLeft + otherWidth && otherLeft < left + width)
                top = std::max(top, tops[static_cast<size_t>(j)] + TitleBarHeight(subs.at(j)));
        }
        tops[static_cast<size_t>(i)] = top;
        placed.push_back(i);
        const int height =
            std::clamp(area.height() - top, sub->minimumHeight(), std::max(sub->minimumHeight(), sub->maximumHeight()));
        sub->setGeometry(left, top, width, height);
        sub->raise();
    }
}

void mdiStart::CascadeChildren() {
    // The children in the order they were opened, the one in use last: each one title bar below and
    // to the right of the one before, and in front of it, so that every title bar stays in view and
    // clear of the children after it, and the child in use ends on top. The area's own cascade
    // gives the sizes; every child is then at least its minimum and at most its maximum size. A child
    // that would reach past the area's right edge moves back in as far as it fits; none rises above
    // its step (a child taller than the area reaches below it, and the area scrolls).
    QMdiSubWindow* inUse = mdiArea_->activeSubWindow();
    mdiArea_->cascadeSubWindows();
    QList<QMdiSubWindow*> subs;
    for (QMdiSubWindow* sub : mdiArea_->subWindowList(QMdiArea::CreationOrder))
        if (sub->isVisible() && !sub->isMinimized() && sub != inUse) subs << sub;
    if (inUse && inUse->isVisible() && !inUse->isMinimized()) subs << inUse;
    const QRect area = mdiArea_->viewport()->rect();
    int step = 0;  // the place of the one before: its top and the step of its title bar
    for (int i = 0; i < subs.size(); ++i) {
        QMdiSubWindow* sub = subs.at(i);
        if (sub->isMaximized()) sub->showNormal();
        sub->resize(sub->size().expandedTo(sub->minimumSize()).boundedTo(sub->maximumSize()));
        if (i > 0) step += TitleBarHeight(subs.at(i - 1));
        sub->move(std::max(0, std::min(step, area.width() - sub->width())), step);
        sub->raise();
    }
    if (inUse) mdiArea_->setActiveSubWindow(inUse);
}

void mdiStart::BalloonOff() {
    timerHelp_->stop();
    pnlBalloon_->hide();
}

bool mdiStart::OpenOnlineDatabase(const QString& item) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            gOnlineDB = gWorkspace ? gWorkspace->OpenDatabase(gOnlineDBPath)
                                   : jet::Workspace::Default().OpenDatabase(gOnlineDBPath);
            return true;
        } catch (const vb::Error& e) {
            if (e.Number() == jet::errFileNotFound && attempt == 0 && CreateOnlineDatabase())
                continue;  // recreated from the template: open it again, once
            TellLink(LinkPrompt::OnlineMenuError, item + QStringLiteral("_Click - ") + QString::number(e.Number()));
            return false;
        }
    }
    return false;
}

void mdiStart::OpenFormCommand(const QString& item, const QString& formName, const QString& steps) {
    const bool online = steps.contains(QLatin1Char('O'));
    // The online-view commands report a failing step with their prefix and go on, unless the link
    // dropped while that was read: the view would open on a link that is gone.
    bool stopped = false;
    auto run = [&](auto&& step) {
        if (stopped) return;
        if (!online) {
            step();
            return;
        }
        try {
            step();
        } catch (const vb::Error& e) {
            stopped = TellLink(LinkPrompt::OnlineMenuError, item + QStringLiteral("_Click - ") + QString::number(e.Number())).Stopped();
        }
    };
    if (steps.contains(QLatin1Char('T'))) timerHelp_->stop();
    if (steps.contains(QLatin1Char('H'))) ui::SetMousePointer(ui::vbHourglass);
    if (online && !OpenOnlineDatabase(item) && gLinkDropped != 0) {
        ui::SetMousePointer(ui::vbDefault);
        return;
    }
    if (steps.contains(QLatin1Char('D'))) run([&] { SetFormDataSources(formName); });
    QPointer<forms::Form> form;
    run([&] { form = forms::Forms::Get(formName); });
    if (form && steps.contains(QLatin1Char('R')) && item == QLatin1String("pSystemStatus")) {
        // The caller starts the view's polling timer before centring it.
        if (auto* t = form->findChild<QTimer*>(QStringLiteral("Timer1"))) t->start();
    }
    if (form && steps.contains(QLatin1Char('C'))) run([&] { CenterForm(form); });
    if (steps.contains(QLatin1Char('Y'))) events::DoEvents();
    if (form && item == QLatin1String("pOLPreset")) {
        if (auto* t = form->findChild<QTimer*>(QStringLiteral("Timer1"))) t->start();
    }
    if (form && steps.contains(QLatin1Char('S'))) {
        const bool modal = steps.contains(QLatin1Char('m'));
        const bool firstShowing = form->IsMdiChild() && !form->SubWindow();
        run([&] { form->Show(modal ? forms::vbModal : forms::vbModeless); });
        // A child gets its sub-window only when first shown: place that window as centring asked.
        if (form && firstShowing && !modal && steps.contains(QLatin1Char('C'))) CenterForm(form);
    }
    if (steps.contains(QLatin1Char('P'))) ui::SetMousePointer(ui::vbDefault);
    if (steps.contains(QLatin1Char('B'))) BalloonOff();
}

void mdiStart::sProgram_Click() {
    ui::SetMousePointer(ui::vbHourglass);
    SetFormDataSources(QStringLiteral("frmKRVN"));
    forms::Form* form = forms::Forms::Get(QStringLiteral("frmKRVN"));
    if (!form) {
        ui::SetMousePointer(ui::vbDefault);
        return;
    }
    if (form->isHidden()) {
        long count = 0;
        if (auto* units = form->findChild<jet::DataControl*>(QStringLiteral("ActiveUnits"))) {
            units->Refresh();
            jet::Recordset rs = units->Recordset();
            count = rs.IsNothing() ? 0 : rs.RecordCount();
        }
        if (count == 0) {
            ui::MsgBox(QStringLiteral("There are no units in your system to program! Select \"Specify Control Units\" "
                                      "from the Set Up menu to add units to your system."),
                       ui::vbExclamation | ui::vbOKOnly, QStringLiteral("Alert"));
            ui::SetMousePointer(ui::vbDefault);
            return;
        }
        CenterForm(form);
    }
    form->Show(forms::vbModeless);
    ui::SetMousePointer(ui::vbDefault);
    BalloonOff();
}

void mdiStart::pOLSupSeq_Click() {
    ui::SetMousePointer(ui::vbHourglass);
    try {
        OpenOnlineDatabase(QStringLiteral("pOLSupSeq"));
        // A first opening loads the view, and its load reads the sequence from the device; a view
        // already loaded (hidden by Done) is shown again as it stands.
        SetFormDataSources(QStringLiteral("frmOLSupSeq"));
        if (gOLSupSeqRead != -1) {
            // The device holds no sequence: the view goes away unshown.
            forms::Forms::Unload(QStringLiteral("frmOLSupSeq"));
        } else if (QPointer<forms::Form> form = forms::Forms::Find(QStringLiteral("frmOLSupSeq"))) {
            if (auto* t = form->findChild<QTimer*>(QStringLiteral("Timer1"))) t->start();
            const bool firstShowing = form->IsMdiChild() && !form->SubWindow();
            CenterForm(form);
            form->Show(forms::vbModeless);
            // A child gets its sub-window only when first shown: place that window as centring asked.
            if (form && firstShowing) CenterForm(form);
        }
    } catch (const vb::Error& e) {
        TellLink(LinkPrompt::OnlineMenuError, QStringLiteral("pOLSupSeq_Click - ") + QString::number(e.Number()));
    }
    ui::SetMousePointer(ui::vbDefault);
}

void mdiStart::pTerminal_Click() {
    timerTime_->stop();
    timerHelp_->stop();
    if (forms::Form* term = forms::Forms::Get(QStringLiteral("frmTerm"))) term->Show(forms::vbModal);
    timerTime_->start();
    if (gLinkConnected != 0) emit clockTick();
}

void mdiStart::fPrintSetup_Click() {
    try {
        ::CMDialog1().Flags = ui::CommonDialog::cdlPDPrintSetup;
        ::CMDialog1().ShowPrinter();
    } catch (...) {
        // Every failure of the printer set-up is ignored.
    }
}

void mdiStart::fMonitorMode_Click(int index) { ::fMonitorMode_Click(index); }

void mdiStart::psCOM_Click(int index) { ::psCOM_Click(index); }

void mdiStart::hContents_Click() {
    forms::Form* active = forms::Forms::ActiveChild();
    const int id = active ? active->HelpContextID() : 0;
    if (id == 0) ShowHelpContents();
    else ShowHelpContext(id);
}

void mdiStart::hAbout_Click() {
    forms::Form* about = forms::Forms::Get(QStringLiteral("frmAbout"));
    if (!about) return;
    CenterForm(about);
    about->Show(forms::vbModal);
}

void mdiStart::eEdit_Click(int index) {
    try {
        EditMenu(index, forms::Forms::ActiveChild());
    } catch (const std::exception&) {
        BalloonOff();
        ui::MsgBox(QStringLiteral("Nothing to Edit"), ui::vbOKOnly);
        return;
    }
    BalloonOff();
}

void mdiStart::pPop_Click(int index) {
    try {
        EditMenu(index, forms::Forms::ActiveChild());
    } catch (const std::exception&) {
        ui::MsgBox(QStringLiteral("Nothing to Edit"), ui::vbOKOnly);
    }
}

void mdiStart::eUndo_Click() {
    try {
        EditUndo(forms::Forms::ActiveChild());
    } catch (const std::exception&) {
        BalloonOff();
        ui::MsgBox(QStringLiteral("Nothing to Undo"), ui::vbOKOnly);
        return;
    }
    BalloonOff();
}

// ---- Toolbars ----------------------------------------------------------------------------------

void mdiStart::EditButtonCommand(int k) {
    auto enabled = [this](const char* n) { return Item(QLatin1String(n))->isEnabled(); };
    switch (k) {
    case 0: RunCommand(QStringLiteral("fOpen")); break;
    case 1: RunCommand(QStringLiteral("fSave")); break;
    case 2: if (enabled("fPrint")) RunCommand(QStringLiteral("fPrint")); break;
    case 3: if (enabled("mnuSetUp7070")) RunCommand(QStringLiteral("sAddUnits")); break;
    case 4: if (enabled("mnuSetUp7070")) RunCommand(QStringLiteral("sAddRemotes")); break;
    case 5: if (enabled("mnuSetUp7070")) RunCommand(QStringLiteral("sProgram")); break;
    case 6: if (enabled("mnuSetUp7070")) RunCommand(QStringLiteral("sProgramDim")); break;
    case 7: if (enabled("mnuHorarium")) RunCommand(QStringLiteral("tSchedules")); break;
    case 8: if (enabled("mnuHorarium")) RunCommand(QStringLiteral("tCalendar")); break;
    case 9: if (enabled("mnuHorarium")) RunCommand(QStringLiteral("tSuperSEQ")); break;
    case 10: if (enabled("mnuHorarium")) RunCommand(QStringLiteral("tWeekmap")); break;
    case 11: if (enabled("mnuSetUp7070")) RunCommand(QStringLiteral("vLocation")); break;
    case 12: RunCommand(QStringLiteral("fExit")); break;
    case 26: if (enabled("mnuHorarium")) RunCommand(QStringLiteral("tWallstation")); break;
    case 27: RunCommand(QStringLiteral("fNew")); break;
    default: break;
    }
}

void mdiStart::OnlineButtonCommand(int k) {
    static const char* const commands[] = {"pSetTime",  "pSystemStatus", "pOLDetails", "pOLWSDets", "pOLPreset",
                                           "pOLEvents", "pOLSupSeq",     "pOLLdSched", "pTerminal"};
    if (k == 12) {
        RunCommand(QStringLiteral("fExit"));
        return;
    }
    if (k < 0 || k > 8) return;
    QWidget* overlay = Control(QStringLiteral("imgDisabledolButtons_%1").arg(ButtonSize));
    if (overlay && overlay->isHidden()) RunCommand(QLatin1String(commands[k]));
}

void mdiStart::ButtonBar_Click(int index) {
    const QString name = QStringLiteral("ButtonBar_%1").arg(index);
    QPointer<QWidget> button = Control(name);
    if (button) button->setEnabled(false);
    BalloonOff();
    static const QList<int> own = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 26, 27};
    const int k = own.contains(index) ? index : buttonCommand_.value(name, -1);
    try {
        EditButtonCommand(k);
    } catch (const std::exception&) {
        // The commands report their own failures; the button comes back in any case.
    }
    if (button) button->setEnabled(true);
    BalloonOff();
}

void mdiStart::olButtonBar_Click(int index) {
    const QString name = QStringLiteral("olButtonBar_%1").arg(index);
    QPointer<QWidget> button = Control(name);
    if (button) button->setEnabled(false);
    BalloonOff();
    const int k = (index <= 8 || index == 12) ? index : buttonCommand_.value(name, -1);
    try {
        OnlineButtonCommand(k);
    } catch (const std::exception&) {
    }
    if (button) button->setEnabled(true);
    BalloonOff();
}

void mdiStart::ButtonBar_MouseMove(int index) {
    if (ButtonSize != 1) return;
    events::DoEvents();
    if (!timerHelp_->isActive()) timerHelp_->start();
    if (index == mLastHintButton) return;
    pnlBalloon_->hide();
    pnlBalloon_->setText(QString());
    timerHelp_->stop();
    mLastHintButton = index;
    const bool setUp = Item(QStringLiteral("mnuSetUp7070"))->isEnabled();
    const bool horarium = Item(QStringLiteral("mnuHorarium"))->isEnabled();
    QString text;
    switch (index) {
    case 0: text = QStringLiteral("Open"); break;
    case 1: text = QStringLiteral("Save project"); break;
    case 2: text = QStringLiteral("Print"); break;
    case 3: if (setUp) text = QStringLiteral("Specify Control Units"); break;
    case 4: if (setUp) text = QStringLiteral("Specify Accessory Controls"); break;
    case 5: if (setUp) text = QStringLiteral("Program Control Units"); break;
    case 6: if (setUp) text = QStringLiteral("Program Power Panels"); break;
    case 7: if (setUp) text = QStringLiteral("Schedule Events"); break;
    case 8: if (setUp) text = QStringLiteral("Schedule Exceptions"); break;
    case 9: if (setUp) text = QStringLiteral("Super Sequence"); break;
    case 10: if (setUp) text = QStringLiteral("Weekday/Weekend"); break;
    case 11: if (setUp) text = QStringLiteral("Location"); break;
    case 12: text = QStringLiteral("Exit TAVINOR"); break;
    case 26: if (horarium) text = QStringLiteral("Wallstation Control"); break;
    case 27: text = QStringLiteral("New"); break;
    default: break;
    }
    pnlBalloon_->setText(text);
    pnlBalloon_->adjustSize();
    pnlBalloon_->repaint();
    events::DoEvents();
    if (QWidget* b = Control(QStringLiteral("ButtonBar_%1").arg(index))) PlaceBalloon(b);
    timerHelp_->start();
}

void mdiStart::olButtonBar_MouseMove(int index) {
    if (ButtonSize != 1) return;
    events::DoEvents();
    if (!timerHelp_->isActive()) timerHelp_->start();
    if (index == mLastHintButton) return;
    pnlBalloon_->hide();
    pnlBalloon_->setText(QString());
    timerHelp_->stop();
    mLastHintButton = index;
    static const char* const hints[] = {"Time/Date",      "System Status",  "System Details",
                                        "Acc. Details",   "Online Scenes",  "Today's Events",
                                        "Online Sup Seq", "Online Panels",  "Terminal"};
    QWidget* overlay = Control(QStringLiteral("imgDisabledolButtons_%1").arg(ButtonSize));
    QString text;
    if (index >= 0 && index <= 8 && overlay && overlay->isHidden()) text = QLatin1String(hints[index]);
    if (index == 12) text = QStringLiteral("Exit TAVINOR");
    pnlBalloon_->setText(text);
    pnlBalloon_->adjustSize();
    pnlBalloon_->repaint();
    events::DoEvents();
    if (QWidget* b = Control(QStringLiteral("olButtonBar_%1").arg(index))) PlaceBalloon(b);
    timerHelp_->start();
}

void mdiStart::PlaceBalloon(QWidget* button) {
    // Under the button; the Exit button sits at the right edge, so its hint is kept inside the strip.
    const int room = pnlDesktop_->width() - pnlBalloon_->width();
    pnlBalloon_->move(std::max(0, std::min(button->x(), room)), 0);
}

void mdiStart::Toolbar_MouseMove(int index) {
    if (index != 1) return;
    qobject_cast<QLabel*>(Control(QStringLiteral("pnlStatus")))->setText(QString());
    pnlBalloon_->hide();
}

void mdiStart::VScroll1_Change(int index) {
    auto* bar = qobject_cast<QScrollBar*>(Control(QStringLiteral("VScroll1_%1").arg(index)));
    QWidget* container = Control(QStringLiteral("picButtonContainer_%1").arg(index));
    container->move(container->x(), TwipsToPixels(-bar->value()));
}

void mdiStart::Background_MouseMove() {
    // A hint is withdrawn when the mouse reaches the background, also once its balloon is up (the
    // timer has stopped by then, and the mouse may leave the button without another move on it).
    if (!timerHelp_->isActive() && pnlBalloon_->isHidden()) return;
    pnlBalloon_->hide();
    timerHelp_->stop();
    mLastHintButton = -1;
}

void mdiStart::timerHelp_Timer() {
    if (!pnlBalloon_->text().isEmpty() && pnlBalloon_->isHidden()) {
        pnlBalloon_->show();
        pnlBalloon_->raise();
        timerHelp_->stop();
    }
}

bool mdiStart::eventFilter(QObject* watched, QEvent* event) {
    // A child window as soon as it is made ready to show (before it can take a key).
    if (event->type() == QEvent::ChildPolished && watched == mdiArea_->viewport())
        FitChildWindowMenu(qobject_cast<QMdiSubWindow*>(static_cast<QChildEvent*>(event)->child()));
    if (event->type() == QEvent::MouseMove || event->type() == QEvent::Enter) {
        const QString name = watched->objectName();
        if (watched == mdiArea_->viewport()) {
            if (event->type() == QEvent::MouseMove) Background_MouseMove();
        } else if (name.startsWith(QLatin1String("ButtonBar_"))) {
            ButtonBar_MouseMove(name.mid(10).toInt());
        } else if (name.startsWith(QLatin1String("olButtonBar_"))) {
            olButtonBar_MouseMove(name.mid(12).toInt());
        } else if (name == QLatin1String("toolbar_1") || name == QLatin1String("oltoolbar_1")) {
            if (event->type() == QEvent::MouseMove) Toolbar_MouseMove(1);
        }
    }
    return forms::Form::eventFilter(watched, event);
}

// The main window registers itself as the form "mdiStart".
static const bool mdiStartRegistered = [] {
    forms::Forms::Register(QStringLiteral("mdiStart"), [] { return new mdiStart(); });
    return true;
}();
