#include "shell/frmPreferences.h"

#include "app/GenericSupport.h"
#include "app/Globals.h"
#include "app/NumberEntry.h"
#include "app/Preferences.h"
#include "app/Strings.h"
#include "link/SerialComm.h"
#include "platform/events.h"
#include "platform/AccessibleRole.h"
#include "platform/RovingFocus.h"
#include "platform/keys.h"
#include "platform/ui.h"
#include "shell/KeyFilter.h"
#include "shell/mdiStart.h"

#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QSerialPortInfo>
#include <algorithm>
#include <cmath>

using events::TwipsToPixels;

namespace {

void PlacePreference(QWidget* w, int left, int top, int width, int height) {
    w->setGeometry(TwipsToPixels(left), TwipsToPixels(top), TwipsToPixels(width), TwipsToPixels(height));
}

const int kSwatchRgb[24][3] = {
    {255, 255, 255}, {192, 192, 192}, {128, 128, 128}, {224, 224, 224}, {64, 64, 64},  {0, 0, 0},
    {255, 0, 0},     {255, 128, 0},   {255, 255, 0},   {0, 255, 0},     {0, 255, 255}, {0, 0, 255},
    {192, 0, 0},     {192, 64, 0},    {192, 192, 0},   {0, 192, 0},     {0, 192, 192}, {0, 0, 192},
    {128, 0, 0},     {128, 64, 0},    {128, 128, 0},   {0, 128, 0},     {0, 128, 128}, {0, 0, 128}};

// Trims blanks at both ends and takes NUL characters out.
QString Stored(const QString& text) {
    QString s = text;
    s.remove(QChar(0));
    int start = 0, end = s.size();
    while (start < end && s.at(start) == QLatin1Char(' ')) ++start;
    while (end > start && s.at(end - 1) == QLatin1Char(' ')) --end;
    return s.mid(start, end - start);
}

// The port a box names: its whole text a number of the port's range (blanks around it allowed); 0
// for anything else, which no link can use.
int PortOf(const QString& text, const prefs::Range& range) {
    const std::optional<double> port = numbers::Value(text, prefs::NumberForm(range));
    return port && range.Holds(*port) ? static_cast<int>(*port) : 0;
}

// The swatches' names, as a screen reader says them.
const char* const kSwatchNames[24] = {
    "White",    "Silver",      "Grey",       "Light grey", "Dark grey",  "Black",
    "Red",      "Orange",      "Yellow",     "Green",      "Cyan",       "Blue",
    "Dark red", "Dark orange", "Dark yellow", "Dark green", "Dark cyan", "Dark blue",
    "Maroon",   "Brown",       "Olive",      "Deep green", "Teal",       "Navy"};

// The swatches stand in columns of three: index = column * 3 + row.
constexpr int kSwatchRows = 3;

// The main window's colour now (the settings' before it is shown).
long DesktopColourNow() {
    mdiStart* main = mdiStart::Instance();
    return main ? main->BackColor() : DesktopColor;
}

// A colour swatch: a click, or Space or Enter on the one with the focus, chooses its colour. A
// screen reader reads it as an option button, checked while its colour is the desktop's.
class Swatch : public QFrame {
public:
    Swatch(int index, frmPreferences* owner, QWidget* parent) : QFrame(parent), index_(index), owner_(owner) {
        setObjectName(QStringLiteral("pnlColor_%1").arg(index));
        forms::SetAccessibleRole(this, QAccessible::RadioButton, [index](const QWidget*) { return SwatchColor(index) == DesktopColourNow(); });
        setAccessibleName(QLatin1String(kSwatchNames[index]));
        setAccessibleDescription(QStringLiteral("Desktop colour: Space or Enter chooses it"));
        setAutoFillBackground(true);
        setFrameShape(QFrame::Panel);
        setFrameShadow(QFrame::Raised);
        setLineWidth(2);
        const long c = SwatchColor(index);
        QPalette pal = palette();
        pal.setColor(QPalette::Window, QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)));
        setPalette(pal);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton) owner_->pnlColor_Click(index_);
    }
    void keyPressEvent(QKeyEvent* e) override {
        const bool choose = e->key() == Qt::Key_Space || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
        if (choose && (e->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) owner_->pnlColor_Click(index_);
        else QFrame::keyPressEvent(e);
    }

private:
    int index_;
    frmPreferences* owner_;
};

}  // namespace

