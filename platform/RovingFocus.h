// Small controls that stand together as one control of the keyboard, as the buttons of an option
// group do: the member used last (the current one) is the Tab stop, the others take the focus from
// the mouse and from the keys the owner gives (the arrows and the paging keys, through `step`). A
// label or a panel draws no focus of its own: the member with the focus wears a frame.
#pragma once

#include <QObject>
#include <QPointer>
#include <functional>
#include <vector>

class QKeyEvent;
class QWidget;

namespace forms {

class RovingFocus : public QObject {
public:
    // The member a key takes the focus to from `from`, or nullptr when the key is no move (it then
    // goes on to the member and its window). A move to `from` itself keeps the key (an edge).
    using Step = std::function<QWidget*(QWidget* from, const QKeyEvent* key)>;

    RovingFocus(QObject* owner, Step step);
    ~RovingFocus() override;

    // The members, in their order. The current one stays when it is among them; else the first shown
    // and enabled one becomes current.
    void SetMembers(std::vector<QWidget*> members);
    const std::vector<QPointer<QWidget>>& Members() const { return members_; }
    // The Tab stop (a member), or nullptr when no member is shown.
    QWidget* Current() const { return current_; }
    // Makes a member the Tab stop without giving it the focus.
    void SetCurrent(QWidget* member);
    // Gives a member the focus (it becomes current).
    void Focus(QWidget* member);
    bool IsMember(const QObject* o) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool Usable(const QWidget* w) const;
    void SetPolicy(QWidget* member) const;
    void ChooseUsable();
    void ShowFrame(QWidget* member);
    Step step_;
    std::vector<QPointer<QWidget>> members_;
    QPointer<QWidget> current_;
    QPointer<QWidget> frame_;
    bool moving_ = false;  // Focus() is moving the focus: the member it goes to becomes current
};

}  // namespace forms
