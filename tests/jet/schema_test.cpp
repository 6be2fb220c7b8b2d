// Table definitions, Jet DDL, stored queries, links, compaction and transactions.
#include "fixture.h"

#include <QFile>
#include <QFileInfo>
#include <cmath>

using namespace jettest;
using jet::Workspace;

namespace {
}  // namespace

// The definition is built in memory with one field per type, then appended. Everything after the
// close reads the schema back from the reopened file, so those checks show what was stored and not
// what the creating objects still remember.
TEST_F(JetProjectTest, TableDefsCreateTypedFieldsKeptInTheFile) {
    jet::TableDef td = db_.CreateTableDef("Extra");
    jet::Field f = td.CreateField("Flag", jet::dbBoolean);
    td.AppendField(f);
    jet::Field b = td.CreateField("Level", jet::dbByte);
    b.SetDefaultValue(7);
    b.SetRequired(true);
    td.AppendField(b);
    td.AppendField(td.CreateField("Count", jet::dbInteger));
    td.AppendField(td.CreateField("Big", jet::dbLong));
    td.AppendField(td.CreateField("Ratio", jet::dbSingle));
    td.AppendField(td.CreateField("Exact", jet::dbDouble));
    jet::Field t = td.CreateField("Label", jet::dbText, 8);
    t.SetAllowZeroLength(true);
    // The inner quotes belong to the text of the default. After reopening, DefaultValue gives the
    // plain word none, without them.
    t.SetDefaultValue("\"none\"");
    td.AppendField(t);
    td.AppendField(td.CreateField("Notes", jet::dbMemo));
    td.AppendField(td.CreateField("When", jet::dbDate));
    // Field names clash without regard to case, here label against Label, and already while the
    // table is still unsaved. The refused field must not stay in the definition: the count of nine
    // after reopening depends on it.
    EXPECT_JET_ERROR(3191, td.AppendField(td.CreateField("label", jet::dbText)));
    td.CreateIndex("ByLevel", {"Level", "Count"});
    db_.AppendTableDef(td);
    EXPECT_JET_ERROR(jet::errObjectExists, db_.AppendTableDef(td));
    jet::TableDef again = db_.CreateTableDef("EXTRA");
    // With a field in it the definition is not empty, so the refusal below comes from the name
    // alone: EXTRA matches the stored Extra.
    again.AppendField(again.CreateField("X", jet::dbLong));
    EXPECT_JET_ERROR(jet::errObjectExists, db_.AppendTableDef(again));
    db_.Close();

    // Reopened, the file describes itself.
    jet::Database db = Ws().OpenDatabase(projectPath_);
    jet::TableDef x = db.GetTableDef("extra");
    std::vector<jet::Field> fields = x.Fields();
    // ASSERT stops the test on a wrong count, because the loop below indexes fields with the
    // positions of the nine expected types.
    ASSERT_EQ(9u, fields.size());
    const std::vector<int> types = {jet::dbBoolean, jet::dbByte,  jet::dbInteger, jet::dbLong, jet::dbSingle,
                                    jet::dbDouble,  jet::dbText,  jet::dbMemo,    jet::dbDate};
    for (size_t k = 0; k < types.size(); ++k) EXPECT_EQ(types[k], fields[k].Type()) << fields[k].Name().toStdString();
    EXPECT_EQ(8, x.GetField("Label").Size());
    EXPECT_TRUE(x.GetField("Label").AllowZeroLength());
    EXPECT_EQ(QVariant("none"), x.GetField("Label").DefaultValue());
    EXPECT_EQ(QVariant(7), x.GetField("Level").DefaultValue());
    EXPECT_TRUE(x.GetField("Level").Required());
    EXPECT_FALSE(x.GetField("Notes").AllowZeroLength());
    EXPECT_JET_ERROR(jet::errItemNotFound, x.GetField("Nope"));
    ASSERT_EQ(1u, x.Indexes().size());
    EXPECT_EQ("ByLevel", x.Indexes()[0].Name);
    EXPECT_EQ(QStringList({"Level", "Count"}), x.Indexes()[0].Fields);
    EXPECT_FALSE(x.Indexes()[0].Unique);

    jet::Recordset rs = db.OpenRecordset("Extra", jet::dbOpenTable);
    rs.AddNew();
    // Level is required but is left unset in this row. Its default of 7 fills it in, so Update
    // goes through, and Label gets its default the same way.
    rs.SetValue("Ratio", 3.2);
    rs.SetValue("Exact", 3.2);
    rs.SetValue("Flag", true);
    rs.Update();
    rs.MoveFirst();
    // The same 3.2 went into both columns. The Single column narrows it to the nearest 32-bit
    // value, about 3.2000000477, while the Double column returns exactly what was written.
    EXPECT_EQ(QVariant(3.2f), rs.Value("Ratio"));  // a 32-bit float
    EXPECT_EQ(QVariant(3.2), rs.Value("Exact"));
    EXPECT_EQ(QVariant(7), rs.Value("Level"));
    EXPECT_EQ(QVariant("none"), rs.Value("Label"));
    rs.AddNew();
    // A Null set on purpose is not replaced by the default. Unlike the row above, where Level was
    // never touched, this one breaks the Required rule and Update refuses it.
    rs.SetValue("Level", QVariant());
    EXPECT_JET_ERROR(jet::errRequiredNull, rs.Update());
    // Drops the refused row, so that the recordset is not left in the middle of an AddNew.
    rs.CancelUpdate();

    // The table list hides the engine's own tables and shows links.
    QStringList names;
    for (const jet::TableDef& d : db.TableDefs()) names << d.Name();
    EXPECT_TRUE(names.contains("Extra"));
    EXPECT_TRUE(names.contains("Korvans"));
    for (const QString& n : names) EXPECT_FALSE(n.startsWith("MSys")) << n.toStdString();
    EXPECT_TRUE(db.GetTableDef("Korvans").IsLinked());
    EXPECT_EQ(";DATABASE=" + catalogPath_, db.GetTableDef("Korvans").Connect());
    // The field list of a link describes the source table in the other file, so its types can be
    // asked for through the project.
    EXPECT_EQ(jet::dbInteger, db.GetTableDef("Korvans").GetField("ID").Type());
    EXPECT_JET_ERROR(jet::errItemNotFound, db.GetTableDef("Nope"));
    db.Close();
}