long SwatchColor(int index) {
    if (index < 0 || index >= 24) return 0;
    return kSwatchRgb[index][0] | (kSwatchRgb[index][1] << 8) | (long(kSwatchRgb[index][2]) << 16);
}

void LayoutToolbarsForButtonSize() {
    mdiStart* main = mdiStart::Instance();
    if (!main) return;
    const bool edit = gOnline == 0;
    auto set = [main](const char* name, bool visible) {
        if (QWidget* w = main->Control(QLatin1String(name))) w->setVisible(visible);
    };
    set("toolbar_1", ButtonSize == 1 && edit);
    set("toolbar_2", ButtonSize == 2 && edit);
    set("oltoolbar_1", ButtonSize == 1 && !edit);
    set("oltoolbar_2", ButtonSize == 2 && !edit);
    set("pnlDesktop", ButtonSize != 0);
    // The shown toolbar sits at the top of its container (the window's layout keeps the order).
    main->FitMinimumSize();
}

frmPreferences::frmPreferences() : forms::Form(QStringLiteral("frmPreferences"), true) {
    setFixedSize(TwipsToPixels(6600), TwipsToPixels(4800));

    auto* frameToolbar = new QGroupBox(QStringLiteral("Toolbar"), this);
    frameToolbar->setObjectName(QStringLiteral("frameToolbar"));
    PlacePreference(frameToolbar, 120, 120, 2520, 1320);
    const char* buttonCaptions[3] = {"No buttons", "Buttons without text", "Big buttons with text"};
    for (int i = 2; i >= 0; --i) {
        optButtons_[i] = new QRadioButton(QLatin1String(buttonCaptions[i]), frameToolbar);
        optButtons_[i]->setObjectName(QStringLiteral("optButtons_%1").arg(i));
        PlacePreference(optButtons_[i], 120, 300 + (2 - i) * 315, 2280, 285);
        connect(optButtons_[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on) optButtons_Click(i);
        });
    }

    auto* frame3 = new QGroupBox(QStringLiteral("Desktop Color"), this);
    frame3->setObjectName(QStringLiteral("Frame3"));
    PlacePreference(frame3, 120, 1560, 2520, 1140);
    auto* panel2 = new QFrame(frame3);
    panel2->setObjectName(QStringLiteral("SSPanel2"));
    panel2->setFrameShape(QFrame::StyledPanel);
    PlacePreference(panel2, 120, 300, 2265, 735);
    for (int i = 0; i < 24; ++i) {
        pnlColor_[i] = new Swatch(i, this, panel2);
        const int column = i / kSwatchRows, row = i % kSwatchRows;
        PlacePreference(pnlColor_[i], 45 + 270 * column, 45 + 225 * row, 240, 195);
    }
    // The swatches are one Tab stop (the chosen colour's): the arrows go from one to the next as
    // they stand, Home and End to the first and the last.
    swatches_ = new forms::RovingFocus(this, [this](QWidget* from, const QKeyEvent* key) -> QWidget* {
        const int i = static_cast<int>(std::find(pnlColor_, pnlColor_ + 24, from) - pnlColor_);
        if (i >= 24 || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return nullptr;
        const int row = i % kSwatchRows;
        int to = i;
        switch (key->key()) {
        case Qt::Key_Right: to = i + kSwatchRows; break;
        case Qt::Key_Left: to = i - kSwatchRows; break;
        case Qt::Key_Down: to = row + 1 < kSwatchRows ? i + 1 : i; break;
        case Qt::Key_Up: to = row > 0 ? i - 1 : i; break;
        case Qt::Key_Home: to = 0; break;
        case Qt::Key_End: to = 23; break;
        default: return nullptr;
        }
        return pnlColor_[to >= 0 && to < 24 ? to : i];
    });
    swatches_->SetMembers(std::vector<QWidget*>(pnlColor_, pnlColor_ + 24));

    auto* frame4 = new QGroupBox(QStringLiteral("Communication Type"), this);
    frame4->setObjectName(QStringLiteral("Frame4"));
    PlacePreference(frame4, 2760, 120, 3720, 1320);
    OptComType_[1] = new QRadioButton(QStringLiteral("Serial Port"), frame4);
    OptComType_[2] = new QRadioButton(QStringLiteral("Ethernet"), frame4);
    for (int i = 1; i <= 2; ++i) {
        OptComType_[i]->setObjectName(QStringLiteral("OptComType_%1").arg(i));
        PlacePreference(OptComType_[i], 120, 300 + (i - 1) * 360, 1800, 285);
        connect(OptComType_[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on) OptComType_Click(i);
        });
    }
    btnNetvane_ = new QPushButton(QStringLiteral("Netvane"), frame4);
    btnNetvane_->setObjectName(QStringLiteral("btnNetvane"));
    PlacePreference(btnNetvane_, 2160, 420, 1320, 420);
    connect(btnNetvane_, &QPushButton::clicked, this, &frmPreferences::btnNetvane_Click);

    frmCom_ = new QGroupBox(QStringLiteral("Com Port"), this);
    frmCom_->setObjectName(QStringLiteral("frmCom"));
    PlacePreference(frmCom_, 2760, 1560, 3720, 2160);
    auto* label3 = new QLabel(QStringLiteral("Specify COM Port"), frmCom_);
    label3->setObjectName(QStringLiteral("Label3"));
    PlacePreference(label3, 120, 300, 2400, 255);
    for (int i = 1; i <= 5; ++i) {
        optCOMPort_[i] = new QRadioButton(i <= 4 ? QStringLiteral("COM %1").arg(i) : QStringLiteral("Other COM "), frmCom_);
        optCOMPort_[i]->setObjectName(QStringLiteral("optCOMPort_%1").arg(i));
        if (i <= 4) PlacePreference(optCOMPort_[i], 120 + ((i - 1) % 2) * 1200, 600 + ((i - 1) / 2) * 330, 1100, 285);
        else PlacePreference(optCOMPort_[i], 120, 1320, 1440, 285);  // "Other COM " whole, trailing blank included
        connect(optCOMPort_[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on) optCOMPort_Click(i);
        });
    }
    SSPotherCom_ = new QFrame(frmCom_);
    SSPotherCom_->setObjectName(QStringLiteral("SSPotherCom"));
    PlacePreference(SSPotherCom_, 1560, 1260, 1800, 420);
    auto* label2 = new QLabel(QStringLiteral("COM"), SSPotherCom_);
    label2->setObjectName(QStringLiteral("Label2"));
    PlacePreference(label2, 60, 60, 480, 285);
    TxtCom_ = new QLineEdit(SSPotherCom_);
    TxtCom_->setObjectName(QStringLiteral("TxtCom"));
    label2->setBuddy(TxtCom_);
    PlacePreference(TxtCom_, 600, 30, 900, 330);
    numbers::Take(TxtCom_, prefs::NumberForm(prefs::kComPort));
    connect(TxtCom_, &QLineEdit::textChanged, this, [this] { ShowPortDevice(); });
    // The serial device the chosen port opens: one of the system's, or any path typed in.
    lblDevice_ = new QLabel(QStringLiteral("Device"), frmCom_);
    lblDevice_->setObjectName(QStringLiteral("lblDevice"));
    PlacePreference(lblDevice_, 120, 1770, 720, 285);
    cmbDevice_ = new QComboBox(frmCom_);
    cmbDevice_->setObjectName(QStringLiteral("cmbDevice"));
    cmbDevice_->setEditable(true);
    cmbDevice_->setInsertPolicy(QComboBox::NoInsert);
    PlacePreference(cmbDevice_, 840, 1725, 2760, 345);
    lblDevice_->setBuddy(cmbDevice_);
    connect(cmbDevice_, &QComboBox::currentTextChanged, this, [this](const QString& text) {
        if (fillingDevice_) return;
        if (const int port = ChosenPort(); port > 0) chosenDevices_[port] = text.trimmed();
    });

    frmEthernet_ = new QGroupBox(QStringLiteral("Device IP Infomation"), this);
    frmEthernet_->setObjectName(QStringLiteral("frmEthernet"));
    PlacePreference(frmEthernet_, 2760, 1560, 3720, 2160);
    struct {
        const char* label;
        const char* labelName;
        const char* boxName;
        QLineEdit** box;
    } rows[] = {{"IP Address", "lblIP", "TxtIP", &TxtIP_},
                {"Port Number", "lblPort", "TxtPort", &TxtPort_},
                {"Login Name", "lblLogin", "TxtLogin", &TxtLogin_}};
    for (int r = 0; r < 3; ++r) {
        auto* l = new QLabel(QLatin1String(rows[r].label), frmEthernet_);
        l->setObjectName(QLatin1String(rows[r].labelName));
        PlacePreference(l, 120, 360 + r * 480, 1200, 285);
        *rows[r].box = new QLineEdit(frmEthernet_);
        (*rows[r].box)->setObjectName(QLatin1String(rows[r].boxName));
        l->setBuddy(*rows[r].box);
        PlacePreference(*rows[r].box, 1380, 330 + r * 480, 2160, 330);
        // No more than the settings file gives back: a longer text would be cut at the next start.
        (*rows[r].box)->setMaxLength(prefs::kLongestValue);
        SelectAllOnFocus(*rows[r].box);
    }
    // The address's digits are the numbers' rule's, in any script; its points part them. What is
    // pasted or dropped is typed, so it meets the same keys. What the box holds is an address (a
    // host name the settings file gave stands too), or it is refused in words as a number is.
    new KeyFilter(TxtIP_, QStringLiteral("0123456789."));
    numbers::Form address = numbers::Whole();
    address.takes = QStringLiteral("an address of numbers parted by points, such as 192.168.0.2");
    numbers::TakeKeys(TxtIP_, address);
    numbers::TakesWholeBy(TxtIP_, [](const QString& text) { return prefs::IsAddress(text); });
    numbers::Take(TxtPort_, prefs::NumberForm(prefs::kTelnetPort));
    new KeyFilter(TxtLogin_, QString(), true);
    // A character past the most the login takes is refused with the beep of every refused key.
    connect(TxtLogin_, &QLineEdit::inputRejected, this, [] { keys::Beep(); });

    auto* frame2 = new QGroupBox(QStringLiteral("Preset Editor"), this);
    frame2->setObjectName(QStringLiteral("Frame2"));
    PlacePreference(frame2, 120, 2820, 2520, 900);
    frame2->hide();
    const char* presetCaptions[2] = {"Korvan", "Simple Grid"};
    for (int i = 0; i < 2; ++i) {
        optPresetPreference_[i] = new QRadioButton(QLatin1String(presetCaptions[i]), frame2);
        optPresetPreference_[i]->setObjectName(QStringLiteral("optPresetPreference_%1").arg(i));
        PlacePreference(optPresetPreference_[i], 120, 300 + i * 300, 2200, 285);
        connect(optPresetPreference_[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on) optPresetPreference_Click(i);
        });
    }

    auto button = [this](const QString& caption, const char* name, int left, void (frmPreferences::*slot)()) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        PlacePreference(b, left, 3960, 1140, 450);
        connect(b, &QPushButton::clicked, this, slot);
        return b;
    };
    // Three buttons side by side under the port frame, 120 twips apart.
    button(QStringLiteral("Advanced"), "CmdAdvComm", 2760, &frmPreferences::CmdAdvComm_Click);
    button(QStringLiteral("&Done"), "OKButton", 4020, &frmPreferences::OKButton_Click)->setDefault(true);
    forms::SetCancelButton(button(QStringLiteral("Cancel"), "CancelButton", 5280, &frmPreferences::CancelButton_Click));
}

