#include "platform/stop_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace vrt {
namespace {

volatile std::sig_atomic_t gPending = 0;
// The self-pipe the handler writes to; made once and kept for the process.
int gWakeFds[2] = {-1, -1};
int gUsers = 0;
struct sigaction gOldInt, gOldTerm;

extern "C" void NoteStopSignal(int signal) {
  const int savedErrno = errno;
  gPending = signal;
  const char byte = 1;
  if (gWakeFds[1] >= 0) {
    ssize_t ignored = write(gWakeFds[1], &byte, 1);
    (void)ignored;
  }
  errno = savedErrno;
}

void DrainWakePipe() {
  char buffer[64];
  while (gWakeFds[0] >= 0 && read(gWakeFds[0], buffer, sizeof buffer) > 0) {
  }
}

}  // namespace

StopSignals::StopSignals() {
  if (gUsers++ > 0) return;
  if (gWakeFds[0] < 0 && pipe2(gWakeFds, O_CLOEXEC | O_NONBLOCK) != 0) {
    gWakeFds[0] = gWakeFds[1] = -1;
  }
  DrainWakePipe();
  gPending = 0;
  struct sigaction action {};
  action.sa_handler = NoteStopSignal;
  sigemptyset(&action.sa_mask);
  // Interrupted system calls are restarted: every wait of the platform
  // watches the wake pipe or looks at Pending() within a short time anyway.
  action.sa_flags = SA_RESTART;
  sigaction(SIGINT, &action, &gOldInt);
  sigaction(SIGTERM, &action, &gOldTerm);
}

StopSignals::~StopSignals() {
  if (--gUsers > 0) return;
  sigaction(SIGINT, &gOldInt, nullptr);
  sigaction(SIGTERM, &gOldTerm, nullptr);
}

int StopSignals::Pending() {
  return gPending;
}

int StopSignals::WakeFd() {
  return gWakeFds[0];
}

const char* StopSignals::Name(int signal) {
  return signal == SIGINT ? "SIGINT" : "SIGTERM";
}

}  // namespace vrt