TEST_F(JetProjectTest, DeleteFieldKeepsTheDataDeleteTableDropsIt) {
    jet::TableDef units = db_.GetTableDef("Units");
    units.AppendField(units.CreateField("Spare", jet::dbBoolean));
    EXPECT_TRUE(units.HasField("spare"));
    // A Boolean column keeps only true or false, so 3 is stored as True and the eight units match
    // the next query.
    db_.Execute("UPDATE Units SET Spare = 3");
    EXPECT_EQ(8, db_.Lookup("SELECT Count(*) FROM Units WHERE Spare = True").toInt());
    // Both ways of adding a field, the definition object and ALTER TABLE, report a duplicate name
    // with the same number, again ignoring case.
    EXPECT_JET_ERROR(3191, units.AppendField(units.CreateField("SPARE", jet::dbByte)));
    EXPECT_JET_ERROR(3191, db_.Execute("ALTER TABLE Units ADD COLUMN Spare BYTE"));
    units.DeleteField("Spare");
    EXPECT_FALSE(units.HasField("Spare"));
    // Removing one column must leave the values in the remaining ones as they were.
    EXPECT_EQ("UNIT 3", db_.Lookup("SELECT Name FROM Units WHERE ID = 3").toString());
    EXPECT_JET_ERROR(jet::errItemNotFound, units.DeleteField("Spare"));
    EXPECT_JET_ERROR(3280, db_.GetTableDef("Panels").DeleteField("ID"));  // indexed

    db_.DeleteTableDef("Calendars");
    EXPECT_FALSE(db_.HasTable("Calendars"));
    // The two calls report a missing table differently: deleting the definition gives
    // errItemNotFound, opening a recordset gives errCannotFindTable.
    EXPECT_JET_ERROR(jet::errItemNotFound, db_.DeleteTableDef("Calendars"));
    EXPECT_JET_ERROR(jet::errCannotFindTable, db_.OpenRecordset("Calendars"));
}

