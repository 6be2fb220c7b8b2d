// Forms with the VB life cycle (Load, Activate, Deactivate, QueryUnload/Unload with Cancel) and the
// program-wide collection of loaded forms. A form is a single program-wide instance: the first
// reference through Forms::Get loads it (its Form_Load runs), Unload takes it down again.
//
// Activate and Deactivate: among the MDI children when the user (or Show) moves from one child to
// another; among the other windows (dialogs, the main window) when one of them becomes the active
// window, Show included. Never when the whole program loses and regains the focus. Hiding the active
// form gives it Deactivate, and showing it again gives it Activate. Activate runs inside Show, before
// a modal Show starts waiting; a handler that may wait (and so let the form be unloaded) holds the
// form through a QPointer.
#pragma once

#include <QEventLoop>
#include <QMdiSubWindow>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <vector>

class QMdiArea;
class QPushButton;

namespace forms {

enum ShowMode { vbModeless = 0, vbModal = 1 };
enum WindowState { vbNormal = 0, vbMinimized = 1, vbMaximized = 2 };
// QueryUnload reasons.
enum UnloadMode { vbFormControlMenu = 0, vbFormCode = 1, vbAppWindows = 2, vbAppTaskManager = 3, vbFormMDIForm = 4 };

class Form : public QWidget {
    Q_OBJECT
public:
    // name: the form's name as the program knows it ("frmProjInfo"); also its objectName.
    // mdiChild: shown as a child window of the main window's MDI area.
    Form(const QString& name, bool mdiChild, QWidget* parent = nullptr);
    ~Form() override;

    QString FormName() const { return objectName(); }
    bool IsMdiChild() const { return mdiChild_; }

    // Caption (the window title of the form, or of its MDI sub-window).
    QString Caption() const;
    void SetCaption(const QString& caption);

    int HelpContextID() const { return helpContextId_; }
    void SetHelpContextID(int id) { helpContextId_ = id; }

    // Show: loads the form when it is not loaded yet; modeless shows (as an MDI child where it is one
    // and Forms::SetMdiArea named the area, else as a window of its own) and activates; modal runs a
    // local event loop until the form is hidden or unloaded (a form shown modeless is hidden first).
    // A window of its own belongs to the main window (Forms::MainWindow): the main window is its parent,
    // so the window manager keeps it above the main window, message boxes included. It is at least as
    // wide as its caption needs, and the keyboard focus goes to its first control (or its default
    // button) unless one of its controls has it already.
    // An MDI child's sub-window never gets smaller than the form's minimum size, and a form of fixed
    // size keeps its size in its sub-window (Tile, Cascade and the user's resizing included).
    void Show(ShowMode mode = vbModeless);
    void Hide();
    bool IsShownModal() const { return modal_; }

    int GetWindowState() const;
    void SetWindowState(int state);

    // Left/Top/Width/Height in twips, of the window the user sees (the sub-window of an MDI child,
    // placed within the MDI area; given before the first Show, they are applied to the sub-window).
    int Left() const;
    int Top() const;
    int Width() const;
    int Height() const;
    void Move(int leftTwips, int topTwips);
    void Resize(int widthTwips, int heightTwips);

    // The MDI sub-window that hosts this form while shown as a child (may be null).
    QMdiSubWindow* SubWindow() const { return subWindow_; }

    // VB event handlers. Form_QueryUnload and Form_Unload set cancel to non-zero to keep the form.
    virtual void Form_Load() {}
    virtual void Form_Activate() {}
    virtual void Form_Deactivate() {}
    virtual void Form_QueryUnload(int& cancel, int unloadMode) { (void)cancel; (void)unloadMode; }
    virtual void Form_Unload(int& cancel) { (void)cancel; }

    // True once Forms::Unload took the form down (it is deleted later: once none of its own code is
    // running, see Forms::Hold).
    bool IsUnloaded() const { return unloaded_; }

