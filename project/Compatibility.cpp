#include "project/Compatibility.h"

#include "app/Globals.h"
#include "app/ShowMenus.h"
#include "app/UserLocale.h"
#include "platform/events.h"
#include "platform/filenames.h"
#include "platform/files.h"
#include "platform/forms.h"
#include "platform/ui.h"
#include "platform/vb.h"
#include "project/Catalogs.h"
#include "project/FieldRanges.h"
#include "project/ProjectGlobals.h"
#include "project/ProjectPaths.h"

#include <QFileInfo>
#include <QLocale>
#include <QMap>
#include <array>
#include <optional>
#include <utility>
#include <vector>

using jet::Database;
using jet::Recordset;
using jet::TableDef;

// ---- Failure context ----------------------------------------------------------------------------

namespace {
QString gJobTable;
QString gJobField;
}  // namespace

void DbJobContext::Set(const QString& table, const QString& field) {
    gJobTable = table;
    gJobField = field;
}

DbJobFailure DbJobContext::Failure(const vb::Error& error) {
    DbJobFailure f;
    f.table = gJobTable;
    f.field = gJobField;
    f.number = error.Number();
    f.description = error.Description();
    f.roomRanOut = jet::RoomRanOut(error);
    return f;
}

QString DbJobFailure::Where() const {
    QString text = QStringLiteral("table ") + table;
    if (!field.isEmpty()) text += QStringLiteral(", field ") + field;
    return text;
}

QString UpgradeFailureText(const DbJobFailure& failure) {
    return QStringLiteral("The file could not be updated to Version %1 (%2: %3). Nothing was changed and the file was not opened.")
        .arg(QString::number(AppVersionNumber(), 'f', 1), failure.Where(), failure.description);
}

// An engine's message inside a sentence: without its closing period.
static QString Sentence(QString text) {
    while (text.endsWith(QLatin1Char('.'))) text.chop(1);
    return text;
}

// ---- Reading a file as data ---------------------------------------------------------------------

