// Opening files, recordsets, edits, finds, bookmarks and the engine's errors.
#include "fixture.h"
#include "platform/jet/jet_internal.h"

#include <sqlite3.h>

#include <QFile>
#include <QDir>
#include <QFileInfo>

using namespace jettest;
using jet::Workspace;

namespace {
}  // namespace

// Exercises the jet layer, which gives SQLite files the behaviour of Jet databases, from opening
// files to recordsets, finds, statements and transactions. The JetOpen tests build small files in
// a temporary folder, while the JetProjectTest ones work on a project the fixture supplies through
// db_ and projectPath_. Failures are checked by Jet error number. Changes made through a recordset
// are mostly read back with Lookup, which queries the table itself instead of the recordset's
// rows. Handles on one file share its lock file and its workspace transaction, so the order in
// which they are opened and closed matters.
TEST(JetOpen, MissingFileFails3024AndCreatesNothing) {
    QTemporaryDir dir;
    const QString p = dir.filePath("none.tav");
    EXPECT_JET_ERROR(jet::errFileNotFound, Ws().OpenDatabase(p));
    EXPECT_FALSE(QFileInfo::exists(p));
    EXPECT_FALSE(QFileInfo::exists(jet::LockFilePath(p)));
    EXPECT_JET_ERROR(jet::errInvalidPath, Ws().OpenDatabase(dir.filePath("nofolder/x.tav")));
}

TEST(JetOpen, FileThatIsNotADatabaseFails3049) {
    QTemporaryDir dir;
    // The second content is empty on purpose: SQLite by itself takes a file of zero bytes for a
    // new, empty database, and here it has to be refused like the text file.
    for (const QByteArray& content : {QByteArray("this is a text file, not a database at all........"), QByteArray()}) {
        const QString p = dir.filePath("junk.tav");
        QFile f(p);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content);
        f.close();
        EXPECT_JET_ERROR(jet::errNotADatabase, Ws().OpenDatabase(p));
        // The failed open must not leave a lock file behind, or the file would look as if it were
        // in use.
        EXPECT_FALSE(QFileInfo::exists(jet::LockFilePath(p)));
        EXPECT_EQ(content.size(), QFileInfo(p).size());  // untouched
    }
}

TEST(JetOpen, LockFileLivesWhileTheLastHandleIsOpen) {
    QTemporaryDir dir;
    const QString p = MakeDatabase(dir.filePath("a.tav"), {"CREATE TABLE T (X LONG)"});
    // The lock file takes the database's name with the extension replaced by ldb.
    EXPECT_EQ(dir.filePath("a.ldb"), jet::LockFilePath(p));
    jet::Database a = Ws().OpenDatabase(p);
    jet::Database b = Ws().OpenDatabase(p);
    EXPECT_TRUE(QFileInfo::exists(jet::LockFilePath(p)));
    a.Close();
    EXPECT_TRUE(QFileInfo::exists(jet::LockFilePath(p)));
    b.Close();
    EXPECT_FALSE(QFileInfo::exists(jet::LockFilePath(p)));
    // A closed handle reports an invalid object; it does not quietly open the file again.
    EXPECT_JET_ERROR(jet::errObjectInvalid, b.Execute("DELETE * FROM T"));
}

// A read-only open writes nothing beside the file: the program's catalogs lie in its install
// folder, which a user's own install (~/.local) leaves writable and which the program never writes.
TEST(JetOpen, ReadOnlyOpenWritesNoLockFileAWritableOneDoes) {
    QTemporaryDir dir;
    const QString p = MakeDatabase(dir.filePath("catalog.mdb"), {"CREATE TABLE T (X LONG)"});
    // The second argument asks for exclusive use, the third for reading only.
    jet::Database reader = Ws().OpenDatabase(p, false, true);
    EXPECT_FALSE(QFileInfo::exists(jet::LockFilePath(p)));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"catalog.mdb"});
    // A writer beside the reader marks the file while it is open, whichever came first.
    jet::Database writer = Ws().OpenDatabase(p);
    EXPECT_TRUE(QFileInfo::exists(jet::LockFilePath(p)));
    writer.Close();
    EXPECT_TRUE(QFileInfo::exists(jet::LockFilePath(p))) << "the lock goes with the last handle";
    reader.Close();
    EXPECT_FALSE(QFileInfo::exists(jet::LockFilePath(p)));
}

// Exclusive use is refused in both directions: it cannot be had while a shared handle is open, and
// while it is held a shared open fails.
TEST(JetOpen, ExclusiveOpenKeepsOthersOut) {
    QTemporaryDir dir;
    const QString p = MakeDatabase(dir.filePath("a.tav"), {"CREATE TABLE T (X LONG)"});
    jet::Database shared = Ws().OpenDatabase(p);
    EXPECT_JET_ERROR(jet::errFileInUse, Ws().OpenDatabase(p, true));
    shared.Close();
    jet::Database mine = Ws().OpenDatabase(p, true);
    EXPECT_JET_ERROR(jet::errFileInUse, Ws().OpenDatabase(p));
    mine.Close();
    // Closing the exclusive handle has to free the file again; this open would throw if it did
    // not.
    Ws().OpenDatabase(p).Close();
}

TEST(JetOpen, ReadOnlyOpenRefusesWrites) {
    QTemporaryDir dir;
    const QString p = MakeDatabase(dir.filePath("a.tav"), {"CREATE TABLE T (X LONG)"});
    jet::Database db = Ws().OpenDatabase(p, false, true);
    EXPECT_TRUE(db.ReadOnly());
    EXPECT_JET_ERROR(jet::errReadOnly, db.Execute("INSERT INTO T VALUES (1)"));
    jet::Recordset rs = db.OpenRecordset("T");
    // The refusal comes at AddNew already, not first at Update, so no values are gathered for a
    // row that cannot be written.
    EXPECT_JET_ERROR(jet::errReadOnly, rs.AddNew());
    db.Close();
}