frmPreferences::AtOnce frmPreferences::SettingsNow() {
    return {ButtonSize, COMPort, CommunicationType, PresetEditor, DesktopColourNow()};
}

frmPreferences::Advanced frmPreferences::AdvancedNow() {
    return {NeedRedirectPort, ConnectionWaitTime, CommunicationDelay, gCommLogEnabled};
}

void frmPreferences::Form_Load() {
    ShowSettings();
    SetCaption(RS(280, "Preferences"));
    findChild<QGroupBox*>(QStringLiteral("frameToolbar"))->setTitle(RS(281, "Toolbar"));
    optButtons_[2]->setText(RS(282, "Big buttons with text"));
    optButtons_[1]->setText(RS(283, "Buttons without text"));
    optButtons_[0]->setText(RS(284, "No buttons"));
    frmCom_->setTitle(RS(285, "Com Port"));
    findChild<QGroupBox*>(QStringLiteral("Frame2"))->setTitle(RS(286, "Preset Editor"));
    optPresetPreference_[0]->setText(RS(287, "Korvan"));
    optPresetPreference_[1]->setText(RS(288, "Simple Grid"));
    btnNetvane_->setEnabled(!gNetworkToolPath.isEmpty());
}

void frmPreferences::ShowSettings() {
    auto choose = [](QRadioButton* b, const std::function<void()>& handler) {
        if (!b) return;
        if (b->isChecked()) handler();
        else b->setChecked(true);
    };
    if (ButtonSize >= 0 && ButtonSize <= 2) choose(optButtons_[ButtonSize], [this] { optButtons_Click(ButtonSize); });
    if (COMPort > 4) {
        optCOMPort_[5]->setChecked(true);
        SSPotherCom_->show();
        TxtCom_->setText(prefs::NumberText(COMPort));
    } else {
        // A port below 1 (only from an edited settings file) chooses no option.
        if (COMPort >= 1) choose(optCOMPort_[COMPort], [this] { optCOMPort_Click(COMPort); });
        TxtCom_->clear();
        SSPotherCom_->hide();
    }
    if (PresetEditor >= 0 && PresetEditor <= 1)
        choose(optPresetPreference_[PresetEditor], [this] { optPresetPreference_Click(PresetEditor); });
    // A communication type other than 1 and 2 shows the Ethernet frame without choosing an option.
    if (CommunicationType == 1 || CommunicationType == 2) {
        const int type = CommunicationType;
        choose(OptComType_[type], [this, type] { OptComType_Click(type); });
    } else {
        frmCom_->hide();
        frmEthernet_->show();
    }
    TxtIP_->setText(IPAddress);
    TxtPort_->setText(QString::number(TelnetPort));
    TxtLogin_->setText(TelnetLogin);
    chosenDevices_.clear();
    ShowPortDevice();
    // No swatch is marked; Tab comes to the desktop's colour.
    const long desktop = DesktopColourNow();
    for (int i = 0; i < 24; ++i) {
        pnlColor_[i]->setFrameShadow(QFrame::Raised);
        if (SwatchColor(i) == desktop) swatches_->SetCurrent(pnlColor_[i]);
    }
    opened_ = given_ = SettingsNow();
    advancedOpened_ = AdvancedNow();
    accepted_ = false;
}