TEST_F(JetProjectTest, JetDdlThroughExecute) {
    // Several type words lead to one field type: INTEGER and LONG are both dbLong, while SHORT is
    // the one that gives dbInteger. FLOAT equals DOUBLE, and TEXT without a size gets 255.
    db_.Execute("CREATE TABLE [New Table] ([F] TEXT(5) NOT NULL DEFAULT 'ab' ALLOWZEROLENGTH, G BYTE, H SHORT, I LONG, "
                "J SINGLE, K BIT, L DOUBLE, M MEMO, N DATETIME, O TEXT, P INTEGER, Q YESNO, R VARCHAR(9), S FLOAT)");
    // This object is fetched once and used to the end of the test. Its index list and HasField
    // follow the DDL run later, so it has to read the current schema, not a snapshot.
    jet::TableDef td = db_.GetTableDef("new table");
    const std::vector<std::pair<const char*, int>> expect = {
        {"F", jet::dbText}, {"G", jet::dbByte},   {"H", jet::dbInteger}, {"I", jet::dbLong},   {"J", jet::dbSingle},
        {"K", jet::dbBoolean}, {"L", jet::dbDouble}, {"M", jet::dbMemo}, {"N", jet::dbDate}, {"O", jet::dbText},
        {"P", jet::dbLong}, {"Q", jet::dbBoolean}, {"R", jet::dbText}, {"S", jet::dbDouble}};
    for (const auto& [name, type] : expect) EXPECT_EQ(type, td.GetField(name).Type()) << name;
    EXPECT_EQ(5, td.GetField("F").Size());
    EXPECT_EQ(255, td.GetField("O").Size());
    EXPECT_EQ(9, td.GetField("R").Size());
    EXPECT_TRUE(td.GetField("F").Required());
    EXPECT_TRUE(td.GetField("F").AllowZeroLength());
    EXPECT_FALSE(td.GetField("O").AllowZeroLength());
    // F is NOT NULL but is not named here, so its default ab is stored. The next statement names F
    // and gives Null, which the default does not rescue.
    db_.Execute("INSERT INTO [New Table] (G) VALUES (1)");
    EXPECT_EQ("ab", db_.Lookup("SELECT F FROM [New Table]").toString());
    EXPECT_JET_ERROR(jet::errRequiredNull, db_.Execute("INSERT INTO [New Table] (F) VALUES (Null)"));
    EXPECT_JET_ERROR(jet::errFieldTooSmall, db_.Execute("INSERT INTO [New Table] (F) VALUES ('abcdef')"));
    // Each of these values lies just one step outside its column's range: Byte ends at 255, Short
    // starts at -32768, and Long ends at 2147483647.
    EXPECT_JET_ERROR(jet::errNumericOverflow, db_.Execute("INSERT INTO [New Table] (G) VALUES (256)"));
    EXPECT_JET_ERROR(jet::errNumericOverflow, db_.Execute("INSERT INTO [New Table] (H) VALUES (-32769)"));
    EXPECT_JET_ERROR(jet::errNumericOverflow, db_.Execute("INSERT INTO [New Table] (I) VALUES (2147483648)"));
    EXPECT_JET_ERROR(3010, db_.Execute("CREATE TABLE [NEW TABLE] (X LONG)"));
    EXPECT_JET_ERROR(3292, db_.Execute("CREATE TABLE Bad (X WIDGET)"));

    // The unique index can be built because the refused inserts above added nothing, leaving a
    // single row with G = 1.
    db_.Execute("CREATE UNIQUE INDEX ByG ON [New Table] (G)");
    db_.Execute("CREATE INDEX Index1 ON [New Table] (H, I)");  // the same name as other tables' indexes
    EXPECT_EQ(2u, td.Indexes().size());
    EXPECT_JET_ERROR(jet::errDuplicateKey, db_.Execute("INSERT INTO [New Table] (G) VALUES (1)"));
    EXPECT_JET_ERROR(3375, db_.Execute("CREATE INDEX ByG ON [New Table] (H)"));
    db_.Execute("DROP INDEX ByG ON [New Table]");
    // The insert refused a moment ago is accepted once ByG is gone, so the uniqueness came from
    // the index and not from the column.
    db_.Execute("INSERT INTO [New Table] (G) VALUES (1)");

    db_.Execute("ALTER TABLE [New Table] ADD COLUMN T BIT");
    db_.Execute("UPDATE [New Table] SET T = 9");
    // True is stored as -1. Had the 9 been kept as written, the minimum would be 9.
    EXPECT_EQ(-1, db_.Lookup("SELECT Min(T) FROM [New Table]").toInt());
    db_.Execute("ALTER TABLE [New Table] DROP COLUMN T");
    EXPECT_FALSE(td.HasField("T"));
    db_.Execute("DROP TABLE [New Table]");
    EXPECT_FALSE(db_.HasTable("New Table"));
    // DROP TABLE has its own number for a missing table, different from the errItemNotFound that
    // DeleteTableDef raises.
    EXPECT_JET_ERROR(3376, db_.Execute("DROP TABLE [New Table]"));
}

