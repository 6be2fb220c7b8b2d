// Link state and reply time-outs shared between the device link and the rest of the program.
#pragma once

#include <QString>

class QSerialPort;

// Reply time-outs in seconds, each CommunicationDelay plus a fixed amount (see ComputeLinkTimeouts).
extern float gPanelLinkTimeout;       // ":scl"
extern float gPanelReadTimeout;       // "pdp" panel reads (function 32), dimmer reads during read-back
extern float gPanelDimmerTimeout;     // "pdp" dimmer reads of the online power-panel view
extern float gAccessoryRetryTimeout;  // repeated ":rru" / ":rrs"
extern float gProgramUnitTimeout;     // unit programming commands of a transfer

// Recomputes the five reply time-outs from CommunicationDelay, in this order.
void ComputeLinkTimeouts();

// Link flags (16-bit VB flags: -1/0 or 1/0, tested for non-zero).
extern int gLinkConnected;
extern int gLinkDropped;
extern int gLinkBusy;
extern int gTerminalOpen;
extern int gDeviceKind;        // 0 none, 1 interface device, 2 time-clock device, 3 other RS-232, -1 unknown
extern int gDeviceClockUnset;
extern int gCommLogEnabled;    // the communication log is written only while this is 1

// The serial device behind a COM port number. The section [Ports] of the settings file may map
// "COM<n>" to a device path; without an entry COM n is /dev/ttyS<n-1>.
QString ComPortDeviceName(int comPort);

// Closes the link of the configured kind (serial port or telnet socket of the main window).
void CloseComm(QSerialPort* port);