void frmPreferences::showEvent(QShowEvent* event) {
    if (shownAfresh_) {
        shownAfresh_ = false;
        ShowSettings();
    }
    forms::Form::showEvent(event);
}

void frmPreferences::TakeBack() {
    const auto back = [](int& setting, int given, int opened) {
        if (setting == given) setting = opened;
    };
    back(ButtonSize, given_.buttonSize, opened_.buttonSize);
    back(COMPort, given_.comPort, opened_.comPort);
    back(CommunicationType, given_.communicationType, opened_.communicationType);
    back(PresetEditor, given_.presetEditor, opened_.presetEditor);
    if (mdiStart* main = mdiStart::Instance(); main && main->BackColor() == given_.desktopColor) main->SetBackColor(opened_.desktopColor);
    given_ = opened_;
    // The Advanced window is reached only from here: what it changed (at once, as it was typed) goes
    // back, and the window goes with it, so that it never shows what no longer holds.
    CloseAdvanced();
    NeedRedirectPort = advancedOpened_.needRedirectPort;
    ConnectionWaitTime = advancedOpened_.connectionWaitTime;
    CommunicationDelay = advancedOpened_.communicationDelay;
    ComputeLinkTimeouts();
    gCommLogEnabled = advancedOpened_.commLogEnabled;
}

