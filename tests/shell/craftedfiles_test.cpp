// A project file is outside input: whatever it holds, opening it and then every window that reads it
// (and a save) ends in words, never in a crash. A file whose stored queries the editors cannot read
// (nested deeper than the program follows, no SQL at all, naming what the file lacks) is refused at
// open as a damaged file, with its name; other odd content (wrong types, numbers out of range, huge
// texts, missing rows) opens, and each window shows it or says what it cannot do.
#include "ShellFixture.h"

#include "app/Globals.h"
#include "platform/guard.h"
#include "project/ProjectFiles.h"
#include "project/ProjectGlobals.h"
#include "shell/mdiStart.h"

#include <QApplication>
#include <QFile>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <sqlite3.h>

namespace {

// Runs SQL on a file as any other program could write it, past every rule of the program's own.
void Craft(const QString& path, const QString& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
    char* error = nullptr;
    const QString unchecked = QStringLiteral("PRAGMA ignore_check_constraints = ON;") + sql;
    const int rc = sqlite3_exec(db, unchecked.toUtf8().constData(), nullptr, nullptr, &error);
    EXPECT_EQ(rc, SQLITE_OK) << (error ? error : "") << "\n" << sql.left(300).toStdString();
    sqlite3_free(error);
    sqlite3_close(db);
}

QString Nested(int depth, const QString& inner) { return QString("(").repeated(depth) + inner + QString(")").repeated(depth); }

QString StoredQuery(const QString& name, const QString& sql) {
    QString quoted = sql;
    quoted.replace("'", "''");
    return QStringLiteral("UPDATE MSysTavQueries SET SQL = '%1' WHERE Name = '%2';").arg(quoted, name);
}

// Every prompt is answered as a user closing it would, and kept.
class AnyPrompt {
public:
    AnyPrompt() : previous_(ui::GetPromptHandler()) {
        ui::SetPromptHandler([this](const ui::Prompt& p) {
            seen_.push_back(p);
            return PromptScript::SafeAnswer(p);
        });
    }
    ~AnyPrompt() { ui::SetPromptHandler(previous_); }
    QStringList Texts() const {
        QStringList texts;
        for (const ui::Prompt& p : seen_) texts << p.text;
        return texts;
    }

private:
    ui::PromptHandler previous_;
    std::vector<ui::Prompt> seen_;
};

class CraftedFileTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        ResetProjectState();
        // A window shown modal is closed as soon as it is up, as a user pressing Escape would.
        closer_ = new QTimer(qApp);
        closer_->setInterval(1);
        QObject::connect(closer_, &QTimer::timeout, [] {
            if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
        });
        closer_->start();
    }
    void TearDown() override {
        delete closer_;
        ResetProjectState();
        ShellTest::TearDown();
    }
    // The template with a programmable unit of eight zones, a preset per scene and zone, and an
    // accessory; then the crafted change.
    QString MakeFile(const QString& name, const QString& crafted) {
        const QString path = docs_.File(name);
        EXPECT_TRUE(QFile::copy(app_.File("mt_kpx.mdb"), path));
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        QString fill = QStringLiteral(
            "UPDATE Units SET Type = 7508, Name = 'Hall', Zones = 8, Available = -1, PLL = 0, ZoneOverride = 0 WHERE ID = 1;");
        for (int zone = 1; zone <= 8; ++zone) {
            fill += QStringLiteral("INSERT INTO Zones (ID, UnitID, Zone, Name, Loadtype) VALUES (%1, 1, %2, 'Z%2', 1);")
                        .arg(100 + zone)
                        .arg(zone);
            for (int scene = 1; scene <= 17; ++scene)
                fill += QStringLiteral("INSERT INTO Presets (SceneID, ZoneID, Intensity) VALUES (%1, %2, %3);")
                            .arg(scene)
                            .arg(100 + zone)
                            .arg(scene == 17 ? 0 : 50);
        }
        Craft(path, fill);
        if (!crafted.isEmpty()) Craft(path, crafted);
        return path;
    }
    TempDir docs_;
    QTimer* closer_ = nullptr;
};

// The windows that read a project, by their menu commands, then a save.
const char* const kReaders[] = {"vProjInfo", "vLocation", "sAddUnits", "sAddRemotes", "sProgram", "sProgramDim",
                                "tSchedules", "tCalendar", "tSuperSEQ", "tWallstation", "tWeekmap", "tAfterHours",
                                "fPrint", "fSave"};

