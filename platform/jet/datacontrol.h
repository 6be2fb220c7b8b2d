// The Data control and a table model over a recordset, for the editors' grids and combo boxes.
#pragma once

#include "platform/jet/jet.h"

#include <QAbstractTableModel>
#include <QObject>
#include <QString>

namespace jet {

// A form's data source: a database file name, a record source (table, stored query or SQL text) and
// the recordset opened from them by Refresh. Several controls naming the same file share one open
// database in the default workspace.
class DataControl : public QObject {
    Q_OBJECT
public:
    explicit DataControl(const QString& name, QObject* parent = nullptr);
    ~DataControl() override;  // closes its recordset and lets the shared database go

    QString DatabaseName() const { return databaseName_; }
    void SetDatabaseName(const QString& path);  // "" closes the database and the recordset
    QString RecordSource() const { return recordSource_; }
    void SetRecordSource(const QString& source);
    int RecordsetType() const { return recordsetType_; }
    void SetRecordsetType(int type) { recordsetType_ = type; }
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool readOnly) { readOnly_ = readOnly; }
    bool Exclusive() const { return exclusive_; }
    void SetExclusive(bool exclusive) { exclusive_ = exclusive; }

    // Reopens the recordset from the current database name and record source (the previous recordset
    // is closed; the database is opened again if it was closed).
    void Refresh();
    // Writes the current row's pending edits.
    void UpdateRecord();

    jet::Recordset Recordset() const { return recordset_; }
    jet::Database Database() const { return database_; }
    // Closes the recordset (a copy held elsewhere then fails with 3420) and releases the database,
    // which closes when no other control uses it.
    void Close();

signals:
    // Emitted after Refresh (one that failed too, with no recordset left) and after a move or an
    // edit made through the control.
    void refreshed();
    void repositioned();

private:
    QString databaseName_;
    QString recordSource_;
    int recordsetType_ = dbOpenDynaset;
    bool readOnly_ = false;
    bool exclusive_ = false;
    jet::Database database_;
    jet::Recordset recordset_;
};

// A Qt table model over a data control's recordset: one row per record, one column per chosen field.
// Editing a cell writes the field through the recordset (Edit / Update).
class RecordsetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit RecordsetModel(DataControl* source, QObject* parent = nullptr);

    struct Column {
        QString field;    // field name in the recordset
        QString caption;  // header text
        bool locked = false;
    };
    void SetColumns(const std::vector<Column>& columns);  // empty: every field, captions = names

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Moves the recordset to the given row (the grid's current row).
    void SetCurrentRow(int row);
    // Re-reads the recordset's rows.
    void Reload();

    // The engine error of the last edit that setData refused (0 and "" when it succeeded).
    int LastErrorNumber() const { return lastErrorNumber_; }
    QString LastErrorText() const { return lastErrorText_; }

signals:
    // An edit made through the model failed with this engine error (the row keeps its value).
    void editFailed(int number, const QString& description);

private:
    DataControl* source_;
    std::vector<Column> columns_;
    bool allColumns_ = true;
    std::vector<Bookmark> rows_;
    jet::Recordset cursor_;  // a clone of the control's recordset, for reading rows
    int lastErrorNumber_ = 0;
    QString lastErrorText_;
};

}  // namespace jet
