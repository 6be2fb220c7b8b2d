// A project database of the template with two control units, open as the program's project, the
// string table loaded, and the editor globals reset; forms are taken down afterwards.
#pragma once

#include "common/Fixtures.h"
#include "common/PromptScript.h"
#include "platform/forms.h"
#include "platform/jet/jet.h"
#include "schedules/EventOutline.h"

#include <QPoint>
#include <QString>
#include <gtest/gtest.h>
#include <vector>

class QTreeWidget;
class QWidget;
class frmSchSetup;

// A row written into the Events table of `db`, and the table's rows of one schedule in the order the
// store keeps them (by type, then index).
void InsertEvent(jet::Database& db, int schedule, int index, int time, int type, int command, int device);
std::vector<StoredEvent> ReadEvents(jet::Database& db, int schedule);

class ScheduleTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    void AddEvent(int schedule, int index, int time, int type, int command, int device);
    std::vector<StoredEvent> Events(int schedule);
    // Opens the editor as the menu does (load, show, activate).
    frmSchSetup* OpenEditor();
    // The centre of the tree row showing outline line `line`.
    static QPoint RowOfLine(QTreeWidget* tree, int line);
    // A command, unit or line dropped on the tree row of `line`, through the viewport's drag events.
    static void DropOn(QTreeWidget* tree, int line, DragKind kind, int code, const QString& caption, int source = -1);
    static void Click(QWidget* w, const QPoint& pos, Qt::MouseButton button = Qt::LeftButton);
    static void Press(QWidget* w, const QPoint& pos, Qt::MouseButton button = Qt::LeftButton);
    static void Release(QWidget* w, const QPoint& pos, Qt::MouseButton button = Qt::LeftButton);

    TempProgramFolder program_;
    TempDir dir_;
    TempWinDir win_;
    QString path_;
};
