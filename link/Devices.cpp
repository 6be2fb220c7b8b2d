/*
 * Finds the control units and accessories on the device link and keeps what they report in two
 * global tables indexed by device address. A unit scan runs from LocateControlUnits through
 * ReadUnitDetails to ReadUnitLoadTypes, and gDeviceKind must be set before it starts. An accessory
 * scan runs from LocateAccessories through ReadAccessoryWith, which matches each reply code
 * against the catalog database. Inside the scans the exchanges go through Ask, which throws
 * DeviceFailure once the run is stopped; the procedure that catches it reports it and keeps what
 * was already stored.
 */
#include "link/Devices.h"
#include "link/NameBlocks.h"

#include "app/GenericSupport.h"
#include "app/Globals.h"
#include "app/Preferences.h"
#include "app/Strings.h"
#include "link/LinkPanels.h"
#include "link/LinkRun.h"
#include "link/Protocol.h"
#include "link/SerialComm.h"
#include "platform/jet/jet.h"
#include "platform/ui.h"
#include "project/ProjectGlobals.h"
#include "link/LinkPrompts.h"

#include <QLabel>
#include <optional>

// The scans fill slots 1 to 8, one for each unit address. A unit with more than 8 zones also uses
// the Zones of the slots after its own.
std::array<LocatedUnit, 9> gLocatedUnits{};
// Slots 1 to 24 are device addresses. Those above 16 are controllers, which the user sees numbered
// from 1: address 17 is Controller Address 1.
std::array<LocatedAccessory, 25> gLocatedAccessories{};
// Speaks only of the latest accessory read: ReadAccessoryWith clears it on entry and sets it when
// an address above 16 is answered with error 26. It has to be tested before the next read.
bool gControllersUnsupported = false;

namespace {

// A failure inside one procedure of the scans: its number is shown after the procedure's text.
struct DeviceFailure {
    int number;
};
constexpr int kNoData = 5;        // a reply without the data it should carry
constexpr int kOutOfRange = 9;    // a zone beyond address 8
constexpr int kStopped = -1;      // the run was cancelled or the link dropped: nothing more is asked

// Every exchange of the scans goes through here: the one stop test of each (a cancel or a drop ends
// the scan at the exchange in hand).
QString Ask(const QString& command, const QString& marker = QString(), float timeout = -1.0f) {
    // Tested before sending, so a stop during SendCommand shows only at the next Ask. Until then
    // the caller works on whatever reply came back, which may fail to parse.
    if (LinkStopped()) throw DeviceFailure{kStopped};
    return SendCommand(command, 0, marker, timeout);
}

// A null label is accepted, so scans can run without a progress display. repaint draws the text at
// once instead of waiting for the event loop.
void SetCaption(QLabel* label, const QString& text) {
    if (!label) return;
    label->setText(text);
    label->repaint();
}

// The 16 bytes stored from a device address.
QByteArray ReadMemoryBytes(int address) {
    const QString reply = Ask(proto::ReadMemory(address));
    const auto data = proto::ParseMemoryRecord(reply, address);
    if (!data) throw DeviceFailure{kNoData};
    return *data;
}

// One read brings 16 bytes, so a wider name takes a second read 16 addresses further on. Two reads
// are the limit, which makes 32 the largest width that works: a width of 20 fetches 32 bytes and
// decodes 20.
proto::DecodedName ReadName(int address, int bytes) {
    QByteArray data = ReadMemoryBytes(address);
    if (bytes > 16) data += ReadMemoryBytes(address + 16);
    return proto::DecodeName(data, bytes);
}

// LinkStopped is tested besides kStopped because a reply cut short by the stop can surface as
// kNoData, which would otherwise be shown.
void FailureMessage(const QString& text, int number) {
    // Once the link dropped the user has been told, and a cancelled run says nothing more either.
    if (LinkStopped() || number == kStopped) return;
    TellLink(LinkPrompt::ScanFailure, text + QString::number(number));
}

}  // namespace

// ---- Identification -------------------------------------------------------------------------

