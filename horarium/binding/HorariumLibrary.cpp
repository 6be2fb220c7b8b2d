/*
 * Makes the exports of a shared library callable as ordinary methods that throw LibraryError on
 * failure. A call first passes its slot through Bind, which goes to Resolve only while the slot is
 * empty; Resolve loads the library if needed and looks the export up by name. The wrapper then
 * checks what it can, calls through the pointer and turns a refusing result code into an
 * exception. The slots and the loaded library are shared state that Unbind drops together, so a
 * later call binds afresh.
 */
#include "horarium/binding/HorariumLibrary.h"

#include "horarium/lib/horarium.h"
#include "platform/folders.h"

#include <QDir>
#include <QFileInfo>
#include <QLibrary>

#include <algorithm>
#include <type_traits>

namespace horarium {

namespace {

// The binding's pointer types must be the library's own.
template <typename A, typename B>
constexpr bool sameType = std::is_same_v<A, B>;

QString hex(qint64 value)
{
    return QStringLiteral("&H") + QString::number(value, 16).toUpper();
}

}  // namespace

HorariumLibrary::HorariumLibrary(const QString& folder) : folder_(folder)
{
    // Bind casts an untyped pointer to these types, so the compiler cannot notice a wrong
    // signature there; a mismatch with the library's header stops the build here instead.
    static_assert(sameType<GetAstroFn, horarium_get_astro_fn>);
    static_assert(sameType<MakeS1Fn, horarium_make_s1_fn>);
    static_assert(sameType<LoadIntFn, horarium_load_int_fn>);
}

HorariumLibrary::~HorariumLibrary()
{
    Unbind();
}

void HorariumLibrary::Unbind()
{
    // The slots point into the library's code, so they are emptied along with the unload; one left
    // set would make Bind skip Resolve and call into unmapped memory.
    getAstro_ = nullptr;
    makeS1_ = nullptr;
    loadInt_ = nullptr;
    // QLibrary's destructor does not unload, hence the explicit call; library_ is null when
    // nothing was bound yet.
    if (library_ && library_->isLoaded())
        library_->unload();
    library_.reset();
}

void HorariumLibrary::SetFolder(const QString& folder)
{
    Unbind();
    folder_ = folder;
}

HorariumLibrary& HorariumLibrary::Program()
{
    static HorariumLibrary program;
    return program;
}

QString HorariumLibrary::Path() const
{
    const QString folder = folder_.isEmpty() ? folders::ProgramLibraryFolder() : folder_;
    return QDir(folder).absoluteFilePath(QString::fromLatin1(FileName));
}

void* HorariumLibrary::Resolve(const char* name)
{
    if (!library_) {
        const QString path = Path();
        // Checked apart from load() so that an absent file gets its own error code.
        if (!QFileInfo(path).isFile())
            throw LibraryError(LibraryError::FileNotFound,
                               QStringLiteral("File not found: %1").arg(QDir::toNativeSeparators(path)));
        auto library = std::make_unique<QLibrary>(path);
        if (!library->load())
            throw LibraryError(LibraryError::LoadFailed,
                               QStringLiteral("Error in loading DLL %1: %2")
                                   .arg(QDir::toNativeSeparators(path), library->errorString()));
        // Kept only after a successful load: a failed attempt leaves library_ null, and the next
        // call tries again from the path.
        library_ = std::move(library);
    }
    QFunctionPointer entry = library_->resolve(name);
    if (!entry)
        throw LibraryError(LibraryError::EntryPointMissing,
                           QStringLiteral("Can't find DLL entry point %1 in %2")
                               .arg(QString::fromLatin1(name), QDir::toNativeSeparators(Path())));
    return reinterpret_cast<void*>(entry);
}

int HorariumLibrary::DayOfYear(int month, int dayOfMonth)
{
    static constexpr int monthLengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    int before = 0;
    // The bound of 12 keeps the index inside the table: month 13 adds all twelve lengths, 365, so
    // its day 1 gives 366.
    for (int m = 1; m < month && m <= 12; ++m)
        before += monthLengths[m - 1];
    return before + dayOfMonth;
}

SunTimes HorariumLibrary::GetSunTimes(double day, double longitude, double latitude, double reference)
{
    GetAstroFn fn = Bind(getAstro_, "get_astro");
    std::int16_t rise = 0;
    std::int16_t set = 0;
    const std::int32_t status = fn(day, longitude, latitude, reference, &rise, &set);
    // A day without sunrise or sunset still yields times, so it is returned with risesAndSets
    // false rather than thrown.
    if (status != HORARIUM_OK && status != HORARIUM_NO_RISE_OR_SET)
        throw LibraryError(LibraryError::CallRefused,
                           QStringLiteral("get_astro refused the call (result %1)").arg(status));
    SunTimes times;
    times.sunrise = rise;
    times.sunset = set;
    times.status = status;
    times.risesAndSets = status == HORARIUM_OK;
    return times;
}

S1Line HorariumLibrary::MakeS1(std::span<const qint16> data, qint16& count, qint32& address)
{
    MakeS1Fn fn = Bind(makeS1_, "Make_S1");
    // Used for the size check and the message only: a count of 40 needs 16 elements, a negative
    // one none. The library receives the caller's count itself.
    const int wanted = std::clamp<int>(count, 0, HORARIUM_S1_MAX_DATA);
    if (static_cast<qsizetype>(data.size()) < wanted)
        throw LibraryError(LibraryError::SubscriptOutOfRange,
                           QStringLiteral("Make_S1 needs %1 data bytes, %2 given").arg(wanted).arg(data.size()));
    char line[80] = {};
    // The call lowers count in place, so the bytes taken are the difference: 40 before and 24
    // after means 16.
    const qint16 countBefore = count;
    const std::int32_t length = fn(data.data(), &count, &address, line);
    if (length == HORARIUM_ADDRESS_OUT_OF_RANGE)
        throw LibraryError(LibraryError::CallRefused,
                           QStringLiteral("Make_S1 refused address %1 for %2 bytes: an S1 record "
                                          "reaches only &H0000 to &HFFFF")
                               .arg(hex(address))
                               .arg(wanted));
    if (length < 0)
        throw LibraryError(LibraryError::CallRefused,
                           QStringLiteral("Make_S1 refused the call (count %1, result %2)").arg(count).arg(length));
    S1Line result;
    result.text = QByteArray(line, std::min<int>(length, HORARIUM_S1_MAX_LINE));
    result.dataBytes = countBefore - count;
    return result;
}

QList<QByteArray> HorariumLibrary::MakeS1Lines(std::span<const qint16> data, qint32& address)
{
    QList<QByteArray> lines;
    std::size_t done = 0;
    while (done < data.size()) {
        // A fresh count for each line, since MakeS1 changes it: 40 elements go out as 16, 16 and
        // 8, while address carries on from line to line.
        qint16 count = static_cast<qint16>(std::min<std::size_t>(data.size() - done, HORARIUM_S1_MAX_DATA));
        const S1Line line = MakeS1(data.subspan(done), count, address);
        lines.append(line.text);
        done += static_cast<std::size_t>(line.dataBytes);
    }
    return lines;
}

std::array<qint16, 2> HorariumLibrary::LoadInt(qint32 value, qint32& counter)
{
    LoadIntFn fn = Bind(loadInt_, "Load_Int");
    std::array<qint16, 2> pair{};
    const std::int32_t status = fn(value, &counter, pair.data());
    if (status != HORARIUM_OK)
        throw LibraryError(LibraryError::CallRefused,
                           QStringLiteral("Load_Int refused the call (result %1)").arg(status));
    return pair;
}

void HorariumLibrary::LoadInt(qint32 value, qint32& counter, QList<qint16>& bytes)
{
    if (counter < 0)
        throw LibraryError(LibraryError::SubscriptOutOfRange,
                           QStringLiteral("Load_Int byte index %1 is below 0").arg(counter));
    // Saved first because the call below moves counter on by 2. With counter 6 the pair lands at 6
    // and 7, and a shorter list grows to 8. A refusal throws before the list is touched.
    const qsizetype at = counter;
    const std::array<qint16, 2> pair = LoadInt(value, counter);
    if (bytes.size() < at + 2)
        bytes.resize(at + 2);
    bytes[at] = pair[0];
    bytes[at + 1] = pair[1];
}

}  // namespace horarium
