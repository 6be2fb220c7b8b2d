// A project opened from the shipped template with the shipped catalog, inside the main window, for
// the accessory editor's tests; units and zones are written straight into the working copy.
#pragma once

#include "common/Fixtures.h"
#include "common/PromptScript.h"

#include <QString>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

class AccessoryTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Puts a unit of that model at slot id (its further addresses become -1) with zones named
    // "<name> n" when zones > 0.
    void SetUnit(int id, int type, const QString& name, const QString& address, int zones = 0);
    // A row of the working copy.
    QVariant Value(const QString& sql) const;
    void Exec(const QString& sql) const;
    int ZoneId(int unit, int zone) const;

    QString projectPath_;
    std::unique_ptr<TempProgramFolder> program_;
    std::unique_ptr<TempWinDir> winDir_;
    std::unique_ptr<TempDir> docs_;
};
