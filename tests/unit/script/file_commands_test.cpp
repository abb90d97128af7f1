// File and CSV commands, run as small games in-process.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/encoding.h"
#include "script/script_files.h"
#include "support/game_fixture.h"

namespace vrt::test {
namespace {

// A game folder holding the given files and the script (UTF-8, stored as
// Shift-JIS).
GameRun RunIn(GameDir& dir, const std::string& scriptUtf8, const std::string& input = "") {
  // The script is saved as 0.txt in Shift-JIS, replacing any earlier one, so several runs can
  // share one folder and the files written before.
  dir.Write("0.txt", Utf8ToSjis(scriptUtf8));
  return RunGame(dir, input);
}

// The names in the game folder, sorted, separated by blanks.
std::string FolderNames(const GameDir& dir) {
  // Entries come from the top level of the folder only.
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
    names.push_back(entry.path().filename().string());
  // Sorting makes the string independent of the order the directory lists its entries.
  std::sort(names.begin(), names.end());
  std::string joined;
  // A blank goes between names but not before the first, so a folder holding only a and b gives "a
  // b".
  for (const std::string& n : names) joined += (joined.empty() ? "" : " ") + n;
  return joined;
}

// XORs every byte with kDatKey; applying it twice gives the input back. Tests use it to build the
// bytes the scrambled CSV modes must leave on disk.
std::string Scrambled(std::string bytes) {
  for (char& c : bytes) c = static_cast<char>(static_cast<unsigned char>(c) ^ kDatKey);
  return bytes;
}

// ---------------------------------------------------------------- CSV

TEST(CsvWrite, SeparatesLinesWithCrLfAndEndsWithoutLineBreak) {
  GameDir dir;
  // %0 is 0, so %0 + 3 writes 3. The empty string gives an empty last field, hence the trailing
  // comma in the first record. Sj gives the Shift-JIS bytes the file must hold, and csvclose
  // clears csvName.
  auto run = RunIn(dir, Game("csvopen \"out.csv\", \"w\"\n"
                             "csvwrite 12, \"表示\", -5, %0 + 3, \"\"\n"
                             "csvwrite \"a\" + \"b\"\n"
                             "csvwrite 0\n"
                             "csvclose\nend\n"));
  ASSERT_EQ(run.Error(), "no error");
  EXPECT_EQ(dir.Read("out.csv"), "12," + Sj("表示") + ",-5,3,\r\nab\r\n0");
  EXPECT_TRUE(run.engine->script.csv.csvName.empty());
}

TEST(CsvWrite, AliasesAreLookedUpAsStringsFirst) {
  GameDir dir;
  // both is defined as a string alias and as a numeric alias, and the string one is written.
  // onlynum has only a numeric alias and gives 7.
  auto run = RunIn(dir, Game("csvopen \"out.csv\", \"w\"\ncsvwrite both, onlynum\ncsvclose\nend\n",
                             "stralias both, \"text\"\nnumalias both, 1\nnumalias onlynum, 7\n"));
  ASSERT_EQ(run.Error(), "no error");
  EXPECT_EQ(dir.Read("out.csv"), "text,7");
}

TEST(CsvRead, SplitsFieldsAndReadsNumbersLikeAtoi) {
  GameDir dir;
  // First record: "名前", an empty field, and "\t1 2 3\r", which reads as the number 123. Second
  // record: " -3\t" gives -3, " a b " is kept as text, and "9x9\r" stops at the x to give 9.
  dir.Write("in.csv", Sj("名前") + ",,\t1 2 3\r\n -3\t, a b ,9x9\r\n");
  auto run = RunIn(dir, Game("csvopen \"in.csv\", \"r\"\n"
                             "csvread $0, $1, %0\n"
                             "csvread %1, $2, %2\n"
                             "csveof %3\ncsvclose\nend\n"));
  ASSERT_EQ(run.Error(), "no error");
  EXPECT_EQ(run.Str(0), "名前");
  EXPECT_EQ(run.Str(1), "");
  EXPECT_EQ(run.Num(0), 123);  // tabs, spaces and CR dropped
  EXPECT_EQ(run.Num(1), -3);
  EXPECT_EQ(run.Str(2), " a b ");  // text fields keep their blanks
  EXPECT_EQ(run.Num(2), 9);        // read like atoi; the CR is dropped
  EXPECT_EQ(run.Num(3), 0);        // the last read stopped at the LF
}

// csveof behaves as feof: it turns 1 only after a read has tried to go past
// the last byte, so a file with a final LF yields one extra, empty read.
TEST(CsvEof, TurnsOnOnlyAfterAReadPassedTheEnd) {
  struct Case {
    const char* name;
    std::string content;
    // Index 0 is csveof before any read; indexes 1 to 3 follow the three reads.
    std::vector<int> eofs;  // before any read, then after each of three reads
    std::vector<std::string> fields;
  };
  // "final LF": the third read meets the end and gives "" with csveof 1. "no final LF": the second
  // read ends at the last byte, so csveof is already 1 after it. "empty file": the first read
  // passes the end.
  const Case cases[] = {
      {"final LF", "a\nb\n", {0, 0, 0, 1}, {"a", "b", ""}},
      {"no final LF", "a\nb", {0, 0, 1, 1}, {"a", "b", ""}},
      {"CR LF lines", "a\r\nb\r\n", {0, 0, 0, 1}, {"a", "b", ""}},
      {"empty file", "", {0, 1, 1, 1}, {"", "", ""}},
  };
  for (const Case& c : cases) {
    GameDir dir;
    dir.Write("in.csv", c.content);
    // One script per case. csveof goes to %0 to %3 and the three fields to $0 to $2.
    auto run = RunIn(dir, Game("csvopen \"in.csv\", \"r\"\ncsveof %0\n"
                               "csvread $0 : csveof %1\n"
                               "csvread $1 : csveof %2\n"
                               "csvread $2 : csveof %3\n"
                               "csvclose\nend\n"));
    ASSERT_EQ(run.Error(), "no error") << c.name;
    for (int i = 0; i < 4; ++i) EXPECT_EQ(run.Num(i), c.eofs[i]) << c.name << " csveof " << i;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(run.Str(i), c.fields[i]) << c.name << " field " << i;
  }
}

TEST(CsvEof, IsOnWithoutAFileToRead) {
  GameDir dir;
  // csveof reads 1 both with no CSV file open and with one open for writing.
  auto run = RunIn(dir, Game("csveof %0\n"
                             "csvopen \"out.csv\", \"w\" : csveof %1 : csvclose\nend\n"));
  ASSERT_EQ(run.Error(), "no error");
  EXPECT_EQ(run.Num(0), 1);
  EXPECT_EQ(run.Num(1), 1);
}

TEST(CsvScrambled, WritesWithTheKeyAndReadsBack) {
  GameDir dir;
  // "wc" writes scrambled and "rc" reads scrambled. A mode that is neither keeps the previous one,
  // so "?" still reads scrambled and gives back "名". The final plain "r" read finds no comma or
  // line break in the scrambled bytes.
  auto run =
      RunIn(dir, Game("csvopen \"s.csv\", \"wc\"\ncsvwrite \"名\", 42\ncsvwrite 7\ncsvclose\n"
                      "csvopen \"s.csv\", \"rc\"\ncsvread $0, %0, %1\ncsvclose\n"
                      // Another mode keeps the last one: scrambled reading.
                      "csvopen \"s.csv\", \"?\"\ncsvread $1\ncsvclose\n"
                      "csvopen \"s.csv\", \"r\"\ncsvread $2\ncsvclose\nend\n"));
  ASSERT_EQ(run.Error(), "no error");
  EXPECT_EQ(dir.Read("s.csv"), Scrambled(Sj("名") + ",42\r\n7"));
  EXPECT_EQ(run.Str(0), "名");
  EXPECT_EQ(run.Num(0), 42);
  EXPECT_EQ(run.Num(1), 7);
  EXPECT_EQ(run.Str(1), "名");
  // Read plainly, the scrambled bytes hold no delimiter: the whole file.
  EXPECT_EQ(run.engine->script.vars.strVars[2], dir.Read("s.csv"));
}

TEST(CsvOpen, FindsTheFileWhateverTheLetterCase) {
  GameDir dir;
  dir.Write("data/List.CSV", "x");
  // The backslash path and its other letter case still find data/List.CSV.
  auto run = RunIn(dir, Game("csvopen \"DATA\\list.csv\", \"r\"\ncsvread $0\ncsvclose\nend\n"));
  ASSERT_EQ(run.Error(), "no error");
  EXPECT_EQ(run.Str(0), "x");
}

TEST(CsvErrors, ReportTheirMessages) {
  struct Case {
    std::string body;
    const char* error;
  };
  // 8191 bytes is one more than the longest field accepted (see the next test), so both the text
  // read and the numeric read of it fail.
  const std::string longField(8191, 'x');
  const Case cases[] = {
      {"csvopen \"in.csv\", \"r\"\ncsvopen \"in.csv\", \"r\"\n",
       "エラー|CSVファイルを二つ同時に開こうとしました。"},
      {"csvopen \"missing.csv\", \"r\"\n", "エラー|csvファイルが開けません。"},
      {"csvopen \"nofolder/out.csv\", \"w\"\n", "エラー|csvファイルが開けません。"},
      {"csvread $0\n", "エラー|csvファイルを開いていません。"},
      {"csvwrite 1\n", "エラー|csvファイルを開いていません。"},
      {"csvopen \"in.csv\", \"r\"\ncsvread ?0\n", "エラー|csvreadの指定が間違っています。"},
      {"csvopen \"in.csv\", \"r\"\ncsvread $0, 5\n", "エラー|csvreadの指定が間違っています。"},
      {"csvopen \"out.csv\", \"w\"\ncsvwrite nosuchalias\n",
       "エラー|csvwriteの指定が間違っています。"},
      {"csvopen \"long.csv\", \"r\"\ncsvread $0\n", "エラー|文字列が長すぎます。"},
      {"csvopen \"long.csv\", \"r\"\ncsvread %0\n", "エラー|文字列が長すぎます。"},
      {"csvopen \"in.csv\", \"r\"\ncsvread $0, $1\ncsvclose\nend\n", "no error"},
  };
  // Each case gets a fresh folder holding in.csv and long.csv. The last row is the control that
  // must run clean.
  for (const Case& c : cases) {
    GameDir dir;
    dir.Write("in.csv", "a,b");
    dir.Write("long.csv", longField + "\nshort");
    auto run = RunIn(dir, Game(c.body));
    EXPECT_EQ(run.Error(), c.error) << c.body;
  }
}

TEST(CsvErrors, ALongestFieldIsAccepted) {
  GameDir dir;
  // A first field of 8190 bytes is read whole, and reading goes on to the next field.
  dir.Write("in.csv", std::string(8190, 'y') + ",z");
  auto run = RunIn(dir, Game("csvopen \"in.csv\", \"r\"\ncsvread $0, $1\ncsvclose\nend\n"));
  ASSERT_EQ(run.Error(), "no error");
  EXPECT_EQ(run.engine->script.vars.strVars[0].size(), 8190u);
  EXPECT_EQ(run.Str(1), "z");
}

// A huge file with no field end is read as a stream: the field is refused
// as soon as it passes the limit (the file, sparse, is never read whole).
TEST(CsvRead, AHugeFieldIsRefusedWithoutReadingTheFile) {
  GameDir dir;
  dir.Write("huge.csv", "");
  // resize_file extends the empty file to 1500 << 20 = 1,572,864,000 bytes of zeros without
  // writing them. No comma or line break ever ends the field, so only the length limit stops the
  // read.
  std::filesystem::resize_file(dir.path() + "/huge.csv", 1500ull << 20);
  auto run = RunIn(dir, Game("csvopen \"huge.csv\", \"r\"\ncsvread $0\nend\n"));
  EXPECT_EQ(run.Error(), "エラー|文字列が長すぎます。");
}

// Until csvclose the named file keeps its old content; a name that is not a
// regular file (here a pipe, which would block) cannot be opened.
TEST(CsvWrite, TheOldFileStaysWholeUntilClose) {
  GameDir dir;
  dir.Write("out.csv", "old");
  // readfile while the CSV is still open sees "old"; after csvclose it sees "new".
  auto run = RunIn(dir, Game("csvopen \"out.csv\", \"w\"\ncsvwrite \"new\"\n"
                             "readfile $0, \"out.csv\"\ncsvclose\nreadfile $1, \"out.csv\"\nend\n"));
  ASSERT_EQ(run.Error(), "no error");
  EXPECT_EQ(run.Str(0), "old");
  EXPECT_EQ(run.Str(1), "new");
  EXPECT_EQ(FolderNames(dir), "0.txt out.csv");  // no temporary file left behind
}

TEST(FileNotRegular, PipesAreNeitherOpenedNorWaitedFor) {
  GameDir dir;
  // A named pipe: opening it in the usual blocking way would wait for a peer, and this test would
  // hang.
  ASSERT_EQ(mkfifo((dir.path() + "/pipe").c_str(), 0600), 0);
  const std::pair<const char*, const char*> cases[] = {
      {"csvopen \"pipe\", \"w\"\nend\n", "エラー|csvファイルが開けません。"},
      {"csvopen \"pipe\", \"r\"\nend\n", "エラー|csvファイルが開けません。"},
      {"filecreate \"pipe\"\nmov $0, \"kept\"\nreadfile $0, \"pipe\"\nend\n", "no error"},
  };
  // filecreate on the pipe reports no error, and readfile of the pipe leaves $0 as "kept". The
  // stat below shows the name is still a FIFO afterwards.
  for (auto [body, error] : cases) {
    auto run = RunIn(dir, Game(body));
    EXPECT_EQ(run.Error(), error) << body;
    if (!run.errorBox) {
      EXPECT_EQ(run.Str(0), "kept");
    }
  }
  struct stat info{};
  ASSERT_EQ(stat((dir.path() + "/pipe").c_str(), &info), 0);
  EXPECT_TRUE(S_ISFIFO(info.st_mode));
}

// A write that fails (the file-size limit stands in for a full disk) is
// reported, and the old file stays as it was.
TEST(CsvWrite, AFailedWriteIsReportedAndTheOldFileKept) {
  GameDir dir;
  dir.Write("out.csv", "old");
  // 4000 records of 40 characters plus CR LF come to about 168,000 bytes, far over the 64 KiB
  // limit set below. The script is plain ASCII, so it is written without conversion.
  dir.Write("0.txt", Game("csvopen \"out.csv\", \"w\"\n"
                          "for %0 = 1 to 4000\ncsvwrite \"0123456789012345678901234567890123456789\"\nnext\n"
                          "csvclose\nend\n"));
  rlimit saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  rlimit small = saved;
  small.rlim_cur = 64 * 1024;
  // With SIGXFSZ ignored, the write that passes the limit fails with an error instead of ending
  // the test process.
  auto previous = signal(SIGXFSZ, SIG_IGN);
  setrlimit(RLIMIT_FSIZE, &small);
  GameRun run = RunGame(dir);
  // The limit and the signal handler are restored at once, so later tests can write freely.
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, previous);
  EXPECT_EQ(run.Error(), "エラー|csvファイルに書き込めません。");
  {
    // The engine's end drops the unfinished file (its names are relative to
    // the game folder, the working folder of a running engine).
    auto previous = std::filesystem::current_path();
    // The engine is destroyed from inside the game folder, so that the unfinished file it removes
    // is looked up relative to that folder.
    std::filesystem::current_path(dir.path());
    run.engine.reset();
    std::filesystem::current_path(previous);
  }
  // The old content survives the failed write, and no leftover file remains.
  EXPECT_EQ(dir.Read("out.csv"), "old");
  EXPECT_EQ(FolderNames(dir), "0.txt out.csv");
}

// ---------------------------------------------------------------- files

TEST(FileRead, ReadsTheWholeFileUpToTheLimit) {
  GameDir dir;
  dir.Write("a.txt", Sj("一行目") + "\r\nline 2\n");
  dir.Write("max.txt", std::string(8191, 'm'));
  // "A.TXT" finds a.txt. readfile of a missing file keeps $1 from the read before it, and the
  // 8191-byte file is accepted whole.
  auto run = RunIn(dir, Game("readfile $0, \"A.TXT\"\n"
                             "readfile $1, \"a.txt\" : readfile $1, \"missing.txt\"\n"
                             "readfile $2, \"max.txt\"\nend\n"));
  ASSERT_EQ(run.Error(), "no error");
  EXPECT_EQ(run.Str(0), "一行目\r\nline 2\n");
  EXPECT_EQ(run.Str(1), "一行目\r\nline 2\n");  // a missing file leaves the variable
  // The raw size is checked, since Str converts the value to UTF-8.
  EXPECT_EQ(run.engine->script.vars.strVars[2].size(), 8191u);
}

TEST(FileRead, RefusesAFileAboveTheLimit) {
  GameDir dir;
  dir.Write("big.txt", std::string(8192, 'm'));
  // A sparse file of 1.5 GB: refused by its size, before any byte is read.
  dir.Write("huge.txt", "");
  std::filesystem::resize_file(dir.path() + "/huge.txt", 1500ull << 20);
  // 8192 bytes, one over the 8191 accepted above, is refused like the 1.5 GB file.
  for (const char* name : {"big.txt", "huge.txt"}) {
    auto run = RunIn(dir, Game(std::string("readfile $0, \"") + name + "\"\nend\n"));
    EXPECT_EQ(run.Error(), "エラー|読み込もうとしているファイルが大きすぎます。") << name;
  }
}

TEST(FileCreateRemove, CreateTruncatesAndExistenceFollowsTheEngineOwnWrites) {
  GameDir dir;
  dir.Write("old.txt", "content");
  dir.Write("gone.txt", "content");
  // fileexist and fileremove ignore letter case. filecreate empties an existing file, and removing
  // a file that does not exist raises no error.
  auto run = RunIn(dir, Game("fileexist %0, \"new.txt\"\n"
                             "filecreate \"new.txt\" : fileexist %1, \"NEW.txt\"\n"
                             "filecreate \"old.txt\"\n"
                             "fileremove \"GONE.TXT\" : fileexist %2, \"gone.txt\"\n"
                             "fileremove \"never.txt\"\nend\n"));
  ASSERT_EQ(run.Error(), "no error");
  EXPECT_EQ(run.Num(0), 0);
  EXPECT_EQ(run.Num(1), 1);
  EXPECT_EQ(run.Num(2), 0);
  EXPECT_TRUE(dir.Exists("new.txt"));
  EXPECT_EQ(dir.Read("new.txt"), "");
  EXPECT_EQ(dir.Read("old.txt"), "");
  EXPECT_FALSE(dir.Exists("gone.txt"));
}

TEST(FileExist, FindsFilesAndLabels) {
  GameDir dir;
  dir.Write("sub/Data.TXT", "x");
  dir.Write("画像.bmp", "x");
  // labelexist finds *Start in any letter case and takes a label given as a string. A folder name
  // counts as no file.
  auto run = RunIn(dir, Game("fileexist %0, \"SUB\\data.txt\"\n"
                             "fileexist %1, \"sub\"\n"
                             "fileexist %2, \"画像.bmp\"\n"
                             "labelexist %3, *Start\n"
                             "labelexist %4, *nowhere\n"
                             "labelexist %5, \"*there\"\nend\n*there\n"));
  ASSERT_EQ(run.Error(), "no error");
  EXPECT_EQ(run.Num(0), 1);
  EXPECT_EQ(run.Num(1), 0);  // a folder is no file
  EXPECT_EQ(run.Num(2), 1);
  EXPECT_EQ(run.Num(3), 1);
  EXPECT_EQ(run.Num(4), 0);
  EXPECT_EQ(run.Num(5), 1);
}

TEST(FileIni, ReadsValuesAndGivesEmptyForMissingOnes) {
  GameDir dir;
  // Section and key names match in any letter case, Shift-JIS names included, and values are cut
  // to 255 bytes, so 300 L's give 255. A missing key or a missing file sets the variable to "",
  // overwriting the value read just before it.
  dir.Write("Setup.ini", Sj("[Game]\r\nTitle=ゲーム\r\nLong=") + std::string(300, 'L') + "\r\n[" +
                             Sj("設定") + "]\r\n" + Sj("音量") + "=80\r\n");
  auto run = RunIn(dir, Game("getini $0, \"setup.ini\", \"game\", \"TITLE\"\n"
                             "getini $1, \"setup.ini\", \"game\", \"long\"\n"
                             "getini $2, \"setup.ini\", \"設定\", \"音量\"\n"
                             "getini $3, \"setup.ini\", \"game\", \"title\"\n"
                             "getini $3, \"setup.ini\", \"game\", \"nokey\"\n"
                             "getini $4, \"setup.ini\", \"game\", \"title\"\n"
                             "getini $4, \"missing.ini\", \"game\", \"title\"\nend\n"));
  ASSERT_EQ(run.Error(), "no error");
  EXPECT_EQ(run.Str(0), "ゲーム");
  EXPECT_EQ(run.Str(1), std::string(255, 'L'));
  EXPECT_EQ(run.Str(2), "80");
  EXPECT_EQ(run.Str(3), "");
  EXPECT_EQ(run.Str(4), "");
}

// Points the registry store at a folder of its own for the test.
class FileRegistry : public ::testing::Test {
 protected:
  // Saves the old value, if any, and points the variable at this fixture's own folder. TearDown
  // restores it, or unsets it when there was none.
  void SetUp() override {
    if (const char* old = std::getenv("XDG_CONFIG_HOME")) saved_ = old;
    setenv("XDG_CONFIG_HOME", config_.path().c_str(), 1);
  }
  void TearDown() override {
    if (saved_)
      setenv("XDG_CONFIG_HOME", saved_->c_str(), 1);
    else
      unsetenv("XDG_CONFIG_HOME");
  }
  // The store lives at vrt/registry.reg under that folder.
  void WriteStore(const std::string& utf8) { config_.Write("vrt/registry.reg", utf8); }

