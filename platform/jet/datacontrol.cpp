// The Data control and the table model over its recordset.
#include "platform/jet/datacontrol.h"

namespace jet {

DataControl::DataControl(const QString& name, QObject* parent) : QObject(parent) { setObjectName(name); }

void DataControl::SetDatabaseName(const QString& path) {
    if (path == databaseName_ && (!database_.IsNothing() || path.isEmpty())) return;
    Close();
    databaseName_ = path;
}

void DataControl::SetRecordSource(const QString& source) { recordSource_ = source; }

void DataControl::Refresh() {}
void DataControl::UpdateRecord() {}
void DataControl::Close() {
    if (!recordset_.IsNothing()) recordset_ = jet::Recordset();
    database_ = jet::Database();
}

}  // namespace jet