namespace {

// What stops the reading of a file whatever the file holds, and goes on to its caller: its work
// bound ran out, or the disk had no room for what the reading makes of it. Neither is the file's
// damage.
bool StopsTheReading(const vb::Error& e) { return e.Number() == jet::errTooLongToRead || jet::RoomRanOut(e); }

// The most tables a file may hold: a project holds 17 of its own, an older one a few more.
constexpr int kMostTables = 64;

// The tables of older revisions that the upgrade reads (the first revision's scripts of events).
const QStringList kTablesOfOlderRevisions{QStringLiteral("Scripts")};

// What the file holds under a table's name where the program keeps rows, in words; "" for rows.
QString HeldInstead(const jet::FileRows::Table& table) {
    switch (table.kind) {
    case jet::FileRows::Kind::View: return QStringLiteral("its table %1 is a view, not rows of its own").arg(table.name);
    case jet::FileRows::Kind::Virtual: return QStringLiteral("its table %1 is a virtual table, not rows of its own").arg(table.name);
    case jet::FileRows::Kind::Rows: break;
    }
    return QString();
}

// Whether the engine refused a value as the program's tables refuse it (a number past its field's
// range, a text too long for its field or longer than the engine takes, an empty one, a required
// one missing, a key twice, a text in a number's place).
bool RefusedValue(const vb::Error& e) {
    switch (e.Number()) {
    case jet::errNumericOverflow:
    case jet::errFieldTooSmall:
    case jet::errZeroLength:
    case jet::errRequiredNull:
    case jet::errDuplicateKey:
    case jet::errDataTypeMismatch: return true;
    default: return false;
    }
}

// What stopped the rows of a table from being read, in words.
QString UnreadRows(const QString& table, const vb::Error& e) {
    if (RefusedValue(e)) return QStringLiteral("its table %1 holds values the program does not allow").arg(table);
    if (e.Number() == jet::errNotADatabase)
        return QStringLiteral("the database in it is corrupt (its table %1 cannot be read to its end)").arg(table);
    return QStringLiteral("its table %1 cannot be read (%2)").arg(table, Sentence(e.Description().left(200)));
}

QString UnreadQueries(const vb::Error& e) {
    if (RefusedValue(e)) return QStringLiteral("its stored queries hold texts the program does not allow");
    return QStringLiteral("its stored queries cannot be read (%1)").arg(Sentence(e.Description().left(200)));
}

// The file's stored queries, as the texts they are; "" or what stopped it, in words.
QString CopyStoredQueries(jet::FileRows& rows) {
    try {
        rows.CopyQueries();
    } catch (const jet::Error& e) {
        if (StopsTheReading(e)) throw;
        return UnreadQueries(e);
    }
    return QString();
}

// Whether a table's name is among the names.
bool Among(const QString& name, const QStringList& names) { return names.contains(name, Qt::CaseInsensitive); }

// Copies a table's rows; with `asItCame`, a value its field cannot hold at all goes in as empty and
// is kept there.
void CopyTableRows(jet::FileRows& rows, const QString& table, std::vector<fields::ValueAsItCame>* asItCame) {
    if (!asItCame) {
        rows.CopyRows(table);
        return;
    }
    std::vector<jet::FileRows::Unfit> unfit;
    rows.CopyRows(table, &unfit);
    for (jet::FileRows::Unfit& u : unfit) asItCame->push_back({table, u.row, u.field, std::move(u.value)});
}

// Reads the file's tables of rows named in `tables` into db as tables the database layer makes
// afresh from their declared field types, and its stored queries; "" or what stopped it, in words.
// The file's other tables are left unread, their names in `leftOut`: nothing reads them, so nothing
// of them is carried, and what they hold cannot refuse the file.
QString ReadAsTheLayerMakesThem(jet::FileRows& rows, Database db, const QStringList& tables, QStringList* leftOut = nullptr,
                                std::vector<fields::ValueAsItCame>* asItCame = nullptr) {
    for (const jet::FileRows::Table& table : rows.Tables()) {
        if (!Among(table.name, tables)) {
            if (leftOut) leftOut->append(table.name);
            continue;
        }
        if (table.kind != jet::FileRows::Kind::Rows) continue;
        try {
            TableDef made = rows.Describe(table.name);
            if (made.Fields().empty()) continue;  // nothing of its own to read
            db.AppendTableDef(made);
            CopyTableRows(rows, table.name, asItCame);
        } catch (const jet::Error& e) {
            if (StopsTheReading(e)) throw;
            return UnreadRows(table.name, e);
        }
    }
    return CopyStoredQueries(rows);
}

// Reads the rows of the program's tables, and the stored queries, into target (a copy of the
// template); "" or what stopped it, in words. A project holds every table of the program's once it
// is brought up to date; its stored queries are the program's, which stay where it holds none.
QString ReadIntoTheProgramsTables(jet::FileRows& rows, Database target, std::vector<fields::ValueAsItCame>* asItCame) {
    for (const TableDef& table : target.TableDefs()) {
        if (table.IsLinked()) continue;
        if (!rows.Find(table.Name())) return QStringLiteral("its table %1 is missing").arg(table.Name());
        try {
            CopyTableRows(rows, table.Name(), asItCame);
        } catch (const jet::Error& e) {
            if (StopsTheReading(e)) throw;
            return UnreadRows(table.Name(), e);
        }
    }
    return CopyStoredQueries(rows);
}

QString ThousandsOfTables() { return QStringLiteral("it describes thousands of tables, far more than any project"); }

// The program's tables, each counted as itself, in the tables' order (as the check names them).
std::vector<CountedTable> TheProgramsTables() {
    std::vector<CountedTable> tables;
    for (const fields::Count& count : fields::kCounts)
        tables.push_back({QLatin1String(count.table.data(), qsizetype(count.table.size())), count.table});
    return tables;
}

// What the file holds far more rows of than any project, counted before a row is read, in the
// check's words (or what stopped a count, as what stops the rows' reading); "" when it holds no such
// count.
QString FarPastCounts(const jet::FileRows& rows, const std::vector<CountedTable>& counted) {
    fields::Findings far;
    for (const auto& [table, as, what] : counted) {
        const jet::FileRows::Table* held = rows.Find(table);
        if (!held || held->kind != jet::FileRows::Kind::Rows) continue;
        const fields::Count* count = fields::CountOf(as);
        if (!count) continue;
        qint64 n = 0;
        try {
            n = rows.RowCount(held->name);
        } catch (const jet::Error& e) {
            if (StopsTheReading(e)) throw;
            return UnreadRows(held->name, e);
        }
        if (const auto finding = fields::FarPastCount(count->table, n, what)) far.all.push_back(*finding);
    }
    return far.Clean() ? QString() : fields::RefusalReason(far);
}

// What the file holds where the program keeps rows that cannot be read as rows, in words; "".
QString UnreadableTables(const jet::FileRows& rows, Database target) {
    if (rows.Tables().size() > size_t(kMostTables))
        return QStringLiteral("it holds %1 tables, far more than any project").arg(rows.Tables().size());
    for (const TableDef& table : target.TableDefs()) {
        const jet::FileRows::Table* held = rows.Find(table.Name());
        if (!held) continue;
        if (const QString instead = HeldInstead(*held); !instead.isEmpty()) return instead;
        for (const QString& computed : held->computed)
            if (table.HasField(computed)) return QStringLiteral("its table %1 computes its field %2 itself").arg(held->name, computed);
    }
    return QString();
}

}  // namespace

QString ReadFileAsData(const QString& file, Database db, const QStringList& tables, const std::vector<CountedTable>& counted) {
    std::optional<jet::FileRows> read;
    try {
        read.emplace(db, file);
    } catch (const jet::Error& e) {
        if (e.Number() != jet::errTooManyTables) throw;
        return ThousandsOfTables();
    }
    jet::FileRows& rows = *read;
    if (const QString far = FarPastCounts(rows, counted); !far.isEmpty()) return far;
    WorkspaceTransaction transaction;
    const QString damage = ReadAsTheLayerMakesThem(rows, db, tables);
    if (damage.isEmpty()) transaction.Commit();
    return damage;
}

