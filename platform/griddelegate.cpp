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
