// Builders of the time-clock blocks of the device image: pure functions from the project database
// (read only) and the run's inputs to the bytes of each block, with the notices the run must show.
// No window, link or file is touched here; the run shows the notices and writes the block files
// (BlockFiles.h). A builder that cannot build its block says why in `failure`; one that refuses on
// purpose (old firmware, no schedules) leaves `built` false with its notice.
#pragma once

#include "horarium/binding/HorariumLibrary.h"
#include "link/Protocol.h"
#include "platform/jet/jet.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace transfer {

// One range of device memory and its bytes.
struct Block {
    int address = 0;
    QByteArray bytes;
};

// While one stands, every value the image's writers check is named in it by its item, as a value of
// it that does not fit would be told: the image's values as the builders write them, so that a test
// walks every one of them, and a value a builder starts to write without its row fails there.
class WrittenItems {
public:
    WrittenItems();
    ~WrittenItems();
    WrittenItems(const WrittenItems&) = delete;
    WrittenItems& operator=(const WrittenItems&) = delete;
    const QStringList& Items() const { return items_; }
    // The one standing, if any (the writers note into it).
    static WrittenItems* Current();
    void Note(const QString& item) { items_ << item; }

private:
    QStringList items_;
    WrittenItems* before_ = nullptr;
};

// The bytes of one block as the device will keep them. Every value goes in through a writer that
// checks it against the byte, half-byte or word that keeps it: one that does not fit throws
// proto::Unfit naming its item (`item()`, called only then), never its low bits written. Names go in
// as the device holds text (proto::DeviceText), cut to their field.
class BlockBytes {
public:
    BlockBytes(int size, char fill) : bytes_(size, fill) {}

    template <typename Item>
    void Byte(int at, long long value, const Item& item, const proto::Width& width = proto::kByte) {
        Check(value, width, item);
        bytes_[at] = static_cast<char>(static_cast<unsigned char>(value & 0xFF));  // a signed byte as its two's complement
    }
    // High byte first; a signed word as its two's complement.
    template <typename Item>
    void Word(int at, long long value, const Item& item, const proto::Width& width = proto::kWord) {
        Check(value, width, item);
        bytes_[at] = static_cast<char>(static_cast<unsigned char>((value >> 8) & 0xFF));
        bytes_[at + 1] = static_cast<char>(static_cast<unsigned char>(value & 0xFF));
    }
    // Half-byte `index` counted from the block's start, the high half of each byte first; the other
    // half of its byte keeps what it holds.
    template <typename Item>
    void HalfByte(int index, long long value, const Item& item) {
        Check(value, proto::kHalfByte, item);
        const auto old = static_cast<unsigned char>(bytes_[index / 2]);
        const auto half = static_cast<unsigned char>(value);
        bytes_[index / 2] = static_cast<char>(index % 2 == 0 ? (old & 0x0F) | (half << 4) : (old & 0xF0) | half);
    }
    // A text into its field of `width` bytes from `at`, one byte a character as the device holds it,
    // cut to the field; the fill stays after it.
    void Text(int at, int width, const QString& text);

    const QByteArray& Bytes() const { return bytes_; }

private:
    template <typename Item>
    static void Check(long long value, const proto::Width& width, const Item& item) {
        if (WrittenItems* written = WrittenItems::Current()) written->Note(item());
        if (value < width.least || value > width.most) throw proto::Unfit(item(), value, width);
    }
    QByteArray bytes_;
};

// A message the run shows for a builder.
struct Notice {
    QString text;
    int style = 0;  // the message box's buttons and icon (ui::MsgBoxStyle)
    QString title;
};

// What one builder gives: the block file's name, its blocks in write order, notices.
struct BlockImage {
    QString file;
    QList<Block> blocks;
    QList<Notice> notices;
    bool built = false;  // the block file is to be written
    QString failure;     // not empty: the block could not be built (the text says why)
    QString unfit;       // not empty: it could not, for a value that does not fit its byte or word (as failure)
    bool fileCut = false;  // the file-name block had to shorten the file name itself
    // The names the device cannot hold as they are, each as "what "name" is stored as "held"", in
    // block order; the run names them all in one notice.
    QStringList changedNames;
    // The one way a block's bytes join the image: from the checked writers.
    void Add(int address, const BlockBytes& bytes) { blocks.append({address, bytes.Bytes()}); }
};