    // The enabled, visible button of this window marked as its default (Enter clicks it), or nullptr.
    QPushButton* DefaultButton() const;
    // The visible button of this window marked as its Cancel button (SetCancelButton), or nullptr.
    QPushButton* CancelButton() const;
    // True when Escape answers in this window: it is shown modal, it is a dialog box of its own
    // (the wizard's pages, the transfer and read-back windows), or it is a child window with a
    // Cancel button (Preferences, the week map). Escape then presses its Cancel button
    // (when that is enabled), or closes the window as its close box does where it has none. A box's
    // own Escape (restoring or emptying what it holds) comes first: such a box keeps the key.
    bool AnswersEscape() const;
    // Puts the focus on the next (or previous) control of TabOrder, wrapping round; false when the
    // form has no control to take it. What Tab and Shift+Tab do.
    bool MoveFocus(bool next);
    // True when the form's size is fixed (its minimum and maximum sizes are the same).
    bool IsFixedSize() const;
    // Puts the focus on the control of the form that had it, else on its first control in Tab order
    // (an option group's chosen button), else on its default button, else on the form itself. A
    // window shown, and the window left in front when another goes (its Done, Hide, unload, Escape,
    // close box), take it this way.
    void TakeFocus();

protected:
    // The window's close box runs QueryUnload (vbFormControlMenu) and Unload; Cancel keeps it open.
    void closeEvent(QCloseEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;
    // In a window of its own and in a child window, Enter clicks the focused push button or else the
    // default button, as in a dialog box (never in the window that holds the children); Escape as
    // AnswersEscape says.
    void keyPressEvent(QKeyEvent* event) override;
    // Tab and Shift+Tab go to the next and the previous control in the order TabOrder gives (in every
    // form but the window that holds the children).
    bool focusNextPrevChild(bool next) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class Forms;
    QWidget* Host() const;  // the sub-window while hosted there, else this form
    void JoinMainWindow();
    void FitCaption();
    void FitSubWindow();
    void KeepInView();
    bool mdiChild_;
    bool modal_ = false;
    bool unloaded_ = false;
    bool unloading_ = false;
    int held_ = 0;                 // Forms::Hold frames of this form's own code on the stack
    bool deleteWhenFree_ = false;  // taken down while held: deleted when the last frame returns
    QPointer<QEventLoop> modalLoop_;
    // Position and size given to an MDI child before its sub-window exists (in twips' pixels).
    bool hasPendingPos_ = false;
    bool hasPendingSize_ = false;
    QPoint pendingPos_;
    QSize pendingSize_;
    int helpContextId_ = 0;
    QPointer<QMdiSubWindow> subWindow_;
    QString caption_;
};

// Marks a button as the Cancel button of its window (VB's Cancel property): Escape presses it.
void SetCancelButton(QPushButton* button, bool cancel = true);
bool IsCancelButton(const QPushButton* button);

// Qt reads a list or a grid by nothing, whatever label stands beside it. Each without a name of its
// own is named, for a screen reader, by the label that is its buddy, or else by the title of the
// frame it is the only control of; the line of a drop-down the user types into (it holds the focus)
// by the drop-down's label. Show does it; a form whose labels change while it is shown calls it
// again.
void NameByLabels(QWidget* form);

// The controls of a form in the order Tab visits them: as they stand, in the groups they stand in:
// bands top to bottom and, within a band, the columns standing side by side left to right, each
// column whole before the next (rows run across columns only where the columns' rows line up);
// the controls of a frame (group box, panel, tab page, scroll area) all together at the frame's
// place, in the same order within it. Only the controls that are visible, enabled and take the
// focus from the keyboard. A grid or a multi-line box is one control: Tab leaves it too.
std::vector<QWidget*> TabOrder(const QWidget* form);

// Where a context menu opened from the keyboard (the Menu key, Shift+F10) stands in a control: at its
// current item (a list's, a grid's, a tree's), at its text cursor, else at its middle. Every form's
// controls get such a menu as a context-menu event with the keyboard as its reason.
QPoint KeyboardMenuPoint(const QWidget* control);

// The collection of loaded forms, in the order they were loaded.
class Forms {
public:
    using Factory = std::function<Form*()>;

    // Registers how to create the named form (each form's source file registers itself).
    static void Register(const QString& name, Factory factory);
    static bool IsRegistered(const QString& name);
    // Every registered form's name, as registered, sorted case-blind.
    static QStringList RegisteredNames();
    // A new instance of a registered form that is not loaded (its Form_Load has not run and it is in no
    // collection); the caller owns it. For checks over every form, such as their help topics.
    static Form* CreateUnloaded(const QString& name);

    // The loaded form of that name, or nullptr. Never loads.
    static Form* Find(const QString& name);
    static bool IsLoaded(const QString& name) { return Find(name) != nullptr; }

    // The form's default instance: loads it (Form_Load) on first use. nullptr if not registered.
    static Form* Get(const QString& name);
    template <typename T>
    static T* Get(const QString& name) { return dynamic_cast<T*>(Get(name)); }  // Q_OBJECT not needed

    // Loads a form that was created directly (the main window registers itself this way).
    static void Adopt(Form* form);

    // Runs the form's QueryUnload and Unload; returns false when a handler cancelled. On success the
    // form is hidden, leaves the MDI area and is deleted later; a later Get makes a fresh instance.
    // A form that is not loaded: true, nothing happens. The window holding the MDI area (the main
    // window) first asks every loaded MDI child's QueryUnload with vbFormMDIForm, then unloads them.
    static bool Unload(const QString& name, int unloadMode = vbFormCode);
    static bool Unload(Form* form, int unloadMode = vbFormCode);

    // Loaded forms in load order (the main window included when it is a Form).
    static std::vector<Form*> Loaded();

    // The MDI area that child forms are shown in, and the active child's form.
    static void SetMdiArea(QMdiArea* area);
    static QMdiArea* MdiArea();
    // The window holding the MDI area (the main window), or nullptr.
    static QWidget* MainWindow();
    static Form* ActiveChild();

    // Deletes every loaded form at once, without their QueryUnload/Unload (end of a test, or of the
    // program after its own Unload ran). Registrations stay.
    static void DestroyAll();

    // Holds the form that `inside` belongs to (the object itself or its nearest ancestor that is a
    // Form) while code of that form runs: an event delivered to it or to one of its controls (every
    // handler, the program's event dispatch holds one), and each of the form's own events the
    // registry calls (Load, Activate, Deactivate, QueryUnload, Unload, a modal Show). A form unloaded
    // meanwhile (the link dropped while its run waits in an exchange, say) is taken down at once:
    // out of the collection, hidden, IsUnloaded; but it is deleted only when the last of its frames
    // has returned, so no code of its own ever runs on a deleted window. A run that finds its window
    // unloaded ends at its next exchange.
    class Hold {
    public:
        explicit Hold(QObject* inside);
        ~Hold();
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

    private:
        QPointer<Form> form_;
    };

private:
    friend class Form;
    static void TakeDown(Form* form);
    static void Delete(Form* form);
    static bool FinishUnload(Form* form);
};

}  // namespace forms
