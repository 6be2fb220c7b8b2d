// The windows with a Cancel button (the catalogue's windows whose Form::CancelButton is one), each
// with what its Cancel leaves as it stood: the keyboard walk fails a window with a Cancel button
// and no case here, and the Cancel check (CancelTest.cpp) runs every state of each of them.
#pragma once

#include <QString>

namespace cancels {

struct CancelCase {
    const char* form;
    const char* leaves;  // what the window would change, that its Cancel leaves as it stood
};

// Every case, one per window.
const CancelCase* Find(const QString& form);

}  // namespace cancels
