// The archive reader in running games: the VTA index and the scanning
// path, prefix bytes, the folders, VT2 archives, extraction into the
// temporary folder, `arc` registrations (the plain layout and an extractor
// library), the commands and their errors, and the exported lookups.
#include "resources/archives.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/errors.h"
#include "extension/exports.h"
#include "extension/running_engine.h"
#include "host/host.h"
#include "platform/encoding.h"
#include "resources/resources_owners.h"
#include "script/script_owners.h"
#include "support/archive_writer.h"
#include "support/game_fixture.h"

namespace vrt::test {
namespace fs = std::filesystem;
namespace {

// A game folder to put archives in; Play runs the game with `define`
// (archives in use by default) and `body`. Variables set in the definition
// section must be global ones (200 and up): the game start clears the
// others.
class ArchiveGame : public ::testing::Test {
 protected:
  GameRun Play(const std::string& body, const std::string& define = "vta\n") {
    dir.Write("0.txt", Game(body, define));
    return RunGame(dir);
  }
  GameDir dir;
};

// ---------------------------------------------------------------- lookup

TEST_F(ArchiveGame, TheIndexFindsNamesInAnyLetterCaseWrittenWithEitherSlash) {
  dir.Write("arc.vta", VtaArchive({Stored("BG\\Title.TXT", "title"),
                                   Packed("bgm\\Op.txt", "opening opening")}));
  auto run = Play(
      "readfile $0, \"bg/title.txt\"\n"
      "readfile $1, \"BGM\\op.TXT\"\n"
      "fileexist %0, \"Bg\\TITLE.txt\"\n"
      "fileexist %1, \"bg\\title.bmp\"\n"
      "end\n");
  ASSERT_EQ(run.Error(), "no error");
  EXPECT_EQ(run.Str(0), "title");
  EXPECT_EQ(run.Str(1), "opening opening");
  EXPECT_EQ(run.Num(0), 1);
  EXPECT_EQ(run.Num(1), 0);
  EXPECT_TRUE(run.engine->resources.indexBuilt);
  EXPECT_EQ(run.TempFiles(), "");
}

// The definition section runs before the game start builds the index: its
// lookups scan the directories and compare the stored names byte for byte
// with the lower-cased query.
TEST_F(ArchiveGame, BeforeTheIndexOnlyLowerCaseStoredNamesAreFound) {
  dir.Write("arc.vta",
            VtaArchive({Stored("bg\\lower.txt", "lower"), Stored("BG\\UPPER.TXT", "upper")}));
  auto run = Play(
      "readfile $2, \"bg\\upper.txt\"\n"
      "end\n",
      "vta\n"
      "readfile $200, \"BG\\Lower.TXT\"\n"
      "mov $201, \"unchanged\"\n"
      "readfile $201, \"bg\\upper.txt\"\n");
  ASSERT_EQ(run.Error(), "no error");
  EXPECT_EQ(run.Str(200), "lower");
  EXPECT_EQ(run.Str(201), "unchanged");
  EXPECT_EQ(run.Str(2), "upper");  // the index holds it lower-cased
}

// Of two entries with the same name the earlier archive's wins, by both
// paths.
TEST_F(ArchiveGame, TheSameNameInArcAndArc1IsTakenFromArc) {
  dir.Write("arc.vta", VtaArchive({Stored("same.txt", "from arc")}));
  dir.Write("arc1.vta", VtaArchive({Stored("same.txt", "from arc1"), Stored("only1.txt", "one")}));
  auto run = Play("readfile $1, \"same.txt\"\nreadfile $2, \"only1.txt\"\nend\n",
                  "vta\nreadfile $200, \"same.txt\"\n");
  ASSERT_EQ(run.Error(), "no error");
  EXPECT_EQ(run.Str(200), "from arc");
  EXPECT_EQ(run.Str(1), "from arc");
  EXPECT_EQ(run.Str(2), "one");
}

TEST_F(ArchiveGame, AMissingArchiveHidesTheLaterOnesAndAnEmptyOneIsPassed) {
  dir.Write("arc.vta", VtaArchive({}));  // count 0
  dir.Write("arc1.vta", VtaArchive({Stored("one.txt", "1")}));
  dir.Write("arc3.vta", VtaArchive({Stored("three.txt", "3")}));  // arc2.vta is missing
  auto run = Play("fileexist %2, \"one.txt\"\nfileexist %3, \"three.txt\"\nend\n",
                  "vta\nreadfile $200, \"one.txt\"\nreadfile $201, \"three.txt\"\n");
  ASSERT_EQ(run.Error(), "no error");
  EXPECT_EQ(run.Str(200), "1");
  EXPECT_EQ(run.Str(201), "");
  EXPECT_EQ(run.Num(2), 1);
  EXPECT_EQ(run.Num(3), 0);
  EXPECT_EQ(ResourceOwners(*run.engine).index.size(), 1u);
}

struct PrefixCase {
  const char* define;
  int prefix;
};

// vt2 and vt3 put 1, 2 or (both) 3 ignored bytes before every archive;
// positions are counted after them.
TEST_F(ArchiveGame, PrefixBytesAreSkippedAndNotCountedInPositions) {
  const PrefixCase cases[] = {
      {"vta\n", 0}, {"vt2\n", 1}, {"vt3\n", 2}, {"vt2\nvt3\n", 3}, {"vt3\nvt2\n", 3}};
  for (const PrefixCase& c : cases) {
    SCOPED_TRACE(c.define);
    GameDir game;
    const std::string prefix = std::string("\xF0\xF1\xF2").substr(0, c.prefix);
    const std::string archive =
        VtaArchive({Stored("a.txt", "AAAA"), Packed("b.txt", "bbbbbbbb")}, prefix);
    game.Write("arc.vta", archive);
    game.Write("0.txt", Game("readfile $1, \"a.txt\"\nreadfile $2, \"b.txt\"\nend\n",
                             std::string(c.define) + "readfile $200, \"a.txt\"\n"));
    auto run = RunGame(game);
    ASSERT_EQ(run.Error(), "no error");
    EXPECT_EQ(run.Str(200), "AAAA");
    EXPECT_EQ(run.Str(1), "AAAA");
    EXPECT_EQ(run.Str(2), "bbbbbbbb");
    EXPECT_EQ(run.engine->resources.archivePrefixBytes, c.prefix);
    InFolder in(game.path());
    auto entry = FindArchiveEntry(*run.engine, "a.txt");
    ASSERT_TRUE(entry);
    const uint32_t position = 6 + 2 * (6 + 13);
    EXPECT_EQ(entry->position, position);
    EXPECT_EQ(ArchiveDataOffset(*run.engine, *entry), position + c.prefix);
    EXPECT_EQ(archive.substr(ArchiveDataOffset(*run.engine, *entry), 4), "AAAA");
    // The export reports the position without the prefix bytes.
    RunningEngineScope running(*run.engine);
    char path[kExportPathBytes];
    int exportedPosition = -1, size = -1;
    ASSERT_EQ(VTAGetFile("A.TXT", path, &exportedPosition, &size), 1);
    EXPECT_EQ(exportedPosition, static_cast<int>(position));
    EXPECT_EQ(size, 4);
    EXPECT_STREQ(path, "arc.vta");
  }
}

TEST_F(ArchiveGame, VtadirNamesTheBaseFolderWithOneTrailingBackslashDropped) {
  dir.Write("Data/arc.vta", VtaArchive({Stored("in data.txt", "data")}));
  dir.Write("arc.vta", VtaArchive({Stored("in data.txt", "working folder")}));
  auto run = Play("readfile $0, \"in data.txt\"\nend\n", "vta\nvtadir \"data\\\"\n");
  ASSERT_EQ(run.Error(), "no error");
  EXPECT_EQ(run.Str(0), "data");
  EXPECT_EQ(run.engine->resources.archiveFolder, "data");
  EXPECT_EQ(FindArchiveEntry(*run.engine, "in data.txt")->archivePath, "Data/arc.vta");
}

// The additional folder's arc.vta joins the index only after all ten base
// archives; otherwise, and for its arc1.vta ... arc9.vta, a miss of the
// index scans the additional folder.
TEST_F(ArchiveGame, TheAdditionalFolderIsIndexedAfterTenBaseArchivesElseScanned) {
  for (bool allTen : {false, true}) {
    SCOPED_TRACE(allTen ? "ten base archives" : "one base archive");
    GameDir game;
    game.Write("arc.vta", VtaArchive({Stored("base.txt", "b")}));
    if (allTen)
      for (int k = 1; k <= 9; ++k) game.Write("arc" + std::to_string(k) + ".vta", VtaArchive({}));
    game.Write("more/arc.vta",
               VtaArchive({Stored("extra.txt", "x"), Stored("base.txt", "shadowed")}));
    game.Write("more/arc1.vta", VtaArchive({Stored("extra1.txt", "x1")}));
    game.Write("0.txt", Game("readfile $0, \"extra.txt\"\nreadfile $1, \"extra1.txt\"\n"
                             "readfile $2, \"base.txt\"\nend\n",
                             "vta\naddvtadir \"more\\\"\n"));
    auto run = RunGame(game);
    ASSERT_EQ(run.Error(), "no error");
    EXPECT_EQ(run.Str(0), "x");
    EXPECT_EQ(run.Str(1), "x1");
    EXPECT_EQ(run.Str(2), "b");
    EXPECT_EQ(ResourceOwners(*run.engine).index.size(), allTen ? 3u : 1u);
    InFolder in(game.path());
    EXPECT_EQ(FindArchiveEntry(*run.engine, "extra1.txt")->archivePath, "more/arc1.vta");
  }
}

// --------------------------------------------------------- damaged archives

TEST_F(ArchiveGame, AnArchiveEndingInsideAnEntryEndsTheBuildAndTheScan) {
  dir.Write("arc.vta", VtaArchive({Stored("zero.txt", "0")}));
  const std::string arc1 = VtaArchive({Stored("kept.txt", "k"), Stored("cut.txt", "c")});
  dir.Write("arc1.vta", arc1.substr(0, 6 + 9 + 13 + 5));  // inside the second entry's name
  dir.Write("arc2.vta", VtaArchive({Stored("later.txt", "l")}));
  auto run = Play(
      "fileexist %0, \"kept.txt\"\nfileexist %1, \"cut.txt\"\nfileexist %2, \"later.txt\"\n"
      "fileexist %3, \"zero.txt\"\nend\n",
      "vta\nmov $200, \"unchanged\"\nreadfile $200, \"kept.txt\"\n"
      "mov $201, \"unchanged\"\nreadfile $201, \"later.txt\"\n");
  ASSERT_EQ(run.Error(), "no error");
  // Found before the damage (its data, after the directory, were cut off).
  EXPECT_EQ(run.Str(200), "");
  EXPECT_EQ(run.Str(201), "unchanged");  // the damaged archive ends the scan
  EXPECT_EQ(run.Num(0), 1);
  EXPECT_EQ(run.Num(1), 0);
  EXPECT_EQ(run.Num(2), 0);  // the build ended in arc1.vta
  EXPECT_EQ(run.Num(3), 1);
}

// Offsets and lengths that point past the end read what the file has; a
// long name refuses the rest of the directory; nothing reads outside the
// file (the sanitizer build checks).
TEST_F(ArchiveGame, LyingEntriesReadOnlyWhatTheArchiveHolds) {
  VtaItem beyond = Stored("beyond.txt", "");
  beyond.offset = 1000000;
  beyond.unpackedLength = 50;
  VtaItem longer = Stored("longer.txt", "tail");
  longer.unpackedLength = 4000000000u;
  VtaItem packedLonger = Packed("packed.txt", "pppppppppppp");
  packedLonger.storedLength = 4000000000u;
  dir.Write("arc.vta", VtaArchive({Stored("empty.txt", ""), beyond, packedLonger, longer,
                                   Stored(std::string(256, 'L'), "x"), Stored("after.txt", "a")}));
  auto run = Play(
      "mov $0, \"x\"\nmov $1, \"x\"\n"
      "readfile $0, \"empty.txt\"\nreadfile $1, \"beyond.txt\"\nreadfile $2, \"longer.txt\"\n"
      "readfile $3, \"packed.txt\"\nfileexist %0, \"empty.txt\"\nfileexist %1, "
      "\"after.txt\"\nend\n");
  ASSERT_EQ(run.Error(), "no error");
  EXPECT_EQ(run.Str(0), "");
  EXPECT_EQ(run.Str(1), "");
  EXPECT_EQ(run.Str(2), "tailxa");  // to the end of the file
  // The stream reads on past its own data to the end of the file.
  EXPECT_TRUE(run.Str(3).starts_with("pppppppppppp")) << run.Str(3);
  EXPECT_EQ(run.Num(0), 1);
  EXPECT_EQ(run.Num(1), 0);
  EXPECT_EQ(run.TempFiles(), "");
}

// ---------------------------------------------------------------- VT2

TEST_F(ArchiveGame, Vt2ArchivesAreUsedWhen00Vt2ExistsAndTheLaterWins) {
  dir.Write("00.vt2", Vt2Archive({{"Same.txt", "from 00"}, {"first.txt", "f"}}));
  dir.Write("05.vt2", Vt2Archive({{"same.TXT", "from 05"}}));
  auto run = Play("fileexist %0, \"SAME.txt\"\nfileexist %1, \"none.txt\"\nend\n", "");
  ASSERT_EQ(run.Error(), "no error");
  EXPECT_TRUE(run.engine->resources.vt2Mode);
  EXPECT_EQ(run.Num(0), 1);
  EXPECT_EQ(run.Num(1), 0);
  auto entry = FindVt2Entry(*run.engine, "same.txt");
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->archiveName, "05.vt2");
  const std::string bytes = dir.Read("05.vt2");
  EXPECT_EQ(bytes.substr(entry->position, entry->size), "from 05");

