// mkdata: builds a database file of the program folder from SQL text files, at build time.
//
//   mkdata [--strip PICTURES.png] OUTPUT.mdb INPUT.sql...
//
// Every statement of the inputs (format in SqlScript.h) runs through the database layer, so the
// files are exactly what the program's own engine makes of the Jet SQL. The output is written
// under a temporary name in the same folder and renamed at the end, so a failed build never leaves
// a half-made file. --strip also draws the accessory model pictures of a catalog into a strip.
#include "tools/mkdata/SqlScript.h"
#include "platform/jet/jet.h"

#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QStringList>
#include <QTextStream>
#include <cstdio>
#include <map>
#include <memory>

namespace {

// The strip is one row of kCells cells, 32 * 40 = 1280 pixels wide and 45 high; a cell's number
// times kCellWidth is its left edge.
constexpr int kCellWidth = 40;
constexpr int kCellHeight = 45;
constexpr int kCells = 32;
// This cell is reserved: DrawStrip passes over catalog rows that point to it and fills it with
// DrawInterfaceDevice.
constexpr int kInterfaceDeviceCell = 9;

void Report(const QString& message)
{
    QTextStream(stderr) << "mkdata: " << message << Qt::endl;
}

// Puts "~" before the file name and keeps the folder, so out/a.mdb becomes out/~a.mdb and the
// later rename does not have to cross file systems.
QString TempPath(const QString& path)
{
    const QFileInfo info(path);
    return info.dir().filePath(QStringLiteral("~") + info.fileName());
}

// Replaces target with the finished temporary file, readable by everybody who runs the program (the
// engine makes a new database its maker's alone).
bool Publish(const QString& temp, const QString& target)
{
    QFile::setPermissions(temp, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    // QFile::rename refuses to overwrite an existing file, so the old target has to go first.
    QFile::remove(target);
    if (!QFile::rename(temp, target)) {
        Report(QStringLiteral("cannot rename %1 to %2").arg(temp, target));
        QFile::remove(temp);
        return false;
    }
    return true;
}

// The whole text is parsed before its first statement runs, so a format error leaves the database
// as it was. A failing statement ends the script at once; those before it have already taken
// effect, and main then deletes the temporary database.
bool RunScript(jet::Database& db, const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        Report(QStringLiteral("cannot read %1").arg(path));
        return false;
    }
    const mkdata::SqlScript script = mkdata::ParseSqlScript(QString::fromUtf8(file.readAll()));
    if (!script.error.isEmpty()) {
        Report(QStringLiteral("%1:%2: %3").arg(path).arg(script.errorLine).arg(script.error));
        return false;
    }
    for (const mkdata::SqlStatement& st : script.statements) {
        // A statement with a query name is stored as a query definition under that name; one
        // without is executed on the spot. An engine error is reported with the line of the
        // statement in its input file.
        try {
            if (st.queryName.isEmpty())
                db.Execute(st.sql, jet::dbFailOnError);
            else
                db.CreateQueryDef(st.queryName, st.sql);
        } catch (const jet::Error& e) {
            Report(QStringLiteral("%1:%2: error %3: %4").arg(path).arg(st.line).arg(e.Number()).arg(e.Description()));
            return false;
        }
    }
    return true;
}

// ------------------------------------------------------------------------------------------------
// Model pictures: simple front views, one per catalog picture cell.

struct ModelPicture {
    // The defaults stand when a model has no function row: it is drawn as a known model with two
    // buttons and no arrows.
    bool isInterface = false;
    // Set when the first function's rruResponse is 255; the drawing is then grey with a red cross
    // and shows no buttons or lamps.
    bool unknown = false;
    int buttons = 2;          // ButtsToDefine of the model's first function
    bool raiseLower = false;  // the first function raises and lowers zones
};

// Takes a Functions.ID, so the numbers have to agree with the Functions table the SQL inputs fill.
// 68 is outside the range, 69 and 78 are inside.
bool IsRaiseLowerFunction(int id)
{
    return id == 4 || id == 65 || id == 66 || (id >= 69 && id <= 78);
}

void DrawWallstation(QPainter& p, const QRect& cell, const ModelPicture& m)
{
    // The half-pixel offsets put the one-pixel outline on pixel centres, which keeps it sharp
    // although antialiasing is on.
    const QRectF plate(cell.x() + 8.5, cell.y() + 3.5, 23, 38);
    p.setPen(QColor(90, 80, 60));
    p.setBrush(m.unknown ? QColor(200, 200, 200) : QColor(238, 230, 210));
    p.drawRoundedRect(plate, 3, 3);
    if (m.unknown) {
        p.setPen(QPen(QColor(190, 30, 30), 2));
        p.drawLine(plate.topLeft() + QPointF(6, 10), plate.bottomRight() - QPointF(6, 10));
        p.drawLine(plate.topRight() + QPointF(-6, 10), plate.bottomLeft() + QPointF(6, -10));
        return;
    }
    // A count of zero or less is drawn as two buttons, and one above 8 as eight, the most the
    // plate is laid out for.
    const int n = m.buttons <= 0 ? 2 : std::min(m.buttons, 8);
    const int columns = n > 5 ? 2 : 1;
    // Rounds up, so an odd count keeps its last button: 7 buttons in 2 columns give (7 + 1) / 2 =
    // 4 rows.
    const int rows = (n + columns - 1) / columns;
    const qreal areaTop = plate.top() + 4;
    // The arrows start 28 below the plate's top. With them the buttons get 38 - 16 = 22 from an
    // offset of 4 and end at 26, clear of the arrows; without them they get 30.
    const qreal areaHeight = plate.height() - (m.raiseLower ? 16 : 8);
    const qreal pitch = areaHeight / rows;
    const qreal width = columns == 1 ? 13 : 7;
    p.setPen(QColor(120, 110, 90));
    p.setBrush(QColor(255, 252, 240));
    for (int i = 0; i < n; ++i) {
        const int row = i / columns;
        const int col = i % columns;
        // One column is centred: 5 + 13 + 5 fills the width of 23. Two columns start at 3 and 12,
        // which leaves 2 between buttons 7 wide.
        const qreal left = plate.left() + (columns == 1 ? 5 : 3 + col * 9);
        p.drawRect(QRectF(left, areaTop + row * pitch + 1, width, std::max<qreal>(pitch - 2, 2)));
    }
    if (m.raiseLower) {
        const qreal y = plate.bottom() - 10;
        const qreal cx = plate.center().x();
        p.setBrush(QColor(90, 80, 60));
        QPainterPath up;
        up.moveTo(cx - 7, y + 4);
        up.lineTo(cx - 4, y);
        up.lineTo(cx - 1, y + 4);
        up.closeSubpath();
        QPainterPath down;
        down.moveTo(cx + 1, y);
        down.lineTo(cx + 7, y);
        down.lineTo(cx + 4, y + 4);
        down.closeSubpath();
        p.drawPath(up);
        p.drawPath(down);
    }
}

void DrawInterface(QPainter& p, const QRect& cell, const ModelPicture& m)
{
    const QRectF box(cell.x() + 4.5, cell.y() + 8.5, 31, 28);
    p.setPen(QColor(40, 40, 40));
    p.setBrush(m.unknown ? QColor(200, 200, 200) : QColor(70, 90, 110));
    p.drawRect(box);
    // Terminal strip along the top edge.
    p.setBrush(QColor(30, 110, 60));
    p.drawRect(QRectF(box.left() + 2, box.top() - 5, box.width() - 4, 5));
    if (m.unknown) {
        p.setPen(QPen(QColor(190, 30, 30), 2));
        p.drawLine(box.topLeft() + QPointF(8, 6), box.bottomRight() - QPointF(8, 6));
        p.drawLine(box.topRight() + QPointF(-8, 6), box.bottomLeft() + QPointF(8, -6));
        return;
    }
    // Six lamps are the most that fit: the sixth ends at 4 + 5 * 4.5 + 3 = 29.5 in a box 31 wide,
    // while a seventh would start at 31.
    const int n = m.buttons <= 0 ? 1 : std::min(m.buttons, 6);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(120, 230, 90));
    for (int i = 0; i < n; ++i)
        p.drawEllipse(QRectF(box.left() + 4 + i * 4.5, box.bottom() - 7, 3, 3));
}

