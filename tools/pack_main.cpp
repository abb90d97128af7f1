// vrt-pack: makes what the engine reads from a game's files (VTA and VT2
// archives, scrambled compiled scripts and CSV files) and takes it apart.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "pack.h"
#include "pack_files.h"
#include "platform/encoding.h"

namespace {
namespace fs = std::filesystem;
using namespace vrt::tools;

// Printed by --help on standard output; error messages point the user to it instead of repeating
// it.
constexpr const char* kUsage =
    "Usage:\n"
    "  vrt-pack vta FOLDER OUT.vta [--prefix N] [--auto|--store|--lzss|--spb]\n"
    "      Packs every file under FOLDER into a VTA archive (names relative to\n"
    "      FOLDER, in Shift-JIS, '\\' between folders).\n"
    "      --auto   (default) BMP files: SPB or LZSS, whichever is smaller;\n"
    "               other files: LZSS when smaller than storing, else stored\n"
    "      --store  every file stored (the engine refuses stored BMP files)\n"
    "      --lzss   every file LZSS\n"
    "      --spb    24-bit BMP files SPB, other BMP files LZSS, others stored\n"
    "      --prefix N  N ignored bytes (0-3) before the archive: 1 for games\n"
    "               that say vt2, 2 for vt3, 3 for both\n"
    "  vrt-pack vt2 FOLDER OUT.vt2\n"
    "      Packs every file under FOLDER into one VT2 archive (uncompressed).\n"
    "  vrt-pack unpack ARCHIVE FOLDER [--prefix N]\n"
    "      Unpacks a VT2 archive (by the extension .vt2) or a VTA archive into\n"
    "      FOLDER; SPB entries become 24-bit BMP files.\n"
    "  vrt-pack scramble zat|dat|csv IN OUT\n"
    "  vrt-pack unscramble zat|dat|csv IN OUT\n"
    "      Scrambles or unscrambles a compiled script (vtcode.zat, vtcode.dat)\n"
    "      or a scrambled CSV file (the key of vtcode.dat).\n"
    "  vrt-pack --help\n"
    "Exit codes: 0 done, 1 the operation failed, 2 wrong usage.\n";

// Thrown for a bad command line; main turns it into exit code 2, apart from the 1 given for
// PackError.
struct UsageError {
  std::string message;
};

// The command line after the command word: plain arguments, and the
// options in any place.
struct Arguments {
  std::vector<std::string> plain;
  // With no option given, there are no prefix bytes and mode stays empty, so commands that take no
  // packing option can tell whether one was given.
  int prefix = 0;
  std::optional<PackMode> mode;
};

// Only one digit from 0 to 3 is accepted: "03" and "4" are both usage errors.
int ParsePrefix(const std::string& text) {
  if (text.size() != 1 || text[0] < '0' || text[0] > '3')
    throw UsageError{"--prefix takes 0, 1, 2 or 3, not \"" + text + "\""};
  return text[0] - '0';
}

Arguments Parse(int argc, char** argv) {
  Arguments args;
  // Parsing starts at 2, after the program and the command word, so options may come before or
  // after plain arguments.
  for (int i = 2; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--prefix") {
      if (i + 1 >= argc) throw UsageError{"--prefix needs a number"};
      args.prefix = ParsePrefix(argv[++i]);
    } else if (a.rfind("--prefix=", 0) == 0) {
      args.prefix = ParsePrefix(a.substr(9));
    } else if (a == "--auto" || a == "--store" || a == "--lzss" || a == "--spb") {
      if (args.mode) throw UsageError{"give at most one of --auto, --store, --lzss, --spb"};
      args.mode = a == "--auto"    ? PackMode::Auto
                  : a == "--store" ? PackMode::Store
                  : a == "--lzss"  ? PackMode::Lzss
                                   : PackMode::Spb;
    } else if (a.size() > 1 && a[0] == '-') {
      throw UsageError{"unknown option " + a};
    } else {
      args.plain.push_back(a);
    }
  }
  return args;
}

void Expect(const Arguments& args, size_t count, const char* form) {
  if (args.plain.size() != count) throw UsageError{std::string("expected: vrt-pack ") + form};
}

const char* KindName(uint8_t kind) {
  return kind == 0 ? "stored" : kind == 1 ? "SPB" : "LZSS";
}

