// POSIX implementation of the operating-system services in os.h.
#include <dlfcn.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string_view>
#include <thread>

#include "platform/os.h"

extern char** environ;

namespace vrt::os {
namespace {

constexpr const char* kNotifyVariable = "VRT_NOTIFY_FD";

bool IsDirectory(const char* path) {
  struct stat info;
  return path != nullptr && path[0] != '\0' && stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}

std::string NonEmptyEnv(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

std::string RuntimeFolder() {
  if (IsDirectory(std::getenv("XDG_RUNTIME_DIR"))) return NonEmptyEnv("XDG_RUNTIME_DIR");
  if (IsDirectory(std::getenv("TMPDIR"))) return NonEmptyEnv("TMPDIR");
  return "/tmp";
}

// A lock name may come from a game ("Global\Maker" and the like); it must stay
// one file name inside the runtime folder.
std::string LockFileName(const std::string& name) {
  std::string file = name;
  for (char& c : file) {
    if (c == '/' || c == '\0') c = '_';
  }
  return file + ".lock";
}

// Strings as a null-terminated array of C strings for the exec family.
class CStringArray {
 public:
  explicit CStringArray(const std::vector<std::string>& strings) : strings_(strings) {
    for (std::string& s : strings_) pointers_.push_back(s.data());
    pointers_.push_back(nullptr);
  }
  char* const* get() { return pointers_.data(); }

 private:
  std::vector<std::string> strings_;
  std::vector<char*> pointers_;
};

std::vector<std::string> EnvironmentWith(const std::string& assignment) {
  const std::string prefix = assignment.substr(0, assignment.find('=') + 1);
  std::vector<std::string> env;
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    if (std::string_view(*entry).starts_with(prefix)) continue;
    env.emplace_back(*entry);
  }
  env.push_back(assignment);
  return env;
}

class SpawnFileActions {
 public:
  SpawnFileActions() { ok_ = posix_spawn_file_actions_init(&actions_) == 0; }
  ~SpawnFileActions() {
    if (ok_) posix_spawn_file_actions_destroy(&actions_);
  }
  SpawnFileActions(const SpawnFileActions&) = delete;
  SpawnFileActions& operator=(const SpawnFileActions&) = delete;
  bool ok() const { return ok_; }
  posix_spawn_file_actions_t* get() { return &actions_; }

 private:
  posix_spawn_file_actions_t actions_;
  bool ok_ = false;
};

// Starts a program searched in PATH, without a shell. -1 when it cannot be
// started. `keepFd` (if not -1) is passed open to the child as descriptor
// `childFd` even though it is close-on-exec in this process, so no other
// program started concurrently inherits it.
pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env, int keepFd,
            int childFd) {
  if (argv.empty() || argv[0].empty()) return -1;
  SpawnFileActions actions;
  if (!actions.ok()) return -1;
  // dup2 clears close-on-exec on the copy, in the child only.
  if (keepFd >= 0 && posix_spawn_file_actions_adddup2(actions.get(), keepFd, childFd) != 0) {
    return -1;
  }
  CStringArray args(argv);
  CStringArray envp(env);
  pid_t pid = -1;
  if (posix_spawnp(&pid, argv[0].c_str(), actions.get(), nullptr, args.get(), envp.get()) != 0) {
    return -1;
  }
  return pid;
}

std::vector<std::string> CurrentEnvironment() {
  std::vector<std::string> env;
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry)
    env.emplace_back(*entry);
  return env;
}

// Collects a started program's exit status when it ends, so it never stays a
// zombie, without making the caller wait.
void ReapInBackground(pid_t pid) {
  std::thread([pid] {
    while (waitpid(pid, nullptr, 0) == -1 && errno == EINTR) {
    }
  }).detach();
}

// A descriptor that becomes readable when the process ends (Linux 5.3 and
// later); -1 where the system has none.
int OpenPidFd(pid_t pid) {
#ifdef SYS_pidfd_open
  long fd = syscall(SYS_pidfd_open, pid, 0);
  if (fd < 0) return -1;
  fcntl(static_cast<int>(fd), F_SETFD, FD_CLOEXEC);
  return static_cast<int>(fd);
#else
  (void)pid;
  return -1;
#endif
}

// No message number is longer than this ("0x" and eight hex digits, with
// blanks and a carriage return to spare).
constexpr size_t kMaxNotificationLine = 32;