void MendZoneCounts(Database db) {
    Recordset rs = db.OpenRecordset(QStringLiteral("SELECT ID, Type, Zones FROM Units"), jet::dbOpenDynaset);
    for (; !rs.AtEOF(); rs.MoveNext()) {
        const QVariant type = rs.Value(QStringLiteral("Type")), zones = rs.Value(QStringLiteral("Zones"));
        // A model is a whole number of the models' span; anything else is told by its range, and
        // so is a zone count that is no number or past the range.
        bool typeOk = false, zonesOk = false;
        const int model = type.toInt(&typeOk);
        const int count = zones.toInt(&zonesOk);
        if (vb::IsNull(type) || !typeOk || type.toDouble() != model || !fields::kUnitModel.span.Holds(model)) continue;
        const int modelZones = fields::ModelZones(model);
        if (modelZones <= 0 || modelZones > fields::kZoneNumber.span.most) continue;
        // A count past what any unit holds is told by its range, and mended with the model.
        if (vb::IsNull(zones) || !zonesOk || zones.toDouble() != count || !fields::kUnitZones.Takes(count) || count == modelZones) continue;
        rs.Edit();
        rs.SetValue(QStringLiteral("Zones"), modelZones);
        rs.Update();
    }
    rs.Close();
}

ProjectRead ReadProjectRows(Database target, const QString& source, const QString& scratch) {
    ProjectRead read;
    const auto stop = [&](ProjectRead::Outcome outcome, const QString& damage = QString()) {
        read.outcome = outcome;
        read.damage = damage;
        return read;
    };
    try {
        // Its tables as the database layer makes them, where an older revision is brought up to date.
        Database rebuilt = ProjectWorkspace().CreateDatabase(scratch);
        rebuilt.SetWriteBehind(true);  // thrown away once read
        {
            std::optional<jet::FileRows> rows;
            try {
                rows.emplace(rebuilt, source, true);
            } catch (const jet::Error& e) {
                if (StopsTheReading(e)) throw;
                if (e.Number() == jet::errTooManyTables) return stop(ProjectRead::Outcome::Damaged, ThousandsOfTables());
                return stop(ProjectRead::Outcome::NotAProject);
            }
            // The kind of file it says it is, read as a value.
            try {
                read.fileType = vb::NzStr(rows->FirstValue(QStringLiteral("SysData"), QStringLiteral("FileType")));
            } catch (const jet::Error& e) {
                if (StopsTheReading(e)) throw;
            }
            if (read.fileType != QLatin1String("ORB") && read.fileType != QLatin1String("KPX") && read.fileType != QLatin1String("TAV"))
                return stop(ProjectRead::Outcome::NotAProject);
            if (const QString damage = UnreadableTables(*rows, target); !damage.isEmpty())
                return stop(ProjectRead::Outcome::Damaged, damage);
            // Counted before anything is read: a file of far more rows than any project is refused
            // for its count, at a cost that does not grow with it.
            if (const QString far = FarPastCounts(*rows, TheProgramsTables()); !far.isEmpty()) return stop(ProjectRead::Outcome::Damaged, far);
            // The program's tables, and those of older revisions that the upgrade reads.
            QStringList known = kTablesOfOlderRevisions;
            for (const TableDef& table : target.TableDefs())
                if (!table.IsLinked()) known << table.Name();
            WorkspaceTransaction transaction;
            if (const QString damage = ReadAsTheLayerMakesThem(*rows, rebuilt, known, &read.leftOut, &read.asItCame); !damage.isEmpty())
                return stop(ProjectRead::Outcome::Damaged, damage);
            transaction.Commit();
        }
        read.upgrade = UpgradeProjectDatabase(rebuilt, true);
        rebuilt.Close();
        if (!read.upgrade.ok) return stop(ProjectRead::Outcome::UpgradeFailed);
        // Then into the program's own tables.
        jet::FileRows rows(target, scratch, true);
        WorkspaceTransaction transaction;
        if (const QString damage = ReadIntoTheProgramsTables(rows, target, &read.asItCame); !damage.isEmpty())
            return stop(ProjectRead::Outcome::Damaged, damage);
        MendZoneCounts(target);
        transaction.Commit();
    } catch (const vb::Error& e) {
        if (StopsTheReading(e)) throw;
        return stop(ProjectRead::Outcome::Damaged, QStringLiteral("it cannot be read (%1)").arg(Sentence(e.Description().left(200))));
    }
    return read;
}

// ---- What the editors will meet -----------------------------------------------------------------

