/*
 * Reads, counts and edits units through recordsets, then confirms the edit with a separate query.
 */
#include "fixture.h"

using namespace jettest;

TEST_F(JetProjectTest, Smoke) {
    jet::Recordset rs = db_.OpenRecordset("SELECT * FROM Units ORDER BY ID");
    ASSERT_FALSE(rs.AtEOF());
    EXPECT_EQ(1, rs.Value("ID").toInt());
    EXPECT_EQ(true, rs.Value("Available").toBool());
    rs.MoveLast();
    EXPECT_EQ(8, rs.RecordCount());
    jet::Recordset u = db_.OpenRecordset("UnitsInSystem");
    EXPECT_EQ("KP-8", u.Value("Catalog").toString());
    // No move precedes the edit, so UnitsInSystem must open on unit 1 for the lookup to find the
    // new name.
    u.Edit();
    u.SetValue("Name", "Lobby");
    u.Update();
    EXPECT_EQ("Lobby", db_.Lookup("SELECT Name FROM Units WHERE ID = 1").toString());
}
