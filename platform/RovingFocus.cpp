#include "platform/RovingFocus.h"

#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QWidget>
#include <algorithm>

namespace forms {

namespace {

// The focus mark: a black line with a dotted white one inside, seen on a light and on a dark member.
class FocusFrame : public QWidget {
public:
    explicit FocusFrame(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("focusFrame"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setPen(QPen(Qt::black, 1));
        p.drawRect(rect().adjusted(0, 0, -1, -1));
        p.setPen(QPen(Qt::white, 1, Qt::DotLine));
        p.drawRect(rect().adjusted(1, 1, -2, -2));
    }
};

}  // namespace

RovingFocus::RovingFocus(QObject* owner, Step step) : QObject(owner), step_(std::move(step)) {}

RovingFocus::~RovingFocus() { delete frame_.data(); }

bool RovingFocus::IsMember(const QObject* o) const {
    return o && std::any_of(members_.begin(), members_.end(), [o](const QPointer<QWidget>& m) { return m == o; });
}

// Shown and enabled of its own (a window disabled under a modal one keeps its Tab stop).
bool RovingFocus::Usable(const QWidget* w) const {
    return w && IsMember(w) && !w->isHidden() && (!w->parentWidget() || w->isEnabledTo(w->parentWidget()));
}

// The Tab stop takes the focus from Tab and the mouse, the other members from the mouse (and the
// keys the owner gives); a member disabled of its own takes none, nor says it would.
void RovingFocus::SetPolicy(QWidget* member) const {
    const bool enabled = !member->parentWidget() || member->isEnabledTo(member->parentWidget());
    member->setFocusPolicy(!enabled ? Qt::NoFocus : member == current_ ? Qt::StrongFocus : Qt::ClickFocus);
}

void RovingFocus::SetMembers(std::vector<QWidget*> members) {
    for (const QPointer<QWidget>& m : members_)
        if (m) m->removeEventFilter(this);
    members_.clear();
    for (QWidget* w : members) {
        if (!w) continue;
        members_.emplace_back(w);
        SetPolicy(w);
        w->installEventFilter(this);
    }
    ChooseUsable();
}

void RovingFocus::ChooseUsable() {
    if (Usable(current_)) {
        SetCurrent(current_);
        return;
    }
    for (const QPointer<QWidget>& m : members_)
        if (Usable(m)) {
            SetCurrent(m);
            return;
        }
    SetCurrent(nullptr);
}

void RovingFocus::SetCurrent(QWidget* member) {
    if (member && !IsMember(member)) return;
    QPointer<QWidget> previous = current_;
    current_ = member;
    if (previous && previous != member) SetPolicy(previous);
    if (member) SetPolicy(member);
}

void RovingFocus::Focus(QWidget* member) {
    if (!Usable(member) || !member->isEnabled()) return;
    SetCurrent(member);
    moving_ = true;
    member->setFocus(Qt::OtherFocusReason);
    moving_ = false;
}

void RovingFocus::ShowFrame(QWidget* member) {
    QWidget* parent = member ? member->parentWidget() : nullptr;
    if (!parent) {
        if (frame_) frame_->hide();
        return;
    }
    if (!frame_) frame_ = new FocusFrame(parent);
    else if (frame_->parentWidget() != parent) frame_->setParent(parent);
    frame_->setGeometry(member->geometry().adjusted(-1, -1, 1, 1));
    frame_->raise();
    frame_->show();
}

bool RovingFocus::eventFilter(QObject* watched, QEvent* event) {
    if (!IsMember(watched)) return false;
    auto* member = static_cast<QWidget*>(watched);
    switch (event->type()) {
    case QEvent::FocusIn: {
        // The mouse and the keys move the Tab stop; the focus the window gives back on its own (its
        // activation) goes on to the Tab stop, as it goes to an option group's chosen button.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (!moving_ && member != current_ && Usable(current_) && current_->isEnabled() && reason != Qt::MouseFocusReason) {
            QMetaObject::invokeMethod(
                this, [this, to = QPointer<QWidget>(current_), from = QPointer<QWidget>(member)] {
                    if (to && from && from->window()->focusWidget() == from) Focus(to);
                },
                Qt::QueuedConnection);
        } else {
            SetCurrent(member);
        }
        ShowFrame(member);
        break;
    }
    case QEvent::FocusOut:
        if (frame_) frame_->hide();
        break;
    case QEvent::EnabledChange:
        SetPolicy(member);
        [[fallthrough]];
    case QEvent::HideToParent:
    case QEvent::ShowToParent:
        // The Tab stop stays on a member the user can reach.
        if (member == current_ || !Usable(current_)) ChooseUsable();
        break;
    case QEvent::KeyPress: {
        if (!step_) break;
        QWidget* to = step_(member, static_cast<QKeyEvent*>(event));
        if (!to) break;
        if (to != member) Focus(to);
        return true;
    }
    default:
        break;
    }
    return false;
}

}  // namespace forms
