#include "platform/ui.h"

#include "platform/appstyle.h"
#include "platform/printing.h"
#include "platform/vb.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCursor>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGuiApplication>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QSpacerItem>
#include <QStyle>
#include <QTimer>

#include <algorithm>
#include <optional>
#include <vector>

namespace ui {

namespace {

// A prompt up in its own event loop; `closed` once something closed it (it leaves the list when its
// loop returns).
struct OpenPrompt {
    QPointer<QDialog> dialog;
    bool closed = false;
    int owner = 0;  // the PromptScope's it was shown in (0: nobody's)
};

// A PromptScope standing now.
struct Scope {
    int owner;
    QString source;
    const PromptScope* scope;
};

struct State {
    std::vector<OpenPrompt> open;  // oldest first
    std::vector<Scope> scopes;     // innermost last
    QString appTitle;
    QPointer<QWidget> parent;
    PromptHandler handler;
    int pointer = vbDefault;
    bool overrideSet = false;
    bool busy = false;
};

State& S() {
    static State state;
    return state;
}

QString ResolveTitle(const QString& title) {
    if (!title.isEmpty()) return title;
    return AppTitle();
}

// VB texts break lines with CR LF or CR alone.
QString PlainLines(QString text) {
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

Qt::CursorShape ShapeFor(int pointer) {
    switch (pointer) {
    case 1: return Qt::ArrowCursor;
    case 2: return Qt::CrossCursor;
    case 3: return Qt::IBeamCursor;
    case 5: return Qt::SizeAllCursor;
    case 6: return Qt::SizeBDiagCursor;
    case 7: return Qt::SizeVerCursor;
    case 8: return Qt::SizeFDiagCursor;
    case 9: return Qt::SizeHorCursor;
    case 10: return Qt::UpArrowCursor;
    case vbHourglass: return Qt::WaitCursor;
    case 12: return Qt::ForbiddenCursor;
    case 13: return Qt::BusyCursor;
    case 15: return Qt::SizeAllCursor;
    case 16: return Qt::WhatsThisCursor;
    case 99: return Qt::PointingHandCursor;
    default: return Qt::ArrowCursor;
    }
}

// "Text|*.a;*.b|Other|*.*" -> Qt name filters. Windows matches patterns without regard to case, so
// each letter becomes a [xX] set; the visible text stays as given.
QStringList NameFilters(const QString& filter) {
    QStringList result;
    const QStringList parts = filter.split(QLatin1Char('|'));
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns;
        for (const QString& raw : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const QString p = raw.trimmed();
            if (p == QLatin1String("*.*")) { patterns << QStringLiteral("*"); continue; }
            QString blind;
            for (QChar c : p) {
                if (c.isLetter() && c.toLower() != c.toUpper())
                    blind += QLatin1Char('[') + c.toLower() + c.toUpper() + QLatin1Char(']');
                else
                    blind += c;
            }
            patterns << blind;
        }
        if (patterns.isEmpty()) patterns << QStringLiteral("*");
        result << parts[i].trimmed() + QLatin1String(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return result;
}

bool Cancelled(const CommonDialog& dlg) {
    if (dlg.CancelError) throw vb::Error(vb::errCancel, QString());
    return false;
}

// A dialog made on the heap over PromptParent(). The parent may be unloaded (and deleted) while the
// dialog runs its event loop, taking the dialog with it; the guard then finds it gone.
template <typename Dialog>
class Guarded {
public:
    explicit Guarded(Dialog* dialog) : dialog_(dialog) {}
    ~Guarded() { delete dialog_.data(); }
    Guarded(const Guarded&) = delete;
    Guarded& operator=(const Guarded&) = delete;
    Dialog* operator->() const { return dialog_.data(); }
    explicit operator bool() const { return !dialog_.isNull(); }
    // Runs the dialog; QDialog::Rejected when it went away meanwhile.
    int exec() { return dialog_ ? dialog_->exec() : int(QDialog::Rejected); }

private:
    QPointer<Dialog> dialog_;
};

OpenPrompt* ListedPrompt(const QDialog* dialog) {
    for (OpenPrompt& p : S().open)
        if (p.dialog == dialog) return &p;
    return nullptr;
}

int CurrentOwner() { return S().scopes.empty() ? 0 : S().scopes.back().owner; }

// A prompt as the handler sees it, with the source of the scope it is shown in.
Prompt Described(PromptKind kind, const QString& text, const QString& title, int buttons = 0,
                 const QString& filter = QString(), const QString& fileName = QString(), const QString& folder = QString()) {
    Prompt p{kind, text, title, buttons, filter, fileName, folder, {}};
    if (!S().scopes.empty()) p.source = S().scopes.back().source;
    return p;
}

// Runs a prompt's dialog in its loop, listed among the prompts up meanwhile. With `shown` (a
// handler's answer that asks for the dialog itself), its whileShown runs inside that loop, and a
// dialog still up after it is closed as answered: `answered` then. A dialog its owner closed
// (`closed` then) gives Rejected, whatever was chosen in it meanwhile.
template <typename Dialog>
int RunPrompt(Guarded<Dialog>& dialog, const Answer* shown, bool& answered, bool* closed = nullptr) {
    answered = false;
    if (closed) *closed = false;
    if (!dialog) return QDialog::Rejected;
    const QPointer<QDialog> d(dialog.operator->());
    S().open.push_back({d, false, CurrentOwner()});
    if (shown && shown->whileShown) {
        QTimer::singleShot(0, d.data(), [d, shown, &answered] {
            shown->whileShown(d.data());
            OpenPrompt* entry = d ? ListedPrompt(d) : nullptr;
            if (!entry || entry->closed) return;
            entry->closed = true;
            answered = true;
            d->done(QDialog::Rejected);
        });
    }
    int result = dialog.exec();
    auto& open = S().open;
    bool closedByOwner = false;
    for (auto it = open.begin(); it != open.end(); ++it)
        if (it->dialog == d) {
            closedByOwner = it->closed && !answered;
            open.erase(it);
            break;
        }
    // (A dialog deleted while it ran left an empty entry behind.)
    std::erase_if(open, [](const OpenPrompt& p) { return p.dialog.isNull(); });
    if (closedByOwner) result = QDialog::Rejected;
    if (closed) *closed = closedByOwner || !d;
    return result;
}

// The handler's answer to a prompt, and whether the prompt is to be shown for real all the same.
struct HandlerAnswer {
    std::optional<Answer> answer;
    bool ShowsDialog() const { return answer && answer->whileShown; }
    const Answer* ForDialog() const { return ShowsDialog() ? &*answer : nullptr; }
};
HandlerAnswer AskHandler(const Prompt& p) {
    if (!S().handler) return {};
    return {S().handler(p)};
}

}  // namespace

int OpenPromptCount() { return static_cast<int>(S().open.size()); }

void ClosePromptsAfter(int keep) {
    // Newest first, each from where it stands: a loop nested in another returns first.
    std::vector<QPointer<QDialog>> closing;
    auto& open = S().open;
    for (size_t k = open.size(); k-- > static_cast<size_t>(std::max(keep, 0));) {
        if (open[k].closed) continue;
        open[k].closed = true;
        closing.push_back(open[k].dialog);
    }
    for (const QPointer<QDialog>& d : closing)
        if (d) d->done(QDialog::Rejected);
}

PromptScope::PromptScope(int owner, QString source) { S().scopes.push_back({owner, std::move(source), this}); }
PromptScope::~PromptScope() {
    auto& scopes = S().scopes;
    for (auto it = scopes.end(); it != scopes.begin();)
        if ((--it)->scope == this) {
            scopes.erase(it);
            break;
        }
}

int OpenPromptsOf(int owner) {
    return static_cast<int>(std::count_if(S().open.begin(), S().open.end(),
                                           [owner](const OpenPrompt& p) { return p.owner == owner && !p.closed && p.dialog; }));
}

int ClosePromptsOf(int owner) {
    // Newest first, as ClosePromptsAfter.
    std::vector<QPointer<QDialog>> closing;
    auto& open = S().open;
    for (size_t k = open.size(); k-- > 0;) {
        if (open[k].owner != owner || open[k].closed) continue;
        open[k].closed = true;
        closing.push_back(open[k].dialog);
    }
    // What the toolkit's dialogs asked by themselves over them goes first: it runs in a loop nested
    // in theirs. (Closed by its frame: a question without a way to say no stays up, and is ended.)
    std::vector<QPointer<QDialog>> asked;
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) && !closing.empty()) {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* d = qobject_cast<QDialog*>(w);
            if (!d || !d->isVisible() || ListedPrompt(d)) continue;
            for (QWidget* p = d->parentWidget(); p; p = p->parentWidget())
                if (std::find(closing.begin(), closing.end(), p) != closing.end()) {
                    asked.push_back(d);
                    break;
                }
        }
    }
    for (const QPointer<QDialog>& d : asked) {
        if (d) d->close();
        if (d && d->isVisible()) d->done(QDialog::Rejected);
    }
    for (const QPointer<QDialog>& d : closing)
        if (d) d->done(QDialog::Rejected);
    return static_cast<int>(closing.size());
}