TEST(JetOpen, CreateDatabaseRefusesAnExistingFile) {
    QTemporaryDir dir;
    const QString p = MakeDatabase(dir.filePath("a.tav"), {});
    // The file exists although it was made without tables; CreateDatabase must not overwrite it.
    EXPECT_JET_ERROR(3204, Ws().CreateDatabase(p));
    EXPECT_JET_ERROR(jet::errInvalidPath, Ws().CreateDatabase(dir.filePath("no/such/b.tav")));
}

TEST(JetOpen, FilesFromOutsideCannotRunWhatTheirSchemaAsks) {
    // A file whose schema carries a view calling a function with side effects is opened untrusted:
    // reading the view fails instead of running it.
    QTemporaryDir dir;
    const QString p = MakeDatabase(dir.filePath("a.tav"), {"CREATE TABLE T (X LONG)"});
    {
        jet::Database db = Ws().OpenDatabase(p);
        // T needs a row, since over an empty table the SELECT below would not reach the function
        // call.
        db.Execute("INSERT INTO T VALUES (1)");
        db.Close();
    }
    jet::Database db = Ws().OpenDatabase(p);
    // Execute may fail with whatever error it likes here. OpenRecordset has to give 3085, the
    // number an unknown function gets in StatementErrorsAreJetErrors.
    EXPECT_ANY_THROW(db.Execute("SELECT load_extension('x')"));
    EXPECT_JET_ERROR(3085, db.OpenRecordset("SELECT load_extension('x') FROM T"));
    db.Close();
}

TEST_F(JetProjectTest, NavigationAndRecordCount) {
    jet::Recordset rs = db_.OpenRecordset("SELECT * FROM Zones WHERE UnitID = 1 ORDER BY Zone");
    EXPECT_FALSE(rs.BOF());
    EXPECT_EQ(1, rs.RecordCount());  // rows visited so far
    EXPECT_EQ(0, rs.AbsolutePosition());
    // MoveLast visits the remaining rows, which is why RecordCount goes from 1 to 8. Code that
    // needs the full count of such a recordset has to do this first.
    rs.MoveLast();
    EXPECT_EQ(8, rs.RecordCount());
    EXPECT_EQ(8, rs.Value("Zone").toInt());
    // Stepping off the last row is allowed and sets AtEOF. Reading a value there or stepping
    // further fails, while MovePrevious comes back to the last row. BOF works the same way at the
    // other end.
    rs.MoveNext();
    EXPECT_TRUE(rs.AtEOF());
    EXPECT_JET_ERROR(jet::errNoCurrentRecord, rs.Value("Zone"));
    EXPECT_JET_ERROR(jet::errNoCurrentRecord, rs.MoveNext());
    rs.MovePrevious();
    EXPECT_EQ(8, rs.Value("zone").toInt());
    rs.MoveFirst();
    rs.MovePrevious();
    EXPECT_TRUE(rs.BOF());
    EXPECT_JET_ERROR(jet::errNoCurrentRecord, rs.MovePrevious());
    // Positions count from 0, so position 3 is zone 4, and moving on by 2 gives zone 6.
    rs.SetAbsolutePosition(3);
    EXPECT_EQ(4, rs.Value("Zone").toInt());
    rs.Move(2);
    EXPECT_EQ(6, rs.Fields("ZONE").Value().toInt());
    EXPECT_EQ(5, rs.FieldCount());
    // Field indexes count from 0 too: with five fields, 3 is the fourth and 5 is already out of
    // range. Field names are found without regard to case, as "zone" and "ZONE" show.
    EXPECT_EQ("Name", rs.Fields(3).Name());
    EXPECT_JET_ERROR(jet::errItemNotFound, rs.Fields("Nope"));
    EXPECT_JET_ERROR(jet::errItemNotFound, rs.Fields(5));

    jet::Recordset empty = db_.OpenRecordset("SELECT * FROM Zones WHERE UnitID = 2");
    EXPECT_TRUE(empty.BOF());
    EXPECT_TRUE(empty.AtEOF());
    EXPECT_EQ(0, empty.RecordCount());
    EXPECT_JET_ERROR(jet::errNoCurrentRecord, empty.MoveFirst());

    jet::Recordset table = db_.OpenRecordset("Zones", jet::dbOpenTable);
    EXPECT_EQ(40, table.RecordCount());  // exact for a table
    rs.Close();
    // After Close the error is that of an invalid object, not that of a missing current row.
    EXPECT_JET_ERROR(jet::errObjectInvalid, rs.MoveFirst());
}

TEST_F(JetProjectTest, NullsAndTypesComeBackAsJetGivesThem) {
    jet::Recordset rs = db_.OpenRecordset("SELECT * FROM SuperSequence WHERE Event = 4");
    // Null comes back as an invalid QVariant, so callers can tell it from 0 or an empty text.
    EXPECT_FALSE(rs.Value("Scene").isValid());
    jet::Recordset u = db_.OpenRecordset("SELECT * FROM Units WHERE ID = 4");
    EXPECT_EQ(QMetaType::Bool, u.Value("Available").typeId());
    EXPECT_FALSE(u.Value("Available").toBool());
    EXPECT_EQ(QMetaType::Int, u.Value("Type").typeId());
    EXPECT_EQ(QMetaType::QString, u.Value("Address").typeId());
    EXPECT_EQ(jet::dbBoolean, u.Fields("ID1").Type());
    // The field type and the type of the value differ: a dbInteger field, which holds 16 bits, is
    // handed out as an ordinary int.
    EXPECT_EQ(jet::dbInteger, u.Fields("Type").Type());
    EXPECT_EQ(db_.GetTableDef("Units").GetField("Address").Size(), u.Fields("Address").Size());
    EXPECT_GT(u.Fields("Address").Size(), 1);
    EXPECT_EQ("Units", u.Fields("Address").SourceTable());
    jet::Recordset s = db_.OpenRecordset("SysData");
    EXPECT_EQ(QMetaType::Float, s.Value("RevNumber").typeId());
}