int PackVta(const Arguments& args) {
  Expect(args, 2, "vta FOLDER OUT.vta [--prefix N] [--auto|--store|--lzss|--spb]");
  const PackMode mode = args.mode.value_or(PackMode::Auto);
  const fs::path out = args.plain[1];
  std::vector<PackedEntry> entries;
  // Files come in ReadFolder's sorted order, with the output path skipped so that the archive
  // never packs itself. Given PackEntry's choices, only Store mode leaves a BMP stored, and that
  // gives the warning below.
  for (const SourceFile& file : ReadFolder(args.plain[0], out)) {
    entries.push_back(PackEntry(file, mode));
    const PackedEntry& entry = entries.back();
    if (entry.kind == 0 && IsBmpName(entry.name))
      std::fprintf(stderr,
                   "vrt-pack: warning: %s is stored; the engine loads BMP files from a VTA archive "
                   "only packed\n",
                   vrt::SjisToUtf8(entry.name, vrt::BadBytes::Escape).c_str());
  }
  // The archive is built whole in memory and written in one go, so the listing below is printed
  // only after a successful write.
  WriteFileBytes(out, VtaArchive(entries, args.prefix));
  for (const PackedEntry& entry : entries)
    std::printf("%-6s %10u -> %10zu  %s\n", KindName(entry.kind), entry.unpackedLength,
                entry.data.size(), vrt::SjisToUtf8(entry.name, vrt::BadBytes::Escape).c_str());
  return 0;
}

int PackVt2(const Arguments& args) {
  Expect(args, 2, "vt2 FOLDER OUT.vt2");
  if (args.mode || args.prefix != 0)
    throw UsageError{"vt2 archives take no --prefix and no packing option"};
  const fs::path out = args.plain[1];
  WriteFileBytes(out, Vt2Archive(ReadFolder(args.plain[0], out)));
  return 0;
}

int Unpack(const Arguments& args) {
  Expect(args, 2, "unpack ARCHIVE FOLDER [--prefix N]");
  if (args.mode) throw UsageError{"unpack takes no packing option"};
  const fs::path archive = args.plain[0];
  // The format is chosen by the extension alone, in any letter case; any other extension is read
  // as VTA.
  const bool vt2 = vrt::AsciiLowerAll(archive.extension().string()) == ".vt2";
  if (vt2 && args.prefix != 0) throw UsageError{"VT2 archives have no prefix bytes"};
  const Bytes bytes = ReadFileBytes(archive);
  const std::vector<UnpackedFile> files = vt2 ? UnpackVt2(bytes) : UnpackVta(bytes, args.prefix);
  // Every name is checked before anything is written.
  for (const UnpackedFile& file : files) EntryPath(args.plain[1], file.name);
  WriteFolder(args.plain[1], files);
  // Truncated LZSS entries are still written with the bytes they gave. Each one is reported, and
  // the exit status becomes 1.
  int status = 0;
  for (const UnpackedFile& file : files) {
    if (file.shortBy == 0) continue;
    std::fprintf(stderr, "vrt-pack: %s: its LZSS stream ends %llu bytes before its stated length\n",
                 vrt::SjisToUtf8(file.name, vrt::BadBytes::Escape).c_str(),
                 static_cast<unsigned long long>(file.shortBy));
    status = 1;
  }
  return status;
}

int RunScramble(const Arguments& args) {
  Expect(args, 3, "scramble|unscramble zat|dat|csv IN OUT");
  if (args.mode || args.prefix != 0) throw UsageError{"scrambling takes no options"};
  const std::string& kind = args.plain[0];
  if (kind != "zat" && kind != "dat" && kind != "csv")
    throw UsageError{"the key is zat, dat or csv, not \"" + kind + "\""};
  Bytes bytes = ReadFileBytes(args.plain[1]);
  // Scrambling and unscrambling run the same code, since an exclusive-or with one key undoes
  // itself; the command word only says which the user means.
  Scramble(bytes, kind == "zat"   ? ScrambleKind::Zat
                  : kind == "dat" ? ScrambleKind::Dat
                                  : ScrambleKind::Csv);
  WriteFileBytes(args.plain[2], bytes);
  return 0;
}

int Run(int argc, char** argv) {
  if (argc < 2) throw UsageError{"no command given"};
  const std::string command = argv[1];
  // --help or -h anywhere on the line wins over everything else, even an unknown command or a bad
  // option, because it is checked before parsing.
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::fputs(kUsage, stdout);
      return 0;
    }
  }
  const Arguments args = Parse(argc, argv);
  if (command == "vta") return PackVta(args);
  if (command == "vt2") return PackVt2(args);
  if (command == "unpack") return Unpack(args);
  if (command == "scramble" || command == "unscramble") return RunScramble(args);
  // The command word is argv[1] and is matched exactly, so anything else falls through to this
  // usage error.
  throw UsageError{"unknown command \"" + command + "\""};
}

}  // namespace

int main(int argc, char** argv) {
  // Usage errors give 2. Refused or failed operations, std::filesystem errors and lack of memory
  // give 1. Other exceptions are not caught here.
  try {
    return Run(argc, argv);
  } catch (const UsageError& e) {
    std::fprintf(stderr, "vrt-pack: %s\nTry 'vrt-pack --help'.\n", e.message.c_str());
    return 2;
  } catch (const PackError& e) {
    std::fprintf(stderr, "vrt-pack: %s\n", e.what());
    return 1;
  } catch (const fs::filesystem_error& e) {
    std::fprintf(stderr, "vrt-pack: %s\n", e.what());
    return 1;
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "vrt-pack: out of memory\n");
    return 1;
  }
}