void SetAppTitle(const QString& title) { S().appTitle = title; }

QString AppTitle() {
    if (!S().appTitle.isEmpty()) return S().appTitle;
    return QCoreApplication::applicationName();
}

void SetPromptParent(QWidget* parent) { S().parent = parent; }

QWidget* PromptParent() {
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
        for (QWidget* w : {QApplication::activeModalWidget(), QApplication::activeWindow()})
            if (w && w->isVisible() && !w->isMinimized() && w->windowType() != Qt::Popup &&
                w->windowType() != Qt::ToolTip)
                return w;
    }
    return S().parent;
}

int TitleWidth(const QString& title) {
    QFont font = QApplication::font();
    font.setBold(true);
    // Icon, three buttons and the gaps between them, as the common window managers draw them.
    constexpr int kDecoration = 140;
    return QFontMetrics(font).horizontalAdvance(title) + kDecoration;
}

void SetPromptHandler(PromptHandler handler) { S().handler = std::move(handler); }
bool HasPromptHandler() { return static_cast<bool>(S().handler); }
PromptHandler GetPromptHandler() { return S().handler; }

QString PromptKindName(PromptKind kind) {
    switch (kind) {
    case PromptKind::MsgBox: return QStringLiteral("MsgBox");
    case PromptKind::InputBox: return QStringLiteral("InputBox");
    case PromptKind::FileOpen: return QStringLiteral("FileOpen");
    case PromptKind::FileSave: return QStringLiteral("FileSave");
    case PromptKind::PrintSetup: return QStringLiteral("PrintSetup");
    }
    return QStringLiteral("?");
}