TEST_F(JetProjectTest, RowsComeInTheSameOrderEachTimeWithoutAnOrder) {
    // The row with ID 0 is added last and must be read last. Rows follow the order they were
    // inserted in, not their ID, and the UPDATE below must not move the row it changes.
    db_.Execute("INSERT INTO Zones (ID, UnitID, Zone, Name, Loadtype) VALUES (0, 1, 9, 'LAST', 1)");
    db_.Execute("UPDATE Zones SET Name = 'FIRST' WHERE ID = 1");
    for (int k = 0; k < 2; ++k) {
        jet::Recordset rs = db_.OpenRecordset("Zones", k == 0 ? jet::dbOpenTable : jet::dbOpenDynaset);
        EXPECT_EQ("FIRST", rs.Value("Name").toString());
        rs.MoveLast();
        EXPECT_EQ("LAST", rs.Value("Name").toString());
    }
}

TEST_F(JetProjectTest, AddNewEditDeleteWriteTheTable) {
    jet::Recordset rs = db_.OpenRecordset("SELECT * FROM Panels ORDER BY Address");
    // Values can be set only between Edit or AddNew and the matching Update; outside of that both
    // SetValue and Update fail.
    EXPECT_JET_ERROR(jet::errUpdateWithoutEdit, rs.SetValue("PanelName", "X"));
    EXPECT_JET_ERROR(jet::errUpdateWithoutEdit, rs.Update());
    rs.AddNew();
    EXPECT_EQ(0, rs.Value("CircuitCount").toInt());  // the default shows while adding
    rs.SetValue("ID", 3);
    rs.SetValue("Address", 3);
    rs.SetValue("PanelName", "PANEL 3");
    // EditMode is 2 while a row is being added, 1 while one is edited and 0 otherwise.
    EXPECT_EQ(2, rs.EditMode());
    rs.Update();
    EXPECT_EQ(1, rs.Value("Address").toInt());  // the current row stays
    // Update after AddNew leaves the recordset where it was. LastModified is the way to the new
    // row, here to read it back and then edit it.
    rs.SetBookmark(rs.LastModified());
    EXPECT_EQ("PANEL 3", rs.Value("PanelName").toString());
    EXPECT_EQ(0, rs.Value("CircuitCount").toInt());
    rs.Edit();
    rs.SetValue("CircuitCount", 12);
    rs.Update();
    EXPECT_EQ(12, db_.Lookup("SELECT CircuitCount FROM Panels WHERE Address = 3").toInt());

    rs.MoveFirst();
    rs.Edit();
    rs.SetValue("PanelName", "CHANGED");
    rs.CancelUpdate();
    EXPECT_EQ("PANEL 1", rs.Value("PanelName").toString());
    EXPECT_EQ("PANEL 1", db_.Lookup("SELECT PanelName FROM Panels WHERE Address = 1").toString());

    // The recordset stays on the deleted row, whose values can no longer be read, until it is
    // moved. The two rows counted below are address 2 and the added address 3.
    rs.Delete();
    EXPECT_JET_ERROR(3167, rs.Value("PanelName"));
    rs.MoveNext();
    EXPECT_EQ(2, rs.Value("Address").toInt());
    EXPECT_EQ(2, db_.Lookup("SELECT Count(*) FROM Panels").toInt());
    rs.MoveLast();
    EXPECT_EQ(2, rs.RecordCount());

    jet::Recordset snap = db_.OpenRecordset("Panels", jet::dbOpenSnapshot);
    EXPECT_FALSE(snap.Updatable());
    EXPECT_JET_ERROR(jet::errReadOnly, snap.Edit());
    // A row of a Count(*) query matches no single table row, so there is nothing an edit could be
    // written to.
    jet::Recordset counted = db_.OpenRecordset("SELECT Count(*) AS N FROM Panels");
    EXPECT_JET_ERROR(jet::errReadOnly, counted.Edit());
}

TEST_F(JetProjectTest, FieldRulesGiveJetErrors) {
    jet::Recordset rs = db_.OpenRecordset("Buttons", jet::dbOpenTable);
    rs.Edit();
    // ID1 holds one byte, 0 to 255. A refused SetValue leaves the edit open and usable: the Update
    // below still writes the 254.6, rounded to 255.
    EXPECT_JET_ERROR(jet::errNumericOverflow, rs.SetValue("ID1", 256));
    EXPECT_JET_ERROR(jet::errNumericOverflow, rs.SetValue("ID1", -1));
    rs.SetValue("ID1", 254.6);  // rounds
    EXPECT_JET_ERROR(jet::errFieldTooSmall, rs.SetValue("ButtonLabel", "seventeen chars!!"));
    // Button is a 16-bit field that ends at 32767, the same limit that stops Zone = 32768 in SQL
    // below.
    EXPECT_JET_ERROR(jet::errNumericOverflow, rs.SetValue("Button", 40000));
    rs.Update();
    EXPECT_EQ(255, rs.Value("ID1").toInt());
    // The same rules hold for SQL.
    EXPECT_JET_ERROR(jet::errNumericOverflow, db_.Execute("UPDATE Buttons SET ID2 = 300"));
    EXPECT_JET_ERROR(jet::errNumericOverflow, db_.Execute("UPDATE Zones SET Zone = 32768"));
    EXPECT_JET_ERROR(jet::errFieldTooSmall, db_.Execute("UPDATE Accessories SET Name = ?", {QString(33, 'x')}));
    EXPECT_JET_ERROR(jet::errZeroLength, db_.Execute("UPDATE Accessories SET Name = ''"));
    db_.Execute("UPDATE Dimmers SET CircuitName = ''");  // allowed there
    jet::Recordset acc = db_.OpenRecordset("Accessories");
    acc.Edit();
    acc.SetValue("Name", "");
    // Range and length are checked by SetValue, but an empty text is refused only by Update.
    // Whether it is allowed depends on the field: CircuitName takes it, Name does not.
    EXPECT_JET_ERROR(jet::errZeroLength, acc.Update());
    EXPECT_EQ(0, db_.Lookup("SELECT Count(*) FROM Accessories WHERE Name = ''").toInt());
}

