// Access to the data files built into the program folder, for the tests of this folder.
#pragma once

#include "platform/jet/jet.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace datatest {

inline QString AppFile(const QString& name)
{
    return QDir(QStringLiteral(TAV_TEST_APP_DIR)).filePath(name);
}

// The nine catalog tables, in the order the program links them.
inline const QStringList& CatalogTables()
{
    static const QStringList names = {
        QStringLiteral("Korvans"),    QStringLiteral("Remotes"),        QStringLiteral("Functions"),
        QStringLiteral("RemoteFunction"), QStringLiteral("LoadTypes"),  QStringLiteral("CSLoadType"),
        QStringLiteral("Interfaces"), QStringLiteral("InterfaceFunction"), QStringLiteral("BtnGroupDisplay")};
    return names;
}

// A fresh copy of the template opened as a project is: the working copy with the catalog linked.
class ScratchProject {
public:
    ScratchProject()
    {
        path_ = dir_.filePath(QStringLiteral("project.tav"));
        if (!QFile::copy(AppFile(QStringLiteral("mt_kpx.mdb")), path_))
            return;
        db_ = jet::Workspace::Default().OpenDatabase(path_);
        const QString connect = QStringLiteral(";DATABASE=") + AppFile(QStringLiteral("korvns.mdb"));
        for (const QString& name : CatalogTables()) {
            jet::TableDef link = db_.CreateTableDef(name, connect, name);
            db_.AppendTableDef(link);
        }
    }
    ~ScratchProject()
    {
        if (!db_.IsNothing())
            db_.Close();
    }
    ScratchProject(const ScratchProject&) = delete;
    ScratchProject& operator=(const ScratchProject&) = delete;

    bool ok() const { return !db_.IsNothing(); }
    jet::Database& db() { return db_; }

private:
    QTemporaryDir dir_;
    QString path_;
    jet::Database db_;
};

// Opens a data file of the program folder read-only.
inline jet::Database OpenAppFile(const QString& name)
{
    return jet::Workspace::Default().OpenDatabase(AppFile(name), false, true);
}

// All values of the first column of a query, as text.
inline QStringList Column(jet::Database& db, const QString& sql)
{
    QStringList values;
    jet::Recordset rs = db.OpenRecordset(sql, jet::dbOpenSnapshot);
    while (!rs.AtEOF()) {
        values << rs.Fields(0).Value().toString();
        rs.MoveNext();
    }
    rs.Close();
    return values;
}

}  // namespace datatest
