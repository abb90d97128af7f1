// The VTA and VT2 directory readers and the indexes built from them, on
// bytes in memory and on files, damaged ones included.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "resources/vt2_directory.h"
#include "resources/vta_directory.h"
#include "support/archive_writer.h"

namespace vrt::test {
namespace {

// Views the string's bytes as unsigned bytes without copying, so the span is only good while the
// string lives unchanged.
std::span<const uint8_t> Span(const std::string& s) {
  return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

// Archive bytes and a stream over them.
struct Bytes {
  // bytes is declared before in, so it is built first and the stream's span points at the moved-in
  // string; with the fields swapped, in would view a string not yet constructed.
  explicit Bytes(std::string b) : bytes(std::move(b)) {}
  std::string bytes;
  ByteStream in{Span(bytes)};
};

// The names a VTA directory yields, and how it ended.
struct VtaRead {
  std::vector<std::string> names;
  DirectoryEnd end;
};

// Returns the names in the order the reader gave them, with the reader's own end state; the
// callback answers true for each entry.
VtaRead ReadVta(const std::string& bytes, int prefix = 0) {
  VtaRead r;
  ByteStream in(Span(bytes));
  r.end = ReadVtaDirectory(in, prefix, [&](const VtaEntry& e) {
    r.names.push_back(e.name);
    return true;
  });
  return r;
}

TEST(VtaDirectory, ReadsEntriesWithPositionsFromTheDataStart) {
  // Its offset, unpacked length and kind are set by hand, apart from its data, and entries[2]
  // checks that the reader reports them as written.
  VtaItem lying = Stored("c", "zz");
  lying.offset = 100;
  lying.unpackedLength = 7;
  lying.kind = 9;
  const std::string bytes =
      VtaArchive({Stored("a", "hello"), Packed("bg\\b", "xyzxyzxyz"), lying}, "\x01\x02");
  std::vector<VtaEntry> entries;
  ByteStream in(Span(bytes));
  ASSERT_EQ(ReadVtaDirectory(in, 2,
                             [&](const VtaEntry& e) {
                               entries.push_back(e);
                               return true;
                             }),
            DirectoryEnd::Complete);
  ASSERT_EQ(entries.size(), 3u);
  // Each record takes its name, one byte more and 13 fixed bytes: 6 + 15 + 18 + 15 = 54, counted
  // after the prefix.
  const uint64_t dataStart = 6 + (2 + 13) + (5 + 13) + (2 + 13);
  EXPECT_EQ(entries[0].name, "a");
  EXPECT_EQ(entries[0].position, dataStart);
  EXPECT_EQ(entries[0].kind, 0);
  EXPECT_EQ(entries[0].storedLength, 5u);
  EXPECT_EQ(entries[1].name, "bg\\b");
  // The packed item reports kind 2 and an unpacked length of 9, the length of "xyzxyzxyz".
  EXPECT_EQ(entries[1].kind, 2);
  EXPECT_EQ(entries[1].position, dataStart + 5);
  EXPECT_EQ(entries[1].unpackedLength, 9u);
  // A position is the data start plus the record's offset: 54 + 100 = 154, whatever data the item
  // really holds.
  EXPECT_EQ(entries[2].position, dataStart + 100);
  EXPECT_EQ(entries[2].unpackedLength, 7u);
  EXPECT_EQ(entries[2].kind, 9);
  // The prefix bytes are not counted: the data lie at prefix + position.
  EXPECT_EQ(bytes.substr(2 + entries[0].position, 5), "hello");
}

// Cut anywhere, a directory yields the entries that are whole before the
// cut and says it is damaged; only the whole header and directory are
// complete (the data are not read).
TEST(VtaDirectory, ACutArchiveKeepsTheWholeEntriesBeforeTheCut) {
  const std::string bytes = VtaArchive({Stored("first", "1"), Stored("second", "22")});
  // firstEnd = 6 + (5 + 1) + 13 = 25 and directoryEnd = 25 + (6 + 1) + 13 = 45; each cut below 45
  // is damaged, and those from 25 on keep "first".
  const size_t firstEnd = 6 + 6 + 13, directoryEnd = firstEnd + 7 + 13;
  for (size_t cut = 0; cut < directoryEnd; ++cut) {
    VtaRead r = ReadVta(bytes.substr(0, cut));
    EXPECT_EQ(r.end, DirectoryEnd::Damaged) << cut;
    EXPECT_EQ(r.names.size(), cut >= firstEnd ? 1u : 0u) << cut;
  }
  // Cut just after the directory, with none of the data, the read is still complete.
  EXPECT_EQ(ReadVta(bytes.substr(0, directoryEnd)).end, DirectoryEnd::Complete);
}

TEST(VtaDirectory, NamesOfUpTo255BytesAndNoLonger) {
  // 255 bytes is the longest name accepted; 256 stops the read.
  const std::string longest(255, 'n'), tooLong(256, 'n');
  VtaRead ok = ReadVta(VtaArchive({Stored(longest, "a"), Stored("b", "b")}));
  EXPECT_EQ(ok.end, DirectoryEnd::Complete);
  EXPECT_EQ(ok.names, (std::vector<std::string>{longest, "b"}));
  // The rest of the directory is refused from the long name on.
  VtaRead refused = ReadVta(VtaArchive({Stored("a", "a"), Stored(tooLong, "x"), Stored("b", "b")}));
  EXPECT_EQ(refused.end, DirectoryEnd::Damaged);
  EXPECT_EQ(refused.names, std::vector<std::string>{"a"});
}

TEST(VtaDirectory, ACountOfZeroIsAnEmptyWholeDirectory) {
  // No items gives a count of zero, which still ends Complete with no entries.
  VtaRead r = ReadVta(VtaArchive({}));
  EXPECT_EQ(r.end, DirectoryEnd::Complete);
  EXPECT_TRUE(r.names.empty());
}

TEST(VtaDirectory, ReadsThroughTheFileBufferAcrossItsRefills) {
  // Far more than one 64 KiB buffer of directory, names crossing the refills.
  std::vector<VtaItem> items;
  // Names of 17 to 21 bytes make records of at least 31 bytes, over 186,000 bytes in all, nearly
  // three buffers.
  for (int i = 0; i < 6000; ++i)
    items.push_back(Stored("folder\\entry" + std::to_string(i) + ".bmp", ""));
  // The one-byte prefix matches the 1 passed below; this form reads from a stream instead of a
  // span.
  std::istringstream file(VtaArchive(items, "\x09"));
  ByteStream in(file);
  int n = 0;
  ASSERT_EQ(ReadVtaDirectory(in, 1,
                             [&](const VtaEntry& e) {
                               // Order is checked as the entries arrive, so a record misread
                               // across a refill fails at its own index.
                               EXPECT_EQ(e.name, "folder\\entry" + std::to_string(n) + ".bmp");
                               ++n;
                               return true;
                             }),
            DirectoryEnd::Complete);
  EXPECT_EQ(n, 6000);
}

TEST(ArchiveIndex, BucketIsTheSumOfBytesTimesTheirPosition) {
  // Worked: "abc" gives 0*'a' + 1*'b' + 2*'c' = 98 + 198 = 296, which is 40 mod 256; bytes count
  // as unsigned, so "\x81\xff" gives 255 and three 0xFF give 765 mod 256 = 253.
  const std::pair<std::string, int> cases[] = {
      {"", 0},
      {"z", 0},  // the first byte counts 0 times
      {"ab", 'b'},
      {"abc", ('b' + 2 * 'c') % 256},
      {"\x81\xff", 0xFF},
      {std::string(3, '\xff'), (255 + 2 * 255) % 256},
  };
  for (const auto& [name, bucket] : cases) EXPECT_EQ(ArchiveIndex::Bucket(name), bucket) << name;
}

TEST(ArchiveIndex, FindsLowerCasedNamesAndTheFirstAddedOfTwo) {
  ArchiveIndex index;
  // Both archives hold the same name in different case; the index lower-cases names and Find
  // returns the first one added.
  Bytes first(VtaArchive({Stored("BG\\Title.BMP", "one"), Stored("x", "x")}));
  Bytes second(VtaArchive({Stored("bg\\title.bmp", "two")}));
  ASSERT_TRUE(index.AddArchive(first.in, 0, 0));
  ASSERT_TRUE(index.AddArchive(second.in, 0, 3));
  // The query has a forward slash and capitals, yet matches the stored lower-cased, backslashed
  // name that hit->name shows.
  const ArchiveIndex::Entry* hit = index.Find(ArchiveQueryName("bg/TITLE.bmp"));
  ASSERT_NE(hit, nullptr);
  EXPECT_EQ(hit->archive, 0);
  EXPECT_EQ(hit->name, "bg\\title.bmp");
  // No prefix matching: a name one byte short is not found. size counts all three records, the
  // duplicate included.
  EXPECT_EQ(index.Find("bg\\title.bm"), nullptr);
  EXPECT_EQ(index.size(), 3u);
}

TEST(ArchiveIndex, NamesSharingABucketAreEachFound) {
  // "ab" and "ba": 'b' against 'a'; "ac" and "ca" likewise; pick names
  // with the same bucket by search.
  std::vector<std::string> same;
  // Tries "n0", "n1", and so on until 20 names share the bucket of "n0", itself the first.
  for (int i = 0; same.size() < 20; ++i) {
    std::string name = "n" + std::to_string(i);
    if (ArchiveIndex::Bucket(name) == ArchiveIndex::Bucket("n0")) same.push_back(name);
  }
  std::vector<VtaItem> items;
  // Item i stores i bytes, so its stored length tells which of the colliding names Find returned.
  for (size_t i = 0; i < same.size(); ++i) items.push_back(Stored(same[i], std::string(i, 'x')));
  ArchiveIndex index;
  Bytes archive(VtaArchive(items));
  ASSERT_TRUE(index.AddArchive(archive.in, 0, 1));
  for (size_t i = 0; i < same.size(); ++i) {
    const ArchiveIndex::Entry* hit = index.Find(same[i]);
    ASSERT_NE(hit, nullptr) << same[i];
    EXPECT_EQ(hit->storedLength, i) << same[i];
  }
}

TEST(ArchiveIndex, TwoByteCharactersKeepTheirSecondByte) {
  // 0x83 0x41 is a katakana; lower-casing its second byte would make it
  // 0x83 0x61, another one.
  ArchiveIndex index;
  // The other name is stored first; had the query's 0x41 been folded to 0x61, Find would return it
  // with length 5 instead of 4.
  Bytes archive(VtaArchive({Stored("\x83\x61.txt", "other"), Stored("\x83\x41.TXT", "this")}));
  ASSERT_TRUE(index.AddArchive(archive.in, 0, 0));
  const ArchiveIndex::Entry* hit = index.Find(ArchiveQueryName("\x83\x41.txt"));
  ASSERT_NE(hit, nullptr);
  EXPECT_EQ(hit->storedLength, 4u);
}

TEST(ArchiveIndex, AnEntryBeyondFourGigabytesIsPassedOver) {
  VtaItem far = Stored("far", "x");
  far.offset = 0xFFFFFFF0u;  // data start + offset needs 33 bits
  ArchiveIndex index;
  Bytes archive(VtaArchive({far, Stored("near", "y")}));
  // Adding still succeeds: only the far entry is dropped, and the one after it is indexed.
  EXPECT_TRUE(index.AddArchive(archive.in, 0, 0));
  EXPECT_EQ(index.Find("far"), nullptr);
  EXPECT_NE(index.Find("near"), nullptr);
}

// --- VT2 ---------------------------------------------------------------------

TEST(Vt2Directory, PositionsFollowTheSizesInOrder) {
  const std::string bytes =
      Vt2Archive({{"a.txt", "hello"}, {"B\\C.txt", "xy"}, {"", ""}, {"d", "zzz"}});
  std::vector<Vt2Entry> entries;
  ByteStream in(Span(bytes));
  // This reader's callback returns nothing and positions count from the start of the bytes, with
  // no prefix.
  ASSERT_EQ(ReadVt2Directory(in, [&](const Vt2Entry& e) { entries.push_back(e); }),
            Vt2End::Complete);
  ASSERT_EQ(entries.size(), 4u);
  EXPECT_EQ(bytes.substr(entries[0].position, entries[0].size), "hello");
  EXPECT_EQ(entries[1].name, "B\\C.txt");
  EXPECT_EQ(bytes.substr(entries[1].position, entries[1].size), "xy");
  // The empty entry has size 0, so it shares its position with the next one.
  EXPECT_EQ(entries[2].position, entries[3].position);
  EXPECT_EQ(bytes.substr(entries[3].position, entries[3].size), "zzz");
}

TEST(Vt2Directory, DamageIsBrokenWhereverTheDirectoryIsCut) {
  const std::string whole = Vt2Archive({{"name", "data"}});
  const size_t directoryEnd = 4 + 1 + 4 + 1 + 4 + 1;  // ... 'e'
  // Each of the 15 shorter inputs ends Broken, where a cut VTA directory reports Damaged.
  for (size_t cut = 0; cut < directoryEnd; ++cut) {
    Bytes archive(whole.substr(0, cut));
    EXPECT_EQ(ReadVt2Directory(archive.in, [](const Vt2Entry&) {}), Vt2End::Broken) << cut;
  }
  // A quote at index 4 or a capital 'E' over the final 'e' makes the read Broken even with all
  // bytes present.
  std::string wrongStart = whole;
  wrongStart[4] = '\'';
  std::string wrongEnd = whole;
  wrongEnd[directoryEnd - 1] = 'E';
  for (const std::string& bytes : {wrongStart, wrongEnd}) {
    ByteStream in(Span(bytes));
    EXPECT_EQ(ReadVt2Directory(in, [](const Vt2Entry&) {}), Vt2End::Broken);
  }
}

TEST(Vt2Directory, ALongNameEndsTheDirectoryThere) {
  const std::string longest(255, 'n');
  std::vector<std::string> names;
  Bytes ok(Vt2Archive({{longest, "a"}, {"b", "b"}}));
  EXPECT_EQ(ReadVt2Directory(ok.in, [&](const Vt2Entry& e) { names.push_back(e.name); }),
            Vt2End::Complete);
  EXPECT_EQ(names, (std::vector<std::string>{longest, "b"}));
  names.clear();
  // A 256-byte name ends the read Complete, not Broken: "a" is kept, and the long entry and the
  // "b" after it are dropped.
  Bytes cut(Vt2Archive({{"a", "a"}, {longest + "n", "x"}, {"b", "b"}}));
  EXPECT_EQ(ReadVt2Directory(cut.in, [&](const Vt2Entry& e) { names.push_back(e.name); }),
            Vt2End::Complete);
  EXPECT_EQ(names, std::vector<std::string>{"a"});
}

TEST(Vt2Index, ALaterEntryReplacesAnEarlierOne) {
  Vt2Index index;
  Bytes first(Vt2Archive({{"Same.txt", "old"}, {"only0", "x"}}));
  Bytes later(Vt2Archive({{"same.TXT", "newer"}}));
  ASSERT_EQ(index.AddArchive(first.in, 0), Vt2End::Complete);
  // The later archive's entry of the same lower-cased name replaces the earlier one; size 5 is the
  // length of "newer", and names only in the first archive keep archive 0.
  ASSERT_EQ(index.AddArchive(later.in, 5), Vt2End::Complete);
  auto hit = index.Find("SAME.txt");
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->archive, 5);
  EXPECT_EQ(hit->size, 5u);
  EXPECT_EQ(index.Find("only0")->archive, 0);
  EXPECT_FALSE(index.Find("missing"));
}

// Scripts write either separator, and so do the tools that pack archives:
// a name is found whichever one the entry and the query use.
TEST(ArchiveNames, EitherSeparatorInEntriesAndQueries) {
  ArchiveIndex vta;
  Bytes vtaBytes(VtaArchive({Stored("bg/One.bmp", "1"), Stored("bg\\two.bmp", "2")}));
  ASSERT_TRUE(vta.AddArchive(vtaBytes.in, 0, 0));
  Vt2Index vt2;
  Bytes vt2Bytes(Vt2Archive({{"bg/One.bmp", "1"}, {"bg\\two.bmp", "2"}}));
  ASSERT_EQ(vt2.AddArchive(vt2Bytes.in, 0), Vt2End::Complete);
  // Each query, with either separator and any case, must be found in both indexes; VTA queries go
  // through ArchiveQueryName, VT2 ones are passed as they are.
  for (const char* query : {"bg/one.bmp", "BG\\one.bmp", "bg/TWO.bmp", "bg\\two.bmp"}) {
    SCOPED_TRACE(query);
    EXPECT_NE(vta.Find(ArchiveQueryName(query)), nullptr);
    EXPECT_TRUE(vt2.Find(query));
  }
}

TEST(Vt2Index, LooksUpOnlyTheFirst255BytesOfAName) {
  const std::string stored(255, 'q');
  Vt2Index index;
  Bytes archive(Vt2Archive({{stored, "x"}}));
  ASSERT_EQ(index.AddArchive(archive.in, 0), Vt2End::Complete);
  // A longer query is looked up by its first 255 bytes, so the stored name is found; dropping the
  // first byte leaves 254 bytes, which match nothing.
  EXPECT_TRUE(index.Find(stored + "anything after it"));
  EXPECT_FALSE(index.Find(stored.substr(1)));
}

}  // namespace
}  // namespace vrt::test