// The clean-up after an Update the engine refused: the edit or the new row is dropped, nothing of it
// reaches the table, and the next Edit starts afresh (no "already editing", no values of the refused
// one). Without an edit in progress, on Nothing and on a closed recordset it does nothing and never fails.
TEST_F(JetProjectTest, CancelPendingEditDropsARefusedEditAndNeverFails) {
    jet::Recordset rs = db_.OpenRecordset("Accessories");
    const QString before = rs.Value("Name").toString();
    rs.Edit();
    // SetValue takes the empty text and Update then refuses it, which leaves the edit open as it
    // would be after a failed save.
    rs.SetValue("Name", "");
    EXPECT_JET_ERROR(jet::errZeroLength, rs.Update());
    EXPECT_EQ(1, rs.EditMode());  // the refused edit is still open
    rs.CancelPendingEdit();
    EXPECT_EQ(0, rs.EditMode());
    EXPECT_EQ(before, rs.Value("Name").toString());
    rs.Edit();  // afresh
    rs.SetValue("Name", "Door");
    rs.Update();
    EXPECT_EQ(1, db_.Lookup("SELECT Count(*) FROM Accessories WHERE Name = 'Door'").toInt());

    const int rows = db_.Lookup("SELECT Count(*) FROM Panels").toInt();
    jet::Recordset panels = db_.OpenRecordset("Panels");
    panels.AddNew();
    panels.SetValue("ID", 9);
    panels.SetValue("Address", 9);
    // The new row has its key values by now; cancelling must still keep it out of the table, so
    // the row count is compared with the one taken before AddNew.
    panels.CancelPendingEdit();
    EXPECT_EQ(0, panels.EditMode());
    EXPECT_EQ(rows, db_.Lookup("SELECT Count(*) FROM Panels").toInt());

    rs.CancelPendingEdit();  // nothing in progress
    EXPECT_EQ(0, rs.EditMode());
    jet::Recordset().CancelPendingEdit();
    rs.Close();
    rs.CancelPendingEdit();
}

// A recordset is gone once it is Nothing, closed, or its database closed (as a save closes the
// working copy): the windows that keep one open it again then.
TEST_F(JetProjectTest, ARecordsetIsGoneWhenItOrItsDatabaseIsClosed) {
    EXPECT_TRUE(jet::Recordset().IsGone());
    jet::Recordset rs = db_.OpenRecordset("Panels");
    EXPECT_FALSE(rs.IsGone());
    rs.Close();
    EXPECT_TRUE(rs.IsGone());
    // A second handle on the same file. Closing it must end its own recordset even though db_
    // keeps the file open.
    jet::Database other = jet::Workspace::Default().OpenDatabase(projectPath_);
    jet::Recordset held = other.OpenRecordset("Panels");
    other.Close();
    EXPECT_TRUE(held.IsGone());
}

TEST_F(JetProjectTest, BooleansAreStoredMinusOneAndZero) {
    db_.Execute("UPDATE Units SET ID2 = 1 WHERE ID = 2");
    db_.Execute("INSERT INTO Accessories (ID, Name, ID1) VALUES (30, 'X', 5)");
    // Adding 0 turns the yes/no field into a number, so the stored -1 shows; read plainly it would
    // come back as a bool. Any value other than 0, such as the 1 and the 5 above, is stored as -1.
    EXPECT_EQ(-1, db_.Lookup("SELECT ID2 + 0 FROM Units WHERE ID = 2").toInt());
    EXPECT_EQ(-1, db_.Lookup("SELECT ID1 + 0 FROM Accessories WHERE ID = 30").toInt());
    jet::Recordset rs = db_.OpenRecordset("SELECT * FROM Units WHERE ID = 2");
    rs.Edit();
    rs.SetValue("ID3", true);
    rs.SetValue("ID4", 7);
    rs.Update();
    EXPECT_EQ(1, db_.Lookup("SELECT Count(*) FROM Units WHERE ID = 2 AND ID3 = True AND ID4 = -1").toInt());
    EXPECT_EQ(true, rs.Value("ID4"));
}

