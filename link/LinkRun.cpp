#include "link/LinkRun.h"

#include "link/Protocol.h"
#include "link/SerialComm.h"
#include "platform/events.h"
#include "platform/forms.h"

#include <QApplication>
#include <QEvent>

namespace {
LinkRun* gCurrentRun = nullptr;
bool gProgrammingMode = false;
}  // namespace

// Keeps the user's input away from every window but the run's and the prompts it shows.
class LinkRun::InputGate : public QObject {
public:
    explicit InputGate(QWidget* window) : window_(window) {
        if (qApp) qApp->installEventFilter(this);
    }
    ~InputGate() override {
        if (qApp) qApp->removeEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::ContextMenu:  // a right-click's menu and the Menu key's
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Wheel:
        case QEvent::Shortcut:
        case QEvent::ShortcutOverride: {
            auto* widget = qobject_cast<QWidget*>(watched);
            if (!widget || !window_) return false;
            QWidget* top = widget->window();
            if (top == window_->window()) return false;
            if (QWidget* modal = QApplication::activeModalWidget(); modal && top == modal) return false;
            // A prompt's own popups (a completer, a drop-down list) belong to it.
            if (QWidget* popup = QApplication::activePopupWidget(); popup && top == popup) return false;
            return true;
        }
        default:
            return false;
        }
    }

private:
    QPointer<QWidget> window_;
};

LinkRun::LinkRun(UserAction kind, QWidget* window, std::function<bool()> cancelled)
    : action_(kind), gate_(std::make_unique<InputGate>(window)), cancelled_(std::move(cancelled)), window_(window), hadWindow_(window != nullptr), outer_(gCurrentRun) {
    gCurrentRun = this;
}

LinkRun::~LinkRun() { gCurrentRun = outer_; }

LinkRun* LinkRun::Current() { return gCurrentRun; }

bool LinkRun::Cancelled() const {
    if (hadWindow_ && !window_) return true;
    if (auto* form = qobject_cast<const forms::Form*>(window_.data()); form && form->IsUnloaded()) return true;
    return cancelled_ && cancelled_();
}

void LinkRun::BeforeExchange() {
    if (inBefore_ || Cancelled()) return;
    inBefore_ = true;
    // The link stays the run's meanwhile: a timer's exchange (a clock tick, an online view's poll)
    // is refused as during the run's own waits, and a Cancel leaves its ":epm" to the run.
    const int busy = gLinkBusy;
    gLinkBusy = -1;
    events::DoEvents();
    gLinkBusy = busy;
    inBefore_ = false;
}

bool LinkCancelled() { return gCurrentRun && gCurrentRun->Cancelled(); }

bool LinkStopped() { return gLinkDropped != 0 || LinkCancelled() || LinkAction::InProgressFailed(); }

bool LinkRunAllows(const QString& command) {
    if (!LinkCancelled()) return true;
    return command == QLatin1String(proto::kEndProgramming) && gProgrammingMode;
}

bool ProgrammingModeOn() { return gProgrammingMode; }

void NoteProgrammingMode(const QString& command, const QString& reply) {
    if (command == QLatin1String(proto::kStartProgramming)) {
        // Only a plain refusal leaves the device outside it; without a reply it may well be inside.
        gProgrammingMode = !(reply.contains(QLatin1String("0 OK")) && !reply.contains(QLatin1String("1 OK")));
    } else if (command == QLatin1String(proto::kEndProgramming)) {
        gProgrammingMode = false;
    }
}
