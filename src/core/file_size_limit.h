#pragma once

namespace threadminder {

// Ignores SIGXFSZ, so a write beyond the file-size limit fails with EFBIG like a write to a
// full disk and goes the same way (cut back, error dialog) instead of killing the program.
void TreatFileSizeLimitAsWriteError();

}  // namespace threadminder
