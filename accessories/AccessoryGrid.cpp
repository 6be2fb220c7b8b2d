/*
 * Shows the rows of a Data control in an editable table and supplies the cell editors and the
 * painter for it. Reload copies each row with its bookmark into memory, and drawing then works
 * from that copy. An edit arrives in setData, which keeps an unbound value in memory or sends a
 * bound one through WriteRow to the control's recordset; the copy takes the new value only after
 * the database has. The control's refreshed signal runs Reload again, so row numbers and unbound
 * values hold only until then.
 */
#include "accessories/AccessoryGrid.h"

#include "platform/textcap.h"
#include "platform/vb.h"
#include "project/ProjectGlobals.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPainter>
#include <QTimer>

namespace accessories {

// The source may be null or be destroyed later: source_ is a QPointer and then reads as null, so
// Reload gives no rows and WriteRow returns false.
GridModel::GridModel(jet::DataControl* source, std::vector<Column> columns, QObject* parent)
    : QAbstractTableModel(parent), source_(source), columns_(std::move(columns)) {
    if (source_) connect(source_, &jet::DataControl::refreshed, this, &GridModel::Reload);
    Reload();
}

// Walks a clone, so the control's own current record does not move. A jet::Error is caught inside
// the reset, so endResetModel still follows beginResetModel when reading fails midway.
void GridModel::Reload() {
    beginResetModel();
    rows_.clear();
    jet::Recordset rs = source_ ? source_->Recordset() : jet::Recordset();
    if (!rs.IsNothing()) {
        try {
            jet::Recordset c = rs.Clone();
            // An empty recordset is at both ends at once, and MoveFirst needs a row to move to.
            if (!c.BOF() || !c.AtEOF()) {
                c.MoveFirst();
                while (!c.AtEOF()) {
                    Row row;
                    // WriteRow finds the record again by this bookmark, which the clone shares
                    // with the control's recordset.
                    row.bookmark = c.GetBookmark();
                    row.values.resize(columns_.size());
                    row.unboundSet.assign(columns_.size(), false);
                    for (size_t i = 0; i < columns_.size(); ++i)
                        if (!columns_[i].field.isEmpty()) row.values[i] = c.Value(columns_[i].field);
                    rows_.push_back(std::move(row));
                    c.MoveNext();
                }
            }
            c.Close();
        } catch (const jet::Error&) {
            rows_.clear();  // a source that cannot be read shows no rows
        }
    }
    endResetModel();
}

void GridModel::SetCaption(int column, const QString& caption) {
    columns_[size_t(column)].caption = caption;
    emit headerDataChanged(Qt::Horizontal, column, column);
}

void GridModel::SetLocked(int column, bool locked) { columns_[size_t(column)].locked = locked; }

// The name is matched without regard to case. A field that no column is bound to gives an invalid
// QVariant, just as Null does.
QVariant GridModel::Stored(int row, const QString& field) const {
    for (size_t i = 0; i < columns_.size(); ++i)
        if (columns_[i].field.compare(field, Qt::CaseInsensitive) == 0) return Stored(row, int(i));
    return {};
}

QVariant GridModel::Stored(int row, int column) const {
    if (row < 0 || row >= int(rows_.size()) || column < 0 || column >= int(columns_.size())) return {};
    return rows_[size_t(row)].values[size_t(column)];
}

int GridModel::RowOf(const QString& field, const QVariant& value) const {
    for (int r = 0; r < int(rows_.size()); ++r)
        if (Stored(r, field) == value) return r;
    return -1;
}

// Changes the record first and the copy in rows_ second, so a refused write puts none of the
// values into the copy. The fields share one Edit and Update and are stored together or not at
// all.
bool GridModel::WriteRow(int row, const std::map<QString, QVariant>& values) {
    if (row < 0 || row >= int(rows_.size()) || !source_) return false;
    for (int attempt = 0; attempt < 2; ++attempt) {
        // Fetched anew on each attempt, because Refresh may have given the control another
        // recordset.
        jet::Recordset rs = source_->Recordset();
        try {
            // A missing recordset is raised as the same error as a stale one, so that it takes the
            // same retry path.
            if (rs.IsNothing()) throw jet::Error(jet::errObjectInvalid, QStringLiteral("Object invalid or no longer set."));
            rs.SetBookmark(rows_[size_t(row)].bookmark);
            rs.Edit();
            for (const auto& [field, value] : values) rs.SetValue(field, value);
            rs.Update();
        } catch (const jet::Error& e) {
            // SetValue or Update can fail after Edit has begun, so the open edit is dropped before
            // the retry or the message.
            rs.CancelPendingEdit();
            if (e.Number() == jet::errObjectInvalid && attempt == 0 && !source_->DatabaseName().isEmpty()) {
                // The recordset went stale (its database was reopened): read it again and retry once.
                try {
                    source_->Refresh();
                } catch (const jet::Error&) {
                }
                // The refresh makes Reload rebuild rows_ with new bookmarks. The row is checked
                // against the new count first; if it no longer exists, the write is refused.
                if (row < int(rows_.size())) continue;
            }
            // Said in words, and the project counts as unsaved; the cell shows the stored value again.
            ShowRefusal(QStringLiteral("The change was not stored"), e);
            return false;
        }
        break;
    }
    // The reference is taken only here, because a reload during the retry replaces rows_ and would
    // leave an earlier one dangling.
    Row& r = rows_[size_t(row)];
    for (const auto& [field, value] : values)
        for (size_t i = 0; i < columns_.size(); ++i)
            if (columns_[i].field.compare(field, Qt::CaseInsensitive) == 0) r.values[i] = value;
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    return true;
}

// The flag is kept apart from the value, so a cell set to an invalid QVariant still counts as set.
// Only the row is checked; the column must be a valid one.
void GridModel::SetUnbound(int row, int column, const QVariant& value) {
    if (row < 0 || row >= int(rows_.size())) return;
    rows_[size_t(row)].values[size_t(column)] = value;
    rows_[size_t(row)].unboundSet[size_t(column)] = true;
    emit dataChanged(index(row, column), index(row, column));
}

bool GridModel::HasUnbound(int row, int column) const {
    return row >= 0 && row < int(rows_.size()) && rows_[size_t(row)].unboundSet[size_t(column)];
}

QVariant GridModel::Unbound(int row, int column) const { return HasUnbound(row, column) ? Stored(row, column) : QVariant(); }

int GridModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()); }
int GridModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(columns_.size()); }

