#include "transfer/ValueChecks.h"

#include "transfer/AccessoryProgramming.h"
#include "transfer/PanelProgramming.h"

#include <exception>

namespace transfer {

QString UnfitText(const QStringList& values, bool nothingSent) {
    constexpr int kShown = 20;
    QStringList lines = values.mid(0, kShown);
    if (values.size() > kShown) lines << QStringLiteral("... and %1 more").arg(values.size() - kShown);
    const QString head = nothingSent
                             ? QStringLiteral("The device cannot keep these values of the project as they are, and nothing was "
                                              "sent to it. Mend them and transfer again:\n")
                             : QStringLiteral("The device cannot keep this value of the project as it is; the transfer stops "
                                              "here:\n");
    return head + lines.join(QLatin1Char('\n'));
}

std::span<const ValueCheckPart> ValueCheckParts() {
    static const ValueCheckPart parts[] = {
        {"units",
         [](jet::Database& db, const TransferScope& scope, const LevelTextFn& levelText) {
             return scope.programming ? UnfitUnitValues(db, scope.units, levelText) : QStringList();
         }},
        {"accessories",
         [](jet::Database& db, const TransferScope& scope, const LevelTextFn&) {
             return scope.programming ? UnfitAccessoryValues(db, scope.accessories) : QStringList();
         }},
        {"panels",
         [](jet::Database& db, const TransferScope& scope, const LevelTextFn&) {
             return scope.programming && scope.panels ? UnfitPanelValues(ReadPanelRows(db)) : QStringList();
         }},
        {"time-clock blocks",
         [](jet::Database& db, const TransferScope& scope, const LevelTextFn&) {
             CompileInputs in = scope.blocks;
             in.beforeBlock = nullptr;
             // The wallstation-control block asks the device's revision only to refuse old firmware:
             // here it is built as for firmware that takes it, so that its bytes are checked.
             in.revisionReply = [] { return QStringLiteral(":V\r\n:v 4 2 10 \r\nOK\r\n"); };
             in.afterHoursSupported = true;  // every event the block could hold
             QStringList blocks;
             for (const BlockImage& image : CompileBlocks(db, in).images)
                 if (!image.unfit.isEmpty()) blocks << image.unfit;
             return blocks;
         }},
    };
    return parts;
}

QStringList UnfitValues(jet::Database& db, const TransferScope& scope, const LevelTextFn& levelText) {
    QStringList unfit;
    // A part that cannot even read its rows fails there as it always did, when the transfer reaches
    // it: here only what does not fit is looked for.
    for (const ValueCheckPart& part : ValueCheckParts()) {
        try {
            unfit << part.unfit(db, scope, levelText);
        } catch (const std::exception&) {
        }
    }
    return unfit;
}

}  // namespace transfer
