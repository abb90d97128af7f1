// SIGINT and SIGTERM end the engine as a confirmed close does. The handlers
// only note the signal; the platform turns it into a PlatformStop at its
// next call that can wait or loop, so the host still runs the window's
// destruction and writes --state-on-exit.
#pragma once

namespace vrt {

// Installs the handlers while any instance lives (the previous dispositions
// come back with the last one). A signal noted stays noted until the
// handlers are installed anew.
class StopSignals {
 public:
  StopSignals();
  ~StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  // The signal that arrived (SIGINT or SIGTERM), 0 while none did.
  static int Pending();
  // Readable once a signal arrived, so a wait on descriptors ends with it.
  static int WakeFd();
  // "SIGINT" or "SIGTERM".
  static const char* Name(int signal);
};

}  // namespace vrt
