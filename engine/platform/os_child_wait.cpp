// Waiting for a started program's notification pipe.
#include <poll.h>

#include "platform/os.h"

namespace vrt::os {

bool ChildProcess::WaitForActivity(int timeoutMs) {
  if (readFd_ < 0) {
    poll(nullptr, 0, timeoutMs);
    return false;
  }
  pollfd watched{readFd_, POLLIN, 0};
  if (poll(&watched, 1, timeoutMs) <= 0) return false;  // time out, or a signal
  return (watched.revents & (POLLIN | POLLHUP | POLLERR)) != 0;
}

}  // namespace vrt::os
