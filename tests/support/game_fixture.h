// Runs small games for tests: in-process (an Engine on the headless
// platform, inspected after the run) or as the vrt program.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/engine.h"
#include "platform/os.h"
#include "platform/platform.h"

namespace vrt::test {

// A temporary game folder, removed with the object. Files are written with
// the given bytes (script text is Shift-JIS bytes; use Sj() for Japanese).
class GameDir {
 public:
  GameDir();
  ~GameDir();
  GameDir(const GameDir&) = delete;
  GameDir& operator=(const GameDir&) = delete;
  void Write(const std::string& name, const std::string& bytes);
  std::string Read(const std::string& name) const;
  bool Exists(const std::string& name) const;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// The bytes of a file (a built library to copy into a game folder).
std::string FileBytes(const std::string& path);

// Makes a game folder the working folder for the scope, as during a run:
// for calls into an engine after its run (archive paths are relative).
class InFolder {
 public:
  explicit InFolder(const std::string& path) : previous_(std::filesystem::current_path()) {
    std::filesystem::current_path(path);
  }
  ~InFolder() { std::filesystem::current_path(previous_); }
  InFolder(const InFolder&) = delete;
  InFolder& operator=(const InFolder&) = delete;

 private:
  std::filesystem::path previous_;
};

// The outcome of an in-process run.
struct GameRun {
  // The engine's private temporary folder, as the program makes one; it
  // outlives the engine and is removed with the run.
  std::unique_ptr<os::PrivateTempFolder> temp;
  std::unique_ptr<Platform> platform;
  std::unique_ptr<Engine> engine;
  int exitCode = 0;
  bool errorBox = false;
  std::string caption;  // UTF-8
  std::string text;     // UTF-8
  std::string stopReason;

  int32_t Num(int n) const { return engine->script.vars.numVars[n]; }
  // "caption|message" of the error box (its first line), or "no error".
  std::string Error() const {
    return errorBox ? caption + "|" + text.substr(0, text.find('\n')) : "no error";
  }
  std::string Str(int n) const;  // UTF-8 of string variable n
  // The names left in the temporary folder, sorted, separated by blanks.
  std::string TempFiles() const;
};

// Wraps the headless platform in one a test watches (a ForwardingPlatform).
using PlatformWrap = std::function<std::unique_ptr<Platform>(std::unique_ptr<Platform>)>;

// Runs the game in `dir` with the headless platform until it ends (end
// command, error box, input ended, time limit). `input` is the text of an
// input script (may be empty). The working folder is restored afterwards.
GameRun RunGame(const GameDir& dir, const std::string& input = "", long long maxMs = 600000,
                const PlatformWrap& wrap = {});

// A script whose definition section holds `define` and whose game starts
// with `body`.
inline std::string Game(const std::string& body, const std::string& define = "") {
  return "*define\n" + define + "game\n*start\n" + body;
}

// Convenience: a game made of one script file "0.txt" with the given text
// (UTF-8, converted to Shift-JIS).
GameRun RunScript(const std::string& scriptUtf8, const std::string& input = "",
                  long long maxMs = 600000);

// The outcome of a vrt program run: exit code (1000 + the signal when a
// signal ended it), stdout, stderr.
struct Process {
  int exitCode = -1;
  std::string out, err;
  bool timedOut = false;  // Finish's time ran out and the program was killed
  long maxRssKb = 0;      // the most memory it held at once
};

// The vrt program started in the background with arguments, so a test can
// act on it while it runs. Killed if it still runs when the object goes.
class RunningVrt {
 public:
  RunningVrt(const std::vector<std::string>& args,
             const std::map<std::string, std::string>& env = {},
             const std::string& program = VRT_BINARY);
  ~RunningVrt();
  RunningVrt(const RunningVrt&) = delete;
  RunningVrt& operator=(const RunningVrt&) = delete;

  bool Started() const { return pid_ > 0; }
  void Signal(int signal);
  // What it has written to standard error so far.
  std::string Err() const;
  // Polls `done` until it holds or timeoutMs pass; false on the time out.
  static bool WaitFor(const std::function<bool()>& done, int timeoutMs);
  // Waits for the end (timeoutMs < 0: as long as it takes; else kills it
  // after that long and sets timedOut).
  Process Finish(int timeoutMs);

 private:
  int pid_ = -1;
  std::string outPath_, errPath_, runtime_;
};

// Runs the vrt program with arguments to its end.
Process RunVrt(const std::vector<std::string>& args,
               const std::map<std::string, std::string>& env = {},
               const std::string& program = VRT_BINARY);

}  // namespace vrt::test