void DrawInterfaceDevice(QPainter& p, const QRect& cell)
{
    const QRectF box(cell.x() + 3.5, cell.y() + 10.5, 33, 24);
    p.setPen(QColor(30, 30, 30));
    p.setBrush(QColor(225, 225, 220));
    p.drawRect(box);
    // Serial connector.
    p.setBrush(QColor(150, 150, 160));
    p.drawRoundedRect(QRectF(box.left() + 6, box.top() + 6, 20, 8), 2, 2);
    p.setBrush(QColor(220, 40, 40));
    p.drawEllipse(QRectF(box.left() + 4, box.bottom() - 6, 3, 3));
}

// Gathers one picture per cell from the finished catalog tables, then paints them all. Engine
// errors are not caught here; they reach the handler in main.
bool DrawStrip(jet::Database& db, const QString& path)
{
    // Keyed by cell. The first model to claim a cell keeps it: lowest ID first, and Remotes before
    // Interfaces because of the order of the two collect calls.
    std::map<int, ModelPicture> cells;
    const auto collect = [&](const QString& models, const QString& links, const QString& idField, bool isInterface) {
        jet::Recordset rs = db.OpenRecordset(QStringLiteral("SELECT * FROM %1 ORDER BY ID").arg(models), jet::dbOpenSnapshot);
        while (!rs.AtEOF()) {
            const int id = rs.Value(QStringLiteral("ID")).toInt();
            const int cell = rs.Value(QStringLiteral("Picture")).toInt();
            // Cell 0 and rows with ID 0 get no picture, and a cell of 32 or more would lie outside
            // the image. Cells nobody claims stay plain background.
            if (id != 0 && cell > 0 && cell < kCells && cell != kInterfaceDeviceCell && !cells.count(cell)) {
                ModelPicture m;
                m.isInterface = isInterface;
                // A model may have several functions; the first by RFOrder alone decides how it is
                // drawn. Table and field names are put in as text, the ID is passed as a
                // parameter.
                jet::Recordset f = db.OpenRecordset(
                    QStringLiteral("SELECT Functions.ID, Functions.ButtsToDefine, %1.rruResponse FROM Functions "
                                   "INNER JOIN %1 ON Functions.ID = %1.FunctionID WHERE %1.%2 = ? ORDER BY %1.RFOrder")
                        .arg(links, idField),
                    jet::Params{id}, jet::dbOpenSnapshot);
                if (!f.AtEOF()) {
                    m.buttons = f.Value(QStringLiteral("ButtsToDefine")).toInt();
                    m.raiseLower = !isInterface && IsRaiseLowerFunction(f.Value(QStringLiteral("ID")).toInt());
                    m.unknown = f.Value(QStringLiteral("rruResponse")).toInt() == 255;
                }
                f.Close();
                cells[cell] = m;
            }
            rs.MoveNext();
        }
        rs.Close();
    };
    collect(QStringLiteral("Remotes"), QStringLiteral("RemoteFunction"), QStringLiteral("RemoteID"), false);
    collect(QStringLiteral("Interfaces"), QStringLiteral("InterfaceFunction"), QStringLiteral("InterfaceID"), true);

    QImage strip(kCellWidth * kCells, kCellHeight, QImage::Format_RGB32);
    strip.fill(QColor(192, 192, 192));
    {
        // The painter has a block of its own so that it is finished with the image before the
        // image is saved.
        QPainter p(&strip);
        p.setRenderHint(QPainter::Antialiasing);
        for (const auto& [cell, m] : cells) {
            const QRect rect(cell * kCellWidth, 0, kCellWidth, kCellHeight);
            if (m.isInterface)
                DrawInterface(p, rect, m);
            else
                DrawWallstation(p, rect, m);
        }
        DrawInterfaceDevice(p, QRect(kInterfaceDeviceCell * kCellWidth, 0, kCellWidth, kCellHeight));
    }
    const QString temp = TempPath(path);
    QFile::remove(temp);
    if (!strip.save(temp, "PNG")) {
        Report(QStringLiteral("cannot write %1").arg(temp));
        return false;
    }
    return Publish(temp, path);
}

