/*
 * Checks INI value lookup and the registry store against real files in a fresh temporary folder.
 * The fixture makes that folder before each test and deletes it after, and Write drops raw bytes
 * there so line endings and odd bytes reach the parsers as written. ReadIniValue cases fix how
 * sections, keys and values are matched. RegistryStore cases run Set, Save, Load and Get in that
 * order and pin the written .reg text, subtree deletion, partial loading of damaged and UTF-16
 * files, and the choice of default path from the environment.
 */
#include "storage/profile_files.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace vrt::storage {
namespace {

namespace fs = std::filesystem;

class ProfileFilesTest : public ::testing::Test {
 protected:
  // mkdtemp overwrites the XXXXXX in the buffer it is given, so the pattern must be a writable
  // string; a null return fails SetUp, and gtest then skips the test body.
  void SetUp() override {
    std::string pattern = "/tmp/vrt_profile_XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
  }
  void TearDown() override {
    std::error_code ec;
    // The error_code overload reports failures instead of throwing, so teardown cannot throw even
    // if the folder is already gone.
    fs::remove_all(root_, ec);
  }
  std::string Write(const std::string& name, const std::string& bytes) {
    const fs::path path = root_ / name;
    // The temporary stream is flushed and closed at the end of this statement, so the file is
    // complete before its path is returned; binary mode keeps each "\r\n" as two bytes.
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
  }

  fs::path root_;
};

// An empty value means the lookup must find nothing.
struct IniCase {
  const char* section;
  const char* key;
  std::optional<std::string> value;
};

TEST_F(ProfileFilesTest, IniValuesFollowTheProfileFileRules) {
  const std::string path = Write("Setup.INI",
                                 "top=outside any section\r\n"
                                 "[Setup]\r\n"
                                 "  Name = My Game  \r\n"
                                 "name=second key of the same name\r\n"
                                 "; Folder=commented out\r\n"
                                 "Quoted=\"  spaced  \"\r\n"
                                 "Single='one'\r\n"
                                 "Mismatched=\"half'\r\n"
                                 "Empty=\r\n"
                                 "Eq=a=b\r\n"
                                 "NoEquals\r\n"
                                 "\x95\x5C=sjis key\r\n"
                                 "[ other ]\n"
                                 "Folder=C:\\Games\n"
                                 "[SETUP]\n"
                                 "Later=second section of the same name\n"
                                 "[Last");
  // Section and key names match without regard to ASCII case, and spaces around key and value are
  // trimmed. One pair of matching quotes is stripped, mismatched quotes stay, and the value runs
  // from the first '='. The first duplicate key wins, a repeated section is not searched, and
  // lines outside any section, commented out or without '=' count for nothing. The keys that
  // differ by 0x20 in their second byte must not match, so that byte is not case-folded.
  const IniCase cases[] = {
      {"setup", "NAME", "My Game"},
      {"Setup", "Quoted", "  spaced  "},
      {"Setup", "Single", "one"},
      {"Setup", "Mismatched", "\"half'"},
      {"Setup", "Empty", ""},
      {"Setup", "Eq", "a=b"},
      {"Setup", "\x95\x5C", "sjis key"},
      {"Setup", "\x95\x7C", std::nullopt},  // second byte differs only in "case"
      {"Other", "folder", "C:\\Games"},
      {"Setup", "Folder", std::nullopt},
      {"Setup", "NoEquals", std::nullopt},
      {"Setup", "Later", std::nullopt},
      {"Setup", "top", std::nullopt},
      {"Missing", "Name", std::nullopt},
      {"Last", "x", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.section) + "/" + c.key);
    EXPECT_EQ(ReadIniValue(path, c.section, c.key), c.value);
  }
}

TEST_F(ProfileFilesTest, IniMissingOrUnreadableFileGivesNothing) {
  EXPECT_EQ(ReadIniValue((root_ / "none.ini").string(), "a", "b"), std::nullopt);
  EXPECT_EQ(ReadIniValue(root_.string(), "a", "b"), std::nullopt);
  // The length 9 is needed because the literal starts with a NUL: NUL, FF, '[', 81, ']', LF, '=',
  // LF, '['.
  const std::string garbage = Write("bin.ini", std::string("\0\xFF[\x81]\n=\n[", 9));
  EXPECT_EQ(ReadIniValue(garbage, "a", "b"), std::nullopt);
}

