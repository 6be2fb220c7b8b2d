// The Data control and the table model over its recordset.
#include "platform/jet/datacontrol.h"

#include "platform/ui.h"

#include <QMetaMethod>

#include "platform/jet/jet_internal.h"

#include <QFileInfo>
#include <map>

namespace jet {

namespace {

// Data controls naming the same file (with the same open options) share one open database; it
// closes when the last control using it lets it go.
std::map<QString, std::weak_ptr<DatabaseImpl>>& SharedDatabases() {
    static auto* m = new std::map<QString, std::weak_ptr<DatabaseImpl>>;  // never destroyed: see jet.cpp
    return *m;
}
std::map<const DatabaseImpl*, int>& Users() {
    static auto* m = new std::map<const DatabaseImpl*, int>;
    return *m;
}

jet::Database SharedOpen(const QString& path, bool exclusive, bool readOnly) {
    const QFileInfo fi(path);
    const QString canonical = fi.canonicalFilePath().isEmpty() ? fi.absoluteFilePath() : fi.canonicalFilePath();
    const QString key = canonical + (exclusive ? "|x" : "|s") + (readOnly ? "r" : "w");
    auto& m = SharedDatabases();
    auto it = m.find(key);
    if (it != m.end()) {
        if (auto d = it->second.lock(); d && d->db) return jet::Database(d);
    }
    jet::Database db = Workspace::Default().OpenDatabase(path, exclusive, readOnly);
    // Files no control uses any more leave the map: controls bind to each new working copy's name.
    std::erase_if(m, [](const auto& entry) { return entry.second.expired(); });
    m[key] = db.impl();
    return db;
}

void Release(jet::Database& db) {
    if (db.IsNothing()) return;
    auto it = Users().find(db.impl().get());
    if (it != Users().end() && --it->second <= 0) {
        Users().erase(it);
        db.Close();
    }
    db = jet::Database();
}

}  // namespace

namespace detail {
size_t DataControlSharedFiles() { return SharedDatabases().size(); }
}  // namespace detail

DataControl::DataControl(const QString& name, QObject* parent) : QObject(parent) { setObjectName(name); }

DataControl::~DataControl() {
    try {
        Close();
    } catch (...) {
    }
}

void DataControl::SetDatabaseName(const QString& path) {
    if (path == databaseName_) {
        if (path.isEmpty()) Close();
        return;
    }
    Close();
    databaseName_ = path;
}

void DataControl::SetRecordSource(const QString& source) { recordSource_ = source; }

void DataControl::Refresh() {
    if (databaseName_.isEmpty()) {
        Close();
        emit refreshed();
        return;
    }
    // The previous recordset is closed: whoever still holds it gets error 3420.
    if (!recordset_.IsNothing()) recordset_.Close();
    recordset_ = jet::Recordset();
    try {
        if (database_.IsNothing() || !database_.IsOpen()) {
            Release(database_);
            database_ = SharedOpen(databaseName_, exclusive_, readOnly_);
            ++Users()[database_.impl().get()];
        }
        if (!recordSource_.trimmed().isEmpty())
            recordset_ = database_.OpenRecordset(recordSource_, recordsetType_, readOnly_ ? dbReadOnly : 0);
    } catch (const jet::Error&) {
        // The bound views show no rows rather than those of the recordset just closed; the caller
        // hears of the failure.
        emit refreshed();
        throw;
    }
    emit refreshed();
}

void DataControl::UpdateRecord() {
    if (recordset_.IsNothing()) detail::Fail(errObjectInvalid);
    if (recordset_.EditMode() != 0) recordset_.Update();
    emit repositioned();
}

void DataControl::Close() {
    if (!recordset_.IsNothing()) recordset_.Close();
    recordset_ = jet::Recordset();
    Release(database_);
}

// ---- RecordsetModel ----------------------------------------------------------------------------

RecordsetModel::RecordsetModel(DataControl* source, QObject* parent) : QAbstractTableModel(parent), source_(source) {
    if (source_) connect(source_, &DataControl::refreshed, this, &RecordsetModel::Reload);
    Reload();
}

void RecordsetModel::SetColumns(const std::vector<Column>& columns) {
    beginResetModel();
    columns_ = columns;
    allColumns_ = columns.empty();
    if (allColumns_ && source_ && !source_->Recordset().IsNothing()) {
        for (const QString& f : source_->Recordset().FieldNames()) columns_.push_back({f, f, false});
    }
    endResetModel();
}

void RecordsetModel::Reload() {
    beginResetModel();
    rows_.clear();
    cursor_ = jet::Recordset();
    if (allColumns_) columns_.clear();
    jet::Recordset rs = source_ ? source_->Recordset() : jet::Recordset();
    if (!rs.IsNothing()) {
        try {
            cursor_ = rs.Clone();
            if (allColumns_)
                for (const QString& f : rs.FieldNames()) columns_.push_back({f, f, false});
            if (!cursor_.BOF() || !cursor_.AtEOF()) {
                cursor_.MoveFirst();
                while (!cursor_.AtEOF()) {
                    if (cursor_.AbsolutePosition() >= 0) rows_.push_back(cursor_.GetBookmark());
                    cursor_.MoveNext();
                }
            }
        } catch (const jet::Error&) {
            rows_.clear();
            cursor_ = jet::Recordset();
        }
    }
    endResetModel();
}

int RecordsetModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

int RecordsetModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(columns_.size()); }

