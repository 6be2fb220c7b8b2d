// The main window's link commands: edit and monitor mode, the port items, Establish Communications,
// Transfer Data, Decompile, and the device clock in the status bar. The main window routes its menu
// items and its clock timer here; these reach its items and panels by name.
#pragma once

#include <QDate>
#include <QString>

// Set before the transfer-options dialog is shown; the dialog clears it when the user cancels, and
// the transfer window is shown only while it stays set.
extern int gTransferProceed;
// Cleared before the read-back window is shown, so that it runs once in that showing.
extern int gReadBackStarted;

// Check marks and captions of the port items from the settings.
void SetPsComTelnetCaption();

void fMonitorMode_Click(int index);
void psCOM_Click(int index);
void psOtherCom_Click();
void psTelnet_Click();
void pEstablish_Click();
void pTransfer_Click();
void pDecompile_Click();
// The clock poll: reads the device clock in monitor mode and shows it.
void timerTime_Timer();
// Shows the time and date of a ":RT" reply in pnlTime and pnlDate; a blank reply changes nothing.
void UpdateStatusClock(const QString& reply);

// The texts of the clock panels for a reply, in the current locale (exposed for tests): false when
// the reply carries no clock. Sets gDeviceClockUnset when the year looks like a clock never set.
bool StatusClockTexts(const QString& reply, QString& timeText, QString& dateText);
// The date as the status bar shows the device's clock (the locale's long date, weekday included).
QString StatusDateText(const QDate& date);
// Shows the connected device's model in pnlModel ("QTV-KPX", "QTV-ORB", "QTV-RS232"; blank when no
// device was identified).
void ShowDeviceModel();
