#pragma once

// What barscreen-cli ends with; scripts rely on these numbers (its --help and manual page).
enum ExitStatus : int {
    kExitDone = 0,
    kExitUsage = 1,  // the command line is wrong
    kExitInput = 2,  // a file or the text cannot be used: unreadable, not valid, not writable
    kExitPort = 3,   // a port would not open
    kExitScreen = 4, // the screen failed: a program (its number in the message), the parameters
};