QString DamageOf(jet::Database db) {
    // The queries read the catalog as the open project's do. A link the file refuses would leave
    // the queries that read it unchecked, and them the file's own: that is the file's damage.
    if (QString why; !AttachCatalogTables(db, &why))
        return QStringLiteral("the program's catalog cannot be linked to it (%1)").arg(Sentence(why.left(200)));
    // Without the catalog beside the program a query that reads it fails for the program's own want,
    // which is no fault of the file (and is told where the catalog is used).
    const bool catalogMissing = !QFileInfo::exists(AppFile(QStringLiteral("korvns.mdb")));
    std::vector<jet::QueryDef> queries;
    try {
        queries = db.QueryDefs();
    } catch (const vb::Error& e) {
        return QStringLiteral("its stored queries cannot be read (%1)").arg(Sentence(e.Description().left(200)));
    }
    for (const jet::QueryDef& query : queries) {
        try {
            jet::Recordset rs = db.OpenRecordset(query.Name, jet::dbOpenSnapshot);
            rs.Close();
        } catch (const vb::Error& e) {
            if (e.Number() == jet::errFileNotFound && catalogMissing) continue;
            // The statement itself may be long; the reason is what the user can act on.
            const QString why = e.Number() == jet::errSyntax || e.Number() == jet::errSyntaxInStatement
                                    ? QStringLiteral("it is no statement the program reads")
                                : e.Number() == jet::errInvalidOperation ? QStringLiteral("it would change the file, not read it")
                                                                 : e.Description().left(200);
            return QStringLiteral("its stored query %1 cannot be read (%2)").arg(query.Name, Sentence(why));
        }
    }
    return QString();
}

QString DamagedFileText(const QString& path, const QString& damage) {
    return QStringLiteral("%1 is damaged and was not opened: %2.").arg(filenames::Shown(path), damage);
}

QString TooLongToReadText(const QString& path) {
    return QStringLiteral("%1 was not opened: the file takes too long to read: it may be damaged or made to hang the program.")
        .arg(filenames::Shown(path));
}

QString FarTooLargeReason(const QString& file) {
    const files::Stamp stamp = files::StampOf(file);
    if (!stamp.exists || stamp.size <= kMostProjectFileBytes) return QString();
    const QLocale locale = UserLocale();
    return QStringLiteral("it is %1, far larger than any project can be (%2 at most)")
        .arg(locale.formattedDataSize(stamp.size, 1, QLocale::DataSizeTraditionalFormat),
             locale.formattedDataSize(kMostProjectFileBytes, 1, QLocale::DataSizeTraditionalFormat));
}

QString TooLargeFileText(const QString& path, const QString& file) {
    const QString reason = FarTooLargeReason(file);
    return reason.isEmpty() ? QString() : QStringLiteral("%1 was not opened: %2.").arg(filenames::Shown(path), reason);
}

double AppVersionNumber() {
    bool ok = false;
    const double v = gAppVersion.toDouble(&ok);
    if (ok && v > 0) return v;
#if defined(TAV_VERSION_MAJOR) && defined(TAV_VERSION_MINOR)
    return TAV_VERSION_MAJOR + TAV_VERSION_MINOR / 10.0;
#else
    return 4.0;
#endif
}

// ---- Builders -----------------------------------------------------------------------------------

void AddField(TableDef& tableDef, const QString& name, int type, int size, const QVariant& defaultValue,
              std::optional<bool> allowZeroLength) {
    DbJobContext::Set(tableDef.Name(), name);
    jet::Field field = tableDef.CreateField(name, type, size);
    const bool noDefault = !defaultValue.isValid() ||
                           (defaultValue.typeId() == QMetaType::QString && defaultValue.toString().isEmpty());
    if (!noDefault) field.SetDefaultValue(defaultValue);
    if (allowZeroLength) field.SetAllowZeroLength(*allowZeroLength);
    tableDef.AppendField(field);
}

static void TalkToFields(TableDef& td, int type, const QVariant& defaultValue) {
    for (int n = 1; n <= 8; ++n) AddField(td, QStringLiteral("ID%1").arg(n), type, 0, defaultValue);
}

QString KPXUnitsQueryText() {
    return QStringLiteral(
               "SELECT DISTINCTROW Units.Name, Units.ID, Units.Address, Units.Available, Units.PLL, "
               "Units.ZoneOverride, Units.Type From Units Where ((Units.Available = ") +
           QStringLiteral("-1") + QStringLiteral(" ) And ((Units.Type MOD 1000) > 500)) ORDER BY Units.ID;");
}

void CreateKPXUnitsQuery(Database db) {
    DbJobContext::Set(QStringLiteral("KPXUnitsInSystem"));
    if (db.HasQuery(QStringLiteral("KPXUnitsInSystem"))) return;  // made once already
    db.CreateQueryDef(QStringLiteral("KPXUnitsInSystem"), KPXUnitsQueryText());
}

void CreateAccessoriesTable(Database db) {
    DbJobContext::Set(QStringLiteral("Accessories"));
    TableDef td = db.CreateTableDef(QStringLiteral("Accessories"));
    AddField(td, QStringLiteral("ID"), jet::dbLong, 0, QString());
    AddField(td, QStringLiteral("Address"), jet::dbInteger, 0, 0);
    AddField(td, QStringLiteral("Name"), jet::dbText, 32, QString());
    AddField(td, QStringLiteral("Type"), jet::dbInteger, 0, 0);
    AddField(td, QStringLiteral("Function"), jet::dbInteger, 0, 0);
    TalkToFields(td, jet::dbBoolean, QString());
    DbJobContext::Set(QStringLiteral("Accessories"));
    db.AppendTableDef(td);

    Recordset rs = db.OpenRecordset(QStringLiteral("Accessories"), jet::dbOpenTable);
    for (int n = 1; n <= 15; ++n) {
        rs.AddNew();
        rs.SetValue(QStringLiteral("ID"), n);
        rs.SetValue(QStringLiteral("Address"), n);
        rs.SetValue(QStringLiteral("Name"), QStringLiteral("ADDRESS %1").arg(n));
        rs.SetValue(QStringLiteral("Type"), 0);
        rs.SetValue(QStringLiteral("Function"), 0);
        for (int i = 1; i <= 8; ++i) rs.SetValue(QStringLiteral("ID%1").arg(i), vb::False);
        rs.Update();
    }
    rs.Close();
}

