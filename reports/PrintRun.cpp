/*
 * Runs a whole print job: it walks the sections in a fixed order, asks the PrintSelection which of
 * them are wanted and hands the work to the section routines, which write to one shared
 * ReportWriter. A wanted section goes through announce, which reports its status text and prints
 * the page header, then through its routine, then NewPage. Between these, the check step runs the
 * caller's hook and leaves the job by exception when a cancel was requested. A failure is kept as
 * text, the document is ended, and the failure is reported last.
 */
#include "reports/PrintRun.h"

#include "app/Strings.h"
#include "platform/vb.h"

namespace reports {

namespace {

struct Section {
    int status;
    const char* statusText;
    const char* title;
};
// Indexed by section number, so entry 0 is a filler that lets 1 to 10 be used directly: section 4
// reads status 326 and the title Horarium Events.
const Section kSections[] = {
    {0, "", ""},
    {323, "Printing System Overview", "System Overview"},
    {324, "Printing System Details", "System Details"},
    {325, "Printing Accessory Details", "Accessory Controls"},
    {326, "Printing Horarium Schedules", "Horarium Events"},
    {327, "Printing Calendar Exceptions", "Calendar Exceptions"},
    {328, "Printing default Schedule settings", "Weekday/Weekend Settings"},
    {329, "Printing Super Sequence", "Super Sequence"},
    {341, "Printing Wallstation Control", "Wallstation Control"},
    {342, "Printing Location", "System Location"},
    {343, "Printing Load Schedule", "Load Schedule"},
};

// Thrown by RunPrint's check and caught there by an empty handler, so a cancel leaves the failure
// text empty and is not reported as an error.
struct Cancelled {};

}  // namespace

QString SectionStatus(int section) {
    if (section < 1 || section > 10) return QString();
    return RS(kSections[section].status, kSections[section].statusText);
}

QString SectionTitle(int section) {
    if (section < 1 || section > 10) return QString();
    return QString::fromLatin1(kSections[section].title);
}

void RunPrint(ReportWriter& w, PrintSelection& ps, const ReportContext& ctx, const RunHooks& hooks) {
    auto check = [&] {
        // The hook must run before the flag is read, because the cancel may be set while it runs.
        if (hooks.check) hooks.check();
        if (ps.CancelRequested) throw Cancelled{};
    };
    auto announce = [&](int section) {
        if (hooks.announce) hooks.announce(SectionStatus(section));
        PrintHeader(w, ctx, SectionTitle(section), 1);
    };
    QString failure;
    try {
        w.SetCopies(1);
        check();
        if (ps.OverviewSelected) {
            announce(1);
            PrintOverview(w, ps, ctx);
            w.NewPage();
        }
        check();
        {
            // Units: available, with a model, chosen.
            std::map<int, std::pair<bool, int>> units;
            jet::Recordset rs = ctx.db.OpenRecordset(QStringLiteral("Units"), jet::dbOpenSnapshot, jet::dbReadOnly);
            for (; !rs.AtEOF(); rs.MoveNext()) {
                const int id = vb::NzInt(rs.Value(QStringLiteral("ID")));
                if (!units.count(id))
                    units[id] = {vb::NzInt(rs.Value(QStringLiteral("Available"))) != 0, vb::NzInt(rs.Value(QStringLiteral("Type")))};
            }
            for (int id = 1; id <= 8; ++id) {
                const auto it = units.find(id);
                if (ps.UnitSelected[id] && it != units.end() && it->second.first && it->second.second != 0) {
                    announce(2);
                    PrintUnit(w, ps, ctx, id);
                    w.NewPage();
                }
                check();
            }
        }
        check();
        {
            std::map<int, int> types;
            jet::Recordset rs = ctx.db.OpenRecordset(QStringLiteral("Select Accessories.* From Accessories where Address<>16"),
                                                     jet::dbOpenSnapshot, jet::dbReadOnly);
            for (; !rs.AtEOF(); rs.MoveNext()) {
                const int id = vb::NzInt(rs.Value(QStringLiteral("ID")));
                if (!types.count(id)) types[id] = vb::NzInt(rs.Value(QStringLiteral("Type")));
            }
            if (ps.AnyAccessorySelected) {
                // Accessories share one header and one footer, unlike units, which get a header
                // and a new page each. PrintAccessory prints no footer, so it is done here after
                // the loop.
                announce(3);
                for (int id = 1; id <= 24; ++id) {
                    if (id != 16 && ps.AccessorySelected[id]) {
                        const auto it = types.find(id);
                        if (it != types.end() && it->second != 0) PrintAccessory(w, ps, ctx, id);
                    }
                    check();
                }
                int16_t lineHeight = 0;
                PrintFooter(w, lineHeight);
                w.NewPage();
            }
        }
        using Routine = void (*)(ReportWriter&, PrintSelection&, const ReportContext&);
        // The order must match sections 4 to 9, as k picks both the routine and the number: k = 2
        // announces section 6 and calls PrintWeekmap.
        const Routine features[] = {PrintEvents, PrintCalendar, PrintWeekmap, PrintSuperSequence, PrintWSControl, PrintLocation};
        for (int k = 0; k < 6; ++k) {
            check();
            if (ps.ScheduleFeatureSelected[k]) {
                announce(4 + k);
                features[k](w, ps, ctx);
                w.NewPage();
            }
        }
        check();
        if (ps.PanelsSelected) {
            announce(10);
            PrintPanels(w, ps, ctx);
            w.NewPage();
        }
    } catch (const Cancelled&) {
    } catch (const PrinterError& e) {
        failure = e.what;
    } catch (const vb::Error& e) {
        failure = QStringLiteral("The project could not be read: ") + e.Description();
    } catch (const std::exception& e) {
        failure = QString::fromLocal8Bit(e.what());
    }
    try {
        // Outside the first try, so the document is ended after a cancel or an error too; an error
        // raised here counts when nothing failed earlier.
        w.EndDoc();
    } catch (const PrinterError& e) {
        if (failure.isEmpty()) failure = e.what;
    }
    if (!failure.isEmpty() && hooks.failed) hooks.failed(QStringLiteral("Printing stopped. ") + failure);
}

}  // namespace reports