TEST_F(JetProjectTest, FindUsesJetCriteria) {
    jet::Recordset rs = db_.OpenRecordset("SELECT * FROM Zones ORDER BY ID");
    rs.FindFirst("UnitID = 3 AND Zone = 2");
    ASSERT_FALSE(rs.NoMatch());
    EXPECT_EQ(10, rs.Value("ID").toInt());
    // FindNext searches from the row after the current one, so from ID 10 it goes on to 34.
    // FindPrevious then comes back the same way to 10.
    rs.FindNext("Name = 'zone 2'");  // text without regard to case
    EXPECT_EQ(34, rs.Value("ID").toInt());
    rs.FindPrevious("[Zone] = 2");
    EXPECT_EQ(10, rs.Value("ID").toInt());
    // FindLast starts from the end, wherever the recordset stands.
    rs.FindLast("Loadtype = 16");
    EXPECT_EQ(34, rs.Value("ID").toInt());
    rs.FindNext("Zone = 99");
    EXPECT_TRUE(rs.NoMatch());
    EXPECT_EQ(34, rs.Value("ID").toInt());  // stays where it was
    // Double quotes enclose a text here, as in Jet; standard SQL would read them as a field name.
    rs.FindFirst("Name = \"ZONE 24\"");
    EXPECT_EQ(32, rs.Value("ID").toInt());

    jet::Recordset both = db_.OpenRecordset("SELECT * FROM SQ_Control,TC_Control");
    both.FindFirst("SQ_Control.Address = 5 AND TC_Control.[ON] = 1");
    EXPECT_FALSE(both.NoMatch());
    EXPECT_EQ(5, both.Value("SQ_Control.Address").toInt());
    EXPECT_EQ(6, both.Value("TC_Control.Address").toInt());
    // Both tables have an Address, so the bare name is refused and the field must be asked for
    // with its table. START works alone.
    EXPECT_JET_ERROR(jet::errItemNotFound, both.Value("Address"));
    EXPECT_EQ(1, both.Value("START").toInt());

    jet::Recordset units = db_.OpenRecordset("UnitsInSystem", jet::dbOpenSnapshot);
    units.FindFirst("Available = True AND Type Mod 1000 > 500 AND ID > 1");
    EXPECT_EQ(3, units.Value("ID").toInt());
    // Criteria that cannot be parsed and criteria naming an unknown field give different errors.
    EXPECT_JET_ERROR(jet::errSyntax, units.FindFirst("ID = = 3"));
    EXPECT_JET_ERROR(3070, units.FindFirst("NoSuchField = 3"));
}

TEST_F(JetProjectTest, BookmarksClonesAndRequery) {
    jet::Recordset rs = db_.OpenRecordset("SELECT * FROM Zones WHERE UnitID = 1 ORDER BY Zone");
    rs.Move(3);
    const jet::Bookmark mark = rs.GetBookmark();
    // A clone has its own position but shares the rows and the bookmarks, so a mark taken from rs
    // works in it.
    jet::Recordset clone = rs.Clone();
    clone.SetBookmark(mark);
    EXPECT_EQ(4, clone.Value("Zone").toInt());
    clone.MoveNext();
    EXPECT_EQ(4, rs.Value("Zone").toInt());  // independent positions
    clone.Edit();
    clone.SetValue("Name", "STAGE");
    clone.Update();
    rs.MoveNext();
    EXPECT_EQ("STAGE", rs.Value("Name").toString());  // shared rows
    db_.Execute("INSERT INTO Zones (ID, UnitID, Zone, Name, Loadtype) VALUES (41, 1, 9, 'NINE', 1)");
    db_.Execute("UPDATE Zones SET Name = 'PATIO' WHERE ID = 1");
    rs.MoveFirst();
    EXPECT_EQ("PATIO", rs.Value("Name").toString());  // a dynaset reads its rows again
    rs.MoveLast();
    // The new zone 41 is in the table, but the dynaset fixed its set of rows when it was opened.
    // Changed values are seen, added rows only after Requery: 8, then 9.
    EXPECT_EQ(8, rs.RecordCount());
    rs.Requery();
    rs.MoveLast();
    EXPECT_EQ(9, rs.RecordCount());
    EXPECT_JET_ERROR(3159, rs.SetBookmark(mark));  // bookmarks end with a requery
    // The deleted row keeps its place in the set. MoveLast still goes to it, and reading it gives
    // 3167 as after the recordset's own Delete.
    db_.Execute("DELETE * FROM Zones WHERE ID = 41");
    rs.MoveFirst();
    rs.MoveLast();
    EXPECT_JET_ERROR(3167, rs.Value("Name"));
}

TEST_F(JetProjectTest, JoinDynasetWritesEachBaseTable) {
    jet::Recordset rs = db_.OpenRecordset("UnitsInSystem");
    ASSERT_TRUE(rs.Updatable());
    EXPECT_EQ("KP-8", rs.Value("Catalog").toString());
    rs.Edit();
    rs.SetValue("Name", "Ballroom");
    rs.SetValue("ID2", true);
    // The refusal concerns this field alone: Name and ID2, set before it, are still written to
    // Units by the Update below.
    EXPECT_JET_ERROR(jet::errReadOnly, rs.SetValue("Catalog", "X"));  // a linked, read-only field
    rs.Update();
    EXPECT_EQ("Ballroom", db_.Lookup("SELECT Name FROM Units WHERE ID = 1").toString());
    EXPECT_EQ(-1, db_.Lookup("SELECT ID2 + 0 FROM Units WHERE ID = 1").toInt());

    jet::Recordset presets = db_.OpenRecordset(
        "SELECT * FROM Presets, Zones, Presets INNER JOIN Zones ON Presets.ZoneID = Zones.ID WHERE SceneID = 1 ORDER BY ZoneID");
    presets.FindFirst("Zone= 3");
    ASSERT_FALSE(presets.NoMatch());
    presets.Edit();
    presets.SetValue("Intensity", 75);
    presets.SetValue("Name", "BAR");
    // One Update writes two tables: Intensity goes to the Presets row and Name to the Zones row
    // joined to it. The counts below make sure that no other zone was renamed.
    presets.Update();
    EXPECT_EQ(75, db_.Lookup("SELECT Intensity FROM Presets WHERE SceneID = 1 AND ZoneID = 3").toInt());
    EXPECT_EQ("BAR", db_.Lookup("SELECT Name FROM Zones WHERE ID = 3").toString());
    EXPECT_EQ(1, db_.Lookup("SELECT Count(*) FROM Zones WHERE Name = 'BAR'").toInt());

    jet::Recordset expr = db_.OpenRecordset("SELECT ID, Type Mod 100 AS Z FROM Units");
    expr.Edit();
    // The row can be edited, but Z is worked out from Type and has no field of its own to store a
    // value in.
    EXPECT_JET_ERROR(3164, expr.SetValue("Z", 4));
}