void CreateButtonsTable(Database db) {
    DbJobContext::Set(QStringLiteral("Buttons"));
    TableDef td = db.CreateTableDef(QStringLiteral("Buttons"));
    AddField(td, QStringLiteral("AccessoryID"), jet::dbInteger, 0, 0);
    AddField(td, QStringLiteral("ButtonLabel"), jet::dbText, 16, QString());
    AddField(td, QStringLiteral("Button"), jet::dbInteger, 0, 0);
    TalkToFields(td, jet::dbBoolean, 0);
    DbJobContext::Set(QStringLiteral("Buttons"));
    db.AppendTableDef(td);
}

void CreatePanelsTable(Database db) {
    DbJobContext::Set(QStringLiteral("Panels"));
    TableDef td = db.CreateTableDef(QStringLiteral("Panels"));
    AddField(td, QStringLiteral("ID"), jet::dbInteger, 0, 0);
    AddField(td, QStringLiteral("Address"), jet::dbInteger, 0, 0);
    AddField(td, QStringLiteral("CircuitCount"), jet::dbInteger, 0, 0);
    AddField(td, QStringLiteral("PanelName"), jet::dbText, 32, QString());
    DbJobContext::Set(QStringLiteral("Panels"));
    db.AppendTableDef(td);
    td = db.GetTableDef(QStringLiteral("Panels"));
    td.CreateIndex(QStringLiteral("Index1"), {QStringLiteral("ID")}, false);
}

void CreateDimmersTable(Database db) {
    DbJobContext::Set(QStringLiteral("Dimmers"));
    TableDef td = db.CreateTableDef(QStringLiteral("Dimmers"));
    AddField(td, QStringLiteral("Panel"), jet::dbInteger, 0, 1);
    AddField(td, QStringLiteral("Dimmer"), jet::dbInteger, 0, 1);
    AddField(td, QStringLiteral("LoadType"), jet::dbInteger, 0, 0);
    AddField(td, QStringLiteral("UnitID"), jet::dbInteger, 0, 0);
    AddField(td, QStringLiteral("ZoneID"), jet::dbInteger, 0, 0);
    AddField(td, QStringLiteral("CircuitNumber"), jet::dbText, 8, QString());
    AddField(td, QStringLiteral("CircuitName"), jet::dbText, 16, QString());
    DbJobContext::Set(QStringLiteral("Dimmers"));
    db.AppendTableDef(td);
    td = db.GetTableDef(QStringLiteral("Dimmers"));
    td.CreateIndex(QStringLiteral("Index1"), {QStringLiteral("Panel"), QStringLiteral("Dimmer")}, false);
}

void ConvertButtonTalkToFields(Database db) {
    DbJobContext::Set(QStringLiteral("Buttons"));
    // Talk-to flags per (accessory, button); a later row with the same key wins.
    QMap<std::pair<int, int>, std::array<int, 8>> kept;
    Recordset rs = db.OpenRecordset(QStringLiteral("Buttons"), jet::dbOpenTable);
    while (!rs.AtEOF()) {
        std::array<int, 8> values{};
        for (int n = 1; n <= 8; ++n) {
            DbJobContext::Set(QStringLiteral("Buttons"), QStringLiteral("ID%1").arg(n));
            values[n - 1] = vb::NzInt(rs.Value(QStringLiteral("ID%1").arg(n)));
        }
        kept[{vb::NzInt(rs.Value(QStringLiteral("AccessoryID"))), vb::NzInt(rs.Value(QStringLiteral("Button")))}] = values;
        rs.MoveNext();
    }
    rs.Close();

    TableDef td = db.GetTableDef(QStringLiteral("Buttons"));
    for (int n = 1; n <= 8; ++n) {
        const QString name = QStringLiteral("ID%1").arg(n);
        DbJobContext::Set(QStringLiteral("Buttons"), name);
        td.DeleteField(name);
        AddField(td, name, jet::dbByte, 0, 0);
    }

    rs = db.OpenRecordset(QStringLiteral("Buttons"), jet::dbOpenTable);
    while (!rs.AtEOF()) {
        const auto& values =
            kept.value({vb::NzInt(rs.Value(QStringLiteral("AccessoryID"))), vb::NzInt(rs.Value(QStringLiteral("Button")))});
        rs.Edit();
        for (int n = 1; n <= 8; ++n) {
            DbJobContext::Set(QStringLiteral("Buttons"), QStringLiteral("ID%1").arg(n));
            const int v = values[n - 1];
            rs.SetValue(QStringLiteral("ID%1").arg(n), v == vb::True ? 255 : v);
        }
        rs.Update();
        rs.MoveNext();
    }
    rs.Close();
}

