/*
 * Runs games for tests in two ways. RunGame builds a headless platform, which a test may wrap, and
 * switches the working folder to a GameDir. It then constructs an Engine on that platform and runs
 * it until one of three exceptions ends it, turning each into fields of a GameRun. RunningVrt
 * instead spawns the program as a child with its stdout and stderr sent to temporary files, its
 * own runtime folder and a merged environment. Finish reaps the child and reads the files, and the
 * destructor kills and removes whatever is left.
 */
#include "support/game_fixture.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <utility>

#include "core/errors.h"
#include "host/host.h"
#include "platform/encoding.h"
#include "platform/input_script.h"

// The current environment, read when building the child's environment.
extern char** environ;

namespace vrt::test {
namespace fs = std::filesystem;

GameDir::GameDir() {
  std::string templ = (fs::temp_directory_path() / "vrt-game-XXXXXX").string();
  // mkdtemp fills in the XXXXXX in place; when it fails, the path stays empty.
  path_ = mkdtemp(templ.data()) ? templ : "";
}

GameDir::~GameDir() {
  std::error_code ec;
  fs::remove_all(path_, ec);
}

void GameDir::Write(const std::string& name, const std::string& bytes) {
  fs::path p = fs::path(path_) / name;
  // Creates any folders named in `name`, so a name like "sub/a.txt" works.
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << bytes;
}

std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string GameDir::Read(const std::string& name) const {
  std::ifstream in(fs::path(path_) / name, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

bool GameDir::Exists(const std::string& name) const { return fs::exists(fs::path(path_) / name); }

std::string GameRun::Str(int n) const { return SjisToUtf8(engine->script.vars.strVars[n], BadBytes::Escape); }

std::string GameRun::TempFiles() const {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(temp->path()))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  std::string joined;
  // Joins with single blanks and no trailing one; for example, names b and a give "a b".
  for (const std::string& n : names) joined += (joined.empty() ? "" : " ") + n;
  return joined;
}

GameRun RunGame(const GameDir& dir, const std::string& input, long long maxMs,
                const PlatformWrap& wrap) {
  GameRun r;
  std::string inputPath;
  if (!input.empty()) {
    inputPath = dir.path() + "/.input.txt";
    std::ofstream(inputPath, std::ios::binary) << input;
  }
  PlatformOptions opt;
  opt.inputFile = inputPath;
  opt.shotsDir = dir.path();
  opt.maxMs = maxMs;
  r.platform = MakeHeadlessPlatform(opt);
  // The platform is wrapped before the Engine is built, so the engine and every later call go
  // through the test's platform.
  if (wrap) r.platform = wrap(std::move(r.platform));
  fs::path previous = fs::current_path();
  // The working folder changes before the engine exists, so relative archive and script paths
  // resolve inside the game folder.
  fs::current_path(dir.path());
  r.temp = os::PrivateTempFolder::Create();
  r.engine = std::make_unique<Engine>(*r.platform);
  if (r.temp) r.engine->host.tempFolder = r.temp->path();
  // `state` events write the dump, as in the program.
  r.platform->SetStateProvider([&e = *r.engine] { return StateDump(e); });
  try {
    CreateMainWindow(*r.engine);
    RunEngine(*r.engine);
  } catch (const ScriptError& err) {
    r.errorBox = true;
    r.caption = SjisToUtf8(err.caption, BadBytes::Escape);
    r.text = SjisToUtf8(err.text, BadBytes::Escape);
  } catch (const EngineExit& end) {
    r.exitCode = end.exitCode;
  } catch (const PlatformStop& stop) {
    r.exitCode = stop.exitCode;
    r.stopReason = stop.reason;
  }
  fs::current_path(previous);
  return r;
}

GameRun RunScript(const std::string& scriptUtf8, const std::string& input, long long maxMs) {
  GameDir dir;
  dir.Write("0.txt", Utf8ToSjis(scriptUtf8));
  return RunGame(dir, input, maxMs);
}

namespace {

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

}  // namespace

RunningVrt::RunningVrt(const std::vector<std::string>& args,
                       const std::map<std::string, std::string>& env, const std::string& program) {
  outPath_ = (fs::temp_directory_path() / "vrt-out-XXXXXX").string();
  errPath_ = (fs::temp_directory_path() / "vrt-err-XXXXXX").string();
  int outFd = mkstemp(outPath_.data()), errFd = mkstemp(errPath_.data());
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child's stdout and stderr go to the temporary files, and stdin is /dev/null, so the child
  // never waits on the terminal.
  posix_spawn_file_actions_adddup2(&actions, outFd, 1);
  posix_spawn_file_actions_adddup2(&actions, errFd, 2);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);

  // argStore owns the strings that argv points into and must live until posix_spawn returns;
  // argv[0] is the program path.
  std::vector<std::string> argStore = {program};
  argStore.insert(argStore.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : argStore) argv.push_back(a.data());
  argv.push_back(nullptr);

  std::map<std::string, std::string> merged;
  for (char** e = environ; *e; ++e) {
    std::string kv = *e;
    auto eq = kv.find('=');
    // Entries without '=' are skipped.
    if (eq != std::string::npos) merged[kv.substr(0, eq)] = kv.substr(eq + 1);
  }
  // Each run gets its own runtime folder, so the single-instance lock of one
  // test does not stop another running in parallel.
  runtime_ = (fs::temp_directory_path() / "vrt-run-XXXXXX").string();
  if (mkdtemp(runtime_.data())) merged["XDG_RUNTIME_DIR"] = runtime_;
  // These are applied last, so a test's own values override both the inherited ones and the
  // runtime folder.
  for (auto& [k, v] : env) merged[k] = v;
  std::vector<std::string> envStore;
  for (auto& [k, v] : merged) envStore.push_back(k + "=" + v);
  std::vector<char*> envp;
  for (auto& kv : envStore) envp.push_back(kv.data());
  envp.push_back(nullptr);

  // The child starts with the signals this process blocks or ignores (a
  // test runner may ignore SIGINT): give it the default dispositions.
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t none, stopping;
  sigemptyset(&none);
  sigemptyset(&stopping);
  sigaddset(&stopping, SIGINT);
  sigaddset(&stopping, SIGTERM);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &stopping);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  // On failure pid_ stays -1, so Started() is false and Finish returns a default Process with
  // exitCode -1.
  if (posix_spawn(&pid_, program.c_str(), &actions, &attr, argv.data(), envp.data()) != 0)
    pid_ = -1;
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
  // The parent's descriptors are no longer needed; the files remain by path, so Err() can read
  // what the child has written so far.
  close(outFd);
  close(errFd);
}

