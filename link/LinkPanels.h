// The main window's link panels (pnlStatus, pnlModel, pnlTime, pnlDate) and its clock timer, reached
// by name so that the link needs no main-window class. Every function does nothing while the main
// window is not loaded.
#pragma once

#include <QString>

class QLabel;
class QTimer;

QLabel* LinkPanel(const char* name);
QTimer* ClockTimer();

// Sets a panel's text and repaints it at once (the next exchange may hold the thread). The panels
// beside the message (pnlModel, pnlTime, pnlDate) grow to the longest text they are given.
void SetPanelText(const char* name, const QString& text);
QString PanelText(const char* name);
void ShowPanel(const char* name);

// A panel used as a progress bar: its flood (type 1 fills from the left, 0 none) and percentage.
void SetFlood(QLabel* panel, int floodType, double percent);
double FloodPercent(const QLabel* panel);
int FloodType(const QLabel* panel);
void SetPanelFlood(const char* name, int floodType, double percent);

// Lays the status bar out for the link's panels (the main window places the panels shown now; a
// panel's text or showing it lays the bar out again).
void LayoutLinkPanels();

// Stops the clock timer and starts it again with a 1000 ms interval (a first tick in a second).
void RestartClockTimer();
