// The windows with a Cancel button (the catalogue's windows whose Form::CancelButton is one), and the
// windows that hold a setting, each with what its Cancel leaves as it stood: the keyboard walk fails
// a window with a Cancel button and no case here, the walks that change controls (the checkable
// controls' table, the number boxes' check, the Cancel check) fail a window that changes a setting
// in use and names none here, and the Cancel check (CancelTest.cpp) runs every state of each of
// them; a window that holds a setting each way a user changes it, and again through its Done and a
// restart of the program.
#pragma once

#include <QString>

namespace cancels {

struct CancelCase {
    const char* form;
    const char* leaves;  // what the window would change, that its Cancel leaves as it stood
    // Its push buttons the check leaves alone, by name, with why ("cmdButton_1 cmdButton_3: they go
    // to another page"): every other one is pressed as a change, and a window it opens is changed too.
    const char* keeps = nullptr;
    // The settings the window holds (what the settings file keeps of it once the user accepts), in
    // words; nullptr for a window that holds none.
    const char* settings = nullptr;
    // A window without a Cancel button of its own: the window whose Cancel takes its changes back
    // (the one it was opened from), or "" where its close box does.
    const char* cancelledBy = nullptr;
    // Its controls whose setting lasts for the run only (no restart keeps it), by name, with why
    // ("chkLog: the communication log is for the run only").
    const char* forgets = nullptr;
};

// Every case, one per window.
const CancelCase* Find(const QString& form);

}  // namespace cancels