TEST_F(JetProjectTest, ParametersKeepTextOutOfTheStatement) {
    const QString evil = "x'; DROP TABLE Units; --";
    // The text is bound as a value, so its quote and the DROP TABLE in it are stored as plain
    // characters and read back unchanged.
    db_.Execute("UPDATE Units SET Name = ? WHERE ID = ?", {evil, 2});
    EXPECT_TRUE(db_.HasTable("Units"));
    EXPECT_EQ(evil, db_.Lookup("SELECT Name FROM Units WHERE ID = ?", {2}).toString());
    jet::Recordset rs = db_.OpenRecordset("SELECT * FROM Units WHERE Name = ? OR ID = ?", {evil, 5});
    rs.MoveLast();
    // One row matches by name, ID 2, and one by number, ID 5; both parameters were filled in, in
    // their order.
    EXPECT_EQ(2, rs.RecordCount());
    // Two question marks but one value: a missing parameter is an error and is not taken as Null.
    EXPECT_JET_ERROR(3061, db_.Execute("UPDATE Units SET Name = ? WHERE ID = ?", {QString("a")}));
    // Only one statement runs.
    EXPECT_JET_ERROR(jet::errSyntaxInStatement, db_.Execute("DELETE * FROM Zones; DROP TABLE Units"));
    EXPECT_TRUE(db_.HasTable("Units"));
}

TEST_F(JetProjectTest, StatementErrorsAreJetErrors) {
    EXPECT_JET_ERROR(jet::errCannotFindTable, db_.OpenRecordset("NoSuchTable"));
    EXPECT_JET_ERROR(jet::errCannotFindTable, db_.OpenRecordset("SELECT * FROM NoSuchTable"));
    // Jet takes a name it does not know for a parameter without a value, hence the same number as
    // for a missing parameter.
    EXPECT_JET_ERROR(3061, db_.OpenRecordset("SELECT * FROM Units WHERE NoField = 1"));
    EXPECT_JET_ERROR(3065, db_.Execute("SELECT * FROM Units"));
    // ID exists in both tables, so without a table name it is ambiguous.
    EXPECT_JET_ERROR(3079, db_.OpenRecordset("SELECT * FROM Units, Zones WHERE ID = 1"));
    EXPECT_JET_ERROR(jet::errSyntax, db_.Execute("UPDATE Units SET Name = 'x' WHERE (ID = 1"));
    EXPECT_JET_ERROR(jet::errSyntaxInStatement, db_.Execute("FROB Units"));
    EXPECT_JET_ERROR(3085, db_.OpenRecordset("SELECT Frobnicate(ID) FROM Units"));
    EXPECT_JET_ERROR(jet::errReadOnly, db_.Execute("UPDATE Korvans SET Catalog = 'X'"));
    // The index makes ID unique from here on, which the SQL insert and the recordset's Update
    // below both run into.
    db_.Execute("CREATE UNIQUE INDEX ById ON Units (ID)");
    EXPECT_JET_ERROR(jet::errDuplicateKey, db_.Execute("INSERT INTO Units (ID, Address) VALUES (1, '1')"));
    jet::Recordset rs = db_.OpenRecordset("Units");
    rs.AddNew();
    rs.SetValue("ID", 2);
    EXPECT_JET_ERROR(jet::errDuplicateKey, rs.Update());
    // The refused new row is still pending. It has to be dropped before moving on, and the count
    // stays at 8.
    rs.CancelUpdate();
    rs.MoveLast();
    EXPECT_EQ(8, rs.RecordCount());
}

TEST_F(JetProjectTest, TableTypeSeekOnAnIndex) {
    jet::Recordset rs = db_.OpenRecordset("Dimmers", jet::dbOpenTable);
    // Seek needs an index chosen first with SetIndex and works on table-type recordsets; the
    // dynaset at the end refuses it.
    EXPECT_JET_ERROR(3019, rs.Seek("=", {1, 3}));
    EXPECT_JET_ERROR(3800, rs.SetIndex("NoIndex"));
    rs.SetIndex("Index1");
    rs.Seek("=", {1, 3});
    ASSERT_FALSE(rs.NoMatch());
    EXPECT_EQ(99, rs.Value("ZoneID").toInt());
    // No key lies at or above {1, 5}, so there is no match. The "<" seek below goes to the nearest
    // key under {1, 2}, which is dimmer 1.
    rs.Seek(">=", {1, 5});
    EXPECT_TRUE(rs.NoMatch());
    rs.Seek("<", {1, 2});
    EXPECT_EQ(1, rs.Value("Dimmer").toInt());
    jet::Recordset dyn = db_.OpenRecordset("Dimmers");
    EXPECT_JET_ERROR(jet::errCannotUpdate, dyn.Seek("=", {1}));
}

TEST_F(JetProjectTest, UpdateThroughAJoinCanReadTheJoinedTable) {
    db_.Execute("UPDATE Dimmers LEFT JOIN Zones ON Dimmers.ZoneID = Zones.ID SET Dimmers.LoadType = Zones.Zone + 10 "
                "WHERE Zones.UnitID = 1");
    // The condition on Zones.UnitID drops dimmers without a matching zone, in spite of the LEFT
    // JOIN, so two rows change. Dimmer 2 gets its zone's number plus 10, that is 12, and dimmer 3
    // keeps its 1.
    EXPECT_EQ(2, db_.RecordsAffected());
    EXPECT_EQ(12, db_.Lookup("SELECT LoadType FROM Dimmers WHERE Dimmer = 2").toInt());
    EXPECT_EQ(1, db_.Lookup("SELECT LoadType FROM Dimmers WHERE Dimmer = 3").toInt());
}

