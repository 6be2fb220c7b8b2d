#include "project/Catalogs.h"

#include "project/ProjectGlobals.h"
#include "project/ProjectPaths.h"

const QStringList& CatalogTableNames() {
    static const QStringList names = {
        QStringLiteral("Korvans"),    QStringLiteral("Remotes"),       QStringLiteral("Functions"),
        QStringLiteral("RemoteFunction"), QStringLiteral("LoadTypes"), QStringLiteral("CSLoadType"),
        QStringLiteral("Interfaces"), QStringLiteral("InterfaceFunction"), QStringLiteral("BtnGroupDisplay"),
    };
    return names;
}

void AttachCatalogTables() { AttachCatalogTables(gProjectDB); }
void DetachCatalogTables() { DetachCatalogTables(gProjectDB); }

void AttachCatalogTables(jet::Database db) {
    if (db.IsNothing() || !db.IsOpen()) return;
    // Always the catalog beside the program, whatever folder the project lives in.
    const QString connect = QStringLiteral(";DATABASE=") + AppFile(QStringLiteral("korvns.mdb"));
    for (const QString& name : CatalogTableNames()) {
        try {
            if (db.HasTable(name)) continue;
            jet::TableDef link = db.CreateTableDef(name, connect, name);
            db.AppendTableDef(link);
        } catch (const vb::Error&) {
            // One table that cannot be linked does not stop the others.
        }
    }
}

void DetachCatalogTables(jet::Database db) {
    if (db.IsNothing() || !db.IsOpen()) return;
    for (const QString& name : CatalogTableNames()) {
        try {
            if (!db.HasTable(name)) continue;
            if (!db.GetTableDef(name).IsLinked()) continue;  // never drop a real table of that name
            db.DeleteTableDef(name);
        } catch (const vb::Error&) {
        }
    }
}