int frmPreferences::ChosenPort() const {
    for (int i = 1; i <= 4; ++i)
        if (optCOMPort_[i] && optCOMPort_[i]->isChecked()) return i;
    if (optCOMPort_[5] && optCOMPort_[5]->isChecked()) return PortOf(TxtCom_->text(), prefs::kComPort);
    return 0;
}

void frmPreferences::ShowPortDevice() {
    if (!cmbDevice_) return;
    const int port = ChosenPort();
    const QString device = port > 0 ? chosenDevices_.value(port, ComPortDeviceName(port)) : QString();
    fillingDevice_ = true;
    cmbDevice_->clear();
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
        cmbDevice_->addItem(info.systemLocation());
        const QString about = (info.description() + QLatin1Char(' ') + info.manufacturer()).trimmed();
        if (!about.isEmpty()) cmbDevice_->setItemData(cmbDevice_->count() - 1, about, Qt::ToolTipRole);
    }
    if (!device.isEmpty() && cmbDevice_->findText(device) < 0) cmbDevice_->insertItem(0, device);
    cmbDevice_->setCurrentIndex(cmbDevice_->findText(device));
    cmbDevice_->setEditText(device);
    cmbDevice_->setEnabled(port > 0);
    lblDevice_->setText(port > 0 ? QStringLiteral("COM %1 is").arg(port) : QStringLiteral("Device"));
    forms::NameByLabels(this);  // the line typed into is read by the label's new text
    // The label as wide as its text, the list in the rest of the row.
    lblDevice_->resize(lblDevice_->sizeHint().width(), lblDevice_->height());
    const int left = lblDevice_->geometry().right() + 6;
    cmbDevice_->setGeometry(left, cmbDevice_->y(), TwipsToPixels(3600) - left, cmbDevice_->height());
    fillingDevice_ = false;
}