QString MsgBoxResultName(int result) {
    switch (result) {
    case vbOK: return QStringLiteral("vbOK");
    case vbCancel: return QStringLiteral("vbCancel");
    case vbAbort: return QStringLiteral("vbAbort");
    case vbRetry: return QStringLiteral("vbRetry");
    case vbIgnore: return QStringLiteral("vbIgnore");
    case vbYes: return QStringLiteral("vbYes");
    case vbNo: return QStringLiteral("vbNo");
    default: return QString::number(result);
    }
}

int MsgBox(const QString& prompt, int buttons, const QString& title) {
    const QString shownTitle = ResolveTitle(title);
    const HandlerAnswer handled = AskHandler(Described(PromptKind::MsgBox, prompt, shownTitle, buttons));
    if (handled.answer && !handled.ShowsDialog()) return handled.answer->button;

    Guarded<QMessageBox> box(new QMessageBox(PromptParent()));
    box->setWindowTitle(shownTitle);
    box->setTextFormat(Qt::PlainText);
    box->setText(PlainLines(prompt));
    switch (buttons & 0x70) {
    case vbCritical: box->setIcon(QMessageBox::Critical); break;
    case vbQuestion: box->setIcon(QMessageBox::Question); break;
    case vbExclamation: box->setIcon(QMessageBox::Warning); break;
    case vbInformation: box->setIcon(QMessageBox::Information); break;
    default: break;
    }
    struct B { QMessageBox::StandardButton qt; int vb; };
    std::vector<B> set;
    switch (buttons & 0x7) {
    case vbOKCancel: set = {{QMessageBox::Ok, vbOK}, {QMessageBox::Cancel, vbCancel}}; break;
    case vbAbortRetryIgnore:
        set = {{QMessageBox::Abort, vbAbort}, {QMessageBox::Retry, vbRetry}, {QMessageBox::Ignore, vbIgnore}};
        break;
    case vbYesNoCancel:
        set = {{QMessageBox::Yes, vbYes}, {QMessageBox::No, vbNo}, {QMessageBox::Cancel, vbCancel}};
        break;
    case vbYesNo: set = {{QMessageBox::Yes, vbYes}, {QMessageBox::No, vbNo}}; break;
    case vbRetryCancel: set = {{QMessageBox::Retry, vbRetry}, {QMessageBox::Cancel, vbCancel}}; break;
    default: set = {{QMessageBox::Ok, vbOK}}; break;
    }
    for (const B& b : set) box->addButton(b.qt);
    const size_t def = static_cast<size_t>((buttons & 0x300) >> 8);
    box->setDefaultButton(set[def < set.size() ? def : 0].qt);
    if ((buttons & 0x7) == vbOKOnly) box->setEscapeButton(QMessageBox::Ok);
    // A message box sizes itself to its text; a strut keeps it as wide as its title needs.
    if (auto* grid = qobject_cast<QGridLayout*>(box->layout())) {
        const QMargins m = grid->contentsMargins();
        grid->addItem(new QSpacerItem(TitleWidth(shownTitle) - m.left() - m.right(), 0, QSizePolicy::Minimum,
                                      QSizePolicy::Fixed),
                      grid->rowCount(), 0, 1, grid->columnCount());
    }
    bool answered = false;
    bool closedByOwner = false;
    RunPrompt(box, handled.ForDialog(), answered, &closedByOwner);
    if (answered) return handled.answer->button;
    // Closed without a button (Escape where there is no Cancel, its owner closed it, or its window
    // went away): the last button's meaning.
    const int closed = (buttons & 0x7) == vbYesNo ? vbNo : set.back().vb;
    if (!box || closedByOwner) return closed;
    const auto clicked = box->standardButton(box->clickedButton());
    for (const B& b : set)
        if (b.qt == clicked) return b.vb;
    return closed;
}

