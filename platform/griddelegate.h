// A grid delegate whose editors may write themselves before the view closes them: a pick in a
// drop-down list is a choice made and is written at once, and a form writes the editor still open
// when the user leaves it (Done, a page change, the File commands). Either writes an editor its view
// still holds, once: never one the view took down already (Enter, Escape, moving on, the model read
// again after the write), which Qt refuses with "commitData called with an editor that does not
// belong to this view", and never the same edit twice.
#pragma once

#include <QPointer>
#include <QStyledItemDelegate>

class QComboBox;

namespace grid {

class EditorDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Writes the editor into the model and closes it, when the view still holds it open.
    void Finish(QWidget* editor);
    // Writes and closes the editor still open (nothing when none is).
    void FinishOpenEditor();
    // The editor the view holds open, or nullptr.
    QWidget* OpenEditor() const { return open_; }

    // The view takes an editor down: it is no longer open.
    void destroyEditor(QWidget* editor, const QModelIndex& index) const override;
    // The editors' keys and focus (Enter, Escape, Tab, leaving the cell), for the open editor only.
    bool eventFilter(QObject* watched, QEvent* event) override;

protected:
    // Every editor a subclass's createEditor makes passes through here.
    QWidget* Opened(QWidget* editor) const;
    // A drop-down list whose pick is written at once (and the list closed).
    void FinishOnPick(QComboBox* box) const;

private:
    mutable QPointer<QWidget> open_;
};

}  // namespace grid
