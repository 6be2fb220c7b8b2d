// Fixtures of the transfer tests: a project made from the shipped template in a temporary folder,
// the Horarium library of the build, and srec_info / srec_cat on written files.
#pragma once

#include "common/Fixtures.h"
#include "horarium/binding/HorariumLibrary.h"
#include "platform/jet/jet.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

#include <memory>

namespace transfer_test {

// Bytes written as hex text with blanks ("02 01 00 FF"), for readable comparisons.
QString HexBytes(const QByteArray& bytes);
QByteArray FromHex(const QString& text);

struct ToolRun {
    int exitCode = -1;
    QString output;
};
// Runs a srecord tool (srec_info, srec_cat) with arguments.
ToolRun RunSrecTool(const QString& tool, const QStringList& arguments);

// A copy of the template as a project database, opened for the test to fill.
class ProjectDbTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    void Exec(const QString& sql);
    // Links the shipped catalog's tables into the project, as an open project has them.
    void AttachCatalog();

    std::unique_ptr<TempDir> dir_;
    QString path_;
    jet::Database db_;
    std::unique_ptr<horarium::HorariumLibrary> library_;
};

}  // namespace transfer_test
