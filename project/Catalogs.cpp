#include "project/Catalogs.h"

#include "project/ProjectGlobals.h"
#include "project/ProjectPaths.h"
#include "platform/vb.h"

const QStringList& CatalogTableNames() {
    static const QStringList names = {
        QStringLiteral("Korvans"),    QStringLiteral("Remotes"),       QStringLiteral("Functions"),
        QStringLiteral("RemoteFunction"), QStringLiteral("LoadTypes"), QStringLiteral("CSLoadType"),
        QStringLiteral("Interfaces"), QStringLiteral("InterfaceFunction"), QStringLiteral("BtnGroupDisplay"),
    };
    return names;
}

bool AttachCatalogTables() { return AttachCatalogTables(gProjectDB); }
void DetachCatalogTables() { DetachCatalogTables(gProjectDB); }

bool AttachCatalogTables(jet::Database db, QString* why) {
    if (db.IsNothing() || !db.IsOpen()) return true;
    // Always the catalog beside the program, whatever folder the project lives in. (A catalog
    // missing there is linked all the same: a query that reads it says so.)
    const QString connect = QStringLiteral(";DATABASE=") + AppFile(QStringLiteral("korvns.mdb"));
    bool linked = true;
    for (const QString& name : CatalogTableNames()) {
        try {
            if (db.HasTable(name)) continue;
            jet::TableDef link = db.CreateTableDef(name, connect, name);
            db.AppendTableDef(link);
        } catch (const vb::Error& e) {
            // One table that cannot be linked does not stop the others; the first is told.
            if (linked && why) *why = QStringLiteral("%1: %2").arg(name, e.Description());
            linked = false;
        }
    }
    return linked;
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

std::array<int, 4> CatalogCityIds(const QString& locationName) {
    std::array<int, 4> ids = {0, 0, 0, 0};
    const int comma = locationName.indexOf(QLatin1Char(','));
    if (comma <= 0) return ids;  // no city name: every catalog city would "contain" an empty one
    try {
        jet::Database cities = ProjectWorkspace().OpenDatabase(AppFile(QStringLiteral("CITIES.MDB")), false, true);
        jet::Recordset found = cities.OpenRecordset(QStringLiteral("SELECT * FROM Cities WHERE Instr(City, ?) >0"),
                                                    jet::Params{locationName.left(comma)}, jet::dbOpenSnapshot);
        if (!found.AtEOF()) {
            const char* fields[4] = {"ID", "StateID", "CountryID", "TimezoneID"};
            for (int i = 0; i < 4; ++i) ids[i] = vb::NzInt(found.Value(QLatin1String(fields[i])));
        }
        found.Close();
        cities.Close();
    } catch (const vb::Error&) {
        ids = {0, 0, 0, 0};  // a catalog that cannot be read leaves a location by coordinates
    }
    return ids;
}
