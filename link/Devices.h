// What the link finds out about the connected system: the device kind and firmware, the control
// units (gLocatedUnits) and the accessories (gLocatedAccessories). Every exchange goes through
// SendCommand; the replies are read with the readers of link/Protocol.h.
#pragma once

#include <QString>
#include <array>
#include <cstdint>

class QLabel;
class QSerialPort;

// ---- Device kind -------------------------------------------------------------------------------

enum DeviceKind : int {
    kDeviceBrokenOff = -1,  // identification broke off on an unexpected failure (handled as 0)
    kDeviceNone = 0,
    kDeviceInterface = 1,   // QTV-KPX
    kDeviceTimeClock = 2,   // QTV-ORB
    kDeviceOtherRs232 = 3,
};

// Sends ":v" (and ":rt" for firmware below 2) and returns the kind. label: the status panel, which
// shows what is being checked. Does not store the kind (the Establish Communications window does).
int IdentifyInterface(QSerialPort* port, int comPort, QLabel* label);
// Whether the device's firmware is at least major.minor; no or an unreadable reply gives false.
bool CheckFirmwareVersion(int minMajor, int minMinor);

// ---- Control units -----------------------------------------------------------------------------

struct LocatedZone {
    QString Name;
    uint8_t LoadType = 0;
};

struct LocatedScene {
    QString Name;
};

struct LocatedUnit {
    QString Name;
    uint8_t ModelFamily = 0;   // 61, 65, 81, 85; 0 no unit at this address
    uint8_t ZoneCount = 0;
    uint8_t CodeRev = 0;
    uint8_t TalksTo = 0;       // bit (address - 1)
    uint8_t TemporaryMode = 0;
    uint8_t PllMode = 0;       // 0 generator, 1 phase lock, 11 first address of a multi-address unit, 12.. further
    uint8_t Active4Q = 0;
    uint8_t Extra = 0;
    std::array<LocatedZone, 9> Zones{};     // 1 to 8
    std::array<LocatedScene, 18> Scenes{};  // 1 to 16
};

// Indexed 1 to 8 by unit address (element 0 unused). Empty names and zero bytes before a locate.
extern std::array<LocatedUnit, 9> gLocatedUnits;

// The scan of unit addresses 1 to 8 with a progress panel. False when the interface device refused
// programming mode, when the status read gave no data, or when a failure happened while the link is
// dropped. Programming mode, once entered, is always left (":epm") before returning.
bool LocateControlUnits(QSerialPort* port, QLabel* progress);
// One unit on the interface device (details, names, load types).
void ReadUnitDetails(QSerialPort* port, int unit);
void ReadUnitLoadTypes(QSerialPort* port, int unit);

// ---- Accessories -------------------------------------------------------------------------------

struct LocatedAccessory {
    int16_t RruCode = 0;     // -1 no accessory, 255 a code the catalog does not know
    int16_t ModelID = 0;
    int16_t FunctionID = 0;
    uint8_t FirstByte = 0;
    std::array<int16_t, 32> Data{};  // 0.. from ":rru", 16.. from ":rrs"
};

// Indexed 1 to 24 by accessory address (element 0 unused; 16 is the interface device itself).
extern std::array<LocatedAccessory, 25> gLocatedAccessories;
extern bool gControllersUnsupported;

// Clears every record (what a full scan and the transfer do before reading).
void ClearLocatedAccessories();
// scope 0: addresses 1-24 but 16 (table cleared first); -1: 1-15; -2: 17-24; any other value: that
// one address. Sends neither ":spm" nor ":epm" (the callers bracket the scan).
bool LocateAccessories(QSerialPort* port, QLabel* progress, int scope);
void ReadAccessory(QSerialPort* port, int address);
// The catalog function for an accessory (0 when none); catalogPath: the catalog database file.
int GetAccessoryFunctionID(int address, int code, int model, const QString& catalogPath);
// The catalog database file the look-ups read ("korvns.mdb" in the program folder).
QString AccessoryCatalogPath();