TEST_F(CraftedFileTest, NoContentOfAFileEndsTheProgram) {
    const QString huge = QString(1 << 20, QChar('W'));
    struct Case {
        const char* what;
        QString crafted;
        QString refusal;  // what the damaged file's message says after its name ("" opens)
    };
    const QString query = QStringLiteral("is damaged and was not opened: its stored query %1 cannot be read (");
    const QString table = QStringLiteral("is damaged and was not opened: its table %1 holds values the program does not allow.");
    const Case cases[] = {
        {"a stored query nested 800 deep", StoredQuery("KPXUnitsInSystem", "SELECT * FROM Units WHERE " + Nested(800, "Type > 0")),
         query.arg("KPXUnitsInSystem")},
        {"a stored query nested 20000 deep", StoredQuery("ScenesByUnit", "SELECT * FROM Scenes WHERE " + Nested(20000, "1 = 1")),
         query.arg("ScenesByUnit")},
        {"a stored query nested past SQLite", StoredQuery("ZonesByUnit", "SELECT * FROM Zones WHERE " + Nested(95, "Zone > 0")),
         query.arg("ZonesByUnit")},
        {"a stored query that is no SQL", StoredQuery("UnitsInSystem", "hello, world"), query.arg("UnitsInSystem")},
        {"a stored query on a missing table", StoredQuery("ActiveUnitsInSystem", "SELECT * FROM Nowhere"),
         query.arg("ActiveUnitsInSystem")},
        {"a table a stored query reads is missing", "DROP TABLE Zones;", query.arg("ZonesByUnit")},
        {"texts in number fields", "UPDATE Zones SET Zone = 'abc', Loadtype = 'z'; UPDATE Presets SET Intensity = 'full';",
         table.arg("Zones")},
        {"numbers past their field's range", "UPDATE Units SET Zones = 100000, Type = 99999 WHERE ID = 1;", table.arg("Units")},
        {"huge texts", QStringLiteral("UPDATE Units SET Name = '%1' WHERE ID = 1; UPDATE SysData SET ProjName = '%1';").arg(huge),
         table.arg("SysData")},
        {"a table only the editors read is missing", "DROP TABLE Presets;", ""},
        {"odd numbers in range", "UPDATE Units SET Zones = 30000, Address = '-5' WHERE ID = 1; UPDATE Zones SET Zone = Zone + 500, "
                                 "Loadtype = 30000; UPDATE Presets SET Intensity = 30000, SceneID = 99 WHERE ZoneID = 101;", ""},
        {"unknown unit types", "UPDATE Units SET Type = -1 WHERE ID = 1; UPDATE Units SET Type = 32000, Available = -1 WHERE ID = 2;", ""},
        {"empty fields", "UPDATE Units SET Name = NULL, Zones = NULL, Type = NULL WHERE ID = 1; UPDATE Zones SET Name = NULL, Zone = NULL;"
                         "UPDATE Presets SET Intensity = NULL; UPDATE SysData SET RevNumber = NULL, LastModified = NULL;", ""},
        {"no rows at all", "DELETE FROM Units; DELETE FROM Zones; DELETE FROM Scenes; DELETE FROM Presets;", ""},
    };
    mdiStart* main = StartProgram(0);
    ASSERT_NE(main, nullptr);
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = MakeFile(QStringLiteral("crafted%1.tav").arg(++n), c.crafted);
        AnyPrompt prompts;
        const OpenOutcome opened = OpenProjectFile(path);
        if (!c.refusal.isEmpty()) {
            EXPECT_EQ(opened, OpenOutcome::Rejected);
            EXPECT_TRUE(gProjectDB.IsNothing());
            const QStringList told = prompts.Texts();
            ASSERT_EQ(told.size(), 1) << told.join("\n").toStdString();
            EXPECT_TRUE(told[0].startsWith(path + " " + c.refusal)) << told[0].toStdString();
            EXPECT_LT(told[0].size(), 400) << "told in words, not the statement";
            continue;
        }
        ASSERT_EQ(opened, OpenOutcome::Opened) << prompts.Texts().join("\n").toStdString();
        for (const char* command : kReaders) {
            SCOPED_TRACE(command);
            // As the guard around the event loop: what a window cannot do is told, the program goes on.
            try {
                main->RunCommand(QLatin1String(command));
            } catch (...) {
                guard::ReportEscapedException(QLatin1String(command));
            }
            FlushDeletes();
        }
        ResetProjectState();
        FlushDeletes();
    }
}

}  // namespace

namespace {

// The stored queries read the catalog beside the program: without it a sound file is no damaged one.
TEST_F(CraftedFileTest, ACatalogMissingBesideTheProgramIsNoFaultOfTheFile) {
    const QString path = MakeFile(QStringLiteral("sound.tav"), QString());
    ASSERT_TRUE(QFile::remove(app_.File("korvns.mdb")));
    mdiStart* main = StartProgram(0);
    ASSERT_NE(main, nullptr);
    AnyPrompt prompts;
    EXPECT_EQ(OpenProjectFile(path), OpenOutcome::Opened) << prompts.Texts().join("\n").toStdString();
    EXPECT_EQ(gProjectPath, path);
}

}  // namespace