std::optional<uint32_t> ParseNotification(std::string_view line) {
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) {
    line.remove_suffix(1);
  }
  while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
  int base = 10;
  if (line.size() > 2 && line[0] == '0' && (line[1] == 'x' || line[1] == 'X')) {
    base = 16;
    line.remove_prefix(2);
  }
  if (line.empty() || line.size() > 10) return std::nullopt;
  uint64_t value = 0;
  for (char c : line) {
    int digit = -1;
    if (c >= '0' && c <= '9') digit = c - '0';
    if (base == 16 && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    if (base == 16 && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    if (digit < 0) return std::nullopt;
    value = value * base + digit;
  }
  if (value > UINT32_MAX) return std::nullopt;
  return static_cast<uint32_t>(value);
}

}  // namespace

std::unique_ptr<InstanceLock> InstanceLock::Acquire(const std::string& name) {
  const std::string path = RuntimeFolder() + "/" + LockFileName(name);
  int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    // Without a lock file the game still runs; a second instance is then not
    // detected, which is better than refusing to start at all.
    return std::unique_ptr<InstanceLock>(new InstanceLock(-1));
  }
  int result;
  do {
    result = flock(fd, LOCK_EX | LOCK_NB);
  } while (result != 0 && errno == EINTR);
  if (result != 0 && errno == EWOULDBLOCK) {
    close(fd);
    return nullptr;
  }
  // Other failures (a file system without locks) count as holding the lock.
  return std::unique_ptr<InstanceLock>(new InstanceLock(fd));
}

InstanceLock::~InstanceLock() {
  if (fd_ < 0) return;
  flock(fd_, LOCK_UN);
  close(fd_);
}

std::string CurrentDirectory() {
  std::vector<char> buffer(PATH_MAX);
  while (getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno != ERANGE || buffer.size() > (1u << 20)) return ".";
    buffer.resize(buffer.size() * 2);
  }
  return buffer.data();
}

bool ChangeDirectory(const std::string& path) {
  return !path.empty() && chdir(path.c_str()) == 0;
}

std::string TempFolder() {
  std::string folder = NonEmptyEnv("TMPDIR");
  if (folder.empty()) folder = "/tmp";
  if (char* real = realpath(folder.c_str(), nullptr)) {
    folder = real;
    std::free(real);
  } else if (folder[0] != '/') {
    folder = CurrentDirectory() + "/" + folder;
  }
  if (folder.back() != '/') folder += '/';
  return folder;
}

std::unique_ptr<PrivateTempFolder> PrivateTempFolder::Create() {
  std::string pattern = TempFolder() + "vrt-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) return nullptr;
  return std::unique_ptr<PrivateTempFolder>(new PrivateTempFolder(pattern + "/"));
}

PrivateTempFolder::~PrivateTempFolder() {
  // Links inside are removed, never followed.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

std::string ExecutableFolder() {
  std::vector<char> buffer(PATH_MAX);
  for (;;) {
    const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (length < 0) return CurrentDirectory();
    if (static_cast<size_t>(length) < buffer.size()) {
      std::string path(buffer.data(), length);
      const size_t slash = path.rfind('/');
      if (slash == std::string::npos) return CurrentDirectory();
      return slash == 0 ? "/" : path.substr(0, slash);
    }
    if (buffer.size() > (1u << 20)) return CurrentDirectory();
    buffer.resize(buffer.size() * 2);
  }
}

LocalTime NowLocal() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  if (localtime_r(&now.tv_sec, &local) == nullptr) return {1970, 1, 1, 0, 0, 0};
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
          local.tm_hour,        local.tm_min,     local.tm_sec};
}

std::optional<LocalTime> FileModifiedLocal(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return std::nullopt;
  tm local{};
  if (localtime_r(&st.st_mtime, &local) == nullptr) return std::nullopt;
  return LocalTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                   local.tm_hour,        local.tm_min,     local.tm_sec};
}

void* OpenLibrary(const std::string& path) {
  if (path.empty()) return nullptr;
  // dlopen searches the system folders for a bare name; games name libraries
  // in their own folder.
  const std::string name = path.find('/') == std::string::npos ? "./" + path : path;
  return dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
}

void* LibrarySymbol(void* library, const char* name) {
  if (library == nullptr || name == nullptr) return nullptr;
  return dlsym(library, name);
}