int IdentifyInterface(QSerialPort* port, int comPort, QLabel* label) {
    (void)port;
    if (label) {
        label->setVisible(true);
        SetCaption(label, CommunicationType == 1
                              ? RS(94, "Checking for KPX Unit at COM Port ") + QString::number(comPort)
                              : QStringLiteral("Checking for KPX unit at ") + IPAddress + QStringLiteral(":") +
                                    QString::number(TelnetPort));
    }
    // Sent with SendCommand and not Ask, as nothing here catches DeviceFailure. No answer at all
    // means no device.
    const QString reply = SendCommand(QLatin1String(proto::kVersion), 0, QLatin1String(proto::kVersionMarker), -1.0f);
    if (reply.isEmpty()) return kDeviceNone;
    const proto::Version v = proto::ParseVersion(reply);
    // Below major version 2 the kind is taken from the reply to a clock query; from 2 on, the type
    // code in the version reply gives it without a second exchange.
    if (v.major < 2) {
        const QString rt =
            SendCommand(QLatin1String(proto::kReadTimeClock), 0, QLatin1String(proto::kReadTimeClockMarker), -1.0f);
        return proto::KindFromClockReply(rt);
    }
    return proto::KindFromTypeCode(v.type);
}

// Asks the device anew on each call, so the answer belongs to the device connected now and costs
// one exchange.
bool CheckFirmwareVersion(int minMajor, int minMinor) {
    const QString reply = SendCommand(QLatin1String(proto::kVersion), 0, QLatin1String(proto::kVersionMarker), -1.0f);
    return proto::VersionAtLeast(proto::ParseVersion(reply), minMajor, minMinor);
}

// ---- Control units --------------------------------------------------------------------------

void ReadUnitLoadTypes(QSerialPort* port, int unit) {
    (void)port;
    // Taken outside the try: a unit beyond 8 makes at() throw std::out_of_range, which passes on
    // to the caller.
    LocatedUnit& u = gLocatedUnits.at(static_cast<size_t>(unit));
    try {
        const QString reply = Ask(proto::ReadLoadTypes(unit), QStringLiteral(":lt"));
        if (reply.contains(QLatin1String("ERROR"))) {
            // Family 0 is also what LocateControlUnits gives an address whose status is 'M'. A
            // refusal here therefore discards the family ReadUnitDetails has just stored.
            u.ModelFamily = 0;
            return;
        }
        // ZoneCount must already be filled in by ReadUnitDetails. A unit with 12 zones is asked
        // for 8 codes, as its own slot holds no more.
        const int count = u.ZoneCount <= 8 ? u.ZoneCount : 8;
        const auto codes = proto::ParseLoadTypes(reply, count);
        if (!codes) throw DeviceFailure{kNoData};
        // Codes count from 0 and Zones from 1, so the first code goes to Zones[1].
        for (size_t z = 0; z < codes->size(); ++z) u.Zones[z + 1].LoadType = static_cast<uint8_t>(codes->at(z));
    } catch (const DeviceFailure& f) {
        FailureMessage(QStringLiteral(" Get LoadType Error -- "), f.number);
    }
}

