#include "platform/griddelegate.h"

#include <QComboBox>

namespace grid {

QWidget* EditorDelegate::Opened(QWidget* editor) const {
    open_ = editor;
    return editor;
}

void EditorDelegate::destroyEditor(QWidget* editor, const QModelIndex& index) const {
    if (open_ == editor) open_ = nullptr;
    QStyledItemDelegate::destroyEditor(editor, index);
}

bool EditorDelegate::eventFilter(QObject* watched, QEvent* event) {
    // An editor the view took down while it wrote (the rows read again under it) gets this filter
    // back once the write returns: its keys and its losing the focus as it is deleted are no edit.
    if (watched != open_) return false;
    return QStyledItemDelegate::eventFilter(watched, event);
}

void EditorDelegate::Finish(QWidget* editor) {
    if (!editor || editor != open_) return;
    emit commitData(editor);
    // The write may have read the model again, and the view then took its editors down itself.
    if (editor == open_) emit closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void EditorDelegate::FinishOpenEditor() { Finish(open_); }

void EditorDelegate::FinishOnPick(QComboBox* box) const {
    connect(box, &QComboBox::activated, this, [this, box] { const_cast<EditorDelegate*>(this)->Finish(box); });
}

}  // namespace grid
