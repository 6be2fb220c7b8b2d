// The prompt seam: message boxes, input boxes, the common dialog and the mouse pointer.
// Every prompt the program shows goes through here, so a test can script the answers; a prompt that a
// test did not expect fails that test instead of blocking it.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QDialog;
class QPrinter;
class QWidget;

namespace ui {

// MsgBox button sets, icons and default buttons (VB's constants; add them together).
enum MsgBoxStyle {
    vbOKOnly = 0,
    vbOKCancel = 1,
    vbAbortRetryIgnore = 2,
    vbYesNoCancel = 3,
    vbYesNo = 4,
    vbRetryCancel = 5,
    vbCritical = 16,
    vbQuestion = 32,
    vbExclamation = 48,
    vbInformation = 64,
    vbDefaultButton1 = 0,
    vbDefaultButton2 = 256,
    vbDefaultButton3 = 512,
    vbApplicationModal = 0,
    vbSystemModal = 4096,
};

// MsgBox results.
enum MsgBoxResult { vbOK = 1, vbCancel = 2, vbAbort = 3, vbRetry = 4, vbIgnore = 5, vbYes = 6, vbNo = 7 };

// The title every message box carries when none is given ("Korvan TAVINOR" once the shell set it).
void SetAppTitle(const QString& title);
QString AppTitle();

// The window prompts are parented to (the main window once it exists); may be null.
void SetPromptParent(QWidget* parent);
// The window a prompt shown now belongs to: the active modal window, else the program's active
// window, else the one SetPromptParent named. The prompt stays above it and gives it the focus back.
QWidget* PromptParent();

// The width a window needs for its title bar to show the whole title (the title in the bold face
// window managers use, the window's icon and its three buttons).
int TitleWidth(const QString& title);

// Shows a message box and returns the button chosen. An empty title means the application's title.
int MsgBox(const QString& prompt, int buttons = vbOKOnly, const QString& title = QString());

// Shows an input box. Cancel gives "" (as VB's InputBox does).
QString InputBox(const QString& prompt, const QString& title = QString(), const QString& defaultText = QString());

// The prompts up now (message boxes, input boxes and the common dialog's), each in an event loop of
// its own, the newest nested in the others.
int OpenPromptCount();
// Closes the prompts opened after the first `keep` of those up now, as the user closes a window by
// its frame: a message box gives what its close box gives, an input box "", and the common dialog
// is cancelled. (What the program asked belongs to something that has ended.)
void ClosePromptsAfter(int keep);

// Whose a prompt is. A part of the program that can end while its prompts are up (the device link)
// holds a scope while it asks: every prompt shown while the scope stands is its owner's and carries
// the scope's source (the code's name for the prompt, see Prompt::source); the innermost scope
// decides. When the owner ends it closes its prompts (ClosePromptsOf).
class PromptScope {
public:
    PromptScope(int owner, QString source = QString());
    ~PromptScope();
    PromptScope(const PromptScope&) = delete;
    PromptScope& operator=(const PromptScope&) = delete;
};
// How many prompts of the owner are up now.
int OpenPromptsOf(int owner);
// Closes every prompt of the owner up now, and every dialog the toolkit opened by itself over one
// of them (the file dialog's "already exists. Do you want to replace it?"), as ClosePromptsAfter
// does: each gives what its close box gives. A prompt closed so answers as closed whatever was
// clicked in it meanwhile (a choice confirmed in a question of its own that was closed with it).
// Returns how many prompts it closed.
int ClosePromptsOf(int owner);

// The common dialog control (`CMDialog1` on the main window): Open, Save and Print Setup.
class CommonDialog {
public:
    // VB flag values the program uses.
    enum Flags {
        cdlOFNReadOnly = 0x1,
        cdlOFNOverwritePrompt = 0x2,
        cdlOFNHideReadOnly = 0x4,
        cdlOFNNoChangeDir = 0x8,
        cdlOFNPathMustExist = 0x800,
        cdlOFNFileMustExist = 0x1000,
        cdlOFNCreatePrompt = 0x2000,
        cdlOFNNoReadOnlyReturn = 0x8000,
        cdlPDPrintSetup = 0x40,
    };

