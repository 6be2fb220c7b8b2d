// Window-free pieces of the system status and set-clock windows: which located units make rows and
// the address text each row sends, the texts of scene status codes, the device reads of one status
// poll, the loaded file name and the device clock, and the commands built from them. Every device
// exchange goes through SendCommand; a reply without its tag (busy or silent link, an error) is no
// data (std::nullopt), never a value read at a fixed offset.
#pragma once

#include "app/UserLocale.h"

#include <QByteArray>
#include <QDate>
#include <QLocale>
#include <QString>
#include <array>
#include <optional>
#include <vector>

namespace online {

// One row of the status grid: the unit's first address and the address text (3, or 3,4 / 1,2,3 for
// a unit spread over several addresses), built from gLocatedUnits.
struct StatusRow {
    int address = 0;
    QString addressText;
};
// The rows: addresses 1 to 8 with a head unit (ModelFamily not 0, PllMode below 12); the further
// addresses of a multi-address unit (PllMode 12 and up) get no row of their own.
std::vector<StatusRow> StatusRows();

// The text shown for a scene status code: "Scene 1".."Scene 16", "OFF Scene", "Temporary", or the
// code itself.
QString SceneStatusText(const QString& code);
// The scene list item (0 "Scene 1" .. 15 "Scene 16", 16 "OFF Scene!") a status code preselects;
// -1 for "H" and anything else.
int SceneListIndex(const QString& code);
// The scene number (0 off, 1 to 16) of a scene list item, and back.
int SceneOfListIndex(int index);

// The mask of an ":at?" reply (bit n-1 for unit address n); nullopt without the ":at" tag or when
// the field is no hexadecimal byte.
std::optional<int> ParseEnableMask(const QString& reply);
// The mask with one unit's bit set or cleared.
int MaskWithUnit(int mask, int address, bool enabled);

// The 64-byte file-name block as text: FF ends it, a tab shows as five blanks, the bytes are
// Windows-1252 with control bytes dropped (proto::TextFromDevice; the text is shown as plain text).
QString DecodeFileNameBlock(const QByteArray& bytes);

// ---- Device reads (through SendCommand) -----------------------------------------------------

// One status poll: ":G" then ":at?". Each part is nullopt when its reply carried no data.
struct StatusPoll {
    std::optional<QString> scenes;  // eight codes, one per address
    std::optional<int> mask;
};
StatusPoll PollStatus();
// Reads the mask afresh and sends it with only that unit's bit changed; false (nothing sent) when
// the mask could not be read.
bool SetUnitEnabled(int address, bool enabled);
// Sends ":A" with the scene character and the row's address text.
void SendScene(int scene, const QString& addressText);
// The FILENAME block read with four memory reads; nullopt when any read gave no record.
std::optional<QString> ReadLoadedFileName();

// ---- The device clock -------------------------------------------------------------------------

struct DeviceClock {
    int hour = 0, minute = 0;
    QDate date;
};
// A ":RT" reply as time and date, its year read as the status bar reads it (proto::FullYear);
// in1900s: every two-digit year is one of the 1900s (a clock that was never set). nullopt when the
// reply carries no readable clock.
std::optional<DeviceClock> ParseDeviceClock(const QString& reply, bool in1900s);
// The time in the system's regional clock style: "h:mm" on a 24-hour clock, else "h:mm AM".
QString ClockTimeText(int hour, int minute);
// The long date without a leading weekday name (when the locale puts one first).
QString ClockDateText(const QDate& date);
// Strips an English weekday name and what precedes its first blank ("Monday, March 4, 2024" ->
// "March 4, 2024"); other texts unchanged.
QString StripWeekdayName(const QString& text);
// Whether the reply to ":ST" reports the clock set: "OK" and no "ERROR".
bool ClockSetAccepted(const QString& reply);
// What the set-clock window says when the clock was not set: the reply it got, whether the link was
// still busy with another exchange, and whether a port failure was told for the command.
QString ClockNotSetText(const QString& reply, bool linkBusy, bool portFailureTold);

// A date typed as people type them in the locale: day, month and year in the order of its short
// date, in the digits of any script (read by their value, as typed numbers and times are; full-width
// digits and signs as the ones they stand for), one or two digits for day and month, two or four for
// the year, apart by any of its date
// separators (or "/", "-", "."; a four-digit year first reads year-month-day whatever the order);
// else the locale's long or short form with names ("March 1, 2024", with or without the weekday).
// A year below 50 is one of the 2000s, below 100 of the 1900s, and one read below 1950 is taken a
// century later (the device keeps two digits). nullopt when the text is no date.
std::optional<QDate> ReadTypedDate(const QString& text, const QLocale& locale = UserLocale());
// A typed time as the system's time normalising reads it ("14:30", "2:5 pm", "930p", "1430");
// minutes after midnight, nullopt when it is no time.
std::optional<int> ReadTypedTime(const QString& text);

}  // namespace online

namespace online {

// A byte of the block left erased (FF): nothing stored there.
inline constexpr int kNotStored = -1;
// The after-hours block as the device holds it: scene (0 off), enabled (mark 0x18), time-out minutes;
// scene and time-out kNotStored where the byte is erased.
struct AfterHours {
    int scene = 0;
    int enabled = 0;
    int timeout = 0;
};
// From the 16 bytes read at the block's address.
AfterHours DecodeAfterHours(const QByteArray& bytes);
// Reads the block; nullopt when the reply held no record.
std::optional<AfterHours> ReadAfterHours();
// "Scene  5" (a blank before the number as the device's own display puts it) or "Scene Off"; ""
// when no scene is stored.
QString AfterHoursSceneText(int scene);

}  // namespace online

namespace online {

// The location record the last transfer stored: sixteen signed 16-bit words (ID, StateID, CountryID,
// TimezoneID, Latitude, Longitude, Reference, DLS_StartMonth, DLS_EndMonth, DLS_StartMonthDay,
// DLS_EndMonthDay, DLS_StartWeekDay, DLS_EndWeekDay, DLS_StartTime, DLS_EndTime, DLS_DeltaTime).
using LocationWords = std::array<int, 16>;
// From the 32 bytes (high byte first); nullopt when every word is FFFF (nothing stored).
std::optional<LocationWords> DecodeLocation(const QByteArray& bytes);
// Reads the record with two memory reads; nullopt when a read gave no record or nothing is stored.
std::optional<LocationWords> ReadStoredLocation();
// Texts of the rule: "NONE", "30 mins", "1 hour", "90 mins", "2 hours", else n + "mins".
QString CorrectionText(int minutes);
// "First".."Fourth", "Last", "Second to Last"; "" otherwise.
QString OrdinalText(int code);
// The month's or the weekday's (1 Sunday) full name in the locale; "" outside the range.
QString MonthText(int month);
QString WeekdayText(int weekday);
// 1..1440 minutes after midnight as "h:mm am"; "" otherwise.
QString RuleTimeText(int minutes);

}  // namespace online