std::vector<std::string> SplitCommandLine(const std::string& commandLine) {
  std::vector<std::string> args;
  const size_t n = commandLine.size();
  auto isBlank = [](char c) { return c == ' ' || c == '\t'; };
  size_t i = 0;
  for (;;) {
    while (i < n && isBlank(commandLine[i])) ++i;
    if (i >= n) break;
    std::string arg;
    bool quoted = false;
    while (i < n && (quoted || !isBlank(commandLine[i]))) {
      const char c = commandLine[i];
      if (c == '\\') {
        size_t backslashes = 0;
        while (i < n && commandLine[i] == '\\') ++backslashes, ++i;
        if (i < n && commandLine[i] == '"') {
          arg.append(backslashes / 2, '\\');
          if (backslashes % 2 == 1) arg += '"', ++i;
        } else {
          arg.append(backslashes, '\\');
        }
      } else if (c == '"') {
        if (quoted && i + 1 < n && commandLine[i + 1] == '"') {
          arg += '"';
          i += 2;
        } else {
          quoted = !quoted;
          ++i;
        }
      } else {
        arg += c;
        ++i;
      }
    }
    args.push_back(std::move(arg));
  }
  return args;
}

std::unique_ptr<ChildProcess> ChildProcess::Start(const std::vector<std::string>& argv) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return nullptr;
  const int readFd = fds[0], writeFd = fds[1];
  // The child always finds the pipe at descriptor 3: shells such as dash
  // redirect only to descriptors 0 to 9.
  constexpr int kChildNotifyFd = 3;
  const auto env =
      EnvironmentWith(std::string(kNotifyVariable) + "=" + std::to_string(kChildNotifyFd));
  const pid_t pid = Spawn(argv, env, writeFd, kChildNotifyFd);
  close(writeFd);
  if (pid < 0) {
    close(readFd);
    return nullptr;
  }
  fcntl(readFd, F_SETFL, fcntl(readFd, F_GETFL) | O_NONBLOCK);
  std::unique_ptr<ChildProcess> child(new ChildProcess());
  child->pid_ = pid;
  child->readFd_ = readFd;
  child->pidFd_ = OpenPidFd(pid);
  return child;
}

ChildProcess::~ChildProcess() {
  if (readFd_ >= 0) close(readFd_);
  if (pidFd_ >= 0) close(pidFd_);
  if (!Exited()) ReapInBackground(pid_);
}

// Collects read bytes into lines and parses each line as it ends. An
// overlong line cannot be a message number: it is dropped up to its line
// feed instead of growing.
void ChildProcess::TakeBytes(const char* bytes, size_t count, std::vector<uint32_t>& numbers) {
  std::string_view rest(bytes, count);
  while (!rest.empty()) {
    const size_t lf = rest.find('\n');
    if (!dropping_) pending_.append(rest.substr(0, lf));
    if (pending_.size() > kMaxNotificationLine) {
      pending_.clear();
      dropping_ = true;
    }
    if (lf == std::string_view::npos) break;
    if (!dropping_) {
      if (auto number = ParseNotification(pending_)) numbers.push_back(*number);
    }
    pending_.clear();
    dropping_ = false;
    rest.remove_prefix(lf + 1);
  }
}

std::vector<uint32_t> ChildProcess::ReadNotifications() {
  std::vector<uint32_t> numbers;
  char buffer[512];
  size_t taken = 0;
  while (readFd_ >= 0 && taken < kMaxReadBytes) {
    const ssize_t got = read(readFd_, buffer, sizeof(buffer));
    if (got > 0) {
      TakeBytes(buffer, static_cast<size_t>(got), numbers);
      taken += static_cast<size_t>(got);
    } else if (got < 0 && errno == EINTR) {
      continue;
    } else {
      if (got == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) {
        // Every writer has closed the pipe: a last line may lack its line
        // feed.
        close(readFd_);
        readFd_ = -1;
        TakeBytes("\n", 1, numbers);
      }
      break;
    }
  }
  return numbers;
}

bool ChildProcess::Exited() {
  if (exited_ || pid_ < 0) return true;
  pid_t result;
  do {
    result = waitpid(pid_, nullptr, WNOHANG);
  } while (result < 0 && errno == EINTR);
  // ECHILD: already collected elsewhere, so it has ended too.
  exited_ = result == pid_ || (result < 0 && errno == ECHILD);
  return exited_;
}

bool OpenWithDefaultProgram(const std::string& target) {
  const pid_t pid = Spawn({"xdg-open", target}, CurrentEnvironment(), -1, -1);
  if (pid < 0) return false;
  ReapInBackground(pid);
  return true;
}

}  // namespace vrt::os
