#pragma once

#include "data/QsdFile.h"

class ProgramSlots;
class QIODevice;

// A data file read into the list, as Open reads one. The file is read aside first, so that on
// any failure `programs` and `header` are as they were. Then slots 0-221 hold the file's
// records, slot 223 its power-on record with m_bPowerOn set to the header's flag (kept whole),
// nothing is unsaved, and the rows are rebuilt from slot 0; the clipboard slot is untouched.
namespace qsd {

Result ReadList(const char* path, Header& header, ProgramSlots& programs);
Result ReadList(QIODevice& in, Header& header, ProgramSlots& programs);

} // namespace qsd