// Returns 2 for a wrong command line, which a build can tell from the 1 of a failed run.
int Usage()
{
    Report(QStringLiteral("usage: mkdata [--strip PICTURES.png] OUTPUT.mdb INPUT.sql..."));
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    QString stripPath;
    // The option is recognised in first place only. Once it is cut off, the output is args[0] and
    // the inputs follow.
    if (args.size() >= 2 && args.front() == QLatin1String("--strip")) {
        stripPath = args[1];
        args = args.mid(2);
    }
    if (args.size() < 2)
        return Usage();

    // The picture strip needs the painting classes; building tables needs nothing but the core.
    std::unique_ptr<QCoreApplication> app;
    if (!stripPath.isEmpty()) {
        // The platform plugin is chosen while QGuiApplication is constructed, so this has to be
        // set before; offscreen lets the build run without a display.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }

    const QString output = QFileInfo(args.front()).absoluteFilePath();
    const QString temp = TempPath(output);
    // Leftovers of an interrupted run are cleared, so that the database is created afresh.
    QFile::remove(temp);
    QFile::remove(jet::LockFilePath(temp));

    bool ok = true;
    try {
        // Declared inside the try block, so the database object is gone before the clean-up below
        // deletes its file, also when an error is thrown.
        jet::Database db = jet::Workspace::Default().CreateDatabase(temp);
        // The inputs run in the order given, so a later one can build on tables of an earlier one;
        // the first failure ends the loop.
        for (int i = 1; i < args.size() && ok; ++i)
            ok = RunScript(db, args[i]);
        // The pictures are read from the tables just built, so this has to follow the scripts and
        // come before the database is closed.
        if (ok && !stripPath.isEmpty())
            ok = DrawStrip(db, QFileInfo(stripPath).absoluteFilePath());
        db.Close();
    } catch (const jet::Error& e) {
        Report(QStringLiteral("%1: error %2: %3").arg(output).arg(e.Number()).arg(e.Description()));
        ok = false;
    }
    if (!ok) {
        QFile::remove(temp);
        QFile::remove(jet::LockFilePath(temp));
        return 1;
    }
    return Publish(temp, output) ? 0 : 1;
}
