#include "app/BarScreenDlg.h"

// The sending step of the tick. Runs are started by the send commands, which come with the
// sending engine; until then no run exists and the step has nothing to send.
void CBarScreenDlg::SendingStep() {}