QString InputBox(const QString& prompt, const QString& title, const QString& defaultText) {
    const QString shownTitle = ResolveTitle(title);
    const HandlerAnswer handled = AskHandler(Described(PromptKind::InputBox, prompt, shownTitle, 0, {}, defaultText));
    auto given = [](const Answer& a) { return a.cancelled ? QString(QLatin1String("")) : a.text; };
    if (handled.answer && !handled.ShowsDialog()) return given(*handled.answer);
    Guarded<QInputDialog> box(new QInputDialog(PromptParent()));
    box->setWindowTitle(shownTitle);
    box->setLabelText(PlainLines(prompt));
    box->setInputMode(QInputDialog::TextInput);
    box->setTextValue(defaultText);
    // The dialog fits its layout to the controls: the text box carries the width the title needs.
    if (auto* edit = box->findChild<QLineEdit*>()) {
        const int margins = box->style()->pixelMetric(QStyle::PM_LayoutLeftMargin) +
                            box->style()->pixelMetric(QStyle::PM_LayoutRightMargin);
        edit->setMinimumWidth(TitleWidth(shownTitle) - margins);
    }
    bool answered = false;
    const bool ok = RunPrompt(box, handled.ForDialog(), answered) == QDialog::Accepted && box;
    if (answered) return given(*handled.answer);
    return ok ? box->textValue() : QString(QLatin1String(""));
}

