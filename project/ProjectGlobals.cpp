/*
 * Keeps the open project's shared state, counts edits that could not be stored, and rolls back
 * transactions that were not committed. A refusal passes through NoteWriteFailure, which marks the
 * project unsaved and raises a counter; StoredWithoutRefusal compares that counter before and
 * after a store. RefusalNotice uses the number BeginUserAction advances to keep one refusal from
 * being shown twice in an action.
 */
#include "project/ProjectGlobals.h"

#include "platform/ui.h"

jet::Workspace* gWorkspace = nullptr;
jet::Database gProjectDB;
QString gProjectPath;
QString gWorkCopyPath;
int gSaved = -1;
int gUpgraded = 0;
int gProjectType = 0;
jet::Database gOnlineDB;

QString gActiveForm;
QStringList gOpenFormNames;
int gKeepFormsOpen = 0;

jet::Workspace& ProjectWorkspace() { return gWorkspace ? *gWorkspace : jet::Workspace::Default(); }

namespace {
int gWriteFailures = 0;
int gUserAction = 0;
bool gProjectFormsClosing = false;

// The callers add their own full stop, so one at the end is dropped: "Disk full." becomes "Disk
// full".
QString EngineText(const vb::Error& error) {
    QString text = error.Description().trimmed();
    if (text.endsWith(QLatin1Char('.'))) text.chop(1);
    return text;
}
}  // namespace

void NoteWriteFailure() {
    ++gWriteFailures;
    gSaved = vb::False;
}

void ShowRefusal(const QString& lead, const vb::Error& error) {
    NoteWriteFailure();
    ui::MsgBox(QStringLiteral("%1: %2.").arg(lead, EngineText(error)), ui::vbOKOnly + ui::vbExclamation);
}

void ShowReadFailure(const QString& what, const vb::Error& error) {
    ui::MsgBox(QStringLiteral("%1 could not be read: %2.").arg(what, EngineText(error)), ui::vbOKOnly + ui::vbExclamation);
}

void ShowWriteFailure(const QString& what, const vb::Error& error) { ShowRefusal(what + QStringLiteral(" could not be saved"), error); }

int WriteFailures() { return gWriteFailures; }

bool StoredWithoutRefusal(const std::function<void()>& store) {
    // The count only grows, so an equal value afterwards means nothing was refused, even when
    // calls are nested.
    const int before = gWriteFailures;
    store();
    return gWriteFailures == before;
}

// A new number makes what each RefusalNotice remembers out of date, without having to reach the
// notices.
void BeginUserAction() { ++gUserAction; }

bool RefusalNotice::AlreadyTold(const QStringList& tried) {
    // Both the values and the action must match. A repeat shows no message but still counts, or
    // StoredWithoutRefusal would take it for a success.
    if (tried == told_ && action_ == gUserAction) {
        NoteWriteFailure();
        return true;
    }
    told_ = tried;
    action_ = gUserAction;
    return false;
}

void RefusalNotice::Tell(const QStringList& tried, const QString& what, const vb::Error& error) {
    if (!AlreadyTold(tried)) ShowWriteFailure(what, error);
}

void RefusalNotice::TellAs(const QStringList& tried, const QString& lead, const vb::Error& error) {
    if (!AlreadyTold(tried)) ShowRefusal(lead, error);
}

// gKeepFormsOpen wins even while the forms are closing for good; the closing flag only overrides
// an unstored edit.
int EditorUnloadCancel(bool unstored) { return gKeepFormsOpen || (unstored && !gProjectFormsClosing) ? 1 : 0; }

void SetProjectFormsClosing(bool closing) { gProjectFormsClosing = closing; }

void EndLeftOverTransactions() {
    jet::Workspace& ws = ProjectWorkspace();
    if (ws.TransactionDepth() == 0) return;
    qWarning("A transaction was left open (depth %d): its changes are rolled back", ws.TransactionDepth());
    // The limit ends the loop when a rollback keeps failing and the depth never falls.
    for (int k = 0; k < 8 && ws.TransactionDepth() > 0; ++k) {
        try {
            ws.Rollback();
        } catch (const vb::Error& e) {
            qWarning("Rolling back a transaction left open: %s", qPrintable(e.Description()));
        }
    }
}

WorkspaceTransaction::WorkspaceTransaction() {
    ProjectWorkspace().BeginTrans();
    // Read after BeginTrans, so it counts this transaction: begun inside one other, level_ is 2,
    // and the destructor rolls back depths 3 and 2 but leaves 1.
    level_ = ProjectWorkspace().TransactionDepth();
    open_ = true;
}

WorkspaceTransaction::~WorkspaceTransaction() {
    if (!open_) return;
    // Only what this transaction began is undone. The layer is back in order whatever the rollback
    // reports; the error that brought us here is on its way to the caller, who shows it, so a
    // failing rollback is logged rather than thrown out of a destructor.
    jet::Workspace& ws = ProjectWorkspace();
    for (int k = 0; k < 8 && ws.TransactionDepth() >= level_; ++k) {
        try {
            ws.Rollback();
        } catch (const vb::Error& e) {
            qWarning("Rolling back a failed change: %s", qPrintable(e.Description()));
        }
    }
}

void WorkspaceTransaction::Commit() {
    // A commit that fails has already rolled its work back: nothing is left for the destructor.
    open_ = false;
    ProjectWorkspace().CommitTrans();
}
