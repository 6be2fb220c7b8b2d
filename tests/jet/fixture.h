// A project database with the project schema, built through Jet DDL, and a small catalog beside it.
#pragma once

#include "platform/jet/jet.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QVariant& v, std::ostream* os) {
    *os << (v.isValid() ? v.typeName() : "Null") << "(" << v.toString().toStdString() << ")";
}

namespace jettest {

// The engine's default workspace, which the tests open their files in.
inline jet::Workspace& Ws() { return jet::Workspace::Default(); }

// Jet DDL for the project tables, the stored queries' texts and the catalog tables.
QStringList ProjectDdl();
QStringList CatalogDdl();
QStringList CitiesDdl();
QStringList CatalogTables();  // the nine linked catalog tables

// Fills the fixed rows and a small project: units 1 (8 zones) and 3 (24 zones over 3..5), scenes,
// presets, accessories, buttons, panels, dimmers, events, calendars and the rest.
void FillProject(jet::Database& db);
void FillCatalog(jet::Database& db);

// Creates a file with the given DDL and returns its path.
QString MakeDatabase(const QString& path, const QStringList& ddl);

class JetProjectTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    QString path(const QString& name) const { return dir_.filePath(name); }

    QTemporaryDir dir_;
    QString projectPath_;
    QString catalogPath_;
    jet::Database db_;
};

// Throws unless fn throws jet::Error with the number.
#define EXPECT_JET_ERROR(number, stmt)                                                    \
    do {                                                                                  \
        try {                                                                             \
            stmt;                                                                         \
            ADD_FAILURE() << "expected error " << (number) << " from " #stmt;             \
        } catch (const jet::Error& e_) {                                                  \
            EXPECT_EQ((number), e_.Number()) << e_.Description().toStdString();           \
        }                                                                                 \
    } while (0)

}  // namespace jettest
