// A project opened from the built template with the catalog linked, as the set-up windows find it.
#pragma once

#include "common/Fixtures.h"
#include "platform/jet/jet.h"

#include <QString>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

class SetupTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes a unit row: model, name, address text, available, talks-to flags (bit n-1 = talks to n).
    void PutUnit(int id, int type, const QString& address = QString(), const QString& name = QString(), int talks = 0);
    // Units as "type@id" for a quick look: {6504, -1, 0, ...}.
    std::vector<int> Types();
    std::vector<QString> Addresses();
    QVariant Value(const QString& sql);
    int Count(const QString& table, const QString& where = QString());
    void Exec(const QString& sql);
    // Zones 1..n of a unit with presets in its scenes, IDs continuing from the largest.
    void MakeZones(int unit, int n);

    std::unique_ptr<TempProgramFolder> app_;
    std::unique_ptr<TempWinDir> win_;
    QString path_;
};
