// The main window: menu bar, four toolbars with the hint balloon, the child-window area and the
// status bar. It is loaded by the first ShowMenus call of the start screen, installs its side of the
// seams the rest of the program reaches it through (app/MainWindowServices.h, app/ShowMenus.h) when
// it loads, and its Unload ends the program.
#pragma once

#include "app/GenericSupport.h"
#include "platform/forms.h"
#include "shell/MenuState.h"

#include <QHash>
#include <QPointer>
#include <functional>

class QAction;
class QFrame;
class QLabel;
class QKeySequence;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QMenuBar;
class QScrollBar;
class QSerialPort;
class QTcpSocket;
class QTimer;
class QToolButton;
namespace ui { class CommonDialog; }

class mdiStart : public forms::Form {
    Q_OBJECT
public:
    mdiStart();
    ~mdiStart() override;

    // The loaded main window, or nullptr.
    static mdiStart* Instance();
    // The main window's default instance: loads it on first use.
    static mdiStart* Get();

    void Form_Load() override;
    void Form_QueryUnload(int& cancel, int unloadMode) override;
    void Form_Unload(int& cancel) override;

    // What ends the program after the Unload (QCoreApplication::exit by default; tests replace it).
    static void SetEndProgram(std::function<void()> end);
    // Ends the program that way (the start screen closed before a choice ends it too).
    static void EndProgram();

    // Controls by name: menu items and menus (QAction), toolbar parts and panels (QWidget).
    QAction* Item(const QString& name) const;
    QWidget* Control(const QString& name) const;
    QMenu* Menu(const QString& name) const;
    QMdiArea* MdiArea() const { return mdiArea_; }

    // Menu and toolbar state (ShowMenus applies it here).
    void ApplyMenuState(const MenuState& state);
    // Disables the menu items and buttons whose forms are not part of this build.
    void ApplyCommandAvailability();
    bool CommandAvailable(const QString& item) const;

    // Port items of the Communication Setting menu from the settings.
    void SetPsComTelnetCaption();

    // Background colour as 0x00BBGGRR (the settings' form).
    long BackColor() const;
    void SetBackColor(long color);

    // The set-up and time-clock block of the big edit toolbar: one row on a screen 12500 twips wide
    // or more, else two rows behind a scroll bar. (The file block always shows its four buttons in a
    // row.)
    void LayoutBigEditToolbar(int screenWidthTwips);
    // The main window's smallest width: every shown toolbar with all its buttons and its Exit
    // button, and the status bar's panels. FitMinimumSize applies it.
    int MinimumWidthNeeded() const;
    void FitMinimumSize();

    // Lays the status bar's panels out for the mode; the panels right of the message grow to the
    // longest text they were given.
    void LayoutStatusBar();

    BarHeights Bars() const;
    void SetStatusTexts(const QString& status, const QString& model);

    // Runs the Click handler of a menu item by name (toolbar buttons and tests use it).
    void RunCommand(const QString& item);

    // Toolbar buttons.
    void ButtonBar_Click(int index);
    void olButtonBar_Click(int index);
    void ButtonBar_MouseMove(int index);
    void olButtonBar_MouseMove(int index);
    void Toolbar_MouseMove(int index);
    void VScroll1_Change(int index);
    // The main window's background.
    void Background_MouseMove();
    void timerHelp_Timer();

    QTimer* timerHelp() const { return timerHelp_; }
    QTimer* timerTime() const { return timerTime_; }
    QSerialPort* commRS232() const { return commRS232_; }
    QTcpSocket* Winsock1() const { return winsock1_; }
    int LastHintButton() const { return mLastHintButton; }

    // The Exit command tells a close request it went through (see UnloadMainWindow).
    bool InCloseRequest() const { return inCloseRequest_; }
    void ConfirmExit() { exitConfirmed_ = true; }

signals:
    // The clock timer's tick: the device link reads the device's clock on it.
    void clockTick();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Installs this window's side of the seams the rest of the program reaches it through.
    void InstallSeams();
    void BuildMenus();
    void BuildToolbars();
    void BuildStatusBar();
    void RebuildWindowList();
    // The keys of the child windows: the next (step 1) or the previous (step -1) child of the window
    // list becomes the active one; each child's own window menu shows its Close and Next keys.
    void ActivateChild(int step);
    void FitChildWindowMenu(QMdiSubWindow* sub);
    QAction* AddChildKey(const QString& name, const QString& caption, const QList<QKeySequence>& keys,
                         std::function<void()> run);
    void BalloonOff();
    void PlaceBalloon(QWidget* button);
    void TileSideBySide();
    void CascadeChildren();
    // The Exit buttons at the right edge of the screen, or of the toolbar while it is narrower.
    void PlaceExitButtons();
    // The right edge of a toolbar's buttons and of the blocks holding them, Exit left out (pixels in
    // the toolbar).
    int ToolbarContentRight(QWidget* bar) const;
    void EditButtonCommand(int index);
    void OnlineButtonCommand(int index);

    QAction* AddItem(QMenu* menu, const QString& name, const QString& caption, const QString& shortcut = QString());
    QMenu* AddMenu(QMenuBar* bar, QMenu* parentMenu, const QString& name, const QString& caption);
    QToolButton* AddButton(QWidget* parent, bool online, int index, const QString& icon, int left, int top,
                           int width, int height, const QString& caption = QString(), int tag = -1);
    void Register(const QString& name, QObject* object);

    // The Click handlers of the menu items that open a form (the common steps of the commands).
    void OpenFormCommand(const QString& item, const QString& formName, const QString& steps);
    bool OpenOnlineDatabase(const QString& item);
    void sProgram_Click();
    void pOLSupSeq_Click();
    void pTerminal_Click();
    void fPrintSetup_Click();
    void fMonitorMode_Click(int index);
    void psCOM_Click(int index);
    void hContents_Click();
    void hAbout_Click();
    void eEdit_Click(int index);
    void pPop_Click(int index);
    void eUndo_Click();

    QHash<QString, QObject*> controls_;
    QHash<QString, std::function<void()>> commands_;
    QHash<QString, QStringList> commandForms_;  // item -> forms it opens (any of them)
    QHash<QString, int> buttonCommand_;         // "ButtonBar_25" -> command index 0 (Tag)

    QMenuBar* menuBar_ = nullptr;
    QMdiArea* mdiArea_ = nullptr;
    QFrame* pnlStatus1_ = nullptr;
    QLabel* pnlBalloon_ = nullptr;
    QFrame* pnlDesktop_ = nullptr;
    QTimer* timerHelp_ = nullptr;
    QTimer* timerTime_ = nullptr;
    QSerialPort* commRS232_ = nullptr;
    QTcpSocket* winsock1_ = nullptr;
    int mLastHintButton = -1;
    StatusLayout statusLayout_ = StatusLayout::Edit;
    long backColor_ = 0x00404040;
    bool inCloseRequest_ = false;
    bool exitConfirmed_ = false;
    bool unloaded_ = false;
};
