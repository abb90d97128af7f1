// Operating-system services that do not depend on the window system:
// single-instance lock, folders, local time, shared libraries, processes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vrt::os {

// An advisory lock on "<runtime folder>/<name>.lock" ($XDG_RUNTIME_DIR, else
// $TMPDIR, else /tmp). Held while the object lives.
class InstanceLock {
 public:
  // Returns null when another process holds the lock.
  static std::unique_ptr<InstanceLock> Acquire(const std::string& name);
  ~InstanceLock();
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

 private:
  explicit InstanceLock(int fd) : fd_(fd) {}
  int fd_;
};

// $TMPDIR or /tmp, absolute, with a trailing '/'.
std::string TempFolder();
// The folder holding the running executable (no trailing separator).
std::string ExecutableFolder();
bool ChangeDirectory(const std::string& path);
std::string CurrentDirectory();

struct LocalTime {
  int year, month, day, hour, minute, second;
};
LocalTime NowLocal();

// Shared libraries (dlopen). Handles are never closed: libraries stay loaded
// until the process ends.
void* OpenLibrary(const std::string& path);
void* LibrarySymbol(void* library, const char* name);

// Splits a command line by the Windows rules: blanks separate arguments;
// double quotes group; 2n backslashes before a quote give n backslashes and the
// quote toggles grouping, 2n+1 give n backslashes and a literal quote;
// backslashes elsewhere are literal; "" inside a quoted group is a literal
// quote.
std::vector<std::string> SplitCommandLine(const std::string& commandLine);

// A started program. Its notification pipe's write end is the child's
// descriptor 3, named in the environment variable VRT_NOTIFY_FD (so that a
// shell script can write `echo 1034 >&$VRT_NOTIFY_FD`); the child writes
// message numbers
// (decimal, one per line, e.g. "1034\n" for 0x040A) to report back.
class ChildProcess {
 public:
  // Starts argv[0] (searched in PATH when it has no '/') without a shell.
  // Returns null when the program cannot be started.
  static std::unique_ptr<ChildProcess> Start(const std::vector<std::string>& argv);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // Message numbers the child has written since the last call (non-blocking).
  std::vector<uint32_t> ReadNotifications();
  // True once the child has exited (reaps it).
  bool Exited();
  // Waits up to timeoutMs of real time for the notification pipe: true when
  // data can be read or every writer has closed it. Once the pipe is closed
  // it just waits the time and returns false.
  bool WaitForActivity(int timeoutMs);

 private:
  ChildProcess() = default;
  int pid_ = -1;
  int readFd_ = -1;
  std::string pending_;
  bool exited_ = false;
};

// Opens a file or address with the desktop's associated program (xdg-open),
// without a shell and without waiting. False when it cannot be started.
bool OpenWithDefaultProgram(const std::string& target);

}  // namespace vrt::os
