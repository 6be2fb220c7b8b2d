// The Jet SQL translator: each rewrite, and the texts it refuses. Every text it writes is checked
// with SQLite's own tokenizer: whole, and without a comment (which would swallow what follows it).
#include "fixture.h"
#include "platform/jet/jet_internal.h"

#include <sqlite3.h>

#include <functional>

namespace {

// Whether SQLite reads the text as whole statements: a comment that swallowed the rest would leave
// the closing semicolon inside it.
bool Complete(const QString& sql) { return sqlite3_complete((sql + QStringLiteral(";")).toUtf8().constData()) != 0; }

// Whether the text holds "--" or "/*" outside its quoted texts and names.
bool HoldsComment(const QString& sql) {
    QChar quote;
    for (int k = 0; k < sql.size(); ++k) {
        const QChar c = sql[k];
        if (!quote.isNull()) {
            if (c == quote) quote = QChar();  // a doubled quote closes and opens again: the same
            continue;
        }
        if (c == '\'' || c == '"' || c == '`') quote = c;
        else if (c == '[') quote = ']';
        else if (k + 1 < sql.size() && ((c == '-' && sql[k + 1] == '-') || (c == '/' && sql[k + 1] == '*'))) return true;
    }
    return false;
}

::testing::AssertionResult WellFormed(const QString& sql) {
    if (HoldsComment(sql)) return ::testing::AssertionFailure() << "holds a comment: " << sql.toStdString();
    if (!Complete(sql)) return ::testing::AssertionFailure() << "not whole to SQLite: " << sql.toStdString();
    return ::testing::AssertionSuccess();
}

struct Case {
    const char* jet;
    const char* sqlite;
};

const Case kCases[] = {
    // DISTINCTROW goes; True is -1; Mod is %; every name is quoted.
    {"SELECT DISTINCTROW Units.Name FROM Units WHERE Available = True AND Type Mod 1000 > 500",
     R"(SELECT "Units"."Name" FROM "Units" WHERE (("Available" = -1) AND (("Type" % 1000) > 500)))"},
    {"DELETE * FROM Zones WHERE UnitID = 3", R"(DELETE FROM "Zones" WHERE ("UnitID" = 3))"},
    // Text in double quotes becomes a single-quoted literal; doubled quotes inside are kept.
    {R"(SELECT * FROM Units WHERE Name = "A ""b"" it's")", R"(SELECT * FROM "Units" WHERE ("Name" = 'A "b" it''s'))"},
    {"SELECT * FROM T WHERE a = 'it''s'", R"(SELECT * FROM "T" WHERE ("a" = 'it''s'))"},
    // AND / OR / NOT between values work bit by bit; between comparisons they stay logical.
    {"SELECT * FROM Events WHERE DeviceID AND 4", R"(SELECT * FROM "Events" WHERE ("DeviceID" & 4))"},
    {"SELECT * FROM Events WHERE (DeviceID AND 1) = 1", R"(SELECT * FROM "Events" WHERE ((("DeviceID" & 1)) = 1))"},
    {"SELECT * FROM Events WHERE NOT DeviceID AND NOT (ID > 3)",
     R"(SELECT * FROM "Events" WHERE ((~"DeviceID") AND (NOT (("ID" > 3)))))"},
    {"SELECT * FROM T WHERE a OR b", R"(SELECT * FROM "T" WHERE ("a" | "b"))"},
    {"SELECT * FROM T WHERE a = 1 OR b", R"(SELECT * FROM "T" WHERE (("a" = 1) OR "b"))"},
    // IsNull gives -1 / 0; a comparison used as a value gives -1 for True.
    {"SELECT IsNull(x), x Is Not Null FROM T",
     R"(SELECT (CASE WHEN "x" IS NULL THEN -1 ELSE 0 END), (-("x" IS NOT NULL)) FROM "T")"},
    {"SELECT * FROM T WHERE x NOT BETWEEN 1 AND 5 AND y IN (1,2)",
     R"(SELECT * FROM "T" WHERE (("x" NOT BETWEEN 1 AND 5) AND ("y" IN (1, 2))))"},
    {"SELECT TOP 5 a & b FROM T ORDER BY a DESC",
     R"(SELECT (ifnull("a", '') || ifnull("b", '')) FROM "T" ORDER BY "a" DESC LIMIT 5)"},
    {"SELECT 7 \\ 2, 7 / 2", "SELECT (CAST(round(7) AS INTEGER) / CAST(round(2) AS INTEGER)), (CAST(7 AS REAL) / 2)"},
    {"SELECT * FROM T WHERE d = #12/25/2026#", R"(SELECT * FROM "T" WHERE ("d" = '2026-12-25'))"},
    {"SELECT Count(*) FROM [Order Details] AS od", R"(SELECT count(*) FROM "Order Details" AS "od")"},
    {"SELECT a FROM T WHERE b LIKE '*50%?'", R"(SELECT "a" FROM "T" WHERE ("b" LIKE '%50\%_' ESCAPE '\'))"},
    // Parameters keep their order, numbered.
    {"INSERT INTO T (a, [b c]) VALUES (?, \"x\")", R"(INSERT INTO "T" ("a", "b c") VALUES (?1, 'x'))"},
    {"SELECT IIf(a > 1, 'big', 'small'), Nz(b), Len(c), Left(c, 2), Mid(c, 2, 1), UCase(c) FROM T",
     R"(SELECT (CASE WHEN ("a" > 1) THEN 'big' ELSE 'small' END), ifnull("b", 0), length("c"), substr("c", 1, 2), substr("c", 2, 1), upper("c") FROM "T")"},
    // Names that are keywords in SQLite.
    {"SELECT [Index], Time, Event FROM Schedules WHERE Index > 0 ORDER BY Index ASC",
     R"(SELECT "Index", "Time", "Event" FROM "Schedules" WHERE ("Index" > 0) ORDER BY "Index" ASC)"},
    {"UPDATE TC_Control SET [ON] = 3", R"(UPDATE "TC_Control" SET "ON" = 3)"},
    // A join in UPDATE or DELETE goes through the target's rowid.
    {"UPDATE DISTINCTROW Dimmers LEFT JOIN Zones ON Dimmers.ZoneID = Zones.ID SET Dimmers.ZoneID = 0 Where ((Zones.ID Is Null))",
     R"(UPDATE "Dimmers" SET "ZoneID" = 0 WHERE rowid IN (SELECT "Dimmers".rowid FROM "Dimmers" LEFT JOIN "Zones" ON ("Dimmers"."ZoneID" = "Zones"."ID") WHERE ((("Zones"."ID" IS NULL)))))"},
    {"DELETE Dimmers.* FROM Dimmers INNER JOIN Zones ON Dimmers.ZoneID = Zones.ID WHERE Zones.UnitID = 3",
     R"(DELETE FROM "Dimmers" WHERE rowid IN (SELECT "Dimmers".rowid FROM "Dimmers" INNER JOIN "Zones" ON ("Dimmers"."ZoneID" = "Zones"."ID") WHERE ("Zones"."UnitID" = 3)))"},
    // A plain table beside a join that names it again is the join's own.
    {"SELECT * FROM Presets, Zones, Presets INNER JOIN Zones ON Presets.ZoneID = Zones.ID WHERE SceneID = 1",
     R"(SELECT * FROM "Presets" INNER JOIN "Zones" ON ("Presets"."ZoneID" = "Zones"."ID") WHERE ("SceneID" = 1))"},
    {"SELECT * FROM SQ_Control,TC_Control", R"(SELECT * FROM "SQ_Control", "TC_Control")"},
    // Jet DDL: types kept in the declared column types, rules as named checks.
    {"CREATE TABLE T (A BYTE, B TEXT(4) ALLOWZEROLENGTH DEFAULT \"x\")",
     R"(CREATE TABLE "T" ("A" BYTE INTEGER CONSTRAINT "jet3349_A" CHECK ("A" BETWEEN 0 AND 255), "B" TEXT ALLOWZEROLENGTH(4) COLLATE NOCASE DEFAULT 'x' CONSTRAINT "jet3163_B" CHECK (length("B") <= 4)))"},
    {"CREATE INDEX Index1 ON Dimmers (Panel, Dimmer)", R"(CREATE INDEX "Dimmers:Index1" ON "Dimmers" ("Panel", "Dimmer"))"},
};

const char* kRefused[] = {
    "UPDATE T SET a = 1 WHERE", "SELECT * FROM", "SELECT * FROM T WHERE (a = 1", "SELECT 'open FROM T",
    "SELECT * FROM T; DROP TABLE T", "FROB T", "SELECT * FROM T WHERE a = = 1", "SELECT Frob(a) FROM T",
    "CREATE TABLE T (A WIDGET)", "SELECT a FROM T WHERE b @ 1",
};

}  // namespace

TEST(JetTranslate, RewritesJetSqlForSqlite) {
    for (const Case& c : kCases) {
        const QString out = jet::TranslateSql(c.jet);
        EXPECT_EQ(QString(c.sqlite), out) << c.jet;
        EXPECT_TRUE(WellFormed(out)) << c.jet;
    }
}

TEST(JetTranslate, AMinusBeforeAMinusNeverMakesAComment) {
    // True is -1: a minus written straight before it, or before another minus, would start an SQL
    // comment that swallows the rest of the statement (here the WHERE, so every row would change).
    const Case cases[] = {
        {"SELECT -True", "SELECT (- -1)"},
        {"SELECT --True", "SELECT (- (- -1))"},
        {"SELECT 1--True", "SELECT (1 - (- -1))"},
        {"SELECT - -1 FROM T", R"(SELECT (- (- 1)) FROM "T")"},
        {"UPDATE T SET F = -True WHERE ID = 5", R"(UPDATE "T" SET "F" = (- -1) WHERE ("ID" = 5))"},
        {"SELECT * FROM T WHERE a = -True AND b = 2", R"(SELECT * FROM "T" WHERE (("a" = (- -1)) AND ("b" = 2)))"},
    };
    for (const Case& c : cases) {
        const QString out = jet::TranslateSql(c.jet);
        EXPECT_EQ(QString(c.sqlite), out) << c.jet;
        EXPECT_TRUE(WellFormed(out)) << c.jet;
    }
    // And SQLite runs them as written: the WHERE holds.
    QTemporaryDir dir;
    jet::Database db = jet::Workspace::Default().CreateDatabase(dir.filePath("t.mdb"));
    auto lookup = [&db](const char* sql) {
        try {
            return db.Lookup(sql);
        } catch (const jet::Error& e) {
            ADD_FAILURE() << sql << ": " << e.Description().toStdString();
            return QVariant();
        }
    };
    db.Execute("CREATE TABLE T (ID LONG, F LONG)");
    for (int id : {4, 5, 6}) db.Execute("INSERT INTO T (ID, F) VALUES (?, 0)", jet::Params{id});
    db.Execute("UPDATE T SET F = -True WHERE ID = 5");
    EXPECT_EQ(1, lookup("SELECT Count(*) FROM T WHERE F <> 0").toInt());
    EXPECT_EQ(1, lookup("SELECT F FROM T WHERE ID = 5").toInt());
    EXPECT_EQ(0, lookup("SELECT 1--True FROM T WHERE ID = 5").toInt());  // 1 - (-True)
    EXPECT_DOUBLE_EQ(0.25, lookup("SELECT 2 ^ -2 FROM T WHERE ID = 5").toDouble());
    db.Close();
}

// Expressions built from every operand and operator the translator takes, two levels deep, in the
// places statements hold them: each is taken, and what it writes is whole and holds no comment.
TEST(JetTranslate, GeneratedExpressionsTranslateIntoWholeStatementsWithoutComments) {
    const QStringList atoms = {"True", "False", "1", "0.5", "x", "'a-b'", "\"--\"", "Null", "#1/2/2024#", "[y z]", "?"};
    const QStringList prefixes = {"-", "+", "NOT ", "- -", "-+", "NOT -"};
    const QStringList infixes = {"+", "-", "*", "/", "\\", " Mod ", "&", "^", " AND ", " OR ", "=", "<>", "<", ">=", "--", "- -", "+-", "*-", "/-"};
    QStringList level1 = atoms;
    for (const QString& p : prefixes)
        for (const QString& a : atoms) level1 << p + a;
    QStringList level2;
    for (const QString& l : level1)
        for (const QString& op : infixes)
            for (const QString& r : {QStringLiteral("True"), QStringLiteral("-True"), QStringLiteral("(x - -1)"), QStringLiteral("-x")})
                level2 << l + op + r;
    for (const QString& l : level1) level2 << "-(" + l + ")" << "Abs(" + l + ")" << "IIf(" + l + ", -True, -1)";
    const std::vector<std::function<QString(const QString&)>> statements = {
        [](const QString& e) { return "SELECT " + e + " FROM T"; },
        [](const QString& e) { return "SELECT " + e + ", ID FROM T WHERE ID = 5 ORDER BY ID"; },
        [](const QString& e) { return "UPDATE T SET F = " + e + " WHERE ID = 5"; },
        [](const QString& e) { return "SELECT * FROM T WHERE (" + e + ") <> 0 AND ID = 5"; },
        [](const QString& e) { return "INSERT INTO T (F, ID) VALUES (" + e + ", 5)"; },
        [](const QString& e) { return "DELETE * FROM T WHERE ID = (" + e + ") AND ID = 5"; },
    };
    int translated = 0;
    for (const QString& e : level2) {
        for (const auto& statement : statements) {
            const QString jetSql = statement(e);
            QString out;
            try {
                out = jet::TranslateSql(jetSql);
            } catch (const jet::Error& err) {
                ADD_FAILURE() << "refused " << jetSql.toStdString() << ": " << err.Description().toStdString();
                continue;
            }
            ++translated;
            EXPECT_TRUE(WellFormed(out)) << jetSql.toStdString();
        }
    }
    EXPECT_GT(translated, 10000);
}

TEST(JetTranslate, RefusesWhatItCannotRead) {
    for (const char* sql : kRefused) {
        try {
            jet::TranslateSql(sql);
            ADD_FAILURE() << "accepted: " << sql;
        } catch (const jet::Error& e) {
            EXPECT_TRUE(e.Number() == jet::errSyntax || e.Number() == jet::errSyntaxInStatement || e.Number() == 3085 ||
                        e.Number() == 3292)
                << sql << " gave " << e.Number();
            EXPECT_FALSE(e.Description().isEmpty());
        }
    }
}

// What a stored query or a link stands for goes into the statement as the resolver gives it: a text
// that would hold a comment there is refused whole, and one that holds the marks only inside its
// quoted texts and names is taken.
TEST(JetTranslate, RefusesAStatementThatWouldHoldAComment) {
    const struct {
        const char* stands;
        bool taken;
    } cases[] = {
        {"SELECT 1 AS a -- the rest", false},
        {"SELECT 1 AS a /* the rest */", false},
        {R"(SELECT '--' AS a, "/*" AS [b -- c])", true},
    };
    for (const auto& c : cases) {
        const jet::detail::Resolver resolver = [&c](const QString&) {
            return jet::detail::Resolved{jet::detail::Resolved::Query, QString::fromUtf8(c.stands)};
        };
        try {
            const QString out = jet::detail::Translate(QStringLiteral("SELECT * FROM Stored WHERE x = 1"), resolver).sql;
            EXPECT_TRUE(c.taken) << "taken: " << out.toStdString();
            EXPECT_TRUE(out.contains(QLatin1String(c.stands))) << out.toStdString();
        } catch (const jet::Error& e) {
            EXPECT_FALSE(c.taken) << c.stands << ": " << e.Description().toStdString();
            EXPECT_EQ(e.Number(), jet::errSyntax) << c.stands;
        }
    }
}

TEST(JetTranslate, BitwiseAndKeepsJetResults) {
    QTemporaryDir dir;
    jet::Database db = jet::Workspace::Default().CreateDatabase(dir.filePath("t.mdb"));
    db.Execute("CREATE TABLE E (DeviceID SHORT, Flag BIT)");
    for (int d : {0, 1, 4, 5, 6, 255}) db.Execute("INSERT INTO E VALUES (?, ?)", {d, d % 2 == 1});
    EXPECT_EQ(4, db.Lookup("SELECT Count(*) FROM E WHERE DeviceID AND 4").toInt());
    EXPECT_EQ(3, db.Lookup("SELECT Count(*) FROM E WHERE (DeviceID AND 1) = 1").toInt());
    EXPECT_EQ(2, db.Lookup("SELECT Count(*) FROM E WHERE DeviceID AND 4 AND Flag").toInt());
    EXPECT_EQ(6, db.Lookup("SELECT Count(*) FROM E WHERE NOT DeviceID").toInt());  // bit by bit: Not 1 is -2, true
    EXPECT_EQ(3, db.Lookup("SELECT Count(*) FROM E WHERE Flag = True").toInt());
    EXPECT_EQ(5, db.Lookup("SELECT DeviceID AND 7 FROM E WHERE DeviceID = 5").toInt());
    EXPECT_EQ(-1, db.Lookup("SELECT IsNull(Null) FROM E WHERE DeviceID = 5").toInt());
    EXPECT_EQ(2, db.Lookup("SELECT 7 \\ 3 FROM E WHERE DeviceID = 5").toInt());
    EXPECT_DOUBLE_EQ(2.5, db.Lookup("SELECT 5 / 2 FROM E WHERE DeviceID = 5").toDouble());
    // XOR between values bit by bit, the operands read as whole numbers; Null with a Null.
    EXPECT_EQ(5, db.Lookup("SELECT Count(*) FROM E WHERE DeviceID XOR 1").toInt());
    EXPECT_EQ(1, db.Lookup("SELECT DeviceID XOR 4 FROM E WHERE DeviceID = 5").toInt());
    EXPECT_EQ(15, db.Lookup("SELECT 1 XOR 2 XOR 4 XOR 8 XOR 0 FROM E WHERE DeviceID = 5").toInt());
    EXPECT_EQ(3, db.Lookup("SELECT 2.7 XOR '1' FROM E WHERE DeviceID = 5").toInt());
    EXPECT_EQ(-6, db.Lookup("SELECT -1 XOR DeviceID FROM E WHERE DeviceID = 5").toInt());
    EXPECT_TRUE(db.Lookup("SELECT Null XOR 3 FROM E WHERE DeviceID = 5").isNull());
    // A truth value is -1 or 0 there too: True XOR True is False.
    EXPECT_EQ(2, db.Lookup("SELECT Count(*) FROM E WHERE (DeviceID > 4) XOR Flag").toInt());
    EXPECT_EQ(-1, db.Lookup("SELECT (DeviceID > 4) XOR False FROM E WHERE DeviceID = 5").toInt());
    db.Close();
}

// A chain of one operator translates into text that grows as the chain does, never faster: each
// operand is written once (XOR between values once wrote both of its operands twice, so that
// every term doubled the text).
TEST(JetTranslate, ChainsGrowAsTheirLength) {
    const char* operators[] = {" XOR ", " OR ", " AND ", " + ", " - ", " * ", " / ", " \\ ", " Mod ", " & ", " ^ ", " = ", " < "};
    for (const char* op : operators) {
        for (const QString& term : {QStringLiteral("a%1"), QStringLiteral("(a%1 > 0)")}) {
            SCOPED_TRACE(std::string(op) + term.toStdString());
            // 4, 8 and 16 terms: the next 8 terms add no more text than twice what the 4 before did.
            qsizetype sizes[3] = {0, 0, 0};
            for (int step = 0; step < 3; ++step) {
                QStringList terms;
                for (int k = 0; k < 4 << step; ++k) terms << term.arg(k % 10);
                const QString sql = jet::TranslateSql("SELECT * FROM T WHERE " + terms.join(QLatin1String(op)));
                EXPECT_TRUE(WellFormed(sql));
                sizes[step] = sql.size();
            }
            EXPECT_LE(sizes[2] - sizes[1], 2 * (sizes[1] - sizes[0]));
        }
    }
}

namespace {

QString Repeated(const QString& piece, int n) { return piece.repeated(n); }

constexpr int kQueryTooComplex = 3360;  // "Query is too complex."

}  // namespace

// A statement nested deeper than any real one (a crafted file's stored query, a criteria text) is
// refused as too complex, each way of nesting, where following it would overrun the stack; nesting
// as deep as SQLite itself reads is translated.
TEST(JetTranslate, RefusesNestingDeeperThanItFollows) {
    struct Case {
        const char* what;
        QString sql;
        bool refused;
    };
    const int deep = 800;
    const Case cases[] = {
        {"parentheses", "SELECT * FROM T WHERE " + Repeated("(", deep) + "1" + Repeated(")", deep), true},
        {"NOT", "SELECT * FROM T WHERE " + Repeated("NOT ", 20 * deep) + "a", true},
        {"signs", "SELECT " + Repeated("- ", 20 * deep) + "1 FROM T", true},
        {"exponent signs", "SELECT 2 ^ " + Repeated("- ", 20 * deep) + "1 FROM T", true},
        {"subqueries", "SELECT * FROM T WHERE a IN " + Repeated("(SELECT a FROM T WHERE a IN ", deep) + "(1)" +
                           Repeated(")", deep), true},
        {"FROM parentheses", "SELECT * FROM " + Repeated("(", deep) + "T" + Repeated(")", deep), true},
        {"function arguments", "SELECT " + Repeated("Abs(", deep) + "1" + Repeated(")", deep) + " FROM T", true},
        {"unclosed", "SELECT * FROM T WHERE " + Repeated("(", 100 * deep), true},
        {"as deep as SQLite reads", "SELECT * FROM T WHERE " + Repeated("(", 50) + "1" + Repeated(")", 50), false},
        {"NOT as deep", "SELECT * FROM T WHERE " + Repeated("NOT ", 90) + "a", false},
    };
    for (const Case& c : cases) {
        try {
            const QString sql = jet::TranslateSql(c.sql);
            EXPECT_FALSE(c.refused) << c.what;
            EXPECT_TRUE(WellFormed(sql)) << c.what;
        } catch (const jet::Error& e) {
            EXPECT_TRUE(c.refused) << c.what << ": " << e.Description().toStdString();
            if (c.what != std::string("unclosed")) { EXPECT_EQ(e.Number(), kQueryTooComplex) << c.what; }
            EXPECT_FALSE(e.Description().isEmpty());
        }
    }
}

// Stored queries read inside one another share one bound: sixteen of them, each nested as deep as
// one statement may be, are refused when opened, and the file stays usable.
TEST(JetTranslate, StoredQueriesInsideOneAnotherShareTheBound) {
    QTemporaryDir dir;
    jet::Database db = jet::Workspace::Default().CreateDatabase(dir.filePath("q.tav"));
    db.Execute("CREATE TABLE T (a LONG)");
    db.Execute("INSERT INTO T (a) VALUES (1)");
    const auto nested = [](const QString& from) { return "SELECT a FROM " + from + " WHERE " + Repeated("(", 90) + "a = 1" + Repeated(")", 90); };
    db.CreateQueryDef("Q0", nested("T"));
    for (int k = 1; k <= 15; ++k) db.CreateQueryDef(QStringLiteral("Q%1").arg(k), nested(QStringLiteral("Q%1").arg(k - 1)));
    EXPECT_JET_ERROR(kQueryTooComplex, db.OpenRecordset("Q15", jet::dbOpenSnapshot));
    jet::Recordset one = db.OpenRecordset("Q0", jet::dbOpenSnapshot);
    EXPECT_FALSE(one.AtEOF());
    // A criteria text is read the same way.
    EXPECT_JET_ERROR(kQueryTooComplex, one.FindFirst(Repeated("(", 800) + "a = 1" + Repeated(")", 800)));
    one.FindFirst("((a = 1))");
    EXPECT_FALSE(one.NoMatch());
    one.Close();
    db.Close();
}

// The translation's work (characters read, tokens visited, text written) grows as the statement:
// each shape a statement can take many times over (a chain of each operator, long and many texts,
// names, dates, numbers, parameters, lists, nesting, blanks), at n, 2n and 4n, takes at most a few
// steps a character, and the same at every length. Work quadratic in any of them (a tokenizer that
// copies the rest of the text at each token, a parser that looks back over its tokens) fails here,
// on a machine of any speed.
TEST(JetTranslate, WorkGrowsAsTheStatement) {
    struct Shape {
        const char* what;
        std::function<QString(int n)> statement;
    };
    auto chain = [](const char* op) {
        return [op](int n) {
            QStringList terms;
            for (int k = 0; k < n; ++k) terms << QStringLiteral("a%1").arg(k % 10);
            return "SELECT * FROM T WHERE " + terms.join(QLatin1String(op));
        };
    };
    auto list = [](const QString& item) {
        return [item](int n) {
            QStringList items;
            for (int k = 0; k < n; ++k) items << item.arg(k % 10);
            return "SELECT * FROM T WHERE a IN (" + items.join(QStringLiteral(", ")) + ")";
        };
    };
    std::vector<Shape> shapes;
    for (const char* op : {" XOR ", " OR ", " AND ", " + ", " - ", " * ", " / ", " \\ ", " Mod ", " & ", " ^ ", " = ", " < "})
        shapes.push_back({op, chain(op)});
    shapes.push_back({"a long text", [](int n) { return "SELECT * FROM T WHERE a = 'x" + QString(20 * n, QLatin1Char('y')) + "'"; }});
    shapes.push_back({"a text of doubled quotes", [](int n) { return "SELECT * FROM T WHERE a = '" + Repeated("''", 10 * n) + "'"; }});
    shapes.push_back({"a text in double quotes", [](int n) { return "SELECT * FROM T WHERE a = \"" + QString(20 * n, QLatin1Char('z')) + "\""; }});
    shapes.push_back({"many texts", list(QStringLiteral("'text %1'"))});
    shapes.push_back({"many numbers", list(QStringLiteral("1%1.5e3"))});
    shapes.push_back({"many dates", list(QStringLiteral("#1/1%1/2024#"))});
    shapes.push_back({"many parameters", list(QStringLiteral("?+%1"))});
    shapes.push_back({"a long name", [](int n) { return "SELECT [" + QString(20 * n, QLatin1Char('n')) + "] FROM T"; }});
    shapes.push_back({"many names", [](int n) {
                          QStringList names;
                          for (int k = 0; k < n; ++k) names << QStringLiteral("[T].[field %1]").arg(k % 10);
                          return "SELECT " + names.join(QStringLiteral(", ")) + " FROM T";
                      }});
    shapes.push_back({"a long word", [](int n) { return "SELECT " + QString(20 * n, QLatin1Char('w')) + " FROM T"; }});
    shapes.push_back({"blanks", [](int n) { return "SELECT *" + QString(20 * n, QLatin1Char(' ')) + "FROM T"; }});
    shapes.push_back({"a long pattern", [](int n) { return "SELECT * FROM T WHERE a LIKE '" + Repeated("[*]?%_", 4 * n) + "'"; }});
    shapes.push_back({"functions", [](int n) { return "SELECT " + Repeated("Abs(a) + Len(b) + Nz(c, 0) + ", n) + "1 FROM T"; }});
    // (as deep as the translator follows, about a hundred levels)
    shapes.push_back({"nesting", [](int n) { return "SELECT * FROM T WHERE " + Repeated("(a + ", n / 10) + "1" + Repeated(")", n / 10); }});
    shapes.push_back({"an ORDER BY", [](int n) {
                          QStringList keys;
                          for (int k = 0; k < n; ++k) keys << QStringLiteral("f%1 DESC").arg(k % 10);
                          return "SELECT * FROM T ORDER BY " + keys.join(QStringLiteral(", "));
                      }});
    shapes.push_back({"an UPDATE", [](int n) {
                          QStringList sets;
                          for (int k = 0; k < n; ++k) sets << QStringLiteral("f%1 = f%1 + 1").arg(k % 10);
                          return "UPDATE T SET " + sets.join(QStringLiteral(", ")) + " WHERE a = 1";
                      }});
    const int n = 160;
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.what);
        qint64 work[3] = {0, 0, 0};
        for (int step = 0; step < 3; ++step) {
            const QString jet = shape.statement(n << step);
            const jet::detail::Translation t = jet::detail::Translate(jet);
            EXPECT_TRUE(WellFormed(t.sql));
            work[step] = t.work;
            // A few steps a character of the statement (the longest rewrite, of an integer division,
            // writes about ten characters for one).
            EXPECT_LE(work[step], 20 * jet.size()) << (n << step);
        }
        // And the same at every length: twice the statement, about twice the work.
        EXPECT_LE(work[1], 2.2 * work[0]) << work[0] << " then " << work[1];
        EXPECT_LE(work[2], 2.2 * work[1]) << work[1] << " then " << work[2];
    }
}