  RunningEngineScope running(*run.engine);
  char path[kExportPathBytes];
  int position = 0, size = 0;
  ASSERT_EQ(VT2GetFile("first.txt", path, &position, &size), 1);
  EXPECT_STREQ(path, "00.vt2");
  EXPECT_EQ(dir.Read("00.vt2").substr(position, size), "f");
  EXPECT_EQ(VT2GetFile("none.txt", path, &position, &size), 0);
}

TEST_F(ArchiveGame, Vt2ArchivesAreNotUsedWithout00Vt2) {
  dir.Write("05.vt2", Vt2Archive({{"five.txt", "5"}}));
  auto run = Play("fileexist %0, \"five.txt\"\nend\n", "");
  ASSERT_EQ(run.Error(), "no error");
  EXPECT_FALSE(run.engine->resources.vt2Mode);
  EXPECT_EQ(run.Num(0), 0);
  RunningEngineScope running(*run.engine);
  char path[kExportPathBytes];
  int position = 0, size = 0;
  EXPECT_EQ(VT2GetFile("five.txt", path, &position, &size), 0);
}

TEST_F(ArchiveGame, ABrokenVt2ArchiveIsReportedByName) {
  dir.Write("00.vt2", Vt2Archive({{"a", "a"}}));
  std::string broken = Vt2Archive({{"b", "b"}});
  broken[4] = 'x';  // neither '"' nor 'e' where an entry starts
  dir.Write("03.vt2", broken);
  auto run = Play("end\n", "");
  EXPECT_EQ(run.Error(), "エラー|アーカイブ\"03.vt2\"が壊れています！");
}

TEST_F(ArchiveGame, ExtractionIsRefusedInVt2Mode) {
  dir.Write("00.vt2", Vt2Archive({{"a.txt", "a"}}));
  dir.Write("arc.vta", VtaArchive({Stored("a.txt", "a")}));
  auto run = Play("readfile $0, \"a.txt\"\nend\n");
  EXPECT_EQ(run.Error(),
            "エラー|VT2はテンポラリファイルへの展開に対応していません。（とりあえず）");
}

// ------------------------------------------------------------- extraction

TEST_F(ArchiveGame, ExtractionWritesTheBaseNameIntoTheTemporaryFolder) {
  dir.Write("arc.vta", VtaArchive({Stored("bgm\\op.mid", "MThd..."),
                                   Packed("se\\Hit.wav", "RIFFRIFFRIFF"), [] {
                                     VtaItem odd = Stored("odd.bin", "zzz");
                                     odd.kind = 7;  // neither stored nor LZSS: nothing is written
                                     return odd;
                                   }()}));
  auto run = Play("end\n");
  ASSERT_EQ(run.Error(), "no error");
  Engine& e = *run.engine;
  InFolder in(dir.path());
  std::string path;
  {
    auto temp = ExtractToTempFile(e, "bgm/op.mid");
    ASSERT_TRUE(temp);
    path = temp->path();
    EXPECT_EQ(path, e.host.tempFolder + "op.mid");
    std::string bytes;
    ASSERT_TRUE(ReadWholeFile(path, bytes));
    EXPECT_EQ(bytes, "MThd...");
    auto packed = ExtractToTempFile(e, "SE\\HIT.WAV");
    ASSERT_TRUE(packed);
    EXPECT_EQ(packed->path(), e.host.tempFolder + "HIT.WAV");
    ASSERT_TRUE(ReadWholeFile(packed->path(), bytes));
    EXPECT_EQ(bytes, "RIFFRIFFRIFF");
    auto odd = ExtractToTempFile(e, "odd.bin");
    ASSERT_TRUE(odd);
    EXPECT_EQ(FileSize(odd->path()), 0);
    EXPECT_FALSE(ExtractToTempFile(e, "missing.mid"));
  }
  EXPECT_FALSE(FileExists(path));
  EXPECT_EQ(run.TempFiles(), "");
}

struct RefusedCase {
  const char* stored;  // the entry in arc.vta
  const char* script;  // the name the script asks for
  const char* error;
};

// A packed bitmap cannot be extracted, and a base name that could leave the
// temporary folder (or name none) is refused.
TEST_F(ArchiveGame, ExtractionRefusesPackedBitmapsAndUnsafeBaseNames) {
  const RefusedCase cases[] = {
      {"pic\\a.spb", "pic/a.spb", "エラー|pic/a.spbが開けませんでした。"},
      {"up\\..", "up/..", "エラー|up/..が開けませんでした。"},
      {"here\\.", "here\\.", "エラー|here\\.が開けませんでした。"},
      {"folder\\", "folder/", "エラー|folder/が開けませんでした。"},
  };
  for (const RefusedCase& c : cases) {
    SCOPED_TRACE(c.stored);
    GameDir game;
    VtaItem item = Stored(c.stored, "BM....");
    if (std::string(c.stored).ends_with(".spb")) item.kind = 1;
    game.Write("arc.vta", VtaArchive({item}));
    game.Write("0.txt", Game(std::string("readfile $0, \"") + c.script + "\"\nend\n", "vta\n"));
    auto run = RunGame(game);
    EXPECT_EQ(run.Error(), c.error);
    EXPECT_EQ(run.TempFiles(), "");
  }
}

TEST_F(ArchiveGame, WithoutATemporaryFolderNothingIsExtracted) {
  dir.Write("arc.vta", VtaArchive({Stored("a.txt", "a")}));
  auto run = Play("end\n");
  ASSERT_EQ(run.Error(), "no error");
  run.engine->host.tempFolder.clear();
  InFolder in(dir.path());
  try {
    ExtractToTempFile(*run.engine, "a.txt");
    ADD_FAILURE() << "extracted without a temporary folder";
  } catch (const ScriptError& err) {
    EXPECT_EQ(SjisToUtf8(err.text.substr(0, err.text.find('\n'))), "a.txtが開けませんでした。");
  }
}

// A temporary copy is deleted also when its use fails.
TEST_F(ArchiveGame, AFailedReadOfAnExtractedFileLeavesNothing) {
  dir.Write("arc.vta", VtaArchive({Packed("big.txt", std::string(9000, 'b'))}));
  auto run = Play("readfile $0, \"big.txt\"\nend\n");
  EXPECT_EQ(run.Error(), "エラー|読み込もうとしているファイルが大きすぎます。");
  EXPECT_EQ(run.TempFiles(), "");
}

TEST_F(ArchiveGame, CsvOpenReadsATemporaryCopyDeletedAtClose) {
  dir.Write("arc.vta", VtaArchive({Packed("data\\table.csv", "name,12\r\nnext,34")}));
  // The game stops with an error while the file is open: it is still there.
  auto open = Play("csvopen \"data/table.csv\", \"r\"\ncsvread $0, %0\nstop_here\n");
  ASSERT_EQ(open.Error(), "構文エラー|不正な命令\"stop_here\"です。");
  EXPECT_EQ(open.Str(0), "name");
  EXPECT_EQ(open.Num(0), 12);
  EXPECT_TRUE(open.engine->script.csv.csvTemporary);
  EXPECT_EQ(open.TempFiles(), "table.csv");
  EXPECT_EQ(Owners(*open.engine).csvFile->path, open.engine->host.tempFolder + "table.csv");

  auto closed = Play(
      "csvopen \"data/table.csv\", \"r\"\ncsvread $0, %0\ncsvread $1, %1\ncsvclose\nstop_here\n");
  ASSERT_EQ(closed.Error(), "構文エラー|不正な命令\"stop_here\"です。");
  EXPECT_EQ(closed.Str(1), "next");
  EXPECT_EQ(closed.Num(1), 34);
  EXPECT_FALSE(closed.engine->script.csv.csvTemporary);
  EXPECT_EQ(closed.TempFiles(), "");

  // A loose file is no temporary copy, and is not deleted.
  dir.Write("loose.csv", "a");
  auto loose = Play("csvopen \"loose.csv\", \"r\"\ncsvclose\nend\n");
  ASSERT_EQ(loose.Error(), "no error");
  EXPECT_TRUE(dir.Exists("loose.csv"));
  // Neither a loose nor an archived file: the open fails.
  auto missing = Play("csvopen \"none.csv\", \"r\"\nend\n");
  EXPECT_EQ(missing.Error(), "エラー|csvファイルが開けません。");
}

TEST_F(ArchiveGame, LooseFilesComeBeforeArchivedOnes) {
  dir.Write("arc.vta", VtaArchive({Stored("both.txt", "archived")}));
  dir.Write("both.txt", "loose");
  auto run = Play("readfile $0, \"both.txt\"\nend\n");
  ASSERT_EQ(run.Error(), "no error");
  EXPECT_EQ(run.Str(0), "loose");
}

// ------------------------------------------------------ arc registrations

TEST_F(ArchiveGame, KelbarixRegistrationsAreReadWithThePlainLayout) {
  dir.Write("data.arc", PlainArchive({{"sub\\file.txt", "plain contents"}, {"other.txt", "o"}}));
  auto run = Play(
      "readfile $0, \"SUB/File.TXT\"\nfileexist %0, \"other.txt\"\nfileexist %1, "
      "\"none.txt\"\nend\n",
      "arc \"Data.ARC|Plugin\\KELBARIX.dll\"\n");
  ASSERT_EQ(run.Error(), "no error");
  EXPECT_EQ(run.Str(0), "plain contents");
  EXPECT_EQ(run.Num(0), 1);
  EXPECT_EQ(run.Num(1), 0);
  EXPECT_EQ(run.engine->libraries.size(), 0u);  // no library was loaded
  EXPECT_EQ(run.engine->resources.pluginArchives,
            std::vector<std::string>{"data.arc|plugin\\kelbarix.dll"});
  InFolder in(dir.path());
  auto temp = ExtractToTempFile(*run.engine, "SUB/File.TXT");
  ASSERT_TRUE(temp);
  EXPECT_EQ(temp->path(), run.engine->host.tempFolder + "file.txt");  // the lower-cased name
}

TEST_F(ArchiveGame, ExtractorLibrariesAreAskedInRegistrationOrder) {
  fs::copy_file(VRT_EXTRACTOR, fs::path(dir.path()) / "ext.so");
  dir.Write("first.arc", PlainArchive({{"a.txt", "plain a"}}));
  dir.Write("pack.txt", "a.txt=library a\nB.TXT=library b\nfail.txt=partly written\n");
  auto run = Play(
      "readfile $0, \"a.txt\"\nreadfile $1, \"b.txt\"\nmov $2, \"unchanged\"\nreadfile $2, "
      "\"fail.txt\"\n"
      "fileexist %0, \"b.txt\"\nfileexist %1, \"none.txt\"\nend\n",
      "arc \"no bar here\"\narc \"first.arc|kelbarix.dll\"\narc \"pack.txt|ext.dll\"\n");
  ASSERT_EQ(run.Error(), "no error");
  EXPECT_EQ(run.Str(0), "plain a");
  EXPECT_EQ(run.Str(1), "library b");
  EXPECT_EQ(run.Str(2), "unchanged");  // the library failed: not found
  EXPECT_EQ(run.Num(0), 1);
  EXPECT_EQ(run.Num(1), 0);
  EXPECT_EQ(run.TempFiles(), "");  // also the failed extraction's leftover is gone
}

// ------------------------------------------------------------- commands

TEST_F(ArchiveGame, CommandErrors) {
  std::string arcs;
  for (int i = 0; i < 50; ++i) arcs += "arc \"a" + std::to_string(i) + ".arc|x.dll\"\n";
  const std::pair<std::string, std::string> cases[] = {
      {"vtadir \"" + std::string(256, 'd') + "\"\n", "エラー|ディレクトリが長すぎます。"},
      {"addvtadir \"" + std::string(256, 'd') + "\"\n", "エラー|ディレクトリ名が長すぎます"},
      {arcs + "arc \"one.arc|more.dll\"\n", "エラー|SPI設定が多すぎます。"},
      {"vtadir \"" + std::string(255, 'd') + "\"\naddvtadir \"" + std::string(255, 'e') + "\"\n" +
           arcs,
       "no error"},
  };
  for (const auto& [define, error] : cases) {
    GameDir game;
    game.Write("0.txt", Game("end\n", define));
    EXPECT_EQ(RunGame(game).Error(), error) << define.substr(0, 40);
  }
  // The settings belong to the definition section.
  EXPECT_EQ(Play("vta\nend\n", "").Error(), "構文エラー|不正な命令\"vta\"です。");
}

// The definition section makes its registrations afresh in each engine
// cycle; the limit counts one cycle's.
TEST_F(ArchiveGame, DefineresetDoesNotPileUpRegistrations) {
  std::string arcs;
  for (int i = 0; i < 30; ++i) arcs += "arc \"a" + std::to_string(i) + ".arc|x.dll\"\n";
  // Three cycles, counted in files (a new cycle clears the globals when
  // there is no gloval.sav).
  auto run = Play("inc %10\nfileexist %1,\"c1\"\nif %1 == 0 filecreate \"c1\":definereset\n"
                  "fileexist %2,\"c2\"\nif %2 == 0 filecreate \"c2\":definereset\nend\n",
                  arcs);
  ASSERT_EQ(run.Error(), "no error");
  EXPECT_EQ(run.Num(2), 1);
  EXPECT_EQ(run.engine->resources.pluginArchives.size(), 30u);
}

TEST_F(ArchiveGame, StateDumpLines) {
  dir.Write("00.vt2", Vt2Archive({}));
  auto run = Play("end\n", "vt3\nvtadir \"data\"\narc \"X.arc|Y.dll\"\n");
  ASSERT_EQ(run.Error(), "no error");
  const std::string dump = StateDump(*run.engine);
  EXPECT_NE(dump.find("vta 2 \"data\" \"\"\nvt2\narc \"x.arc|y.dll\"\n"), std::string::npos)
      << dump;
}

// --------------------------------------------------------------- exports

TEST_F(ArchiveGame, ExportsAnswerNothingWithoutARunningEngine) {
  dir.Write("arc.vta", VtaArchive({Stored("a.txt", "a")}));
  auto run = Play("end\n");
  ASSERT_EQ(run.Error(), "no error");
  char path[kExportPathBytes];
  int position = 0, size = 0;
  EXPECT_EQ(RunningEngine(), nullptr);
  EXPECT_EQ(VTAGetFile("a.txt", path, &position, &size), 0);
  InFolder in(dir.path());
  RunningEngineScope running(*run.engine);
  EXPECT_EQ(VTAGetFile("a.txt", path, &position, &size), 1);
  EXPECT_EQ(VTAGetFile("b.txt", path, &position, &size), 0);
  EXPECT_EQ(VTAGetFile(nullptr, path, &position, &size), 0);
  EXPECT_EQ(VTAGetFile("a.txt", nullptr, &position, &size), 0);
}

// The path never overruns the plug-in's buffer: one that does not fit in
// kExportPathBytes is not reported.
TEST_F(ArchiveGame, ExportedPathsFitTheBuffer) {
  // 60 two-byte characters per folder: 120 bytes of Shift-JIS, 180 of UTF-8.
  std::string sjisFolder, utf8Folder;
  for (int i = 0; i < 60; ++i) {
    sjisFolder += Sj("あ");
    utf8Folder += "あ";
  }
  dir.Write(utf8Folder + "/" + utf8Folder + "/arc.vta", VtaArchive({Stored("deep.txt", "d")}));
  dir.Write("short/arc.vta", VtaArchive({Stored("near.txt", "n")}));
  auto run = Play("end\n",
                  "vta\nvtadir \"" + sjisFolder + "\\" + sjisFolder + "\"\naddvtadir \"short\"\n");
  ASSERT_EQ(run.Error(), "no error");
  InFolder in(dir.path());
  ASSERT_TRUE(FindArchiveEntry(*run.engine, "deep.txt"));
  RunningEngineScope running(*run.engine);
  std::vector<char> buffer(kExportPathBytes + 200, 'Z');
  int position = 0, size = 0;
  EXPECT_EQ(VTAGetFile("deep.txt", buffer.data(), &position, &size), 0);
  EXPECT_EQ(buffer[0], 'Z');
  EXPECT_EQ(VTAGetFile("near.txt", buffer.data(), &position, &size), 1);
  EXPECT_STREQ(buffer.data(), "short/arc.vta");
}

}  // namespace
}  // namespace vrt::test
