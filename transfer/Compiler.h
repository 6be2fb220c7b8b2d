// The compile step of a transfer without its window: builds the chosen time-clock blocks in the
// run's order from the project database, ready to be written as block files and merged.
#pragma once

#include "transfer/ImageBlocks.h"

#include <array>
#include <functional>

namespace transfer {

struct CompileInputs {
    std::array<bool, 6> timeFeatures{};  // TimeFeature elements
    bool unitNames = false;
    bool fileName = false;
    bool afterHoursSupported = true;
    std::function<QString()> revisionReply;  // for the wallstation-control block
    QString fileNameText;                    // the file part of the file-name block, as decided
    SunFunction sun;
    // Called before each block with its file name; false stops the compile (a cancel).
    std::function<bool(const QString& file)> beforeBlock;
};

struct CompileResult {
    QList<BlockImage> images;  // in build order
    bool superSequenceBuilt = false;
    UnitNames names;
    bool cancelled = false;  // a beforeBlock hook stopped the compile
    // The blocks that failed, by file name.
    QStringList Failed() const;
};

CompileResult CompileBlocks(jet::Database& db, const CompileInputs& inputs);

}  // namespace transfer