// Reads one unit: details, names, then load types. A DeviceFailure is caught here, so the scan
// goes on with the next address, and the fields stored before the failure stay filled.
void ReadUnitDetails(QSerialPort* port, int unit) {
    LocatedUnit& u = gLocatedUnits.at(static_cast<size_t>(unit));
    try {
        const QString reply = Ask(proto::ReadUnitDetails(unit), QStringLiteral(":mu"));
        if (reply.contains(QLatin1String("ERROR"))) {
            u.ModelFamily = 0;
            return;
        }
        // The name is read before the details are parsed, so a unit whose details cannot be parsed
        // still gets its name.
        u.Name = proto::NameOrDefault(ReadName(name_blocks::kUnitAddress + name_blocks::UnitPlace(unit), name_blocks::kUnitWidth), true,
                                      QStringLiteral("Control Unit ") + QString::number(unit));
        const auto v = proto::ParseUnitDetails(reply);
        if (!v) throw DeviceFailure{kNoData};
        u.ModelFamily = static_cast<uint8_t>((*v)[0]);
        u.ZoneCount = static_cast<uint8_t>((*v)[1]);
        u.CodeRev = static_cast<uint8_t>((*v)[2]);
        u.TalksTo = static_cast<uint8_t>((*v)[3]);
        u.TemporaryMode = static_cast<uint8_t>((*v)[4]);
        u.PllMode = static_cast<uint8_t>((*v)[5]);
        u.Active4Q = static_cast<uint8_t>((*v)[6]);
        u.Extra = static_cast<uint8_t>((*v)[7]);
        // Older code revisions report the family of the previous series.
        if (u.CodeRev < 80) {
            // Changes 65 to 85 and 61 to 81. The last digit stays the same, and the load type test
            // at the end relies on that digit.
            if (u.ModelFamily == 65) u.ModelFamily = 85;
            else if (u.ModelFamily == 61) u.ModelFamily = 81;
        }
        // With a PllMode above 11 no zone names are read and those in the table are left alone;
        // the scene names are still read.
        if (u.PllMode <= 11) {
            for (int z = 1; z <= u.ZoneCount; ++z) {
                // Each slot holds 8 zones and the rest run on into the next addresses. Zone 9 of
                // unit 3 gives target 3 + 8 / 8 = 4 and place 8 % 8 + 1 = 1, while its default
                // name stays "ZONE 9".
                const int target = unit + (z - 1) / 8;
                // Unit 8 has no slot after it, so its ninth zone ends the read here; the first 8
                // names are kept, but scene names and load types are not read.
                if (target > 8) throw DeviceFailure{kOutOfRange};
                const auto name = proto::DecodeName(ReadMemoryBytes(name_blocks::kZoneAddress + name_blocks::ZonePlace(unit, z)), name_blocks::kZoneWidth);
                gLocatedUnits[static_cast<size_t>(target)].Zones[static_cast<size_t>((z - 1) % 8 + 1)].Name =
                    proto::NameOrDefault(name, true, QStringLiteral("ZONE ") + QString::number(z));
            }
        }
        for (int s = 1; s <= 16; ++s) {
            const auto name = proto::DecodeName(ReadMemoryBytes(name_blocks::kSceneAddress + name_blocks::ScenePlace(unit, s)), name_blocks::kSceneWidth);
            u.Scenes[static_cast<size_t>(s)].Name = proto::NameOrDefault(name, true, QStringLiteral("Scene ") + QString::number(s));
        }
        // Comes last because ReadUnitLoadTypes needs the ZoneCount stored above. Only families
        // ending in 5 are asked, so 65 and 85 are and 61 and 81 are not.
        if (u.ModelFamily % 10 == 5) ReadUnitLoadTypes(port, unit);
    } catch (const DeviceFailure& f) {
        FailureMessage(QStringLiteral("Get Main Details Error -- "), f.number);
    }
}

// Returns false when there is no status, when programming mode is not granted or when the run is
// stopped. A unit that could not be read does not make it false, since that failure has already
// been told.
bool LocateControlUnits(QSerialPort* port, QLabel* progress) {
    const QString statusReply = SendCommand(QLatin1String(proto::kStatus), 0, QString(), -1.0f);
    const std::optional<QString> status = proto::ParseUnitStatus(statusReply);
    SetCaption(progress, QStringLiteral("Locating Control Units in system"));
    // No status, no scan: an empty or tagless reply says nothing about which addresses hold units.
    if (!status || LinkStopped()) {
        SetCaption(progress, QString());
        return false;
    }
    // Only this kind enters programming mode and has its units read in detail. For other kinds
    // just the unit's name is read and the rest is filled with fixed values.
    const bool interfaceDevice = gDeviceKind == kDeviceInterface;
    // ":epm" ends every scan, on every kind and every way out once ":spm" was sent.
    auto leaveProgramming = [&] {
        // Goes out through SendCommand because Ask would throw after a stop: the command would be
        // skipped, and from the handler below the exception would leave the function.
        SendCommand(QLatin1String(proto::kEndProgramming), 0, QString(), -1.0f);
    };
    if (interfaceDevice) {
        const QString reply = SendCommand(QLatin1String(proto::kStartProgramming), 0, QString(), -1.0f);
        if (!reply.contains(QLatin1String("1 OK"))) {
            leaveProgramming();
            SetCaption(progress, QString());
            return false;
        }
    }
    // Cleared only once the scan is sure to start, so the early returns above leave the previous
    // results in place.
    gLocatedUnits = {};
    SetFlood(progress, 1, 0.0);
    double percent = 0.0;
    try {
        for (int a = 1; a <= 8 && !LinkStopped(); ++a) {
            LocatedUnit& u = gLocatedUnits[static_cast<size_t>(a)];
            // Position 0 of the status belongs to address 1.
            if (status->at(a - 1) == QLatin1Char('M')) {
                // Only the family is reset. The slot's Zones may already hold names stored by a
                // lower unit with more than 8 zones.
                u.ModelFamily = 0;
            } else if (interfaceDevice) {
                ReadUnitDetails(port, a);
            } else {
                u.Name = proto::NameOrDefault(ReadName(name_blocks::kUnitAddress + name_blocks::UnitPlace(a), name_blocks::kUnitWidth), false,
                                              QStringLiteral("Control Unit ") + QString::number(a));
                // These fixed values bypass the family change in ReadUnitDetails, so 61 stays 61
                // here.
                u.ModelFamily = 61;
                u.ZoneCount = 4;
                u.TalksTo = 0;
                u.TemporaryMode = 0;
                u.PllMode = 1;
                u.Active4Q = 0;
                u.Extra = 0;
                for (int z = 1; z <= 4; ++z) {
                    u.Zones[static_cast<size_t>(z)].Name = QStringLiteral("ZONE ") + QString::number(z);
                    u.Zones[static_cast<size_t>(z)].LoadType = 1;
                }
                for (int s = 1; s <= 16; ++s)
                    u.Scenes[static_cast<size_t>(s)].Name = QStringLiteral("Scene ") + QString::number(s);
            }
            // Eight addresses at 12.5 each make 100; after the third the bar stands at 37.5.
            percent += 12.5;
            SetFlood(progress, 1, percent);
        }
    } catch (const DeviceFailure& f) {
        // A DeviceFailure gets here only from the ReadName above, as ReadUnitDetails catches its
        // own. It ends the scan, and unless the run was stopped the result is still true with the
        // units found so far.
        FailureMessage(QStringLiteral(" Locate Main Controls Error -- "), f.number);
        leaveProgramming();
        SetFlood(progress, 0, percent);
        SetCaption(progress, QString());
        return !LinkStopped();
    }
    SetFlood(progress, 0, percent);
    leaveProgramming();
    SetCaption(progress, QString());
    return !LinkStopped();
}

