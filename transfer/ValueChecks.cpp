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

QStringList UnfitValues(jet::Database& db, const TransferScope& scope, const LevelTextFn& levelText) {
    QStringList unfit;
    // A step that cannot even read its rows fails there as it always did, when the transfer reaches it:
    // here only what does not fit is looked for.
    auto check = [&](const auto& values) {
        try {
            unfit << values();
        } catch (const std::exception&) {
        }
    };
    if (scope.programming) {
        check([&] { return UnfitUnitValues(db, scope.units, levelText); });
        check([&] { return UnfitAccessoryValues(db, scope.accessories); });
        if (scope.panels) check([&] { return UnfitPanelValues(ReadPanelRows(db)); });
    }
    CompileInputs in = scope.blocks;
    in.beforeBlock = nullptr;
    // The wallstation-control block asks the device's revision only to refuse old firmware: here it
    // is built as for firmware that takes it, so that its bytes are checked.
    in.revisionReply = [] { return QStringLiteral(":V\r\n:v 4 2 10 \r\nOK\r\n"); };
    in.afterHoursSupported = true;  // every event the block could hold
    check([&] {
        QStringList blocks;
        for (const BlockImage& image : CompileBlocks(db, in).images)
            if (!image.unfit.isEmpty()) blocks << image.unfit;
        return blocks;
    });
    return unfit;
}

}  // namespace transfer