TEST_F(JetProjectTest, RolledBackChangesDoNotLingerInADynaset) {
    jet::Recordset rs = db_.OpenRecordset("SELECT * FROM Units ORDER BY ID");
    Workspace::Default().BeginTrans();
    rs.Edit();
    rs.SetValue("Name", "Temporary");
    rs.Update();
    EXPECT_EQ("Temporary", rs.Value("Name").toString());
    Workspace::Default().Rollback();
    // Moving away and back makes the dynaset read the row again; the values it held from before
    // the rollback must not survive that.
    rs.MoveNext();
    rs.MovePrevious();
    EXPECT_EQ("UNIT 1", rs.Value("Name").toString());
}

TEST_F(JetProjectTest, UnnamedExpressionsAreExprN) {
    jet::Recordset rs = db_.OpenRecordset("SELECT Max(ID), Count(*) AS N, ID + 1 FROM Zones");
    // Only expressions without a name use up a number: N takes none, so the third column is
    // Expr1001 and not Expr1002.
    EXPECT_EQ(QStringList({"Expr1000", "N", "Expr1001"}), rs.FieldNames());
    EXPECT_EQ(40, rs.Value("Expr1000").toInt());
}

TEST(JetOpen, ADirectoryIsNoDatabase) {
    QTemporaryDir dir;
    // A path that exists but is a folder gets another error than a missing file.
    EXPECT_JET_ERROR(jet::errCannotOpenFile, Ws().OpenDatabase(dir.path()));
}

TEST_F(JetProjectTest, HandlesOnOneFileShareItsTransaction) {
    jet::Database other = Ws().OpenDatabase(projectPath_);
    jet::Database reader = Ws().OpenDatabase(projectPath_, false, true);
    Ws().BeginTrans();
    db_.Execute("UPDATE Units SET Name = 'A' WHERE ID = 1");
    other.Execute("UPDATE Units SET Name = 'B' WHERE ID = 2");  // no lock between the two
    // The change is not committed yet, but the other handle sees it because both work in one
    // transaction. The read-only handle beside them still refuses to write.
    EXPECT_EQ("A", other.Lookup("SELECT Name FROM Units WHERE ID = 1").toString());
    EXPECT_JET_ERROR(jet::errReadOnly, reader.Execute("UPDATE Units SET Name = 'C' WHERE ID = 3"));
    Ws().CommitTrans();
    other.Close();
    EXPECT_EQ("B", db_.Lookup("SELECT Name FROM Units WHERE ID = 2").toString());
    EXPECT_EQ("A", reader.Lookup("SELECT Name FROM Units WHERE ID = 1").toString());
    reader.Close();
    // Two handles are closed by now, and the lock file stays until db_, the last one, closes.
    EXPECT_TRUE(QFileInfo::exists(jet::LockFilePath(projectPath_)));
    db_.Close();
    EXPECT_FALSE(QFileInfo::exists(jet::LockFilePath(projectPath_)));
}

// Write-behind spares the disk waits while a file is built; switching it off makes the writes
// durable again, and every row written either way is in the file after it is reopened.
TEST_F(JetProjectTest, WriteBehindKeepsEveryRowAndCanBeSwitchedOff) {
    // Asks SQLite itself for the sync level of the connection under db_; 0 means it does not wait
    // for the disk. The statement is finalized before returning, since one left open would stand
    // in the way of closing the connection.
    auto syncLevel = [this] {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db_.impl()->db, "PRAGMA synchronous", -1, &st, nullptr);
        const int level = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int(st, 0) : -1;
        sqlite3_finalize(st);
        return level;
    };
    // The level is remembered, not written down as a number, so the test holds for whatever
    // durable level the layer picks.
    const int durable = syncLevel();
    ASSERT_GT(durable, 0);
    db_.SetWriteBehind(true);
    EXPECT_EQ(syncLevel(), 0);
    db_.Execute("UPDATE Units SET Name = ? WHERE ID = 1", {QStringLiteral("Written behind")});
    db_.SetWriteBehind(false);
    EXPECT_EQ(syncLevel(), durable);
    db_.Execute("UPDATE Units SET Name = ? WHERE ID = 3", {QStringLiteral("Written through")});
    db_.Close();
    jet::Database again = Ws().OpenDatabase(projectPath_);
    EXPECT_EQ("Written behind", again.Lookup("SELECT Name FROM Units WHERE ID = 1").toString());
    EXPECT_EQ("Written through", again.Lookup("SELECT Name FROM Units WHERE ID = 3").toString());
    again.Close();
}

// A file's own transaction: what it writes reaches the file only at its commit, whatever the
// workspace's transactions do meanwhile (they leave the file out), and the file closed without a
// commit keeps nothing of it.
TEST_F(JetProjectTest, AFilesOwnTransactionIsWrittenOnlyAtItsCommit) {
    db_.BeginOwnTrans();
    EXPECT_TRUE(db_.InOwnTrans());
    // A file's own transaction does not nest; a second begin fails and leaves the first one
    // running.
    EXPECT_JET_ERROR(3003, db_.BeginOwnTrans());
    db_.Execute("UPDATE Units SET Name = ? WHERE ID = 1", {QStringLiteral("Staged")});
    // A workspace transaction rolled back meanwhile takes nothing of it.
    Ws().BeginTrans();
    db_.Execute("UPDATE Units SET Name = ? WHERE ID = 2", {QStringLiteral("Staged too")});
    Ws().Rollback();
    // Had the file taken part in the workspace's transaction, its rollback would have undone this
    // update.
    EXPECT_EQ("Staged too", db_.Lookup("SELECT Name FROM Units WHERE ID = 2").toString());
    db_.CommitOwnTrans();
    EXPECT_FALSE(db_.InOwnTrans());
    EXPECT_JET_ERROR(jet::errNoTransaction, db_.CommitOwnTrans());
    db_.BeginOwnTrans();
    db_.Execute("UPDATE Units SET Name = ? WHERE ID = 3", {QStringLiteral("Never kept")});
    // Closing without a commit must drop the change to ID 3, while the two committed before stay.
    db_.Close();
    jet::Database again = Ws().OpenDatabase(projectPath_);
    EXPECT_EQ("Staged", again.Lookup("SELECT Name FROM Units WHERE ID = 1").toString());
    EXPECT_EQ("Staged too", again.Lookup("SELECT Name FROM Units WHERE ID = 2").toString());
    EXPECT_NE("Never kept", again.Lookup("SELECT Name FROM Units WHERE ID = 3").toString());
    again.BeginOwnTrans();
    again.Execute("UPDATE Units SET Name = ? WHERE ID = 3", {QStringLiteral("Rolled back")});
    again.RollbackOwnTrans();
    EXPECT_NE("Rolled back", again.Lookup("SELECT Name FROM Units WHERE ID = 3").toString());
    again.Close();
}