PortDevices frmPreferences::TakeChosenDevices() {
    PortDevices devices;
    for (auto it = chosenDevices_.cbegin(); it != chosenDevices_.cend(); ++it)
        if (it.value() != ComPortDeviceName(it.key())) devices.insert(it.key(), it.value());
    chosenDevices_.clear();
    return devices;
}

void frmPreferences::optButtons_Click(int index) { ButtonSize = given_.buttonSize = index; }

void frmPreferences::optCOMPort_Click(int index) {
    if (index >= 1 && index <= 4) {
        COMPort = given_.comPort = index;
        TxtCom_->clear();
        SSPotherCom_->hide();
    } else {
        SSPotherCom_->show();
    }
    ShowPortDevice();
}

void frmPreferences::OptComType_Click(int index) {
    CommunicationType = given_.communicationType = index;
    frmEthernet_->setVisible(index != 1);
    frmCom_->setVisible(index == 1);
}

void frmPreferences::optPresetPreference_Click(int index) { PresetEditor = given_.presetEditor = index; }

void frmPreferences::pnlColor_Click(int index) {
    const long current = DesktopColourNow();
    for (int i = 0; i < 24; ++i) {
        if (SwatchColor(i) == current) {
            pnlColor_[i]->setFrameShadow(QFrame::Raised);
            break;
        }
    }
    if (mdiStart* main = mdiStart::Instance()) main->SetBackColor(given_.desktopColor = SwatchColor(index));
    pnlColor_[index]->setFrameShadow(QFrame::Sunken);
    swatches_->SetCurrent(pnlColor_[index]);
}

void frmPreferences::btnNetvane_Click() {
    if (!StartNetworkTool(gNetworkToolPath))
        ui::MsgBox(QStringLiteral("The network set-up tool could not be started."), ui::vbExclamation);
}

void frmPreferences::CmdAdvComm_Click() {
    forms::Form* dialog = forms::Forms::Get(QStringLiteral("frmDlgConnectTime"));
    if (!dialog) return;
    CenterForm(dialog);
    dialog->Show(forms::vbModeless);
    dialog->activateWindow();
    dialog->setFocus();
}