QVariant GridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= int(rows_.size())) return {};
    const QVariant stored = rows_[size_t(index.row())].values[size_t(index.column())];
    if (role == Qt::UserRole) return stored;  // the raw value, for editors
    // For the display and edit roles an invalid result falls through to the stored value; for
    // other roles, such as decoration, it is returned as it is and means nothing to show.
    if (format) {
        QVariant v = format(index.row(), index.column(), stored, role);
        if (v.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole)) return v;
    }
    if (role == Qt::DisplayRole || role == Qt::EditRole) return stored;
    return {};
}

bool GridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || !index.isValid() || index.row() >= int(rows_.size())) return false;
    const Column& col = columns_[size_t(index.column())];
    if (col.locked) return false;
    if (col.field.isEmpty()) {
        SetUnbound(index.row(), index.column(), value);
    } else {
        // An unchanged value counts as success but causes neither a database update nor
        // afterColUpdate.
        if (rows_[size_t(index.row())].values[size_t(index.column())] == value) return true;  // nothing changed
        if (!WriteRow(index.row(), {{col.field, value}})) return false;
    }
    // Comes after the copy was updated, so a receiver already reads the new value through Stored.
    emit afterColUpdate(index.row(), index.column());
    return true;
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    if (section < 0 || section >= int(columns_.size())) return {};
    return columns_[size_t(section)].caption;
}

Qt::ItemFlags GridModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (!columns_[size_t(index.column())].locked) f |= Qt::ItemIsEditable;
    return f;
}

// ---- Delegates --------------------------------------------------------------------------------

QWidget* ValueListDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const {
    auto* combo = new QComboBox(parent);
    for (const auto& [value, text] : items) combo->addItem(text, value);
    // A pick is a choice made: write it and close the drop-down at once.
    // The list drops down at once: the cell offers nothing but the choice.
    QTimer::singleShot(0, combo, [combo] {
        // Runs from the event loop, after the view has had the chance to place and show the
        // editor. With combo as the context, the call is dropped if the editor is destroyed first.
        if (combo->isVisible()) combo->showPopup();
    });
    // activated comes from the user's choice, even of the item already current; the
    // setCurrentIndex call in setEditorData does not raise it.
    connect(combo, qOverload<int>(&QComboBox::activated), this, [this, combo](int) {
        // Must be set before Finish, because setModelData writes nothing without it.
        combo->setProperty("picked", true);
        const_cast<ValueListDelegate*>(this)->Finish(combo);
    });
    return Opened(combo);
}

void ValueListDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    auto* combo = static_cast<QComboBox*>(editor);
    // The list opens on the value the cell shows (an unbound cell's value is derived, not stored).
    QVariant shown = index.model()->data(index, Qt::EditRole);
    if (!shown.isValid()) shown = index.model()->data(index, Qt::UserRole);
    // A value that is not among the items gives index -1, which leaves the combo with nothing
    // selected.
    combo->setCurrentIndex(combo->findData(vb::NzInt(shown)));
}

void ValueListDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const {
    auto* combo = static_cast<QComboBox*>(editor);
    // Only a pick is written: the list closing because the user looked and left writes nothing.
    if (!combo->property("picked").toBool() || combo->currentIndex() < 0) return;
    model->setData(index, combo->currentData().toInt(), Qt::EditRole);
}

void PictureDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QStyleOptionViewItem o(option);
    initStyleOption(&o, index);
    const QPixmap picture = index.data(Qt::DecorationRole).value<QPixmap>();
    // The style still draws the background and selection, but without icon and text, so the
    // picture is not drawn a second time at the style's own place.
    o.features &= ~QStyleOptionViewItem::HasDecoration;
    o.icon = QIcon();
    o.text.clear();
    QStyle* style = o.widget ? o.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &o, painter, o.widget);
    if (!picture.isNull()) {
        const QRect r = option.rect;
        // The picture is centred and not scaled: one 32 pixels wide in a cell of 100 starts 34
        // pixels in. A larger one gets a negative offset and extends past both edges.
        painter->drawPixmap(r.x() + (r.width() - picture.width()) / 2, r.y() + (r.height() - picture.height()) / 2, picture);
    }
}

QWidget* TextDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const {
    auto* edit = new QLineEdit(parent);
    textcap::CapLineEdit(edit, maxLength_);  // by characters, as the field counts them
    return edit;
}

}  // namespace accessories