void ResizeCircuitTextFields(Database db) {
    DbJobContext::Set(QStringLiteral("Dimmers"));
    std::vector<std::pair<QVariant, QVariant>> kept;
    Recordset rs = db.OpenRecordset(QStringLiteral("Dimmers"), jet::dbOpenTable);
    while (!rs.AtEOF()) {
        kept.emplace_back(rs.Value(QStringLiteral("CircuitNumber")), rs.Value(QStringLiteral("CircuitName")));
        rs.MoveNext();
    }
    rs.Close();

    const QString names[2] = {QStringLiteral("CircuitNumber"), QStringLiteral("CircuitName")};
    TableDef td = db.GetTableDef(QStringLiteral("Dimmers"));
    for (int j = 1; j <= 2; ++j) {
        DbJobContext::Set(QStringLiteral("Dimmers"), names[j - 1]);
        td.DeleteField(names[j - 1]);
        AddField(td, names[j - 1], jet::dbText, 8 * j, QStringLiteral("0"), true);
    }

    rs = db.OpenRecordset(QStringLiteral("Dimmers"), jet::dbOpenTable);
    for (const auto& [number, name] : kept) {
        if (rs.AtEOF()) break;
        // One field at a time, so a value too long for its new size is reported by its own name.
        DbJobContext::Set(QStringLiteral("Dimmers"), names[0]);
        rs.Edit();
        rs.SetValue(names[0], number);
        rs.Update();
        DbJobContext::Set(QStringLiteral("Dimmers"), names[1]);
        rs.Edit();
        rs.SetValue(names[1], name);
        rs.Update();
        rs.MoveNext();
    }
    rs.Close();
}

void ConvertCitiesToIDs(Database db) {
    DbJobContext::Set(QStringLiteral("Cities"), QStringLiteral("Name"));
    TableDef td = db.GetTableDef(QStringLiteral("Cities"));
    QString cityName;
    if (td.HasField(QStringLiteral("Name"))) {
        Recordset rs = db.OpenRecordset(QStringLiteral("Cities"), jet::dbOpenSnapshot);
        if (!rs.AtEOF()) cityName = vb::NzStr(rs.Value(QStringLiteral("Name")));
        rs.Close();
    }
    const std::array<int, 4> ids = CatalogCityIds(cityName);

    for (const QString& old : {QStringLiteral("Name"), QStringLiteral("TimeZone")}) {
        DbJobContext::Set(QStringLiteral("Cities"), old);
        if (td.HasField(old)) td.DeleteField(old);
    }
    const QString idFields[4] = {QStringLiteral("ID"), QStringLiteral("StateID"), QStringLiteral("CountryID"),
                                 QStringLiteral("TimezoneID")};
    for (const QString& f : idFields)
        if (!td.HasField(f)) AddField(td, f, jet::dbInteger, 0, 0);

    DbJobContext::Set(QStringLiteral("Cities"));
    Recordset rs = db.OpenRecordset(QStringLiteral("Cities"), jet::dbOpenDynaset);
    if (!rs.AtEOF()) {
        rs.Edit();
        for (int i = 0; i < 4; ++i) rs.SetValue(idFields[i], ids[i]);
        rs.Update();
    }
    rs.Close();
}

void AddScene17Presets(Database db) {
    DbJobContext::Set(QStringLiteral("Units"));
    Recordset units = db.OpenRecordset(QStringLiteral("Units"), jet::dbOpenDynaset);
    Recordset presets;
    while (!units.AtEOF()) {
        if (vb::NzInt(units.Value(QStringLiteral("Type"))) > 0) {
            const int unitId = vb::NzInt(units.Value(QStringLiteral("ID")));
            DbJobContext::Set(QStringLiteral("Scenes"), QStringLiteral("Scene"));
            Recordset scene = db.OpenRecordset(
                QStringLiteral("SELECT * FROM Scenes WHERE UnitID = %1 AND Scene = 17 Order By Scene").arg(unitId),
                jet::dbOpenSnapshot);
            if (scene.AtEOF())
                throw jet::Error(jet::errNoCurrentRecord,
                                 QStringLiteral("control unit %1 has a model but no scene 17").arg(unitId));
            const int sceneId = vb::NzInt(scene.Value(QStringLiteral("ID")));
            scene.Close();

            DbJobContext::Set(QStringLiteral("Presets"), QStringLiteral("SceneID"));
            if (vb::IsNull(db.Lookup(QStringLiteral("SELECT SceneID FROM Presets WHERE SceneID = %1").arg(sceneId)))) {
                Recordset zones = db.OpenRecordset(
                    QStringLiteral("SELECT * FROM Zones WHERE UnitID = %1 Order BY Zone").arg(unitId), jet::dbOpenSnapshot);
                if (presets.IsNothing()) presets = db.OpenRecordset(QStringLiteral("Presets"), jet::dbOpenDynaset);
                while (!zones.AtEOF()) {
                    const int loadType = vb::NzInt(zones.Value(QStringLiteral("Loadtype")));
                    presets.AddNew();
                    presets.SetValue(QStringLiteral("SceneID"), sceneId);
                    presets.SetValue(QStringLiteral("ZoneID"), zones.Value(QStringLiteral("ID")));
                    presets.SetValue(QStringLiteral("Intensity"), (loadType == 16 || loadType == 17) ? -1 : 0);
                    presets.Update();
                    zones.MoveNext();
                }
                zones.Close();
            }
        }
        units.MoveNext();
    }
    if (!presets.IsNothing()) presets.Close();
    units.Close();
}