// Cancel takes back what the window changed at once (the toolbar style, the port, the way to the
// device, the desktop's colour shown as it was chosen) and what its Advanced window changed (the
// connecting time, the reply time-out, the log), and stores nothing: the next save writes the
// settings as they stood before the window opened. The window stays loaded, hidden; shown again it
// shows the settings as they stand then.
void frmPreferences::CancelButton_Click() {
    TakeBack();
    chosenDevices_.clear();
    ShowPortDevice();
    shownAfresh_ = true;
    Hide();
}

bool frmPreferences::StoreTextBoxes() {
    const bool otherComEmpty = optCOMPort_[5]->isChecked() && TxtCom_->text().isEmpty();
    if (otherComEmpty && CommunicationType == 1) {
        ui::MsgBox(QStringLiteral("You must specify a COM port number."), ui::vbOKOnly, QStringLiteral("Specify COM port"));
        return false;
    }
    // A port the link cannot use is refused here, where it was typed, not kept quietly. One left
    // from an older settings file is only refused once its link is chosen or the box was edited.
    // Says which numbers the box takes and hands it back to the user, text selected.
    const auto refuse = [](QLineEdit* box, const QString& what, const prefs::Range& range, const QString& title) {
        ui::MsgBox(QStringLiteral("The %1 must be a number from %2 to %3.").arg(what).arg(range.least).arg(range.most), ui::vbOKOnly, title);
        box->setFocus();
        box->selectAll();
        return false;
    };
    int otherCom = 0;
    if (optCOMPort_[5]->isChecked() && !otherComEmpty) {
        otherCom = PortOf(TxtCom_->text(), prefs::kComPort);
        const bool comInUse = CommunicationType == 1 || TxtCom_->text() != prefs::NumberText(COMPort);
        if (otherCom == 0 && comInUse)
            return refuse(TxtCom_, QStringLiteral("COM port"), prefs::kComPort, QStringLiteral("Specify COM port"));
    }
    const int port = PortOf(TxtPort_->text(), prefs::kTelnetPort);
    const bool portInUse = CommunicationType != 1 || TxtPort_->text() != QString::number(TelnetPort);
    if (port == 0 && portInUse)
        return refuse(TxtPort_, QStringLiteral("telnet port"), prefs::kTelnetPort, QStringLiteral("Specify telnet port"));
    if (otherComEmpty) COMPort = 1;
    else if (otherCom != 0) COMPort = otherCom;
    IPAddress = Stored(TxtIP_->text());
    TelnetLogin = Stored(TxtLogin_->text());
    if (port != 0) TelnetPort = port;
    return true;
}

namespace {
void FinishDone(const PortDevices& devices) {
    LayoutToolbarsForButtonSize();
    SavePreferences(devices);
    if (mdiStart* main = mdiStart::Instance()) main->SetPsComTelnetCaption();
}
}  // namespace

void frmPreferences::CloseAdvanced() {
    // Done here is the Advanced window's too: what it holds is taken with the rest, and it goes with
    // the window it belongs to, so that nothing is changed in it once no Done or Cancel can follow.
    if (forms::Form* advanced = forms::Forms::Find(QStringLiteral("frmDlgConnectTime"))) forms::Forms::Unload(advanced);
}

void frmPreferences::OKButton_Click() {
    CloseAdvanced();
    if (!StoreTextBoxes()) return;
    const PortDevices devices = TakeChosenDevices();
    accepted_ = true;
    forms::Forms::Unload(this);  // the form may be gone from here on
    FinishDone(devices);
}

void frmPreferences::Form_QueryUnload(int& cancel, int unloadMode) {
    (void)cancel;  // the dialog closes in any case
    if (accepted_ || shownAfresh_) return;  // Done, or hidden by Cancel: nothing is left to take back
    if (unloadMode == forms::vbFormControlMenu) {
        CloseAdvanced();
        if (StoreTextBoxes()) {
            accepted_ = true;
            FinishDone(TakeChosenDevices());
            return;
        }
    }
    // Closed without Done (the program ending, or Done's text refused at the close box): nothing was
    // accepted, so what the window changed at once goes back before the settings are saved.
    TakeBack();
}

static const bool preferencesRegistered = [] {
    forms::Forms::Register(QStringLiteral("frmPreferences"), [] { return new frmPreferences(); });
    return true;
}();
