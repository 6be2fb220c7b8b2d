// Every test program leaves the temporary folder as it found it. The program, and every process it
// starts, takes its temporary files in a folder of the program's own (TMPDIR), made fresh inside the
// one it was given: when the program ends, whatever is left there is named on standard error and
// fails the program (exit code 1), and the folder goes. Run by CTest (one test per process), a
// leftover fails the test that left it; run whole, the program.
#pragma once

#include <string>
#include <vector>

namespace leftovers {

// Makes the program's own folder and points TMPDIR at it; the check runs as the program ends, after
// what the tests made in it was destroyed (the test main calls it before the first test).
void WatchTemporaryFolder();
// Removes the program's own folders (its temporary folder, its configuration folder, and its
// runtime folder where it had none): the watchdog takes them with it when it cuts.
void RemoveFolders();
// Everything that stands in `folder`, each as a path from it, the bytes of a name that are no
// printable ASCII written as \xNN, in order; a folder that could not be read whole says so.
std::vector<std::string> Contents(const std::string& folder);

}  // namespace leftovers