void EnsureAccessoryRows(Database db) {
    DbJobContext::Set(QStringLiteral("Accessories"), QStringLiteral("ID"));
    Recordset rs;
    for (int n = 16; n <= 24; ++n) {
        if (!vb::IsNull(db.Lookup(QStringLiteral("SELECT ID FROM Accessories WHERE ID = %1").arg(n)))) continue;
        if (rs.IsNothing()) rs = db.OpenRecordset(QStringLiteral("Accessories"), jet::dbOpenDynaset);
        rs.AddNew();
        rs.SetValue(QStringLiteral("ID"), n);
        rs.SetValue(QStringLiteral("Address"), n);
        rs.SetValue(QStringLiteral("Name"), QStringLiteral("Address %1").arg(n == 16 ? 16 : n - 16));
        rs.SetValue(QStringLiteral("Type"), 0);
        rs.SetValue(QStringLiteral("Function"), 0);
        for (int i = 1; i <= 8; ++i) rs.SetValue(QStringLiteral("ID%1").arg(i), vb::False);
        rs.Update();
    }
    if (!rs.IsNothing()) rs.Close();
}

void AddAfterHoursFields(Database db) {
    DbJobContext::Set(QStringLiteral("SysData"));
    TableDef td = db.GetTableDef(QStringLiteral("SysData"));
    const std::pair<QString, int> fields[3] = {
        {QStringLiteral("T24ModeScene"), 15}, {QStringLiteral("T24ModeTimer"), 120}, {QStringLiteral("T24ModeEnabled"), 0}};
    for (const auto& [name, value] : fields)
        if (!td.HasField(name)) AddField(td, name, jet::dbInteger, 0, value);

    DbJobContext::Set(QStringLiteral("SysData"));
    Recordset rs = db.OpenRecordset(QStringLiteral("SysData"), jet::dbOpenTable);
    if (!rs.AtEOF()) {
        rs.MoveFirst();
        rs.Edit();
        for (const auto& [name, value] : fields) {
            DbJobContext::Set(QStringLiteral("SysData"), name);
            rs.SetValue(name, value);
        }
        rs.Update();
    }
    rs.Close();
}

// ---- The upgrade --------------------------------------------------------------------------------

static void Stamp(Database db, bool revision) {
    DbJobContext::Set(QStringLiteral("SysData"), revision ? QStringLiteral("RevNumber") : QStringLiteral("LastModified"));
    if (revision) db.Execute(QStringLiteral("UPDATE SysData SET RevNumber = ?"), jet::Params{AppVersionNumber()});
    DbJobContext::Set(QStringLiteral("SysData"), QStringLiteral("LastModified"));
    db.Execute(QStringLiteral("UPDATE SysData SET LastModified = ?"), jet::Params{vb::NowText()});
}

static void RebuildFirstRevision(Database db) {
    DbJobContext::Set(QStringLiteral("Accessories"));
    if (db.HasTable(QStringLiteral("Accessories"))) db.DeleteTableDef(QStringLiteral("Accessories"));
    CreateAccessoriesTable(db);
    if (!db.HasTable(QStringLiteral("Buttons"))) CreateButtonsTable(db);
    if (!db.HasTable(QStringLiteral("Panels"))) CreatePanelsTable(db);
    if (!db.HasTable(QStringLiteral("Dimmers"))) CreateDimmersTable(db);
    DbJobContext::Set(QStringLiteral("Scripts"));
    if (db.HasTable(QStringLiteral("Scripts"))) db.DeleteTableDef(QStringLiteral("Scripts"));
    ConvertCitiesToIDs(db);
    CreateKPXUnitsQuery(db);
    DbJobContext::Set(QStringLiteral("SysData"), QStringLiteral("FileType"));
    db.Execute(QStringLiteral("UPDATE SysData SET FileType = \"KPX\""));
    DbJobContext::Set(QStringLiteral("SysData"), QStringLiteral("RevNumber"));
    db.Execute(QStringLiteral("UPDATE SysData SET RevNumber = 2"));
    Stamp(db, false);
}

// Runs the revision steps; true when any ran.
static bool RunRevisionSteps(Database db) {
    DbJobContext::Set(QStringLiteral("SysData"), QStringLiteral("RevNumber"));
    const QVariant stored = db.Lookup(QStringLiteral("SELECT RevNumber FROM SysData"));
    if (vb::IsNull(stored)) return false;  // no revision to go by: left as it is
    const float rev = static_cast<float>(vb::CDbl(stored));

    bool changed = false;
    if (rev == 2.0f || rev == 2.1f) {
        if (rev == 2.0f) CreateKPXUnitsQuery(db);
        ConvertButtonTalkToFields(db);
        ResizeCircuitTextFields(db);
        Stamp(db, true);
        changed = true;
    }
    if (rev < 2.92f) {
        AddScene17Presets(db);
        EnsureAccessoryRows(db);
        changed = true;
    }
    if (rev < 3.2f) {
        AddAfterHoursFields(db);
        Stamp(db, true);
        changed = true;
    }
    return changed;
}