TEST_F(ProfileFilesTest, RegistryRoundTrip) {
  const std::string path = (root_ / "config/vrt/registry.reg").string();
  const std::string game = "HKEY_CURRENT_USER\\Software\\Maker\\Game";
  {
    // The path's parent folders do not exist yet, so Load fails, and the passing Save shows it
    // creates them.
    RegistryStore store(path);
    EXPECT_FALSE(store.Load());
    store.SetString(game, "Path", "C:\\Games\\\"Game\"\\");
    store.SetString(game, "", "default");
    store.SetDword(game, "Count", 42);
    store.SetString(game + "\\Sub", "Text", "line1\nline2\r");
    // "path" overwrites "Path", since value names match without case; the key therefore ends with
    // three values: Path, the default and Count.
    store.SetString(game, "path", "replaced");  // same value, other case
    store.SetString(game, "Path", "C:\\Games\\\"Game\"\\");
    ASSERT_TRUE(store.Save());
  }
  // A new store reads the file, so the checks below test the saved text and not the first store's
  // memory.
  RegistryStore loaded(path);
  ASSERT_TRUE(loaded.Load());
  EXPECT_EQ(loaded.Get(game, "Path"), "C:\\Games\\\"Game\"\\");
  EXPECT_EQ(loaded.Get("hkey_current_user\\SOFTWARE\\maker\\game", "PATH"),
            "C:\\Games\\\"Game\"\\");
  EXPECT_EQ(loaded.Get(game, ""), "default");
  EXPECT_EQ(loaded.Get(game, "Count"), "42");
  EXPECT_EQ(loaded.Get(game + "\\Sub", "Text"), "line1\nline2\r");
  EXPECT_EQ(loaded.Get(game, "Missing"), std::nullopt);
  EXPECT_EQ(loaded.Get(game + "\\Other", "Path"), std::nullopt);
  // Only the game key and its Sub key exist.
  ASSERT_EQ(loaded.Keys().size(), 2u);
  EXPECT_EQ(loaded.Keys()[0].values.size(), 3u);
}

