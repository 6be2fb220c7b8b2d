// The accessory editor's grids: a table model over a Data control's rows, read once per reload into
// memory (drawing runs no SQL), writing each committed cell at once through the control's
// recordset; columns bound to fields or unbound; and a delegate that offers a value list as a
// drop-down.
#pragma once

#include "platform/griddelegate.h"
#include "platform/jet/datacontrol.h"

#include <QAbstractTableModel>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QVariant>

#include <functional>
#include <map>
#include <vector>

namespace accessories {

class GridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    struct Column {
        QString field;  // "" for an unbound column
        QString caption;
        bool locked = false;
    };
    GridModel(jet::DataControl* source, std::vector<Column> columns, QObject* parent = nullptr);

    // Re-reads the rows from the control's recordset (connected to its refresh).
    void Reload();

    void SetCaption(int column, const QString& caption);
    QString Caption(int column) const { return columns_[size_t(column)].caption; }
    void SetLocked(int column, bool locked);
    bool Locked(int column) const { return columns_[size_t(column)].locked; }

    // The stored value of a row's field (Null as an invalid QVariant).
    QVariant Stored(int row, const QString& field) const;
    QVariant Stored(int row, int column) const;
    int RowOf(const QString& field, const QVariant& value) const;

    // Writes the given fields of one row in one update. On a refusal the engine's message is shown,
    // the row keeps its values and false is returned. A stale recordset is reopened and the write
    // tried once more.
    bool WriteRow(int row, const std::map<QString, QVariant>& values);

    // Unbound cells: values held for the row until the next reload.
    void SetUnbound(int row, int column, const QVariant& value);
    bool HasUnbound(int row, int column) const;
    QVariant Unbound(int row, int column) const;

    // How cells read: (row, column, stored value, role) -> shown value; may return an invalid
    // QVariant to fall back to the stored value for the display and edit roles.
    std::function<QVariant(int, int, const QVariant&, int)> format;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    jet::DataControl* Source() const { return source_; }

signals:
    // A cell's new value was stored (bound) or taken (unbound).
    void afterColUpdate(int row, int column);

private:
    struct Row {
        jet::Bookmark bookmark;
        std::vector<QVariant> values;  // by column; unbound columns hold their own value
        std::vector<bool> unboundSet;
    };
    QPointer<jet::DataControl> source_;
    std::vector<Column> columns_;
    std::vector<Row> rows_;
};

// A drop-down of (value, text) items over a cell; the pick is written at once.
class ValueListDelegate : public grid::EditorDelegate {
    Q_OBJECT
public:
    explicit ValueListDelegate(QObject* parent = nullptr) : grid::EditorDelegate(parent) {}
    std::vector<std::pair<int, QString>> items;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
};

// A unit cell: its picture in the middle of the cell.
class PictureDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit PictureDelegate(QObject* parent = nullptr) : QStyledItemDelegate(parent) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// A text cell of limited length.
class TextDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    TextDelegate(int maxLength, QObject* parent = nullptr) : QStyledItemDelegate(parent), maxLength_(maxLength) {}
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    int maxLength_;
};

// Twips to pixels at the screen's 96 dots per inch (15 twips a pixel).
inline int TwipsToPixels(int twips) { return twips / 15; }

}  // namespace accessories