static bool NeedsFirstRevisionRebuild(Database db) {
    try {
        return vb::NzStr(db.Lookup(QStringLiteral("SELECT FileType FROM SysData"))).trimmed().toUpper() == QLatin1String("TAV");
    } catch (const vb::Error&) {
        return false;
    }
}

// The status text and hourglass while steps run.
class UpgradeFrame {
public:
    UpgradeFrame() {
        previous_ = ui::GetMousePointer();
        ui::SetMousePointer(ui::vbHourglass);
        SetStatusText(RS(511, QStringLiteral("Updating file to Version ")) +
                      QString::number(AppVersionNumber(), 'f', 1));
    }
    ~UpgradeFrame() {
        SetStatusText(QString());
        ui::SetMousePointer(previous_ == ui::vbHourglass ? ui::vbHourglass : ui::vbDefault);
    }

private:
    int previous_ = 0;
};

UpgradeResult UpgradeProjectDatabase(Database db, bool firstRevision) {
    UpgradeResult result;
    if (db.IsNothing()) return result;
    const bool rebuild = firstRevision && NeedsFirstRevisionRebuild(db);
    UpgradeFrame frame;
    try {
        WorkspaceTransaction transaction;
        if (rebuild) RebuildFirstRevision(db);
        const bool steps = RunRevisionSteps(db);
        transaction.Commit();
        result.changed = rebuild || steps;
    } catch (const vb::Error& e) {
        result.ok = false;
        result.failure = DbJobContext::Failure(e);
    }
    return result;
}

bool UpgradeRev1Project(Database& db) {
    if (db.IsNothing()) return false;
    UpgradeFrame frame;
    try {
        WorkspaceTransaction transaction;
        RebuildFirstRevision(db);
        transaction.Commit();
    } catch (const vb::Error& e) {
        ui::MsgBox(UpgradeFailureText(DbJobContext::Failure(e)), ui::vbOKOnly + ui::vbExclamation);
        return false;
    }
    gSaved = vb::False;
    return true;
}

bool UpgradeProjectRevision() {
    const UpgradeResult result = UpgradeProjectDatabase(gProjectDB, false);
    if (!result.ok) {
        ui::MsgBox(UpgradeFailureText(result.failure), ui::vbOKOnly + ui::vbExclamation);
        return false;
    }
    if (result.changed) {
        gSaved = vb::False;
        gUpgraded = vb::True;
    }
    return true;
}

// ---- Conversion ---------------------------------------------------------------------------------

static void UnloadIfVisible(const QString& name) {
    if (forms::Form* form = forms::Forms::Find(name)) {
        if (form->isVisible()) forms::Forms::Unload(form);
    }
}

void ConvertProjectType(int toType) {
    if (toType != 0 && toType != 1) return;
    if (gProjectPath.isEmpty() || gProjectDB.IsNothing() || !gProjectDB.IsOpen()) {
        ui::MsgBox(RS(512, QStringLiteral("To convert the project type, first open a file.")), ui::vbOKOnly);
        return;
    }
    const bool toProgrammable = toType == 0;
    if (toProgrammable && gProjectType == 1) {
        ui::MsgBox(gProjectPath + RS(513, QStringLiteral(" is a Programmable System.")), ui::vbOKOnly);
        return;
    }
    if (!toProgrammable && gProjectType == 2) {
        ui::MsgBox(gProjectPath + RS(514, QStringLiteral(" is a Horarium Only system.")), ui::vbOKOnly);
        return;
    }

    // The unit editor of the old kind shows models that are about to change.
    UnloadIfVisible(toProgrammable ? QStringLiteral("frmSystem") : QStringLiteral("frmMains"));
    events::DoEvents();

    try {
        WorkspaceTransaction transaction;
        if (toProgrammable) {
            gProjectDB.Execute(QStringLiteral("UPDATE Units SET Type = Type +400 WHERE Type Mod 1000 BETWEEN 1 and 499"));
            gProjectDB.Execute(QStringLiteral("UPDATE Sysdata SET FileType = \"KPX\""));
        } else {
            gProjectDB.Execute(QStringLiteral("UPDATE Units SET Type = Type - 400 WHERE Type Mod 1000 BETWEEN 400 and 599"));
            gProjectDB.Execute(QStringLiteral("UPDATE Sysdata SET FileType = \"ORB\""));
        }
        transaction.Commit();
    } catch (const vb::Error& e) {
        ui::MsgBox(QStringLiteral("The project type could not be changed: %1").arg(e.Description()),
                   ui::vbOKOnly + ui::vbExclamation);
        return;
    }
    gProjectType = toProgrammable ? 1 : 2;
    gSaved = vb::False;
    ShowMenus(vb::True, vb::False, vb::False, vb::False);
}

void fcConvert_Click(int index) { ConvertProjectType(index); }
