#include "shell/AppStart.h"

#include "link/SerialComm.h"
#include "platform/AccessibleRole.h"
#include "platform/events.h"
#include "platform/jet/jet.h"
#include "platform/resources.h"
#include "platform/ui.h"
#include "shell/Artwork.h"
#include "app/ContextIDs.h"
#include "app/GenericSupport.h"
#include "app/MainWindowServices.h"
#include "app/Globals.h"
#include "app/Preferences.h"
#include "app/ShowMenus.h"
#include "app/Strings.h"
#include "project/ProjectFiles.h"
#include "project/ProjectPaths.h"
#include "shell/mdiStart.h"
#include "link/LinkPrompts.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <utility>

using events::TwipsToPixels;

namespace {

// Smoke runs: TAVINOR_AUTOSTART=edit makes the start screen choose "Create or Edit a Project from
// File" once shown, and TAVINOR_AUTOEXIT=1 then closes the main window as its close box does, so
// the whole start-up and shut-down path runs without a user; TAVINOR_AUTOEXIT=save runs File > Save
// on the open project first.
bool AutoStartEdit() { return qEnvironmentVariable("TAVINOR_AUTOSTART") == QLatin1String("edit"); }
bool AutoExit() {
    const QString exit = qEnvironmentVariable("TAVINOR_AUTOEXIT");
    return exit == QLatin1String("1") || exit == QLatin1String("save");
}
bool AutoSave() { return qEnvironmentVariable("TAVINOR_AUTOEXIT") == QLatin1String("save"); }

QString& StartProjectPath() {
    static QString path;
    return path;
}

void CentreOnScreen(QWidget* w) {
    const QSize screen = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->size() : QSize(800, 600);
    w->move((screen.width() - w->width()) / 2, (screen.height() - w->height()) / 2);
}

}  // namespace

void SetStartProject(const QString& path) { StartProjectPath() = path; }

QString StartProject() { return StartProjectPath(); }

void Main() {
    if (forms::Form* splash = forms::Forms::Get(QStringLiteral("frmSplash"))) splash->Show(forms::vbModeless);
}

QString EstablishQuestion() {
    if (CommunicationType != 2)
        return RS(997, "Are you ready to Establish Communications at COM Port ") + QString::number(COMPort) +
               QStringLiteral("?");
    return RS(1071, "Are you ready to Establish Communications to:") + QStringLiteral("\n") + IPAddress +
           QStringLiteral(":") + prefs::NumberText(TelnetPort) + QStringLiteral("?");
}

// ---- Splash ------------------------------------------------------------------------------------

frmSplash::frmSplash() : forms::Form(QStringLiteral("frmSplash"), false) {
    setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint);
    setFixedSize(TwipsToPixels(4095), TwipsToPixels(2115));
    auto* image = new QLabel(this);
    image->setObjectName(QStringLiteral("Image1"));
    image->setPixmap(SplashPicture(width(), height()));
    image->setGeometry(rect());
    auto* name = new QLabel(QStringLiteral("Korvan TAVINOR"), this);
    name->setObjectName(QStringLiteral("Label1_0"));
    QFont f = name->font();
    f.setPointSize(20);
    f.setBold(true);
    name->setFont(f);
    name->setStyleSheet(QStringLiteral("color: #ffe08a;"));
    name->setAlignment(Qt::AlignCenter);
    name->setGeometry(0, height() / 2 - 10, width(), 40);
    lblVersion_ = new QLabel(this);
    lblVersion_->setObjectName(QStringLiteral("lblVersion"));
    lblVersion_->setStyleSheet(QStringLiteral("color: white;"));
    lblVersion_->setAlignment(Qt::AlignCenter);
    lblVersion_->setGeometry(0, height() - 30, width(), 20);
    timer1_ = new QTimer(this);
    timer1_->setObjectName(QStringLiteral("Timer1"));
    timer1_->setSingleShot(true);
    connect(timer1_, &QTimer::timeout, this, &frmSplash::Timer1_Timer);
}

void frmSplash::Form_Load() {
    CentreOnScreen(this);
    ui::SetMousePointer(ui::vbHourglass);
    gAppVersion = GetAppVersion();
    lblVersion_->setText(RS(772, "Version ") + gAppVersion);
}