 private:
  GameDir config_;
  // Empty when XDG_CONFIG_HOME was unset before the test.
  std::optional<std::string> saved_;
};

// A large store loads once for many reads, and a store rewritten while the
// game runs is read again.
TEST_F(FileRegistry, ALargeStoreIsLoadedOnceAndReloadedWhenChanged) {
  // 50,000 keys, each holding "v" as its own number. Reading the last key 5000 times is the load
  // that a single parse of the store keeps short.
  std::string text = "Windows Registry Editor Version 5.00\n\n";
  for (int k = 0; k < 50000; ++k)
    text += "[HKEY_CURRENT_USER\\Software\\K" + std::to_string(k) + "]\n\"v\"=\"" +
            std::to_string(k) + "\"\n\n";
  WriteStore(text);
  GameDir dir;
  // The script replaces the store with just K7 set to "new". The doubled backslashes reach printf
  // as escapes and end up as single ones in the file.
  dir.Write("rewrite.sh", "printf 'Windows Registry Editor Version 5.00\\n\\n"
                          "[HKEY_CURRENT_USER\\\\Software\\\\K7]\\n\"v\"=\"new\"\\n' "
                          "> \"$XDG_CONFIG_HOME/vrt/registry.reg\"\n");
  // The lowercase key path and value name show that lookups ignore letter case. After the rewrite,
  // K7 reads "new" and K49999 is gone, so the changed store was read again.
  auto run = RunIn(dir, Game("for %0 = 1 to 5000\n"
                             "getreg $0, \"Software\\K49999\", \"v\"\n"
                             "next\n"
                             "getreg $1, \"software\\k7\", \"V\"\n"
                             "winexec \"sh rewrite.sh\", 1\n"
                             "getreg $2, \"Software\\K7\", \"v\"\n"
                             "getreg $3, \"Software\\K49999\", \"v\"\nend\n"));
  ASSERT_EQ(run.Error(), "no error");
  EXPECT_EQ(run.Str(0), "49999");
  EXPECT_EQ(run.Str(1), "7");
  EXPECT_EQ(run.Str(2), "new");
  EXPECT_EQ(run.Str(3), "");
}

TEST_F(FileRegistry, ReadsTheCurrentUsersValues) {
  // String values have their doubled backslashes undone. dword:0000002a reads as "42", and 300 r's
  // are cut to 255. A value under HKEY_LOCAL_MACHINE is not found, which clears $3, and a missing
  // key clears $4.
  WriteStore(
      "Windows Registry Editor Version 5.00\r\n\r\n"
      "[HKEY_CURRENT_USER\\Software\\Maker\\Game]\r\n"
      "\"Path\"=\"C:\\\\ゲーム\\\\\"\r\n"
      "\"Count\"=dword:0000002a\r\n"
      "\"Long\"=\"" +
      std::string(300, 'r') +
      "\"\r\n\r\n"
      "[HKEY_LOCAL_MACHINE\\Software\\Maker\\Game]\r\n"
      "\"Machine\"=\"x\"\r\n");
  GameDir dir;
  auto run = RunIn(dir, Game("getreg $0, \"Software\\Maker\\Game\", \"Path\"\n"
                             "getreg $1, \"software\\maker\\game\", \"Count\"\n"
                             "getreg $2, \"Software\\Maker\\Game\", \"Long\"\n"
                             "getreg $3, \"Software\\Maker\\Game\", \"Path\"\n"
                             "getreg $3, \"Software\\Maker\\Game\", \"Machine\"\n"
                             "getreg $4, \"Software\\Maker\\Game\", \"Path\"\n"
                             "getreg $4, \"Software\\Nobody\", \"Path\"\nend\n"));
  ASSERT_EQ(run.Error(), "no error");
  EXPECT_EQ(run.Str(0), "C:\\ゲーム\\");
  // The stored bytes are Shift-JIS even though the store was written in UTF-8.
  EXPECT_EQ(run.engine->script.vars.strVars[0], Sj("C:\\ゲーム\\"));  // back in Shift-JIS
  EXPECT_EQ(run.Str(1), "42");
  EXPECT_EQ(run.Str(2), std::string(255, 'r'));
  EXPECT_EQ(run.Str(3), "");  // another root's value is not the current user's
  EXPECT_EQ(run.Str(4), "");
}

TEST_F(FileRegistry, AMissingStoreGivesEmpty) {
  GameDir dir;
  // No store file at all: getreg gives "" and raises no error.
  auto run = RunIn(dir, Game("getreg $0, \"Software\\Maker\\Game\", \"Path\"\nend\n"));
  ASSERT_EQ(run.Error(), "no error");
  EXPECT_EQ(run.Str(0), "");
}

// ---------------------------------------------------------------- arguments

TEST(FileArguments, WrongFirstArgumentsReportTheCommandsMessage) {
  struct Case {
    const char* line;
    const char* error;
  };
  // Caption and wording differ from one command to another. Out-of-range numbers give the shared
  // variable errors instead of the command's own message.
  const Case cases[] = {
      {"fileexist $0, \"a\"", "エラー|fileexistの第一引数は数字変数です。"},
      {"labelexist 3, *start", "エラー|labelexistの第一引数は数字変数です。"},
      {"readfile %0, \"a\"", "構文エラー|readfileの第一引数は文字変数です。"},
      {"getini %0, \"a\", \"b\", \"c\"", "構文エラー|getiniの第一引数は文字変数です。"},
      {"getreg \"a\", \"b\", \"c\"", "構文エラー|getregの第一引数は文字変数です。"},
      {"csveof $0", "構文エラー|csveofの第一引数は数字変数です。"},
      {"fileexist %4096, \"a\"", "エラー|変数番号が範囲外をさしています。"},
      {"readfile $4096, \"a\"", "エラー|文字列変数番号が範囲外です。"},
  };
  for (const Case& c : cases) {
    auto run = RunScript(Game(std::string(c.line) + "\nend\n"));
    EXPECT_EQ(run.Error(), c.error) << c.line;
  }
}

TEST(FileArguments, RunOnlyCommandsAreUnknownInTheDefinitionSection) {
  for (const char* line : {"fileexist %0, \"a\"", "labelexist %0, *start"}) {
    // Each line is put in the definition section.
    auto run = RunScript(Game("end\n", std::string(line) + "\n"));
    // Keeps the characters before the first blank, the command name.
    std::string name(line, std::string(line).find(' '));
    EXPECT_EQ(run.Error(), "構文エラー|不正な命令\"" + name + "\"です。") << line;
  }
}

}  // namespace
}  // namespace vrt::test