    // "Text|pattern|Text|pattern", patterns separated by ';' as on Windows.
    QString Filter;
    int FilterIndex = 1;
    QString FileName;   // in: proposed name; out: the full path chosen
    QString FileTitle;  // out: the chosen file's name without its folder
    QString DialogTitle;
    QString DefaultExt;
    QString InitDir;
    long Flags = 0;
    // When true a cancelled choice throws vb::Error(vb::errCancel), the way the program tests it;
    // when false Cancel returns false and leaves FileName unchanged.
    bool CancelError = false;

    bool ShowOpen();
    bool ShowSave();
    // Print set-up: the printer dialog in its set-up role (choice of printer, its properties and the
    // paper), titled "Print Setup" unless DialogTitle says otherwise, confirmed with OK; it prints
    // nothing.
    bool ShowPrinter();
};

// The application-wide mouse pointer (Screen.MousePointer): 0 default, 11 hourglass.
enum MousePointer { vbDefault = 0, vbHourglass = 11 };
void SetMousePointer(int pointer);
int GetMousePointer();

// A "busy" flag beside the pointer: handlers that wait on the device or process events check it so
// they are not entered twice.
bool Busy();
void SetBusy(bool busy);

// RAII: hourglass while in scope, pointer restored afterwards.
class HourglassScope {
public:
    HourglassScope();
    ~HourglassScope();
    HourglassScope(const HourglassScope&) = delete;
    HourglassScope& operator=(const HourglassScope&) = delete;

private:
    int previous_;
};

// ---- Test scripting -------------------------------------------------------------------------

enum class PromptKind { MsgBox, InputBox, FileOpen, FileSave, PrintSetup };

struct Prompt {
    PromptKind kind;
    QString text;   // message or prompt text
    QString title;  // the title shown
    int buttons = 0;  // MsgBox style
    QString filter;   // for file dialogs
    QString fileName; // proposed file name for file dialogs; the default text of an input box
    QString folder;   // the folder a file dialog starts in ("" when it was left to the dialog)
    QString source;   // the code's name for the prompt, given by the PromptScope it was shown in ("" none)
};

// For file dialogs the answer's text is the file finally chosen: the script stands for the whole
// dialog, its overwrite question and existence checks included.
struct Answer {
    int button = vbOK;      // MsgBox result
    QString text;           // InputBox text, or the chosen path of a file dialog
    bool cancelled = false; // InputBox / file dialogs: the user cancelled
    // Set: the prompt is shown for real instead (offscreen in tests), and this runs once inside the
    // dialog's own event loop, the dialog up (what the program does while the user reads it). A
    // prompt still up afterwards is closed with the answer above; one the program closed meanwhile
    // (ClosePromptsAfter) gives what its close box gives.
    std::function<void(QWidget* dialog)> whileShown{};
};

// A handler answers prompts instead of showing them. Install one with SetPromptHandler; pass
// nullptr to go back to real dialogs. Tests use PromptScript (tests/common) on top of this.
using PromptHandler = std::function<Answer(const Prompt&)>;
void SetPromptHandler(PromptHandler handler);
bool HasPromptHandler();
PromptHandler GetPromptHandler();  // the handler installed now (empty: real dialogs)

// The set-up dialog ShowPrinter shows on the printer that holds the set-up choices, made but not run
// (tests look at it).
std::unique_ptr<QDialog> MakePrintSetupDialog(QPrinter& printer, const QString& title, QWidget* parent);

// Short names of a prompt's kind and of a MsgBox result, for messages ("MsgBox", "vbYes").
QString PromptKindName(PromptKind kind);
QString MsgBoxResultName(int result);

}  // namespace ui
