#pragma once

// The look of every window of the program, set once on the application before any window is
// built: the dialog font ("宋体" 9 point) for all widgets, message boxes and file dialogs
// included, as on a Chinese Windows, and drop lists that open below their box with the
// template's number of entries, as Windows lists do, instead of the style's list centred on
// the current entry. Group box frames and scroll bar grooves look as Fusion's, drawn without
// loading every image plugin and without handing their long fills to Qt's thread pool in the
// window's first paint.
void UseProgramLook();