// ---- Accessories ----------------------------------------------------------------------------

QString AccessoryCatalogPath() { return AppFile(QStringLiteral("korvns.mdb")); }

void ClearLocatedAccessories() { gLocatedAccessories = {}; }

namespace {

// The length limit keeps a "~" inside a full reply from being taken for the waiting answer. There
// is one retry; whatever it brings goes to the caller.
QString SendAccessoryRead(const QString& command, const QString& marker) {
    QString reply = Ask(command, marker);
    // A device still gathering the accessory's data answers "~": asked once more, with longer patience.
    if (reply.contains(QLatin1Char('~')) && reply.size() < 6) reply = Ask(command, marker, gAccessoryRetryTimeout);
    return reply;
}

// Looks up the function for a reply code, using the Data already stored for the address, so that
// record must be filled first. Returns 0 for model 0 or when no row matches.
int FunctionFor(int address, int code, int model, jet::Database& catalog) {
    if (model == 0) return 0;
    const bool controller = address > 16;
    const QString table = controller ? QStringLiteral("InterfaceFunction") : QStringLiteral("RemoteFunction");
    const QString modelField = controller ? QStringLiteral("InterfaceID") : QStringLiteral("RemoteID");
    std::array<int, 32> data{};
    const LocatedAccessory& rec = gLocatedAccessories.at(static_cast<size_t>(address));
    for (size_t i = 0; i < 32; ++i) data[i] = rec.Data[i];
    const std::optional<int> setting = proto::ReportedSetting(code, data);
    // The table name is put in as text because a query parameter can only stand for a value; it is
    // one of the two fixed names above.
    QString sql = QStringLiteral("SELECT FunctionID FROM Functions INNER JOIN %1 ON Functions.ID = %1.FunctionID "
                                 "WHERE rruResponse = ?")
                      .arg(table);
    jet::Params params{code};
    // Codes with a reported setting are narrowed by it as well; the others match on the code
    // alone. Parameters are bound by position, so the setting must follow the code.
    if (setting) {
        sql += QStringLiteral(" AND DIPsetting = ?");
        params << proto::DipSettingFor(*setting, code);
    }
    // Only the first row is used, so the order decides which function wins: the one with the
    // lowest model ID.
    sql += QStringLiteral(" ORDER BY ") + modelField;
    jet::Recordset rs = catalog.OpenRecordset(sql, params, jet::dbOpenSnapshot);
    if (rs.AtEOF()) return 0;
    return rs.Value(QStringLiteral("FunctionID")).toInt();
}

// Returns -1 for a code the catalog does not have, which keeps it apart from model 0, the mark of
// an address that answered with an error.
int ModelFor(int address, int code, jet::Database& catalog) {
    const bool controller = address > 16;
    const QString sql = controller ? QStringLiteral("SELECT InterfaceID AS Model FROM InterfaceFunction WHERE rruResponse = ?")
                                   : QStringLiteral("SELECT RemoteID AS Model FROM RemoteFunction WHERE rruResponse = ?");
    jet::Recordset rs = catalog.OpenRecordset(sql, jet::Params{code}, jet::dbOpenSnapshot);
    if (rs.AtEOF()) return -1;
    return rs.Value(QStringLiteral("Model")).toInt();
}

// Reads one accessory into its slot with the caller's open catalog. Device and catalog errors are
// reported here and not passed on, so a scan continues with the next address.
void ReadAccessoryWith(int address, jet::Database& catalog) {
    gControllersUnsupported = false;
    LocatedAccessory& rec = gLocatedAccessories.at(static_cast<size_t>(address));
    try {
        const QString reply = SendAccessoryRead(proto::ReadAccessory(address), QStringLiteral("ru"));
        if (gLinkLastState == 0) return;
        // Must come before the general ERROR test, which would match this reply too. From address
        // 16 down the same error takes the general branch and marks the slot as holding no
        // accessory.
        if (reply.contains(QLatin1String("ERROR # 26")) && address > 16) {
            gControllersUnsupported = true;
            return;
        }
        if (reply.contains(QLatin1String("ERROR"))) {
            rec.RruCode = -1;
            rec.ModelID = 0;
            rec.FunctionID = 0;
            return;
        }
        const auto parsed = proto::ParseAccessoryReply(reply);
        if (!parsed) throw DeviceFailure{kNoData};
        rec.RruCode = static_cast<int16_t>(parsed->code);
        int model = ModelFor(address, rec.RruCode, catalog);
        if (model < 0) {
            const QString where = address <= 16 ? RS(1046, "Accessory Control Address") + QStringLiteral(" ") + QString::number(address)
                                                : RS(1047, "Controller Address") + QStringLiteral(" ") + QString::number(address - 16);
            TellLink(LinkPrompt::AccessoryNotRecognized,
                     where + QStringLiteral(" with rru response ") + proto::Hex(parsed->code, "reply code") + QStringLiteral("(HEX) ") +
                         RS(1019, "is not recognized by this software.  Please contact Velmar Technical Support for more "
                                  "details.  "));
            // An unknown code is stored as 255 and looked up again, so the slot gets the catalog's
            // model for 255. If the catalog has none, the read fails with kNoData.
            rec.RruCode = 255;
            model = ModelFor(address, 255, catalog);
            if (model < 0) throw DeviceFailure{kNoData};
        }
        rec.ModelID = static_cast<int16_t>(model);
        rec.FirstByte = static_cast<uint8_t>(parsed->firstByte);
        if (rec.RruCode != 255)
            for (size_t i = 0; i < parsed->data.size() && i < 32; ++i) rec.Data[i] = static_cast<int16_t>(parsed->data[i]);
        // These codes need a second exchange, whose values go into Data from index 16 on. It has
        // to precede FunctionFor, which works on all 32 values.
        if (rec.RruCode == 97 || rec.RruCode == 98 || rec.RruCode == 113) {
            const QString settings = SendAccessoryRead(proto::ReadAccessorySettings(address), QStringLiteral("rs"));
            if (settings.contains(QLatin1String("ERROR # 6"))) {
                TellLink(LinkPrompt::AccessoryIncomplete,
                         RS(1020, "The software can not get complete WK-3BT programming information. Please update the "
                                  "QTV-KPX in the system. Call Velmar Technical Support for more details. "));
                return;
            }
            // Leaves the model and first data in the record, but FunctionID is not looked up.
            if (settings.contains(QLatin1String("ERROR"))) return;
            const auto values = proto::ParseAccessorySettings(settings);
            if (!values) throw DeviceFailure{kNoData};
            for (size_t i = 0; i < values->size() && 16 + i < 32; ++i) rec.Data[16 + i] = static_cast<int16_t>(values->at(i));
        }
        // Has its own handler so that a failed function lookup costs only FunctionID; the model
        // and data just read stay valid.
        try {
            rec.FunctionID = static_cast<int16_t>(FunctionFor(address, rec.RruCode, rec.ModelID, catalog));
        } catch (const vb::Error& e) {
            TellLink(LinkPrompt::AccessoryFunctionError, QStringLiteral("Getting Accessory Function Error -- ") + QString::number(e.Number()));
            rec.FunctionID = 0;
        }
    } catch (const DeviceFailure& f) {
        FailureMessage(QStringLiteral("Get Accessories Details Error -- "), f.number);
    } catch (const vb::Error& e) {
        FailureMessage(QStringLiteral("Get Accessories Details Error -- "), e.Number());
    }
}

jet::Database OpenCatalog(const QString& path) { return ProjectWorkspace().OpenDatabase(path, false, true); }

}  // namespace