namespace {

// Shows the open or save dialog (or asks the handler); on a choice fills FileName and FileTitle.
bool ShowFileDialog(CommonDialog& dlg, bool save) {
    QString chosen;
    const HandlerAnswer handled = AskHandler(Described(save ? PromptKind::FileSave : PromptKind::FileOpen,
                                          dlg.DialogTitle,
                                          dlg.DialogTitle.isEmpty() ? (save ? QStringLiteral("Save As") : QStringLiteral("Open"))
                                                                    : dlg.DialogTitle,
                                          0, dlg.Filter, dlg.FileName, dlg.InitDir));
    if (handled.answer && !handled.ShowsDialog()) {
        const Answer& a = *handled.answer;
        if (a.cancelled || a.text.isEmpty()) return Cancelled(dlg);
        chosen = a.text;
    } else {
        Guarded<QFileDialog> fd(new QFileDialog(
            PromptParent(), dlg.DialogTitle.isEmpty() ? (save ? QStringLiteral("Save As") : QStringLiteral("Open"))
                                                      : dlg.DialogTitle));
        fd->setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        if (save) fd->setFileMode(QFileDialog::AnyFile);
        else fd->setFileMode((dlg.Flags & CommonDialog::cdlOFNFileMustExist) ? QFileDialog::ExistingFile
                                                                              : QFileDialog::AnyFile);
        fd->setOption(QFileDialog::DontConfirmOverwrite, !(dlg.Flags & CommonDialog::cdlOFNOverwritePrompt));
        fd->setOption(QFileDialog::HideNameFilterDetails, true);
        // Qt's dialog leaves two of its labels without the lists they name: a screen reader reads
        // each list with its label.
        for (const auto& [label, list] : {std::pair{"lookInLabel", "lookInCombo"}, std::pair{"fileTypeLabel", "fileTypeCombo"}}) {
            auto* caption = fd->findChild<QLabel*>(QLatin1String(label));
            if (caption && !caption->buddy()) caption->setBuddy(fd->findChild<QWidget*>(QLatin1String(list)));
        }
        const QStringList filters = NameFilters(dlg.Filter);
        if (!filters.isEmpty()) {
            fd->setNameFilters(filters);
            const int index = dlg.FilterIndex >= 1 && dlg.FilterIndex <= filters.size() ? dlg.FilterIndex - 1 : 0;
            fd->selectNameFilter(filters[index]);
        }
        if (!dlg.DefaultExt.isEmpty()) fd->setDefaultSuffix(dlg.DefaultExt);
        if (!dlg.InitDir.isEmpty()) fd->setDirectory(dlg.InitDir);
        if (!dlg.FileName.isEmpty()) {
            const QFileInfo proposed(dlg.FileName);
            if (dlg.InitDir.isEmpty() && proposed.dir().exists() && dlg.FileName.contains(QLatin1Char('/')))
                fd->setDirectory(proposed.absolutePath());
            fd->selectFile(proposed.fileName());
        }
        for (;;) {
            bool answered = false;
            const int result = RunPrompt(fd, handled.ForDialog(), answered);
            if (answered) {
                // The answer stands for the whole dialog, its own checks included.
                const Answer& a = *handled.answer;
                if (a.cancelled || a.text.isEmpty()) return Cancelled(dlg);
                chosen = a.text;
                break;
            }
            if (result != QDialog::Accepted || !fd || fd->selectedFiles().isEmpty()) return Cancelled(dlg);
            chosen = fd->selectedFiles().constFirst();
            const QFileInfo info(chosen);
            if ((dlg.Flags & CommonDialog::cdlOFNPathMustExist) && !info.absoluteDir().exists()) {
                MsgBox(QStringLiteral("%1\nPath does not exist.\nCheck the path and try again.").arg(chosen),
                       vbExclamation, fd->windowTitle());
                continue;
            }
            if (!save && (dlg.Flags & CommonDialog::cdlOFNFileMustExist) && !info.exists()) {
                MsgBox(QStringLiteral("%1\nFile not found.\nCheck the file name and try again.").arg(chosen),
                       vbExclamation, fd->windowTitle());
                continue;
            }
            break;
        }
        const int index = fd ? static_cast<int>(filters.indexOf(fd->selectedNameFilter())) : -1;
        if (index >= 0) dlg.FilterIndex = index + 1;
    }
    const QFileInfo info(chosen);
    dlg.FileName = QDir::cleanPath(info.absoluteFilePath());
    dlg.FileTitle = info.fileName();
    return true;
}

}  // namespace

