// The child side of the round trip: writes a NEF file's info tip, as the
// registered Pixmoor.dll gives it to a new process, into a file.
#pragma once

namespace cpltest {

int WriteTip(const char* nef, const char* out);

}  // namespace cpltest