void frmSplash::showEvent(QShowEvent* event) {
    forms::Form::showEvent(event);
    // Activation is not reported for every kind of window: the first showing counts as it.
    QTimer::singleShot(0, this, [this] { Form_Activate(); });
}

void frmSplash::Form_Activate() {
    if (activated_) return;
    activated_ = true;
    repaint();
    timer1_->setInterval(1000);
    timer1_->start();
}

void frmSplash::Timer1_Timer() {
    timer1_->stop();
    // The splash stays until the start screen's activation unloads it.
    if (forms::Form* start = forms::Forms::Get(QStringLiteral("AppStart"))) start->Show(forms::vbModeless);
}

// ---- Hot spots ---------------------------------------------------------------------------------

HotSpot::HotSpot(int index, QWidget* parent) : QWidget(parent), index_(index) {
    setObjectName(QStringLiteral("imgHotspot_%1").arg(index));
    setMouseTracking(true);
    setAttribute(Qt::WA_TranslucentBackground);
    setCursor(Qt::PointingHandCursor);
}

void HotSpot::SetBorderStyle(int style) {
    borderStyle_ = style;
    update();
}

void HotSpot::paintEvent(QPaintEvent*) {
    if (borderStyle_ != 1) return;
    // Follows the rounded corners of the panel in the picture below.
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(255, 215, 120), 3));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5), 12, 12);
}

void HotSpot::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit clicked(index_);
}

void HotSpot::mouseMoveEvent(QMouseEvent*) { emit hovered(index_); }

// ---- Start screen ------------------------------------------------------------------------------

AppStart::AppStart() : forms::Form(QStringLiteral("AppStart"), false) {
    setFixedSize(TwipsToPixels(9555), TwipsToPixels(7260));
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    setPalette(pal);
    setAutoFillBackground(true);
    picture1_ = new QLabel(this);
    picture1_->setObjectName(QStringLiteral("Picture1"));
    picture1_->setPixmap(StartPicture());
    picture1_->setScaledContents(true);
    // The picture fills the window: its coordinates run over the window's own width (the designed
    // box was a little wider than the window and stood out of it at both sides).
    picture1_->resize(TwipsToPixels(9555), TwipsToPixels(7260));
    picture1_->setMouseTracking(true);
    picture1_->setFocusPolicy(Qt::StrongFocus);
    // The picture holds the keys: a screen reader reads it as the button of the choice it shows.
    forms::SetAccessibleRole(picture1_, QAccessible::Button, {}, Qt::Key_Return);
    picture1_->setAccessibleDescription(QStringLiteral("Space or Tab turns to the other choice, Enter starts the one read"));
    picture1_->installEventFilter(this);
    for (int i = 0; i < 2; ++i) {
        lblStart_[i] = new QLabel(picture1_);
        lblStart_[i]->setObjectName(QStringLiteral("lblStart_%1").arg(i));
        lblStart_[i]->setAlignment(Qt::AlignCenter);
        lblStart_[i]->setWordWrap(true);
        lblStart_[i]->setStyleSheet(QStringLiteral("color: white; font-weight: bold; background: transparent;"));
        QFont f = lblStart_[i]->font();
        f.setPointSize(13);
        lblStart_[i]->setFont(f);
        lblStart_[i]->setAttribute(Qt::WA_TransparentForMouseEvents);
        hotspots_[i] = new HotSpot(i, picture1_);
        connect(hotspots_[i], &HotSpot::clicked, this, &AppStart::imgHotspot_Click);
        connect(hotspots_[i], &HotSpot::hovered, this, &AppStart::imgHotspot_MouseMove);
    }
    // The first choice is highlighted at first.
    hotspots_[0]->SetBorderStyle(1);
    installEventFilter(this);
}

void AppStart::Form_Load() {
    gResOffset = 0;
    picture1_->hide();
    InitAppPaths();
    resources::LoadStringTable(AppFile(QStringLiteral("strings.txt")));
    lblStart_[0]->setText(RS(998, "Create or Edit a Project from File"));
    lblStart_[1]->setText(RS(999, "Go Online with System"));
    NameChoice();
    LoadPreferences();
    ComputeLinkTimeouts();
    gAppTitle = RS(9, "Korvan TAVINOR");
    ui::SetAppTitle(gAppTitle);
    SetCaption(gAppTitle);
    InitHelp(this);
    CentreOnScreen(this);
}