TEST_F(JetProjectTest, StoredQueriesAnswerFromTheirJetText) {
    EXPECT_TRUE(db_.HasQuery("kpxunitsinsystem"));
    EXPECT_JET_ERROR(jet::errObjectExists, db_.CreateQueryDef("KPXUnitsInSystem", "SELECT * FROM Units"));
    // Tables and queries share one set of names, so a query cannot take the name of the Units
    // table.
    EXPECT_JET_ERROR(jet::errObjectExists, db_.CreateQueryDef("Units", "SELECT * FROM Zones"));
    EXPECT_JET_ERROR(jet::errItemNotFound, db_.GetQueryDef("Nope"));
    EXPECT_TRUE(db_.GetQueryDef("KPXUnitsInSystem").SQL.contains("MOD 1000"));
    jet::Recordset rs = db_.OpenRecordset("KPXUnitsInSystem");
    // As in DAO, RecordCount may cover only the rows visited so far, so the cursor goes to the end
    // before the count is read.
    rs.MoveLast();
    EXPECT_EQ(2, rs.RecordCount());
    // A query over a query and a link.
    db_.CreateQueryDef("Programmable", "SELECT * FROM UnitsInSystem WHERE Catalog LIKE 'KP*'");
    jet::Recordset p = db_.OpenRecordset("SELECT * FROM Programmable ORDER BY ID DESC");
    EXPECT_EQ(3, p.Value("ID").toInt());
    p.MoveLast();
    EXPECT_EQ(2, p.RecordCount());
    db_.DeleteQueryDef("Programmable");
    EXPECT_FALSE(db_.HasQuery("Programmable"));
    EXPECT_JET_ERROR(jet::errItemNotFound, db_.DeleteQueryDef("Programmable"));
}

TEST_F(JetProjectTest, LinksAreAttachedOnOpenAndRemovedOnDelete) {
    db_.Close();
    // Reopening makes OpenDatabase attach the links from what the project file records, instead of
    // relying on the session that created them.
    jet::Database db = Ws().OpenDatabase(projectPath_);
    EXPECT_EQ("KP-24", db.Lookup("SELECT Catalog FROM Korvans WHERE ID = 524").toString());
    // A link gives read access only; rows of the source table cannot be deleted through it.
    EXPECT_JET_ERROR(jet::errReadOnly, db.Execute("DELETE * FROM Korvans"));
    // Appending an existing link fails and changes nothing.
    jet::TableDef again = db.CreateTableDef("Korvans", ";DATABASE=" + catalogPath_, "Korvans");
    EXPECT_JET_ERROR(jet::errObjectExists, db.AppendTableDef(again));
    // Deleting a linked table definition removes the link from the project. The source table stays
    // in the catalog, as the count of five below confirms.
    for (const QString& t : CatalogTables()) db.DeleteTableDef(t);
    EXPECT_FALSE(db.HasTable("Korvans"));
    EXPECT_JET_ERROR(jet::errCannotFindTable, db.OpenRecordset("SELECT * FROM Korvans"));
    jet::Database cat = Ws().OpenDatabase(catalogPath_, false, true);
    EXPECT_EQ(5, cat.Lookup("SELECT Count(*) FROM Korvans").toInt());  // the catalog is untouched
    cat.Close();

    // A link to a missing file is recorded; reading it reports the file.
    jet::TableDef lost = db.CreateTableDef("Lost", ";DATABASE=" + path("gone.mdb"), "Korvans");
    db.AppendTableDef(lost);
    EXPECT_TRUE(db.HasTable("Lost"));
    EXPECT_JET_ERROR(jet::errFileNotFound, db.OpenRecordset("Lost"));
    // A link to a source table under another name.
    jet::TableDef models = db.CreateTableDef("Models", ";DATABASE=" + catalogPath_, "Korvans");
    db.AppendTableDef(models);
    EXPECT_EQ(5, db.Lookup("SELECT Count(*) FROM Models").toInt());
    db.Close();
}

