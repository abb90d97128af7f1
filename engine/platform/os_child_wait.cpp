// Waiting on descriptors: a started program's notification pipe and exit,
// and the wake-up pipes that end such a wait from elsewhere.
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/os.h"

namespace vrt::os {

bool WaitReadable(std::span<const int> fds, int timeoutMs) {
  std::vector<pollfd> watched;
  for (int fd : fds) {
    if (fd >= 0) watched.push_back(pollfd{fd, POLLIN, 0});
  }
  // With nothing to watch poll just sleeps the time.
  int ready = poll(watched.data(), watched.size(), timeoutMs);
  return ready > 0;
}

WakePipe::WakePipe() {
  if (pipe2(fds_, O_CLOEXEC | O_NONBLOCK) != 0) fds_[0] = fds_[1] = -1;
}

WakePipe::~WakePipe() {
  for (int fd : fds_) {
    if (fd >= 0) close(fd);
  }
}

void WakePipe::Wake() {
  if (fds_[1] < 0) return;
  const char byte = 1;
  // A full pipe is already readable: nothing is lost when the write fails.
  while (write(fds_[1], &byte, 1) < 0 && errno == EINTR) {
  }
}

}  // namespace vrt::os