void AppStart::showEvent(QShowEvent* event) {
    forms::Form::showEvent(event);
    QTimer::singleShot(0, this, [this] { ActivateOnce(); });
}

void AppStart::Form_Activate() { ActivateOnce(); }

void AppStart::LayoutPicture() {
    // The picture's own scale: (0, 0) to (9555, 7275) across the whole picture.
    const double sx = picture1_->width() / 9555.0, sy = picture1_->height() / 7275.0;
    auto place = [&](QWidget* w, int l, int t, int wd, int h) {
        w->setGeometry(int(l * sx + 0.5), int(t * sy + 0.5), int(wd * sx + 0.5), int(h * sy + 0.5));
    };
    place(hotspots_[0], 675, 3015, 3600, 2475);
    place(hotspots_[1], 5235, 3015, 3600, 2475);
    place(lblStart_[0], 855, 4185, 3195, 1110);
    place(lblStart_[1], 5445, 4185, 3195, 1110);
    for (auto* h : hotspots_) h->raise();
}

void AppStart::ActivateOnce() {
    if (activated_) return;
    activated_ = true;
    forms::Forms::Unload(QStringLiteral("frmSplash"));
    ui::SetMousePointer(ui::vbDefault);
    picture1_->move((width() - picture1_->width()) / 2, (height() - picture1_->height()) / 2);
    picture1_->show();
    LayoutPicture();
    events::DoEvents();
    lblStart_[0]->repaint();
    lblStart_[1]->repaint();
    // The online database is made from the template when it is missing; nothing else is done here.
    try {
        jet::Database db = jet::Workspace::Default().OpenDatabase(gOnlineDBPath);
        db.Close();
    } catch (const vb::Error& e) {
        if (e.Number() == jet::errFileNotFound) CreateOnlineDatabase();
    } catch (...) {
    }
    picture1_->setFocus();  // the choices' keys are the picture's: a screen reader reads the choice
    if (AutoStartEdit() || !StartProject().isEmpty()) QTimer::singleShot(0, this, [this] { imgHotspot_Click(0); });
}

void AppStart::Form_Unload(int& cancel) {
    (void)cancel;
    HelpQuit();
    // Closed before a choice: no window is left and the program ends (without saving settings).
    if (!mdiStart::Instance()) mdiStart::EndProgram();
}

bool AppStart::HandleKey(int key) {
    switch (key) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Space:
        for (HotSpot* h : hotspots_) h->SetBorderStyle(std::abs(h->BorderStyle() - 1));
        NameChoice();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        imgHotspot_Click(hotspots_[1]->BorderStyle());
        return true;
    case Qt::Key_F6:
        gDebugMode = ui::MsgBox(QStringLiteral("Do you want to enable debug mode?"), ui::vbYesNo | ui::vbQuestion,
                                gAppTitle) == ui::vbYes
                         ? -1
                         : 0;
        return true;
    default:
        return false;
    }
}

bool AppStart::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (!key->isAutoRepeat() && HandleKey(key->key())) return true;
    } else if (event->type() == QEvent::MouseMove && (watched == this || watched == picture1_)) {
        ui::SetMousePointer(ui::vbDefault);
    }
    return forms::Form::eventFilter(watched, event);
}

void AppStart::imgHotspot_MouseMove(int index) {
    hotspots_[index]->SetBorderStyle(1);
    hotspots_[1 - index]->SetBorderStyle(0);
    NameChoice();
}

void AppStart::NameChoice() { picture1_->setAccessibleName(lblStart_[hotspots_[1]->BorderStyle() == 1 ? 1 : 0]->text()); }

