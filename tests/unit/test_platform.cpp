/*
 * Tests the parts that stand in for the DOS machine: the accounting of a heap of fixed size,
 * window scrolling and cursor shape on the text screen, and DOS file names mapped onto the host's
 * files. The heap tests work on plain numbers, where an address and a size together name a block,
 * and follow the free total and the largest free piece through takes and frees. The file tests
 * need a real directory and take it from the machine fixture, whose current directory they read,
 * write and change. Names go in and come out in code page 437, while the files on disk have UTF-8
 * names.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/cp437.h"
#include "platform/dos_files.h"
#include "support/machine_fixture.h"

namespace fs = std::filesystem;

namespace quorb::test {
namespace {

TEST(Heap, FiguresFollowTakesAndFreesAndShowFragmentation) {
  Heap heap(1000);
  const uint32_t a = heap.take(9);
  const uint32_t b = heap.take(15);
  const uint32_t c = heap.take(58);
  // Sizes count to the byte, with no rounding and no header: 9 + 15 + 58 = 82.
  EXPECT_EQ(heap.memAvail(), 1000u - 82);
  EXPECT_EQ(heap.liveBlocks(), 3u);
  EXPECT_FALSE(heap.fragmented());
  heap.giveBack(b, 15);  // a hole below c
  EXPECT_TRUE(heap.fragmented());
  EXPECT_EQ(heap.memAvail(), 1000u - 67);
  // The hole of 15 bytes counts in the total, but the largest piece is still the 918 bytes above
  // c, so the two figures part: 933 against 918.
  EXPECT_EQ(heap.maxAvail(), 1000u - 82);
  heap.giveBack(b, 15);  // a block given back twice is ignored
  heap.giveBack(b + 1, 4);  // and so is a part of a hole
  EXPECT_EQ(heap.memAvail(), 1000u - 67);
  EXPECT_EQ(heap.liveBlocks(), 2u);
  const uint32_t d = heap.take(10);  // first fit: into the hole
  EXPECT_EQ(d, b);
  // The 10 bytes came out of the hole and left 5 of it, so the space at the top has not changed.
  EXPECT_EQ(heap.maxAvail(), 1000u - 82);
  heap.giveBack(c, 58);  // the top block: the hole above d merges with the top
  heap.giveBack(c, 58);  // beyond the top: ignored
  heap.giveBack(d, 10);
  heap.giveBack(a, 9);
  EXPECT_FALSE(heap.fragmented());
  EXPECT_EQ(heap.memAvail(), 1000u);
  heap.giveBack(a, 9);  // nothing is taken any more
  EXPECT_EQ(heap.memAvail(), 1000u);
  EXPECT_EQ(heap.liveBlocks(), 0u);
  // Counts only what was really given back: b, c, d and a. The four ignored calls leave no trace
  // here either.
  EXPECT_EQ(heap.givenBack(), 4u);
  EXPECT_THROW(heap.take(1001), HeapFull);
}

TEST(Heap, TheReserveForWindowsIsTakenOnlyByWindows) {
  Heap heap(1000);
  heap.keepForWindows(100);
  heap.take(850);
  // 1000 less the 850 taken leaves 150, of which 100 are held back, so an ordinary take sees 50.
  EXPECT_EQ(heap.memAvail(), 50u);
  EXPECT_EQ(heap.maxAvail(), 50u);
  EXPECT_THROW(heap.take(51), HeapFull);
  uint32_t b = 0;
  {
    // While this object lives the reserve counts as free; the closing brace ends that.
    const Heap::ForWindows windows(heap);
    EXPECT_EQ(heap.memAvail(), 150u);
    b = heap.take(120);
  }
  // Only 30 bytes are left, less than the reserve of 100. The figure stops at 0 instead of
  // wrapping round to a huge unsigned number.
  EXPECT_EQ(heap.memAvail(), 0u);
  EXPECT_THROW(heap.take(1), HeapFull);
  heap.giveBack(b, 120);
  EXPECT_EQ(heap.memAvail(), 50u);
}

TEST(Heap, TakesTheSmallestHoleThatFitsAndKeepsItsFiguresThroughManyTakesAndFrees) {
  Heap heap(100000);
  struct Block {
    uint32_t address = 0, bytes = 0;
  };
  std::vector<Block> blocks(600);
  // Giving a block back takes both its address and its size, so both are noted. A slot with 0
  // bytes is an empty one.
  const auto take = [&](int i, uint32_t bytes) { blocks[i] = {heap.take(bytes), bytes}; };
  const auto giveBack = [&](int i) {
    heap.giveBack(blocks[i].address, blocks[i].bytes);
    blocks[i] = {};
  };
  // Holes of 30, 10 and 20 bytes, in that order of address, with blocks between them.
  const uint32_t sizes[] = {30, 1, 10, 1, 20, 1};
  // The blocks lie at 0, 30, 31, 41, 42 and 62, and the untouched space begins at 63. The one-byte
  // blocks stay taken, so that the holes merge neither with each other nor with the top.
  for (int i = 0; i < 6; ++i) take(i, sizes[i]);
  for (int i : {0, 2, 4}) giveBack(i);
  EXPECT_EQ(heap.givenBack(), 3u);
  take(10, 20);  // the 20-byte hole, not the first one that fits
  EXPECT_EQ(blocks[10].address, 42u);
  take(11, 25);  // then the 30-byte hole, leaving 5
  EXPECT_EQ(blocks[11].address, 0u);
  // Taken are the three single bytes and 20 + 25. The top still begins at 63, hence the largest
  // piece.
  EXPECT_EQ(heap.memAvail(), 100000u - 3 - 45);
  EXPECT_EQ(heap.maxAvail(), 100000u - 63);
  // 10 and 5 bytes fill the last two holes exactly, at 31 and at 25.
  take(12, 10);
  take(13, 5);
  EXPECT_FALSE(heap.fragmented());
  // Many takes and frees: the figures always add up, and freeing everything leaves no hole.
  uint32_t live = 0;
  // Everything still taken goes back, so that `live` rightly starts at 0.
  for (int i : {1, 3, 5, 10, 11, 12, 13}) giveBack(i);
  uint32_t seed = 7;
  for (int step = 0; step < 20000; ++step) {
    // Unsigned arithmetic wraps, so this sequence is the same on every run and a failing step
    // number can be repeated.
    seed = seed * 1103515245u + 12345u;
    const int owner = static_cast<int>(seed >> 8) % 600;
    if (blocks[owner].bytes != 0) {
      live -= blocks[owner].bytes;
      giveBack(owner);
    } else {
      // Sizes run from 1 to 300. A step empties a full slot and fills an empty one, so about half
      // of the 600 are full, some 45000 bytes. All slots full at the largest size would not fit in
      // the heap, so larger sizes here could make take() throw.
      take(owner, 1 + (seed >> 20) % 300);
      live += blocks[owner].bytes;
    }
    ASSERT_EQ(heap.memAvail(), 100000u - live) << step;
    ASSERT_LE(heap.maxAvail(), heap.memAvail()) << step;
  }
  for (int i = 0; i < 600; ++i)
    if (blocks[i].bytes != 0) giveBack(i);
  EXPECT_FALSE(heap.fragmented());
  EXPECT_EQ(heap.maxAvail(), 100000u);
  EXPECT_EQ(heap.liveBlocks(), 0u);
}

TEST(Heap, TheSizeComesFromQuorbHeapOrFromTheMachinesMemory) {
  constexpr uint64_t GB = 1024ull * 1024 * 1024;
  // Without a setting the heap is a quarter of the memory, 2 GB of 8 GB, and at most 4294967295
  // bytes, the largest 32-bit number. A setting of 4G is cut to that limit without complaint,
  // while 5G, 1000 or a unit of two letters gives the default size and a problem text.
  const struct {
    const char* setting;
    uint64_t physical;
    uint32_t bytes;
    bool problem;
  } cases[] = {
      {nullptr, 8 * GB, 2 * GB, false},
      {"", 64 * GB, 4294967295u, false},
      {nullptr, 32u << 20, Heap::DEFAULT_SIZE, false},
      {"200000", 8 * GB, 200000, false},
      {"64k", 8 * GB, 65536, false},
      {"300M", 8 * GB, 300u << 20, false},
      {"4G", 8 * GB, 4294967295u, false},
      {"5G", 8 * GB, Heap::DEFAULT_SIZE, true},
      {"1000", 8 * GB, Heap::DEFAULT_SIZE, true},
      {"viel", 8 * GB, Heap::DEFAULT_SIZE, true},
      {"12MB", 8 * GB, Heap::DEFAULT_SIZE, true},
      {"-5M", 8 * GB, Heap::DEFAULT_SIZE, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.setting == nullptr ? "(unset)" : c.setting);
    const HeapSetting setting = heapSizeFor(c.setting, c.physical);
    EXPECT_EQ(setting.bytes, c.bytes);
    EXPECT_EQ(!setting.problem.empty(), c.problem);
  }
}

TEST(Video, ScrollsAWindowUpAndDown) {
  TextMemory screen;
  Video video(screen);
  for (int r = 0; r < 25; ++r) screen.setCell(0, r, static_cast<uint8_t>('A' + r), 7);
  // The window covers rows 4 to 24. Moving up by 4 brings row 8, the letter I, to row 4 and row
  // 24, the letter Y, to row 20; rows 21 to 24 are blanked in the given attribute. The negative
  // count then moves down, and row 3 outside the window keeps its D.
  video.scrollWindow(0, 4, 79, 24, 4, 0x17);
  EXPECT_EQ(screen.character(0, 4), 'I');
  EXPECT_EQ(screen.character(0, 20), 'Y');
  EXPECT_EQ(screen.character(0, 21), ' ');
  EXPECT_EQ(screen.attribute(0, 24), 0x17);
  video.scrollWindow(0, 4, 79, 24, -4, 7);
  EXPECT_EQ(screen.character(0, 8), 'I');
  EXPECT_EQ(screen.character(0, 4), ' ');
  EXPECT_EQ(screen.character(0, 3), 'D');
}

TEST(Video, CursorVisibilityFollowsTheShape) {
  TextMemory screen;
  Video video(screen);
  // The high byte holds the first scan line, and its bit 0x20 switches the cursor off. Both 0xAAAA
  // and 0x2000 have that bit set.
  const struct {
    uint16_t shape;
    bool visible;
  } cases[] = {{0xAAAA, false}, {0x0809, true}, {0x0A0C, true}, {0x2000, false}, {0x0607, true}};
  for (const auto& c : cases) {
    video.setCursorShape(c.shape);
    EXPECT_EQ(video.cursorVisible(), c.visible) << std::hex << c.shape;
  }
}

TEST(DosFiles, WildcardsMatchAsOnDos) {
  // A question mark may also match nothing at the end of the name part, so ALPHA?.QRB finds
  // ALPHA.QRB, while AL?.QRB does not stretch to it. A pattern without a dot, or with nothing
  // after it, matches only names without an extension.
  const struct {
    const char* pattern;
    const char* name;
    bool match;
  } cases[] = {
      {"*.QRB", "ALPHA.QRB", true}, {"*.QRB", "alpha.qrb", true}, {"*.QRB", "ALPHA.QR", false},
      {"*.*", "README", true},      {"*.", "README", true},       {"*.", "A.QRB", false},
      {"A?PHA.*", "ALPHA.X", true}, {"ALPHA?.QRB", "ALPHA.QRB", true}, {"AL?.QRB", "ALPHA.QRB", false},
      {"QUORB.PCK", "quorb.pck", true}, {"*", "A.QRB", false},     {"*", "NAME", true},
  };
  for (const auto& c : cases) EXPECT_EQ(DosFiles::wildcardMatches(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
}

using DosFilesTest = MachineFixture;

TEST_F(DosFilesTest, NamesAreFoundWithoutRegardToCaseOrTrailingBlanks) {
  writeFile("alpha.qrb", {1, 2, 3});
  fs::create_directories(directory / "Sub" / "deeper");
  writeFile("Sub/deeper/käfer.qrb", {4});
  DosFiles& files = machine->files;
  std::vector<uint8_t> bytes;
  EXPECT_EQ(files.readFile("ALPHA.QRB", bytes, 100), 0);
  EXPECT_EQ(bytes, (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_EQ(files.readFile("ALPHA.QRB  ", bytes, 100), 0);
  // Both separators are accepted in one path. The literal is split after \x8E because F and E are
  // hex digits and would be read as part of the escape.
  EXPECT_EQ(files.readFile("sub\\DEEPER/K\x8E" "FER.QRB", bytes, 100), 0);
  EXPECT_EQ(bytes, (std::vector<uint8_t>{4}));
  EXPECT_EQ(files.readFile("BETA.QRB", bytes, 100), doserror::FILE_NOT_FOUND);

  SearchRec rec;
  ASSERT_EQ(files.findFirst("SUB\\DEEPER\\*.QRB", attr::ANY_FILE, rec), 0);
  EXPECT_EQ(rec.name, "K\x8E" "FER.QRB");
  EXPECT_EQ(rec.size, 1u);
  EXPECT_EQ(files.findNext(rec), doserror::NO_MORE_FILES);
  // A missing directory and a directory without a match are different errors, and running out of
  // matches in findNext is a third.
  EXPECT_EQ(files.findFirst("NOWHERE\\*.QRB", attr::ANY_FILE, rec), doserror::PATH_NOT_FOUND);
  EXPECT_EQ(files.findFirst("*.PCK", attr::ANY_FILE, rec), doserror::FILE_NOT_FOUND);
}

TEST_F(DosFilesTest, DirectorySearchesAlsoReturnPlainFiles) {
  writeFile("B.QRB", {});
  fs::create_directories(directory / "adir");
  SearchRec rec;
  std::vector<std::string> plain, withDirectories;
  for (int e = machine->files.findFirst("*.*", 0, rec); e == 0; e = machine->files.findNext(rec)) plain.push_back(rec.name);
  for (int e = machine->files.findFirst("*.*", attr::DIRECTORY, rec); e == 0; e = machine->files.findNext(rec))
    withDirectories.push_back(rec.name + ((rec.attr & attr::DIRECTORY) ? "/" : ""));
  EXPECT_EQ(plain, (std::vector<std::string>{"B.QRB"}));
  EXPECT_EQ(withDirectories, (std::vector<std::string>{"./", "../", "ADIR/", "B.QRB"}));
}

TEST_F(DosFilesTest, ChangeDirectoryAndTheCurrentDirectory) {
  fs::create_directories(directory / "Creatures");
  EXPECT_EQ(machine->files.changeDirectory("CREATURES"), 0);
  // The path is made canonical because the system reports the current directory with symbolic
  // links resolved, and the temporary directory may lie behind one.
  EXPECT_EQ(fs::current_path(), fs::canonical(directory / "Creatures"));
  EXPECT_EQ(machine->files.changeDirectory(".."), 0);
  EXPECT_EQ(machine->files.currentDirectory(), cp437FromUtf8(fs::canonical(directory).string()));
  EXPECT_EQ(machine->files.changeDirectory("MISSING"), doserror::PATH_NOT_FOUND);
}

TEST_F(DosFilesTest, ReplacingAFileKeepsTheOldOneUntilTheNewOneIsComplete) {
  writeFile("quorb.pck", {9, 9});
  EXPECT_EQ(machine->files.replaceFile("QUORB.PCK", {1, 2, 3}), 0);
  EXPECT_EQ(fileBytes("quorb.pck"), (std::vector<uint8_t>{1, 2, 3}));  // the existing name is kept
  EXPECT_FALSE(fs::exists(directory / "QUORB.PCK"));

  // Root may write whatever the mode says, so the refusal can only be seen as another user.
  // Without write permission on the directory no new file can be made in it, and the old contents
  // must survive that.
  if (::geteuid() != 0) {
    fs::permissions(directory, fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_EQ(machine->files.replaceFile("QUORB.PCK", {7}), doserror::ACCESS_DENIED);
    fs::permissions(directory, fs::perms::owner_all);
    EXPECT_EQ(fileBytes("quorb.pck"), (std::vector<uint8_t>{1, 2, 3}));
  }
  EXPECT_EQ(machine->files.replaceFile("NOWHERE\\X.PCK", {7}), doserror::PATH_NOT_FOUND);
}

TEST(DosFilesNames, OutsideNamesNeverLeaveTheCurrentDirectory) {
  // Separators, colons and control characters turn into underscores one for one, so C:\WIN gets
  // two. Dots are kept inside a longer name, but the name made of two dots alone becomes a single
  // underscore.
  const struct {
    const char* in;
    const char* out;
  } cases[] = {{"ANT", "ANT"}, {"../x", ".._x"}, {"C:\\WIN", "C__WIN"}, {"/etc/pw", "_etc_pw"}, {"..", "_"},
               {"\x1b[2J", "_[2J"}, {"A\tB\x7f", "A_B_"}};
  for (const auto& c : cases) EXPECT_EQ(DosFiles::localFileName(c.in), c.out);
}

TEST(DosFilesNames, APathSplitsAfterItsLastSeparator) {
  // Directory and name put together give the path again, so the separator stays with the
  // directory. A dot in a directory name does not matter, and a drive colon is no separator.
  const struct {
    const char* path;
    const char* directory;
    const char* name;
  } cases[] = {{"ZOO.WLT", "", "ZOO.WLT"}, {"A.D\\B/ZOO", "A.D\\B/", "ZOO"}, {"\\ZOO", "\\", "ZOO"},
               {"WELTEN\\", "WELTEN\\", ""}, {"C:ZOO", "", "C:ZOO"}, {"", "", ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const DosFiles::SplitPath split = DosFiles::splitPath(c.path);
    EXPECT_EQ(split.directory, c.directory);
    EXPECT_EQ(split.name, c.name);
  }
}

}  // namespace
}  // namespace quorb::test
