// The statement splitter of the data builder.
#include "tools/mkdata/SqlScript.h"

#include <gtest/gtest.h>

using mkdata::ParseSqlScript;

// Short scripts go through ParseSqlScript, and the tests compare the statements it returns, or the
// error and its line. No database is involved, so the SQL need not be runnable. Plain statements
// lose their closing semicolon, while stored queries keep it.
TEST(SqlScript, SplitsStatementsAtLineEndSemicolonsAndSkipsComments)
{
    const auto script = ParseSqlScript(QStringLiteral(
        "-- heading\r\n"
        "CREATE TABLE [T] (\n"
        "    -- a note inside the statement\n"
        "    [A] SHORT,\n"
        "    [B] TEXT(8)   \n"
        ");\n"
        "\n"
        "INSERT INTO [T] ([A], [B]) VALUES (1, 'x;y');\n"
        "   -- indented comment\n"));
    ASSERT_TRUE(script.error.isEmpty()) << script.error.toStdString();
    ASSERT_EQ(script.statements.size(), 2u);
    // The comment line inside the statement is gone, and so are the blanks after TEXT(8).
    EXPECT_EQ(script.statements[0].sql, QStringLiteral("CREATE TABLE [T] (\n    [A] SHORT,\n    [B] TEXT(8)\n)"));
    EXPECT_EQ(script.statements[0].line, 2);
    EXPECT_TRUE(script.statements[0].queryName.isEmpty());
    // The semicolon in 'x;y' is not at the end of its line, so it does not split the statement.
    EXPECT_EQ(script.statements[1].sql, QStringLiteral("INSERT INTO [T] ([A], [B]) VALUES (1, 'x;y')"));
    EXPECT_EQ(script.statements[1].line, 8);
}

TEST(SqlScript, StoredQueryKeepsItsTextWithTheFinalSemicolon)
{
    const auto script = ParseSqlScript(QStringLiteral(
        "-- @query  Everything \n"
        "-- what it returns\n"
        "SELECT * FROM T\n"
        "    ORDER BY A;\n"
        "DELETE * FROM T;\n"));
    ASSERT_TRUE(script.error.isEmpty());
    ASSERT_EQ(script.statements.size(), 2u);
    EXPECT_EQ(script.statements[0].queryName, QStringLiteral("Everything"));
    EXPECT_EQ(script.statements[0].sql, QStringLiteral("SELECT * FROM T\n    ORDER BY A;"));
    // The marker names only the statement that follows it.
    EXPECT_TRUE(script.statements[1].queryName.isEmpty());
    EXPECT_EQ(script.statements[1].sql, QStringLiteral("DELETE * FROM T"));
}

TEST(SqlScript, ReportsMalformedTextWithItsLine)
{
    struct Case {
        const char* text;
        int line;
    };
    const Case cases[] = {
        {"SELECT 1;\nSELECT 2\n", 2},                       // no closing ';'
        {"SELECT 1;\n-- @query Q\n", 2},                    // a query marker without text
        {"SELECT 1,\n-- @query Q\nSELECT 2;\n", 2},         // a marker inside a statement
        {"\n  ;\n", 2},                                     // an empty statement
    };
    for (const Case& c : cases) {
        const auto script = ParseSqlScript(QString::fromUtf8(c.text));
        EXPECT_FALSE(script.error.isEmpty()) << c.text;
        EXPECT_EQ(script.errorLine, c.line) << c.text;
    }
    // An empty script is valid and gives no statements, unlike a lone semicolon.
    EXPECT_TRUE(ParseSqlScript(QString()).error.isEmpty());
    EXPECT_TRUE(ParseSqlScript(QString()).statements.empty());
}