void AppStart::imgHotspot_Click(int index) {
    if (chosen_) return;
    chosen_ = true;
    QPointer<AppStart> self(this);
    gOnline = index == 1 ? -1 : 0;
    ui::SetMousePointer(ui::vbHourglass);
    ShowMenus(-1, 0, 0, 0);  // loads the main window
    Hide();
    mdiStart* main = mdiStart::Instance();
    if (main) {
        // Fill the screen's work area first: maximising is only a request that a desktop without a
        // window manager ignores.
        if (QScreen* screen = QGuiApplication::primaryScreen()) main->setGeometry(screen->availableGeometry());
        main->Show(forms::vbModeless);
        main->setWindowState(main->windowState() | Qt::WindowMaximized);
    }
    ui::SetMousePointer(ui::vbDefault);
    if ((ShowMonitorMessage & gOnline) != 0) {
        if (forms::Form* notice = forms::Forms::Get(QStringLiteral("frmMsgStart"))) notice->Show(forms::vbModal);
    }
    if (gOnline != 0) {
        if (AskLink(LinkPrompt::EstablishAtStart, EstablishQuestion(), ui::vbYesNo | ui::vbQuestion, gAppTitle).Is(ui::vbYes)) {
            ui::SetMousePointer(ui::vbHourglass);
            if (forms::Forms::IsRegistered(QStringLiteral("frmEstComm"))) {
                forms::Form* est = forms::Forms::Get(QStringLiteral("frmEstComm"));
                CenterForm(est);
                est->Show(forms::vbModal);
            }
            ui::SetMousePointer(ui::vbDefault);
        }
    }
    if (self) forms::Forms::Unload(self.data());
    // What every save of this run makes beside a user's file is noted from now on, in either mode.
    NoteSaveTemporaries();
    // What a run that ended without closing its project left unsaved is offered back first, in edit
    // mode only (it waits for such a start).
    const bool recovered = gOnline == 0 && main && OfferLeftWorkingCopies();
    // The project named on the command line, in edit mode only; taken either way, so a later
    // start never opens it again. Over a project taken back, as File > Open: asked to save it first.
    const QString project = std::exchange(StartProjectPath(), QString());
    if (gOnline == 0 && !project.isEmpty() && main && (!recovered || AskSaveChanges())) OpenProjectFile(project);
    // The smoke run closes the main window as its close box does (through the Exit command).
    if (AutoExit() && main) {
        QPointer<mdiStart> window(main);
        QTimer::singleShot(200, main, [window] {
            if (window && AutoSave()) window->RunCommand(QStringLiteral("fSave"));
            if (window) window->close();
        });
    }
}

// ---- Notice ------------------------------------------------------------------------------------

frmMsgStart::frmMsgStart() : forms::Form(QStringLiteral("frmMsgStart"), false) {
    SetHelpContextID(1150);
    setFixedSize(TwipsToPixels(6615), TwipsToPixels(2115));
    lblMsg_ = new QLabel(this);
    lblMsg_->setObjectName(QStringLiteral("lblMsg"));
    lblMsg_->setWordWrap(true);
    lblMsg_->setGeometry(TwipsToPixels(240), TwipsToPixels(180), TwipsToPixels(6135), TwipsToPixels(900));
    check1_ = new QCheckBox(this);
    check1_->setObjectName(QStringLiteral("Check1"));
    check1_->setGeometry(TwipsToPixels(240), TwipsToPixels(1320), TwipsToPixels(4200), TwipsToPixels(375));
    cmdDone_ = new QPushButton(QStringLiteral("Done"), this);
    cmdDone_->setObjectName(QStringLiteral("cmdDone"));
    cmdDone_->setGeometry(TwipsToPixels(5040), TwipsToPixels(1260), TwipsToPixels(1335), TwipsToPixels(495));
    cmdDone_->setDefault(true);
    connect(cmdDone_, &QPushButton::clicked, this, &frmMsgStart::cmdDone_Click);
}

void frmMsgStart::Form_Load() {
    check1_->setChecked(ShowMonitorMessage != 0);
    SetCaption(RS(180, "Monitor an Installed Project"));
    check1_->setText(RS(181, "Show this message everytime I start"));
    const QString q = QStringLiteral("\"");
    lblMsg_->setText(RS(182, "To monitor an installed project, select ") + q +
                     RS(183, "Establish Communications") + q + RS(184, " from the Online Options menu.  If you need to change the COM port or ethernet setting choose ") +
                     q + RS(185, "Preferences") + q + RS(186, " from the View menu."));
    CenterForm(this);
}

void frmMsgStart::cmdDone_Click() {
    ShowMonitorMessage = check1_->isChecked() ? -1 : 0;
    forms::Forms::Unload(this);
}

static const bool appStartRegistered = [] {
    forms::Forms::Register(QStringLiteral("frmSplash"), [] { return new frmSplash(); });
    forms::Forms::Register(QStringLiteral("AppStart"), [] { return new AppStart(); });
    forms::Forms::Register(QStringLiteral("frmMsgStart"), [] { return new frmMsgStart(); });
    return true;
}();
