// Fixtures of the read-back tests: a project made from the shipped template, and a device memory
// image that answers ":RM" reads as the device does (also with faults on demand).
#pragma once

#include "common/Fixtures.h"
#include "platform/jet/jet.h"
#include "readback/MemoryReadBack.h"
#include "transfer/ImageBlocks.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace readback_test {

QByteArray FromHex(const QString& text);

// 64 KiB of erased memory with blocks written into it; answers memory reads and records them.
class FakeMemory {
public:
    FakeMemory();
    void Write(int address, const QByteArray& bytes);
    void Write(const transfer::BlockImage& image);
    QString Answer(const QString& command);
    QStringList commands;
    // When set, replaces the reply of a command (given the command and the good reply).
    std::function<QString(const QString& command, const QString& reply)> fault;
    QByteArray bytes;
};

// A template copy opened as a project, and a memory image with a reader over it.
class ReadBackTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    void Exec(const QString& sql) { db_.Execute(sql); }
    jet::Database OpenTemplateCopy(const QString& name);
    readback::MemoryReader Reader();
    QVariant Get(const QString& sql) { return db_.Lookup(sql); }
    // The rows a query gives: fields joined by " ", rows by " | ".
    static QString Rows(jet::Database& db, const QString& sql);

    std::unique_ptr<TempDir> dir_;
    jet::Database db_;
    FakeMemory memory_;
    std::unique_ptr<readback::ReadBackLog> log_;
};

}  // namespace readback_test
