// Events, waits and twips.
#pragma once

namespace events {

// Lets pending window events run once (VB's DoEvents).
void DoEvents();

// Waits the given milliseconds while window events keep being processed.
void Wait(int milliseconds);

// Twips: 15 to a pixel at 96 dpi; every position and size the program gives in twips goes through
// these, once.
constexpr int TwipsPerPixel = 15;
constexpr int TwipsToPixels(int twips) { return (twips + (twips >= 0 ? 7 : -7)) / TwipsPerPixel; }
constexpr int PixelsToTwips(int pixels) { return pixels * TwipsPerPixel; }

// Screen size in twips (Screen.Width / Screen.Height) of the primary screen.
int ScreenWidthTwips();
int ScreenHeightTwips();

}  // namespace events