RunningVrt::~RunningVrt() {
  if (pid_ > 0) {
    // A child that is still running means Finish was never called; it is killed and reaped so no
    // zombie remains.
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  fs::remove(outPath_);
  fs::remove(errPath_);
  std::error_code ec;
  fs::remove_all(runtime_, ec);
}

void RunningVrt::Signal(int signal) {
  if (pid_ > 0) kill(pid_, signal);
}

std::string RunningVrt::Err() const {
  return Slurp(errPath_);
}

bool RunningVrt::WaitFor(const std::function<bool()>& done, int timeoutMs) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    usleep(10'000);
  }
  return true;
}

Process RunningVrt::Finish(int timeoutMs) {
  Process p;
  if (pid_ <= 0) return p;
  int status = 0;
  rusage usage{};
  // wait4 also fills in the child's resource usage, which supplies maxRssKb.
  auto ended = [&](int options) { return wait4(pid_, &status, options, &usage) == pid_; };
  // With no time limit, the wait blocks inside the first check, so INT_MAX never matters; with a
  // limit, it polls with WNOHANG every 10 ms.
  if (!WaitFor([&] { return ended(timeoutMs < 0 ? 0 : WNOHANG); },
               timeoutMs < 0 ? INT_MAX : timeoutMs)) {
    // After the kill, a blocking wait reaps the child, so status then reports SIGKILL.
    kill(pid_, SIGKILL);
    ended(0);
    p.timedOut = true;
  }
  p.maxRssKb = usage.ru_maxrss;
  pid_ = -1;
  // The exit status is read as signed, so 255 becomes -1; a child ended by SIGKILL (9) gives 1009.
  if (WIFEXITED(status)) p.exitCode = static_cast<int8_t>(WEXITSTATUS(status));
  else p.exitCode = 1000 + WTERMSIG(status);
  p.out = Slurp(outPath_);
  p.err = Slurp(errPath_);
  return p;
}

Process RunVrt(const std::vector<std::string>& args, const std::map<std::string, std::string>& env,
               const std::string& program) {
  // The temporary RunningVrt waits without a limit and is destroyed after Finish, removing its
  // files.
  return RunningVrt(args, env, program).Finish(-1);
}

}  // namespace vrt::test
