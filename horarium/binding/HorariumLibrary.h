// The program's binding to libhorarium.so: finds the library in the program's library folder, binds
// each export by name on its first use, and turns a missing library or export into an error of the
// call.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include "platform/vb.h"

#include <array>
#include <cstdint>
#include <memory>
#include <span>

class QLibrary;

namespace horarium {

// The library could not be used for a call: not found, not loadable, an export missing, or a
// call it refused. A run-time error like the platform's others, numbered as the program's
// handlers know them.
class LibraryError : public vb::Error {
public:
    enum Code {
        FileNotFound = 53,        // no library in the program's folder
        LoadFailed = 48,          // found, but the loader refused it
        EntryPointMissing = 453,  // the library lacks the export
        CallRefused = 5,          // the library refused the arguments (invalid procedure call)
        SubscriptOutOfRange = 9,  // fewer data elements than the call would read
    };
    using vb::Error::Error;
};

// The sunrise and sunset of one day, in minutes after midnight of local standard time.
struct SunTimes {
    int sunrise = 0;
    int sunset = 0;
    // False when the sun does not rise or does not set that day (status -1): the times are then
    // those of the clamped hour angle.
    bool risesAndSets = true;
    int status = 0;  // the library's result: 0, or -1 as above
};

// One S1 record line (without line end) and what it consumed.
struct S1Line {
    QByteArray text;
    int dataBytes = 0;
};

class HorariumLibrary {
public:
    static constexpr const char* FileName = "libhorarium.so";

    // Binds the library in `folder`; an empty folder means the program's library folder
    // (folders::ProgramLibraryFolder(): beside the executable, or lib/<arch>/tavinor installed),
    // never the current folder.
    explicit HorariumLibrary(const QString& folder = QString());
    ~HorariumLibrary();
    HorariumLibrary(const HorariumLibrary&) = delete;
    HorariumLibrary& operator=(const HorariumLibrary&) = delete;

    // The program-wide binding, on the program's folder. Like the library's callers, it is meant
    // for the user-interface thread: binding on first use is not guarded against other threads.
    static HorariumLibrary& Program();

    // Looks for the library in another folder from the next call on (empty: the program's
    // folder); what was bound so far is let go. For tests that run the program's callers against
    // a missing or different library.
    void SetFolder(const QString& folder);

    // The library's full path (whether or not it exists).
    QString Path() const;

    // Day of the year of a month's day with fixed month lengths (February always 28 days), as the
    // sun-time samples count it: 1 January is 1, 1 March 60, 1 December 335; the day after
    // 31 December (month 13 day 1 or 32 December) gives 366.
    static int DayOfYear(int month, int dayOfMonth);

    // get_astro: sunrise and sunset of day `day` of the year at the place, for the time zone whose
    // meridian is `reference`; all in degrees, north and east positive.
    SunTimes GetSunTimes(double day, double longitude, double latitude, double reference);

    // Make_S1 on data[0 .. min(count,16)): one S1 line from the low bytes of those elements at
    // `address`; lowers `count` and raises `address` by the bytes taken. Throws when `data` holds
    // fewer elements than the line would take, or the library refuses the address or count.
    S1Line MakeS1(std::span<const qint16> data, qint16& count, qint32& address);

    // Every S1 line of a block: the whole of `data` from `address` on, 16 bytes a line; `address`
    // ends past the block's last byte.
    QList<QByteArray> MakeS1Lines(std::span<const qint16> data, qint32& address);

    // Load_Int: the high and low byte of bits 0..15 of `value`; `counter` advances by 2.
    std::array<qint16, 2> LoadInt(qint32 value, qint32& counter);
    // Load_Int into a byte list at index `counter` (the list grows as needed), advancing it by 2.
    void LoadInt(qint32 value, qint32& counter, QList<qint16>& bytes);

private:
    void Unbind();
    void* Resolve(const char* name);
    template <typename Fn>
    Fn Bind(Fn& slot, const char* name)
    {
        if (!slot)
            slot = reinterpret_cast<Fn>(Resolve(name));
        return slot;
    }

    QString folder_;
    std::unique_ptr<QLibrary> library_;
    using GetAstroFn = std::int32_t (*)(double, double, double, double, std::int16_t*, std::int16_t*);
    using MakeS1Fn = std::int32_t (*)(const std::int16_t*, std::int16_t*, std::int32_t*, char*);
    using LoadIntFn = std::int32_t (*)(std::int32_t, std::int32_t*, std::int16_t*);
    GetAstroFn getAstro_ = nullptr;
    MakeS1Fn makeS1_ = nullptr;
    LoadIntFn loadInt_ = nullptr;
};

}  // namespace horarium
