// The windows with a Cancel button (the catalogue's windows whose Form::CancelButton is one), each
// with what its Cancel leaves as it stood: the keyboard walk fails a window with a Cancel button
// and no case here, and the Cancel check (CancelTest.cpp) runs every state of each of them.
#pragma once

#include <QString>

namespace cancels {

struct CancelCase {
    const char* form;
    const char* leaves;  // what the window would change, that its Cancel leaves as it stood
    // Its push buttons the check leaves alone, by name, with why ("cmdButton_1 cmdButton_3: they go
    // to another page"): every other one is pressed as a change, and a window it opens is changed too.
    const char* keeps = nullptr;
};

// Every case, one per window.
const CancelCase* Find(const QString& form);

}  // namespace cancels