TEST_F(ProfileFilesTest, RegistryWritesTheRegFileFormat) {
  const std::string path = (root_ / "r.reg").string();
  RegistryStore store(path);
  store.SetString("HKEY_CURRENT_USER\\Software\\A", "", "x\\y");
  store.SetDword("HKEY_CURRENT_USER\\Software\\A", "N", 0x2a);
  ASSERT_TRUE(store.Save());
  std::ifstream in(path, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Each key is followed by a blank line, the default value is written as @, backslashes are
  // doubled, and 0x2a becomes dword:0000002a, eight lowercase hex digits.
  EXPECT_EQ(text,
            "Windows Registry Editor Version 5.00\n\n"
            "[HKEY_CURRENT_USER\\Software\\A]\n"
            "@=\"x\\\\y\"\n"
            "\"N\"=dword:0000002a\n\n");
}

TEST_F(ProfileFilesTest, RegistryDeleteKeyRemovesTheSubtreeOnly) {
  RegistryStore store((root_ / "r.reg").string());
  store.SetString("HKCU\\Software\\Maker\\Game", "a", "1");
  store.SetString("HKCU\\Software\\Maker\\Game\\Sub", "b", "2");
  store.SetString("HKCU\\Software\\Maker\\Game\\Sub\\Deeper", "c", "3");
  store.SetString("HKCU\\Software\\Maker\\GameTwo", "d", "4");
  // The match ignores case and covers every key below it, but GameTwo survives: a shared prefix
  // counts only up to a backslash.
  store.DeleteKey("hkcu\\software\\maker\\GAME");
  EXPECT_EQ(store.Get("HKCU\\Software\\Maker\\Game", "a"), std::nullopt);
  EXPECT_EQ(store.Get("HKCU\\Software\\Maker\\Game\\Sub", "b"), std::nullopt);
  EXPECT_EQ(store.Get("HKCU\\Software\\Maker\\Game\\Sub\\Deeper", "c"), std::nullopt);
  EXPECT_EQ(store.Get("HKCU\\Software\\Maker\\GameTwo", "d"), "4");
  EXPECT_EQ(store.Keys().size(), 1u);
}

TEST_F(ProfileFilesTest, RegistryDamagedFileLoadsWhatItCan) {
  const std::string path = Write("damaged.reg",
                                 "garbage before the header\r\n"
                                 "Windows Registry Editor Version 5.00\r\n"
                                 "\"orphan\"=\"no key yet\"\r\n"
                                 "[HKEY_CURRENT_USER\\Software\\Good]\r\n"
                                 "\"Name\"=\"value\"\r\n"
                                 "\"Unterminated=\"x\r\n"
                                 "\"BadDword\"=dword:xyz\r\n"
                                 "\"TooLong\"=dword:123456789\r\n"
                                 "\"Binary\"=hex:01,02,\\\r\n"
                                 "  03,04\r\n"
                                 "\"Upper\"=DWORD:FFFFFFFF\r\n"
                                 "\"Deleted\"=-\r\n"
                                 "\x01\xFF\xFE garbage \"\"\"=\r\n"
                                 "[-HKEY_CURRENT_USER\\Software\\Removed]\r\n"
                                 "\"After\"=\"belongs to no key\"\r\n"
                                 "[HKEY_CURRENT_USER\\Software\\Good\\]\r\n"
                                 "@=\"merged\"\r\n"
                                 "[broken\r\n"
                                 "\"Tail\"=\"x\"\r\n"
                                 "[HKEY_CURRENT_USER\\Software\\Last]\r\n"
                                 "\"Cut\"=\"no newline at the e");
  // Load succeeds despite the damage; every line it cannot use is skipped. Values before any key,
  // after a [-...] deletion header or after an unclosed bracket belong to no key. A nine-digit or
  // non-hex dword, a hex value with its continuation line, a deletion "-" and an unterminated name
  // or final line are all dropped. An upper-case DWORD is read as unsigned, and a key with a
  // trailing backslash merges into the same key.
  RegistryStore store(path);
  ASSERT_TRUE(store.Load());
  ASSERT_EQ(store.Keys().size(), 2u);
  const std::string good = "HKEY_CURRENT_USER\\Software\\Good";
  EXPECT_EQ(store.Get(good, "Name"), "value");
  EXPECT_EQ(store.Get(good, "Upper"), "4294967295");
  EXPECT_EQ(store.Get(good, ""), "merged");
  for (const char* missing :
       {"orphan", "Unterminated", "BadDword", "TooLong", "Binary", "Deleted", "After", "Tail"}) {
    EXPECT_EQ(store.Get(good, missing), std::nullopt) << missing;
  }
  EXPECT_EQ(store.Get("HKEY_CURRENT_USER\\Software\\Last", "Cut"), std::nullopt);
  EXPECT_EQ(store.Get("HKEY_CURRENT_USER\\Software\\Removed", "After"), std::nullopt);
}

TEST_F(ProfileFilesTest, RegistryReadsUtf16ExportsOfTheRegistryEditor) {
  std::string utf16 = "\xFF\xFE";
  for (char32_t c : std::u32string{U"Windows Registry Editor Version 5.00\r\n\r\n"
                                   U"[HKEY_CURRENT_USER\\Software\\J]\r\n"
                                   U"\"Title\"=\"ゲーム\"\r\n"}) {
    // Each code point is split into a low and a high byte, which is enough for UTF-16LE because
    // every character here lies below 0x10000; the FF FE prefix is the byte-order mark.
    utf16 += static_cast<char>(c & 0xFF);
    utf16 += static_cast<char>(c >> 8);
  }
  RegistryStore store(Write("export.reg", utf16));
  ASSERT_TRUE(store.Load());
  // The value comes back as UTF-8.
  EXPECT_EQ(store.Get("HKEY_CURRENT_USER\\Software\\J", "Title"), "ゲーム");
}

TEST(RegistryDefaultPathTest, FollowsXdgConfigHome) {
  const auto restore = [](const char* name, const char* old) {
    if (old) {
      setenv(name, old, 1);
    } else {
      unsetenv(name);
    }
  };
  const char* oldConfig = getenv("XDG_CONFIG_HOME");
  // The getenv results are copied at once, since later setenv and unsetenv calls may overwrite the
  // strings they point to.
  const std::string savedConfig = oldConfig ? oldConfig : "";
  const char* oldHome = getenv("HOME");
  const std::string savedHome = oldHome ? oldHome : "";

  setenv("XDG_CONFIG_HOME", "/cfg", 1);
  setenv("HOME", "/home/u", 1);
  EXPECT_EQ(RegistryStore::DefaultPath(), "/cfg/vrt/registry.reg");
  unsetenv("XDG_CONFIG_HOME");
  // Without XDG_CONFIG_HOME the path falls back to HOME/.config.
  EXPECT_EQ(RegistryStore::DefaultPath(), "/home/u/.config/vrt/registry.reg");
  setenv("XDG_CONFIG_HOME", "relative", 1);
  // A relative XDG_CONFIG_HOME is ignored as if unset.
  EXPECT_EQ(RegistryStore::DefaultPath(), "/home/u/.config/vrt/registry.reg");
  unsetenv("HOME");
  unsetenv("XDG_CONFIG_HOME");
  EXPECT_FALSE(RegistryStore::DefaultPath().empty());

  // EXPECT failures do not return early, so the old environment is always restored; a null value
  // means the variable was unset and is removed again.
  restore("XDG_CONFIG_HOME", oldConfig ? savedConfig.c_str() : nullptr);
  restore("HOME", oldHome ? savedHome.c_str() : nullptr);
}

}  // namespace
}  // namespace vrt::storage