QVariant RecordsetModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= int(rows_.size()) || index.column() >= int(columns_.size())) return {};
    if (role != Qt::DisplayRole && role != Qt::EditRole) return {};
    if (cursor_.IsNothing()) return {};
    try {
        jet::Recordset c = cursor_;
        c.SetBookmark(rows_[size_t(index.row())]);
        return c.Value(columns_[size_t(index.column())].field);
    } catch (const jet::Error&) {
        return {};  // a row deleted meanwhile shows empty
    }
}

bool RecordsetModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || !index.isValid() || index.row() >= int(rows_.size())) return false;
    const Column& col = columns_[size_t(index.column())];
    if (col.locked) return false;
    jet::Recordset rs = source_ ? source_->Recordset() : jet::Recordset();
    lastErrorNumber_ = 0;
    lastErrorText_.clear();
    try {
        rs.SetBookmark(rows_[size_t(index.row())]);
        rs.Edit();
        rs.SetValue(col.field, value);
        rs.Update();
    } catch (const jet::Error& e) {
        if (!rs.IsNothing() && rs.EditMode() != 0) rs.CancelUpdate();
        lastErrorNumber_ = e.Number();
        lastErrorText_ = e.Description();
        // The cell goes back to what is stored: the failure is never silent.
        if (isSignalConnected(QMetaMethod::fromSignal(&RecordsetModel::editFailed)))
            emit editFailed(e.Number(), e.Description());
        else
            ui::MsgBox(QStringLiteral("The change could not be saved: ") + e.Description(), ui::vbOKOnly + ui::vbExclamation);
        return false;
    }
    emit dataChanged(this->index(index.row(), 0), this->index(index.row(), columnCount() - 1), {Qt::DisplayRole, Qt::EditRole});
    emit source_->repositioned();
    return true;
}

QVariant RecordsetModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Vertical) return section + 1;
    if (section < 0 || section >= int(columns_.size())) return {};
    return columns_[size_t(section)].caption;
}

Qt::ItemFlags RecordsetModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    jet::Recordset rs = source_ ? source_->Recordset() : jet::Recordset();
    try {
        if (!columns_[size_t(index.column())].locked && !rs.IsNothing() && rs.Updatable() &&
            rs.Fields(columns_[size_t(index.column())].field).SourceTable() != QString())
            f |= Qt::ItemIsEditable;
    } catch (const jet::Error&) {
    }
    return f;
}

void RecordsetModel::SetCurrentRow(int row) {
    if (row < 0 || row >= int(rows_.size()) || !source_) return;
    jet::Recordset rs = source_->Recordset();
    if (rs.IsNothing()) return;
    rs.SetBookmark(rows_[size_t(row)]);
    emit source_->repositioned();
}

}  // namespace jet

#include "moc_datacontrol.cpp"
