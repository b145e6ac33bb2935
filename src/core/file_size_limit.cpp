/*
 * Sets SIGXFSZ to SIG_IGN through sigaction with an empty mask and discards the previous action.
 */
#include "core/file_size_limit.h"

#include <signal.h>

namespace threadminder {

void TreatFileSizeLimitAsWriteError() {
  struct sigaction action {};
  action.sa_handler = SIG_IGN;
  sigemptyset(&action.sa_mask);
  sigaction(SIGXFSZ, &action, nullptr);
}

}  // namespace threadminder