// The sun function: sunrise and sunset of a day of the year at a place (degrees, east and north
// positive; reference = the time zone's meridian).
using SunFunction = std::function<horarium::SunTimes(double day, double longitude, double latitude,
                                                     double reference)>;

// Calendar exceptions (192 bytes at 0xB670).
BlockImage BuildCalendarBlock(jet::Database& db);

// Wallstation control (7 bytes at 0xB759). `revisionReply` sends the revision query and gives its
// reply; it is called only when a wallstation address is set.
BlockImage BuildControlsBlock(jet::Database& db, const std::function<QString()>& revisionReply);

// The firmware major revision of a revision-query reply: the two characters after ":v" and its
// blanks, as a number (0 when they start with no digit); -1 when the reply is too short to hold it.
int RevisionMajorFromReply(const QString& reply);

// Daylight-saving rule (14 bytes at 0xB740).
BlockImage BuildDlsBlock(jet::Database& db);

// Week map (8 bytes at 0xB750); the last byte says whether this run built a super sequence.
BlockImage BuildWeekMapBlock(jet::Database& db, bool superSequenceBuilt);

// After-hours settings (3 bytes at 0xB760). `scheduleSelected` is the "Schedule of Events" flag.
BlockImage BuildT24Block(jet::Database& db, bool afterHoursSupported, bool scheduleSelected);

// The four schedule blocks (256 bytes each from 0x3000), in "SCH_DATA.MOT".
BlockImage BuildScheduleBlocks(jet::Database& db, bool afterHoursSupported);

// The super sequence (255 bytes at 0x3400); `stepsBuilt` tells whether it holds a step.
BlockImage BuildSuperSequenceBlock(jet::Database& db, bool* stepsBuilt);

// Names copied into the located-unit records while the name blocks are built (index = address), as
// the device holds them.
struct UnitNames {
    QString unit[9];
    QString zone[9][9];    // [address][zone 1..8]
    QString scene[9][18];  // [address][scene 1..17]
    bool unitSet[9] = {};
    bool zoneSet[9][9] = {};
    bool sceneSet[9][18] = {};
};

// Unit, zone and scene names (256 bytes at 0x3500, 640 at 0x3800, 1280 at 0x3A80), each a fixed
// buffer of 0xFF with every name at its own place.
BlockImage BuildUnitNameBlock(jet::Database& db, UnitNames* names = nullptr);
BlockImage BuildZoneNameBlock(jet::Database& db, UnitNames* names = nullptr);
BlockImage BuildSceneNameBlock(jet::Database& db, UnitNames* names = nullptr);

// The file-name block at 0x37B0: `file` TAB `date`, then 0xFF 0xFF, within 64 bytes. A text that
// would not fit loses the end of the date first, then the end of the file; `fileCut` tells the
// latter.
BlockImage BuildFileNameBlock(const QString& file, const QString& date, bool* fileCut = nullptr);
// The one notice of a transfer that had to change names (BlockImage::changedNames, all blocks).
QString NamesChangedText(const QStringList& changedNames);
// Sysdata.LastModified as text ("" when empty).
QString ProjectLastModified(jet::Database& db);
// The longest project path that goes to the device whole.
inline constexpr int kMaxTransferredPath = 50;
// The part of a path after its last separator (backslash or slash).
QString FileNameOfPath(const QString& path);

// Sun-time table (100 bytes at 0xB600) and location record (32 bytes at 0x3F80).
BlockImage BuildRiseSetBlocks(jet::Database& db, const SunFunction& sun);
// The sun function of the program's Horarium library.
SunFunction LibrarySun(horarium::HorariumLibrary& library);

// The 25 sample days of the sun-time table, in order.
QList<int> SunSampleDays();

}  // namespace transfer
