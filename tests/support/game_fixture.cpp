#include "support/game_fixture.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/errors.h"
#include "host/host.h"
#include "platform/encoding.h"
#include "platform/input_script.h"

extern char** environ;

namespace vrt::test {
namespace fs = std::filesystem;

GameDir::GameDir() {
  std::string templ = (fs::temp_directory_path() / "vrt-game-XXXXXX").string();
  path_ = mkdtemp(templ.data()) ? templ : "";
}

GameDir::~GameDir() {
  std::error_code ec;
  fs::remove_all(path_, ec);
}

void GameDir::Write(const std::string& name, const std::string& bytes) {
  fs::path p = fs::path(path_) / name;
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << bytes;
}

std::string GameDir::Read(const std::string& name) const {
  std::ifstream in(fs::path(path_) / name, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

bool GameDir::Exists(const std::string& name) const { return fs::exists(fs::path(path_) / name); }

std::string GameRun::Str(int n) const { return SjisToUtf8(engine->script.vars.strVars[n], BadBytes::Escape); }

GameRun RunGame(const GameDir& dir, const std::string& input, long long maxMs) {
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
  fs::path previous = fs::current_path();
  fs::current_path(dir.path());
  r.engine = std::make_unique<Engine>(*r.platform);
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

Process RunVrt(const std::vector<std::string>& args, const std::map<std::string, std::string>& env,
               const std::string& program) {
  Process p;
  std::string outPath = (fs::temp_directory_path() / "vrt-out-XXXXXX").string();
  std::string errPath = (fs::temp_directory_path() / "vrt-err-XXXXXX").string();
  int outFd = mkstemp(outPath.data()), errFd = mkstemp(errPath.data());
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, outFd, 1);
  posix_spawn_file_actions_adddup2(&actions, errFd, 2);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);

  std::vector<std::string> argStore = {program};
  argStore.insert(argStore.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : argStore) argv.push_back(a.data());
  argv.push_back(nullptr);

  std::map<std::string, std::string> merged;
  for (char** e = environ; *e; ++e) {
    std::string kv = *e;
    auto eq = kv.find('=');
    if (eq != std::string::npos) merged[kv.substr(0, eq)] = kv.substr(eq + 1);
  }
  // Each run gets its own runtime folder, so the single-instance lock of one
  // test does not stop another running in parallel.
  std::string runtime = (fs::temp_directory_path() / "vrt-run-XXXXXX").string();
  if (mkdtemp(runtime.data())) merged["XDG_RUNTIME_DIR"] = runtime;
  for (auto& [k, v] : env) merged[k] = v;
  std::vector<std::string> envStore;
  for (auto& [k, v] : merged) envStore.push_back(k + "=" + v);
  std::vector<char*> envp;
  for (auto& kv : envStore) envp.push_back(kv.data());
  envp.push_back(nullptr);

  pid_t pid = 0;
  if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data()) == 0) {
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFEXITED(status)) p.exitCode = static_cast<int8_t>(WEXITSTATUS(status));
    else p.exitCode = 1000 + WTERMSIG(status);
  }
  posix_spawn_file_actions_destroy(&actions);
  close(outFd);
  close(errFd);
  auto slurp = [](const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  };
  p.out = slurp(outPath);
  p.err = slurp(errPath);
  fs::remove(outPath);
  fs::remove(errPath);
  std::error_code ec;
  fs::remove_all(runtime, ec);
  return p;
}

}  // namespace vrt::test