namespace {
// A handle kept in a global, the way the program keeps its project database, is closed at exit
// after the engine's own registries were made: closing it then must be safe.
jet::Database gKeptOpen;
}  // namespace

// The real check comes when the process ends, after the last assertion. A static made inside a
// function is destroyed before a global made at program start, so the folder goes first and the
// handle is closed after its file was removed.
TEST(JetOpen, AHandleInAGlobalClosesSafelyAtExit) {
    // The folder outlives the test: the handle is still open on its file when the program ends.
    static QTemporaryDir dir;
    // Numbers the files kept1.tav, kept2.tav and so on when the tests are repeated in one process.
    static int run = 0;
    // Run again in the same process, each run holds a file of its own; the handle of the run before
    // is closed first, as the program closes one project before it opens the next.
    if (gKeptOpen.IsOpen()) gKeptOpen.Close();
    const QString p = MakeDatabase(dir.filePath(QStringLiteral("kept%1.tav").arg(++run)), {"CREATE TABLE T (X LONG)"});
    gKeptOpen = Ws().OpenDatabase(p);
    EXPECT_TRUE(gKeptOpen.IsOpen());
}

TEST_F(JetProjectTest, AFileReplacedUnderTheSameNameIsANewDatabase) {
    // A handle still open on the old file keeps it; opening the name again reads the new file.
    db_.Execute("UPDATE Units SET Name = 'Old' WHERE ID = 1");
    const QString copy = path("copy.tav");
    ASSERT_TRUE(QFile::copy(projectPath_, copy));
    // Removing the file takes away its name only; the open handles keep reading the old contents.
    // The layer must therefore tell files apart by more than their path, or the reopen below would
    // be given the old connection.
    jet::Database stillOpen = db_;
    ASSERT_TRUE(QFile::remove(projectPath_));
    {
        jet::Database other = Ws().OpenDatabase(copy);
        // Both files said 'Old' when copied, so this change is what tells them apart later.
        other.Execute("UPDATE Units SET Name = 'New' WHERE ID = 1");
        other.Close();
    }
    ASSERT_TRUE(QFile::copy(copy, projectPath_));
    jet::Database reopened = Ws().OpenDatabase(projectPath_);
    EXPECT_EQ("New", reopened.Lookup("SELECT Name FROM Units WHERE ID = 1").toString());
    EXPECT_EQ("Old", stillOpen.Lookup("SELECT Name FROM Units WHERE ID = 1").toString());
    reopened.Close();
}

// The statements the layer keeps prepared on a connection (a table's name looked up, its fields
// listed, a stored query read) answer for the file as it stands now, and go with the connection:
// a table made again with other fields is read with its new ones, a stored query changed is read
// changed, and once the last handle is closed nothing of the process holds the file open.
TEST(JetOpen, WhatTheLayerKeepsPreparedFollowsTheFileAndGoesWithItsLastHandle) {
    QTemporaryDir dir;
    const QString p = MakeDatabase(dir.filePath("kept.tav"), {"CREATE TABLE T (X LONG)"});
    // Looks through this process's open files for one that leads to the database. The links show
    // resolved paths, hence the canonical path, which is empty for a missing file; so this has to
    // be asked before the file is removed.
    const auto holdsTheFile = [&p] {
        const QString file = QFileInfo(p).canonicalFilePath();
        for (const QFileInfo& fd : QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::Files | QDir::System))
            if (fd.symLinkTarget() == file) return true;
        return false;
    };
    const auto names = [](const jet::TableDef& t) {
        QStringList out;
        for (const jet::Field& f : t.Fields()) out << f.Name();
        return out;
    };
    {
        jet::Database db = Ws().OpenDatabase(p);
        // The lower-case name finds table T, as names are matched without regard to case.
        EXPECT_EQ(names(db.GetTableDef("t")), QStringList{"X"});
        db.CreateQueryDef("Q", "SELECT X FROM T");
        EXPECT_EQ(db.OpenRecordset("Q").FieldCount(), 1);
        db.Execute("DROP TABLE T");
        db.Execute("CREATE TABLE T (A LONG, B TEXT(10))");
        // The table was made again through plain SQL, so the list of tables is refreshed before
        // its new fields are asked for.
        db.RefreshTableDefs();
        EXPECT_EQ(names(db.GetTableDef("T")), (QStringList{"A", "B"}));
        db.DeleteQueryDef("Q");
        db.CreateQueryDef("Q", "SELECT A, B FROM T");
        // Q has the same name as before but another text; an answer kept from the first Q would
        // still give one field.
        EXPECT_EQ(db.OpenRecordset("Q").FieldCount(), 2);
        db.DeleteTableDef("T");
        EXPECT_JET_ERROR(jet::errItemNotFound, db.GetTableDef("T"));
        db.Close();
    }
    // A statement left prepared would keep the connection, and with it the file, open after Close.
    EXPECT_FALSE(holdsTheFile()) << "a closed database's file is still open";
    EXPECT_TRUE(QFile::remove(p));
}