// For callers without an open catalog. It takes the settings from gLocatedAccessories, so the
// address must have been read before. The result is 0 both when nothing matches and after a
// catalog error, but only the error is told.
int GetAccessoryFunctionID(int address, int code, int model, const QString& catalogPath) {
    if (model == 0) return 0;
    try {
        jet::Database catalog = OpenCatalog(catalogPath);
        const int id = FunctionFor(address, code, model, catalog);
        catalog.Close();
        return id;
    } catch (const vb::Error& e) {
        TellLink(LinkPrompt::AccessoryFunctionError, QStringLiteral("Getting Accessory Function Error -- ") + QString::number(e.Number()));
        return 0;
    }
}

void ReadAccessory(QSerialPort* port, int address) {
    (void)port;
    try {
        jet::Database catalog = OpenCatalog(AccessoryCatalogPath());
        ReadAccessoryWith(address, catalog);
        catalog.Close();
    } catch (const vb::Error& e) {
        // Gets only errors from opening or closing the catalog; those of the read are handled in
        // ReadAccessoryWith.
        FailureMessage(QStringLiteral("Get Accessories Details Error -- "), e.Number());
    }
}

// Scope 0 scans all accessories and controllers, -1 addresses 1 to 15, -2 the controllers at 17 to
// 24, and 1 to 24 reads that single address. Other values return false.
bool LocateAccessories(QSerialPort* port, QLabel* progress, int scope) {
    (void)port;
    SetCaption(progress, QStringLiteral("Locating Accessories in system"));
    bool result = true;
    try {
        // One catalog connection serves the whole scan.
        jet::Database catalog = OpenCatalog(AccessoryCatalogPath());
        if (scope == 0 || scope == -1 || scope == -2) {
            SetFlood(progress, 1, 0.0);
            // Partial scans do not clear the table, so the slots outside their range keep earlier
            // results.
            if (scope == 0) ClearLocatedAccessories();
            const int first = scope == -2 ? 17 : 1;
            const int last = scope == -1 ? 15 : 24;
            for (int a = first; a <= last && !LinkStopped(); ++a) {
                // Address 16 is left out of the full scan, and scope -1 stops at 15, so it is read
                // only when asked for by number.
                if (!(scope == 0 && a == 16)) ReadAccessoryWith(a, catalog);
                double percent = 0.0;
                // 24 steps of 4.2 would give 100.8, so the last one is set to 100; the 15 steps of
                // 6.5 below reach only 97.5 and are raised to 100 likewise.
                if (scope == 0) percent = a >= 24 ? 100.0 : a * 4.2;
                else if (scope == -1) percent = a >= 15 ? 100.0 : a * 6.5;
                else percent = (a - 16) * 12.5;
                SetFlood(progress, 1, percent);
                // Can first be true at address 17. A full scan then ends quietly with the bar
                // full, whereas scope -2, which asked for controllers only, tells the user.
                if (scope == 0 && gControllersUnsupported) {
                    SetFlood(progress, 1, 100.0);
                    break;
                }
                if (scope == -2 && gControllersUnsupported) {
                    TellLink(LinkPrompt::ControllersUnsupported,
                             RS(1067, "The QTV-KPX in the system does not support QTV Controllers (i.e. QTV-SHC, QTV-GW, "
                                      "QTV-RLO). ") +
                                 QStringLiteral("\r\n") +
                                 RS(1068, "If there are QTV Controllers in the system, please check the Controllers locally "
                                          "(refer to instruction sheet) or contact Velmar Techincal Support for more "
                                          "information."));
                    break;
                }
            }
            SetFlood(progress, 0, FloodPercent(progress));
        } else if (scope >= 1 && scope <= 24) {
            ReadAccessoryWith(scope, catalog);
            // For a single address the result says whether its slot holds a known model.
            result = gLocatedAccessories[static_cast<size_t>(scope)].ModelID != 0;
        } else {
            result = false;
        }
        catalog.Close();
    } catch (const vb::Error& e) {
        TellLink(LinkPrompt::LocateAccessoryError, QStringLiteral("Locate Accessory Error -- ") + QString::number(e.Number()));
        return gLinkDropped == 0;
    }
    SetCaption(progress, QString());
    // A cancel or a dropped link overrides the result, even if the address asked for was read.
    if (LinkStopped()) return false;
    return result;
}
