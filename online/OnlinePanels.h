// Window-free pieces of the online power-panel view: the store of what was read (gOnlinePanels),
// the readers of the panel and circuit replies ("DPR h l st ..."), the status verdict, the reading
// itself (PanelReader, every exchange through SendCommand, paced by an injectable pause), the cells
// of the two grids and their bookmarks.
//
// The readers are bounded: a reply without "DPR", with a field that is not one or two hex digits,
// for another panel or circuit, or too short for its fields is no data (std::nullopt), never a
// value read at a fixed offset.
#pragma once

#include "link/SerialComm.h"
#include "online/Bookmarks.h"
#include "project/FieldRanges.h"

#include <QString>
#include <QVariant>
#include <array>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace online {

// One circuit as read: load type (0 no load), system zone (high part * 128 + low part, 0
// unassigned), the control-unit address of that zone and the zone within that address (both 0 for
// zone 0).
struct OnlineDimmer {
    int LoadType = 0;
    int Zone = 0;
    int UnitID = 0;
    int ZoneID = 0;
};

// One panel: its code-revision text ("None" when the panel read answered an error, "" until read),
// circuits 1 to 48 at elements 0 to 47, and how many circuit rows the view shows (0 to 48).
struct OnlinePanel {
    QString CodeRev;
    std::array<OnlineDimmer, 48> Circuits{};
    int CircuitCount = 0;
};

inline constexpr int kMaxPanels = fields::kPanels;
inline constexpr int kCircuitsPerPanel = 48;
inline constexpr int kPanelBlock = 4;

// The pause after each panel and circuit read, in milliseconds: the link's (link/SerialComm.h).
using ::gPanelPauseMs;

}  // namespace online

// The panels read, indexed by panel address 1 to n (element 0 unused). Only the power-panel view
// and its reader write it.
extern std::vector<online::OnlinePanel> gOnlinePanels;

namespace online {

// Makes room for panels 1 to n: fresh and empty (keep false) or grown with what was read kept.
void DimOnlinePanels(int n, bool keep);
// The panel at an address, or nullptr when the address is outside the store.
OnlinePanel* PanelAt(int address);

// ---- Replies ----------------------------------------------------------------------------------

// The status bits of a reply: 4 set accepted; 4 clear with 8 or 16 set a failed attempt; none of
// them accepted.
bool StatusAccepted(int status);

// A panel read ("pdp p 32"): "DPR h l st b1 .. b8": the status and, when accepted, the text of up
// to eight character codes. Control characters are left out of the text; hasText is false when an
// accepted reply carried no character code at all.
struct PanelReadReply {
    int status = 0;
    QString codeRev;
    bool hasText = true;
};
std::optional<PanelReadReply> ParsePanelRead(const QString& reply, int panel);

// A circuit read ("pdp p 1 d"): "DPR h l st d lt zh zl": the status and, when accepted, the load
// type and the zone (zh * 128 + zl).
struct CircuitReadReply {
    int status = 0;
    int loadType = 0;
    int zone = 0;
};
std::optional<CircuitReadReply> ParseCircuitRead(const QString& reply, int panel, int circuit);

// The circuit's record from its load type and zone (UnitID and ZoneID derived from the zone).
OnlineDimmer DimmerFrom(int loadType, int zone);

// The commands of a reading.
QString PanelReadCommand(int panel);                 // "pdp A 32"
QString CircuitReadCommand(int panel, int circuit);  // "pdp A 1 B"

// ---- The reading ------------------------------------------------------------------------------

// Reads panels first..last into gOnlinePanels with the device in programming mode over the panel
// link, showing progress on the main window's status panel and the hourglass. Every way out after
// ":spm" was sent goes through one exit path: ":rcl" and ":epm" are sent unless the link dropped,
// and the pointer and the progress fill are restored.
class PanelReader {
public:
    struct Hooks {
        // One pause between reads; it runs the event loop. Required.
        std::function<void()> pause;
        // Shows a message with an OK button (a panel not responding, the link refusing to open).
        std::function<void(const QString&)> message;
        // True when the reading should end now (the window is going); checked after every pause.
        std::function<bool()> stop;
    };
    enum class Outcome {
        Finished,      // every panel of the range was taken (some may not have responded or been unreadable)
        NoData,        // an empty reply or one without "DPR" ended the reading early (the message said so)
        LinkWontStop,  // ":scl" kept answering an error (the message was shown)
        Dropped,       // the link dropped; nothing more was sent
        Stopped,       // stop() asked to end
    };

    explicit PanelReader(Hooks hooks) : hooks_(std::move(hooks)) {}
    Outcome Read(int firstPanel, int lastPanel);

private:
    QString Send(const QString& command, float timeout);
    bool Dropped() const;
    bool Pause();  // false when the reading is to end
    // What the reading could not take, told once at its end.
    QString Report() const;
    Hooks hooks_;
    Outcome outcome_ = Outcome::Finished;
    std::vector<int> panelsWithoutText_;                      // accepted, but no code revision (or no usable head)
    std::vector<std::pair<int, int>> unreadableCircuits_;     // (panel, circuit) whose reply carried no fields
    int endedAtPanel_ = 0, endedAtCircuit_ = 0;               // where an early end came (circuit 0: the panel read)
    bool endedSilent_ = false;                                // the early end was an empty reply
    int lastPanel_ = 0;
};

// ---- Cells and bookmarks ------------------------------------------------------------------------

// A cell of the panels grid, row r (0-based) of rowCount: 0 the address r + 1, 1 and 2 null, 3 the
// panel's code revision, other columns "". Null outside the rows.
QVariant GetPanelCellValue(int rowCount, int row, int column);
// A cell of the circuits grid for the selected panel, row r of rowCount (circuit r + 1). panelCell is
// the panels grid's current "Address" cell: when it is null every cell is "". Columns: 0 the panel,
// 1 r + 1, 2 and 3 "", 4 the unit address list ("---" unassigned), 5 "A" & unit ("---"), 6 the zone
// within its unit ("---"; a zone above 64 shows its own number), 7 the zone within its address, 8 the
// load type number, 9 "". Null outside the rows or above column 9.
QVariant GetDimmerCellValue(const QVariant& panelCell, int selectedPanel, int rowCount, int row, int column);

// The load-type value list: each entry's number and its text ("  " name "      " abbreviation).
struct LoadTypeItem {
    int number = 0;
    QString text;
};
// Reads CSLoadType of the catalog in display order; empty when the catalog cannot be read.
std::vector<LoadTypeItem> ReadLoadTypeList(const QString& catalogPath);
// The text of a load type, or its number when the list holds no entry for it.
QString LoadTypeText(const std::vector<LoadTypeItem>& list, int number);

}  // namespace online