TEST_F(JetProjectTest, CompactionCopiesEverythingButLinks) {
    const QString target = path("saved.tav");
    // The change is made before compaction, so finding Kept in the copy shows that current data
    // was carried over and not just the initial rows.
    db_.Execute("UPDATE Units SET Name = 'Kept' WHERE ID = 1");
    // Jet compacts only a closed database, so the project is closed first.
    db_.Close();
    Ws().CompactDatabase(projectPath_, target);
    jet::Database saved = Ws().OpenDatabase(target);
    EXPECT_EQ("Kept", saved.Lookup("SELECT Name FROM Units WHERE ID = 1").toString());
    EXPECT_FALSE(saved.HasTable("Korvans"));
    EXPECT_TRUE(saved.HasQuery("UnitsInSystem"));
    EXPECT_EQ(jet::dbByte, saved.GetTableDef("Buttons").GetField("ID1").Type());
    EXPECT_EQ(1u, saved.GetTableDef("Dimmers").Indexes().size());
    saved.Close();

    EXPECT_JET_ERROR(3204, Ws().CompactDatabase(projectPath_, target));  // target exists
    EXPECT_JET_ERROR(jet::errFileNotFound, Ws().CompactDatabase(path("none.tav"), path("x.tav")));
    EXPECT_JET_ERROR(jet::errInvalidPath, Ws().CompactDatabase(projectPath_, path("no/dir/x.tav")));
    // A failed compaction must not leave a target file behind; the same holds for y.tav below.
    EXPECT_FALSE(QFileInfo::exists(path("x.tav")));
    QFile junk(path("junk.tav"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    // The file exists and is not empty but has no database header, so the error is about its
    // content and not about a missing file.
    junk.write(QByteArray(4096, 'x'));
    junk.close();
    EXPECT_JET_ERROR(jet::errNotADatabase, Ws().CompactDatabase(path("junk.tav"), path("y.tav")));
    EXPECT_FALSE(QFileInfo::exists(path("y.tav")));
    // A target that cannot be written.
    EXPECT_JET_ERROR(jet::errCannotOpenFile, Ws().CompactDatabase(projectPath_, "/proc/saved.tav"));
}

TEST_F(JetProjectTest, TransactionsSpanDatabasesAndSchema) {
    const QString other = MakeDatabase(path("other.mdb"), {"CREATE TABLE T (X LONG)"});
    jet::Database second = Ws().OpenDatabase(other);
    EXPECT_JET_ERROR(jet::errNoTransaction, Ws().CommitTrans());
    EXPECT_JET_ERROR(jet::errNoTransaction, Ws().Rollback());
    // Transactions belong to the workspace, so this one covers both open databases. Rows, a new
    // table, a new query and a removed link are all changed inside it, and the single Rollback has
    // to undo the lot.
    Ws().BeginTrans();
    db_.Execute("DELETE * FROM Zones");
    second.Execute("INSERT INTO T VALUES (1)");
    db_.Execute("CREATE TABLE Temp (X LONG)");
    db_.CreateQueryDef("Q", "SELECT * FROM Temp");
    db_.DeleteTableDef("Korvans");
    Ws().Rollback();
    EXPECT_EQ(40, db_.Lookup("SELECT Count(*) FROM Zones").toInt());
    EXPECT_EQ(0, second.Lookup("SELECT Count(*) FROM T").toInt());
    EXPECT_FALSE(db_.HasTable("Temp"));
    EXPECT_FALSE(db_.HasQuery("Q"));
    // Reading a row through Korvans shows that the link works again after the rollback, which its
    // mere presence in the table list would not.
    EXPECT_EQ("KP-8", db_.Lookup("SELECT Catalog FROM Korvans WHERE ID = 508").toString());

    // A link to another file made inside a transaction is read once the transaction is over.
    ASSERT_TRUE(QFile::copy(catalogPath_, path("copy.mdb")));
    Ws().BeginTrans();
    jet::TableDef models = db_.CreateTableDef("Models", ";DATABASE=" + path("copy.mdb"), "Korvans");
    db_.AppendTableDef(models);
    Ws().CommitTrans();
    EXPECT_EQ(5, db_.Lookup("SELECT Count(*) FROM Models").toInt());

    // Transactions nest. The first CommitTrans ends only the inner level, so the Units update
    // still runs inside the outer one, and the second brings the depth from 1 to 0.
    Ws().BeginTrans();
    Ws().BeginTrans();
    second.Execute("INSERT INTO T VALUES (2)");
    Ws().CommitTrans();
    db_.Execute("UPDATE Units SET Name = 'T' WHERE ID = 1");
    Ws().CommitTrans();
    EXPECT_EQ(0, Ws().TransactionDepth());
    // Only the row with 2 is counted, since the insert of 1 was rolled back earlier.
    EXPECT_EQ(1, second.Lookup("SELECT Count(*) FROM T").toInt());
    EXPECT_EQ("T", db_.Lookup("SELECT Name FROM Units WHERE ID = 1").toString());
    second.Close();
}

TEST_F(JetProjectTest, TextComparesWithoutRegardToCase) {
    EXPECT_EQ(8, db_.Lookup("SELECT Count(*) FROM Units WHERE Name LIKE 'unit*'").toInt());
    EXPECT_EQ(1, db_.Lookup("SELECT Count(*) FROM Units WHERE Name = 'unit 3'").toInt());
    EXPECT_EQ(3, db_.Lookup("SELECT ID FROM UNITS WHERE name = 'Unit 3'").toInt());
    // Instr counts from 1, so de is found at position 4 of abcDEF; 0 is left to mean not found.
    EXPECT_EQ(4, db_.Lookup("SELECT Instr('abcDEF', 'de')").toInt());
    EXPECT_EQ(0, db_.Lookup("SELECT Instr('abc', 'x')").toInt());
    // The search starts at position 3 and so passes over the match at 2. The result, 5, is still
    // counted from the start of the string, not from the starting point.
    EXPECT_EQ(5, db_.Lookup("SELECT Instr(3, 'abcabc', 'BC')").toInt());
}

TEST_F(JetProjectTest, FieldsRedefinedInsideATransaction) {
    // A Boolean field turned into a Byte one and a text field re-created with another size, the way
    // an older file's tables are brought up to date: all or nothing.
    jet::TableDef buttons = db_.GetTableDef("Buttons");
    // 7 works as a marker because a Boolean column could not hold it. Reading 7 after the rollback
    // shows that both the Byte type and the old values came back.
    db_.Execute("UPDATE Buttons SET ID1 = 7");
    Ws().BeginTrans();
    // The old field has to go before its namesake is added, because appending a name that already
    // exists fails with 3191.
    buttons.DeleteField("ID1");
    jet::Field f = buttons.CreateField("ID1", jet::dbBoolean);
    f.SetDefaultValue("");  // an empty default means none
    buttons.AppendField(f);
    jet::TableDef dimmers = db_.GetTableDef("Dimmers");
    dimmers.DeleteField("CircuitName");
    jet::Field name = dimmers.CreateField("CircuitName", jet::dbText, 16);
    // A number given as the default of a text field is kept as text, so it reads back as the
    // string 0.
    name.SetDefaultValue(0);
    name.SetAllowZeroLength(true);
    dimmers.AppendField(name);
    // Inside the transaction the new definitions are visible at once, before anything is
    // committed.
    EXPECT_EQ(jet::dbBoolean, buttons.GetField("ID1").Type());
    EXPECT_EQ(QVariant("0"), dimmers.GetField("CircuitName").DefaultValue());
    Ws().Rollback();
    EXPECT_EQ(jet::dbByte, db_.GetTableDef("Buttons").GetField("ID1").Type());
    EXPECT_EQ(7, db_.Lookup("SELECT Max(ID1) FROM Buttons").toInt());

    Ws().BeginTrans();
    buttons.DeleteField("ID1");
    buttons.AppendField(buttons.CreateField("ID1", jet::dbByte));
    Ws().CommitTrans();
    EXPECT_EQ("ID1", buttons.Fields().back().Name());  // appended at the end
    // Count on a field skips Nulls. The rows are still there, but the re-created column has no
    // default and starts out Null, so the result is 0 and the old sevens are gone.
    EXPECT_EQ(0, db_.Lookup("SELECT Count(ID1) FROM Buttons").toInt());
}