bool CommonDialog::ShowOpen() { return ShowFileDialog(*this, false); }
bool CommonDialog::ShowSave() { return ShowFileDialog(*this, true); }

bool CommonDialog::ShowPrinter() {
    const HandlerAnswer handled = AskHandler(Described(PromptKind::PrintSetup, DialogTitle,
                                          DialogTitle.isEmpty() ? QStringLiteral("Print Setup") : DialogTitle));
    if (handled.answer && !handled.ShowsDialog()) return handled.answer->cancelled ? Cancelled(*this) : true;
    std::unique_ptr<QPrinter> printer = printing::SetupPrinter();
    Guarded<QDialog> dialog(MakePrintSetupDialog(*printer, DialogTitle, PromptParent()).release());
    bool answered = false;
    const int result = RunPrompt(dialog, handled.ForDialog(), answered);
    if (answered) return handled.answer->cancelled ? Cancelled(*this) : true;
    if (result != QDialog::Accepted) return Cancelled(*this);
    printing::KeepSetup(*printer);
    return true;
}

std::unique_ptr<QDialog> MakePrintSetupDialog(QPrinter& printer, const QString& title, QWidget* parent) {
    auto dialog = std::make_unique<QPrintDialog>(&printer, parent);
    dialog->setWindowTitle(title.isEmpty() ? QStringLiteral("Print Setup") : title);
    // Set-up chooses the printer, its properties and the paper; what to print is the print command's.
    dialog->setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintShowPageSize);
    if (auto* buttons = dialog->findChild<QDialogButtonBox*>())
        if (QPushButton* ok = buttons->button(QDialogButtonBox::Ok)) ok->setText(QStringLiteral("OK"));
    // The button that browses for the output file shows only dots: a screen reader reads it in words.
    if (auto* browse = dialog->findChild<QAbstractButton*>(QStringLiteral("fileBrowser"))) browse->setAccessibleName(QStringLiteral("Browse"));
    // Qt's dialog loads the pictures of its colour choice anew each time it is made: the first ones
    // serve every later set-up, so Qt's pixmap cache keeps one copy (see platform/appstyle.h).
    for (QAbstractButton* b : dialog->findChildren<QAbstractButton*>())
        if (!b->icon().isNull() && !b->objectName().isEmpty())
            b->setIcon(appstyle::SharedIcon(QStringLiteral("QPrintDialog/") + b->objectName(), b->icon()));
    return dialog;
}

void SetMousePointer(int pointer) {
    State& s = S();
    s.pointer = pointer;
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return;
    if (pointer == vbDefault) {
        if (s.overrideSet) {
            QGuiApplication::restoreOverrideCursor();
            s.overrideSet = false;
        }
        return;
    }
    const QCursor cursor(ShapeFor(pointer));
    if (s.overrideSet) {
        QGuiApplication::changeOverrideCursor(cursor);
    } else {
        QGuiApplication::setOverrideCursor(cursor);
        s.overrideSet = true;
    }
}

int GetMousePointer() { return S().pointer; }

bool Busy() { return S().busy; }
void SetBusy(bool busy) { S().busy = busy; }

HourglassScope::HourglassScope() : previous_(GetMousePointer()) { SetMousePointer(vbHourglass); }
HourglassScope::~HourglassScope() { SetMousePointer(previous_); }

}  // namespace ui
