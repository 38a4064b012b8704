// The machine's DOS files against real host objects: regular files, directories, FIFOs, links in
// and out of the directory, unreadable, read-only and vanished files, oversized sparse files and a
// full device.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "platform/cp437.h"
#include "platform/dos_files.h"
#include "support/machine_fixture.h"

namespace fs = std::filesystem;

namespace quorb::test {
namespace {

// Adds to the machine's working directory a second one beside it, so that links can lead out of
// the directory the machine works in.
class FileLayerTest : public MachineFixture {
 protected:
  // Repeated calls give the same path; create_directories accepts one that exists already, and
  // removing it twice at the end is no error.
  fs::path outside() {
    const fs::path d = directory.string() + "-outside";
    fs::create_directories(d);
    outsideDirectories_.push_back(d);
    return d;
  }
  ~FileLayerTest() override {
    for (const auto& d : outsideDirectories_) fs::remove_all(d);
  }
  static fs::perms permissionsOf(const fs::path& p) { return fs::status(p).permissions() & fs::perms::mask; }
  // Host names, not DOS names, sorted because a directory iterator promises no order and the tests
  // compare whole lists.
  std::vector<std::string> entries() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(directory)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  // Empties the working directory, which stays the current one.
  void clear() {
    for (const auto& e : fs::directory_iterator(directory)) {
      // Changing permissions follows a link, so a link is left out: its target outside would be
      // changed, and a dangling one would throw. The added rights let a locked directory be
      // emptied.
      if (!fs::is_symlink(e.path())) fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add);
      fs::remove_all(e.path());
    }
  }

 private:
  std::vector<fs::path> outsideDirectories_;
};

// The two contents differ in length as well as in bytes, and both are longer than the 2 bytes to
// which the full-device cases limit the space.
const std::vector<uint8_t> OLD = {9, 9, 9};
const std::vector<uint8_t> NEW = {1, 2, 3, 4};

TEST_F(FileLayerTest, SavingReplacesOnlyTheNamedEntry) {
  struct Case {
    const char* what;
    std::function<void()> plant;   // what lies in the directory before the save
    int result;
    std::function<void()> check;  // the host after the save
  };
  // clear() empties only the working directory, so what one case puts here is still there in the
  // next.
  const fs::path away = outside();
  const Case cases[] = {
      {"a new file", [] {}, doserror::NONE,
       [this] { EXPECT_EQ(fileBytes("BETA.QRB"), NEW); }},
      {"links and a directory of the old temporary names", [&] {
         // A save that used one of these fixed names for its temporary would write through the
         // link into precious.txt or fail on the directory.
         writeFile("BETA.QRB", OLD);
         std::ofstream(away / "precious.txt") << "precious";
         fs::create_symlink(away / "precious.txt", directory / "BETA.QRB.new~");
         fs::create_directory(directory / "BETA.QRB.new");
       }, doserror::NONE, [&] {
         EXPECT_EQ(fileBytes("BETA.QRB"), NEW);
         EXPECT_EQ(fileBytes("../" + away.filename().string() + "/precious.txt"),
                   (std::vector<uint8_t>{'p', 'r', 'e', 'c', 'i', 'o', 'u', 's'}));
         EXPECT_TRUE(fs::is_symlink(directory / "BETA.QRB.new~"));
       }},
      {"a link of the user's own out of the directory stays, its target is replaced", [&] {
         std::ofstream(away / "other.qrb") << "other";
         fs::create_symlink(away / "other.qrb", directory / "BETA.QRB");
       }, doserror::NONE, [&] {
         EXPECT_TRUE(fs::is_symlink(directory / "BETA.QRB"));
         EXPECT_EQ(fileBytes("BETA.QRB"), NEW);
         // Size 4 instead of the 5 bytes of "other" shows that the target itself received the new
         // content.
         EXPECT_EQ(fs::file_size(away / "other.qrb"), NEW.size());
         // The comparison of entries after each case sees only the working directory, so a
         // temporary left beside the target has to be looked for here.
         for (const auto& e : fs::directory_iterator(away))
           EXPECT_FALSE(e.path().filename().string().starts_with(".quorb-")) << "a temporary is left";
       }},
      {"a dangling link is replaced", [&] { fs::create_symlink(away / "gone.qrb", directory / "BETA.QRB"); },
       doserror::NONE, [&] {
         EXPECT_FALSE(fs::is_symlink(directory / "BETA.QRB"));
         EXPECT_EQ(fileBytes("BETA.QRB"), NEW);
         // Writing through the link would have created this file.
         EXPECT_FALSE(fs::exists(away / "gone.qrb"));
       }},
      {"the permission bits are kept", [this] {
         writeFile("BETA.QRB", OLD);
         fs::permissions(directory / "BETA.QRB", fs::perms::owner_read | fs::perms::owner_write);
       }, doserror::NONE, [this] {
         EXPECT_EQ(fileBytes("BETA.QRB"), NEW);
         EXPECT_EQ(permissionsOf(directory / "BETA.QRB"), fs::perms::owner_read | fs::perms::owner_write);
       }},
      {"a read-only file is refused", [this] {
         writeFile("BETA.QRB", OLD);
         // Renaming a new file over an old one needs write permission for the directory only, so
         // the refusal depends on the old file's own mode being respected.
         fs::permissions(directory / "BETA.QRB", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
       }, doserror::ACCESS_DENIED, [this] {
         EXPECT_EQ(fileBytes("BETA.QRB"), OLD);
         EXPECT_EQ(permissionsOf(directory / "BETA.QRB"),
                   fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
       }},
      {"a directory of the name is refused", [this] { fs::create_directory(directory / "BETA.QRB"); },
       doserror::ACCESS_DENIED, [this] { EXPECT_TRUE(fs::is_directory(directory / "BETA.QRB")); }},
      {"a full device keeps the old file", [this] {
         writeFile("BETA.QRB", OLD);
         // Two bytes of space cannot take the four of NEW, so the save fails partway and the old
         // content must survive.
         machine->files.limitDeviceSpace(2);
       }, doserror::DISK_WRITE_ERROR, [this] {
         EXPECT_EQ(fileBytes("BETA.QRB"), OLD);
         machine->files.limitDeviceSpace(std::nullopt);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    clear();
    c.plant();
    // Taken after planting, so that the planted links and directories count as expected entries.
    const auto before = entries();
    EXPECT_EQ(machine->files.replaceFile("BETA.QRB", NEW), c.result);
    c.check();
    auto expected = before;
    // A successful save may add BETA.QRB and nothing else: from an empty directory the list
    // becomes just that name, while a planted BETA.QRB leaves it unchanged. A failed save must
    // leave the list exactly as it was.
    if (std::find(expected.begin(), expected.end(), "BETA.QRB") == expected.end()) expected.push_back("BETA.QRB");
    std::sort(expected.begin(), expected.end());
    if (c.result != doserror::NONE) expected = before;
    EXPECT_EQ(entries(), expected);  // no temporary file is left behind
  }
}


// Only what the user's own link means is followed: a link of another's, or a link to another's
// file, is replaced itself and the file it leads to stays as it was.
TEST_F(FileLayerTest, ALinkOrATargetOfAnotherUserIsNotSavedThrough) {
  if (::geteuid() != 0) GTEST_SKIP() << "giving a link to another user needs root";
  const fs::path away = outside();
  // The number needs no account on the host, since ownership is only a number to the file system.
  constexpr uid_t ANOTHER = 4242;
  for (const bool anothersLink : {true, false}) {
    SCOPED_TRACE(anothersLink ? "another's link" : "another's target");
    clear();
    std::ofstream(away / "theirs.qrb") << "theirs";
    fs::create_symlink(away / "theirs.qrb", directory / "BETA.QRB");
    // Only one of the two changes hands in each round; the other stays with the user who runs the
    // test, so each ownership rule is tested by itself.
    const fs::path owned = anothersLink ? directory / "BETA.QRB" : away / "theirs.qrb";
    // lchown changes the link itself. chown would follow it to the target, and both rounds would
    // then test the same thing.
    ASSERT_EQ(::lchown(owned.c_str(), ANOTHER, ANOTHER), 0);
    EXPECT_EQ(machine->files.replaceFile("BETA.QRB", NEW), doserror::NONE);
    EXPECT_FALSE(fs::is_symlink(directory / "BETA.QRB"));
    EXPECT_EQ(fileBytes("BETA.QRB"), NEW);
    // Still the six letters of "theirs"; a save through the link would have left four bytes.
    EXPECT_EQ(fs::file_size(away / "theirs.qrb"), 6u);
    fs::remove(away / "theirs.qrb");
  }
}

// The new file that replaces a private one is never open to others: its mode is set before a byte
// is written into it (the host reports the change of mode before the first write).
TEST_F(FileLayerTest, TheReplacingFileHasTheOldModeBeforeItHoldsAByte) {
  writeFile("BETA.QRB", OLD);
  fs::permissions(directory / "BETA.QRB", fs::perms::owner_read | fs::perms::owner_write);
  // Non-blocking, so that the read loop below ends with an error once the queue is empty instead
  // of waiting for further events.
  const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  // Watching the directory reports events together with the name of the entry, which is needed
  // because the name of the temporary file is not known beforehand.
  ASSERT_GE(::inotify_add_watch(watch, directory.c_str(), IN_ATTRIB | IN_MODIFY), 0);
  EXPECT_EQ(machine->files.replaceFile("BETA.QRB", NEW), doserror::NONE);
  std::vector<uint32_t> onTheNewFile;
  // The buffer is read as inotify_event records, so it must have their alignment.
  alignas(inotify_event) char buffer[4096];
  for (ssize_t n; (n = ::read(watch, buffer, sizeof buffer)) > 0;) {
    for (char* at = buffer; at < buffer + n;) {
      const auto* e = reinterpret_cast<const inotify_event*>(at);
      // The bytes are written under a temporary name, so events named BETA.QRB are left out. The
      // mask drops further flag bits that would spoil the comparison below.
      if (e->len > 0 && std::string(e->name) != "BETA.QRB") onTheNewFile.push_back(e->mask & (IN_ATTRIB | IN_MODIFY));
      // Records vary in length: the 16-byte header is followed by len bytes of padded name, so a
      // record with len 16 moves on by 32.
      at += sizeof(inotify_event) + e->len;
    }
  }
  ::close(watch);
  // Without this stop, front() would be called on an empty vector when no temporary file was seen.
  ASSERT_FALSE(onTheNewFile.empty());
  // Had a byte been written before the mode was set, IN_MODIFY would come first.
  EXPECT_EQ(onTheNewFile.front(), uint32_t{IN_ATTRIB});
  EXPECT_EQ(permissionsOf(directory / "BETA.QRB"), fs::perms::owner_read | fs::perms::owner_write);
}

// A protocol line is appended whole or not at all.
TEST_F(FileLayerTest, AnAppendThatFindsTheDeviceFullLeavesNothingOfIt) {
  writeFile("QUORB.PRT", OLD);
  // Two of the four new bytes would fit, so a plain append could leave 9 9 9 1 2; the part already
  // written has to be taken back.
  machine->files.limitDeviceSpace(2);
  EXPECT_EQ(machine->files.appendFile("QUORB.PRT", NEW), doserror::DISK_WRITE_ERROR);
  machine->files.limitDeviceSpace(std::nullopt);
  EXPECT_EQ(fileBytes("QUORB.PRT"), OLD);
  // A file that the append would have made is not left behind, empty.
  machine->files.limitDeviceSpace(2);
  EXPECT_EQ(machine->files.appendFile("NEU.PRT", NEW), doserror::DISK_WRITE_ERROR);
  machine->files.limitDeviceSpace(std::nullopt);
  EXPECT_FALSE(fs::exists(directory / "NEU.PRT"));
}

// Every DOS error number the files can give has its words; where the number is shown, the words
// stand before it.
TEST(FailureReason, EachNumberHasItsWords) {
  // The expected words are UTF-8 while failureReason answers in code page 437, hence the
  // conversion before comparing. The last row takes a number outside the known ones: it gets
  // general words and keeps its number.
  const struct {
    int error;
    const char* words;
  } cases[] = {
      {doserror::FILE_NOT_FOUND, "Datei nicht gefunden (E/A-Fehler 2)"},
      {doserror::PATH_NOT_FOUND, "Pfad nicht gefunden"},
      {doserror::ACCESS_DENIED, "Zugriff verweigert"},
      {doserror::INVALID_DATA, "Datei zu groß (E/A-Fehler 13)"},
      {doserror::NO_MORE_FILES, "keine weiteren Dateien (E/A-Fehler 18)"},
      {doserror::DISK_READ_ERROR, "Lesefehler (E/A-Fehler 100)"},
      {doserror::DISK_WRITE_ERROR, "Schreibfehler, Datenträger voll?"},
      {42, "unbekannter Fehler (E/A-Fehler 42)"},
  };
  for (const auto& c : cases) EXPECT_EQ(utf8FromCp437(failureReason(c.error)), c.words) << c.error;
}

TEST_F(FileLayerTest, ReadingTakesOnlyRegularFilesOfTheFormatsSize) {
  constexpr std::size_t MOST = 64;
  struct Case {
    const char* what;
    std::function<void()> plant;  // makes ALPHA.QRB
    int result;
    // Size of the buffer after the call; each failure must leave it empty.
    std::size_t bytes;
  };
  const fs::path away = outside();
  // The limit is inclusive: 64 bytes are read and 65 refused. The FIFO and the device must be
  // turned away by their type, since opening a FIFO without a writer can block and /dev/zero never
  // ends.
  const Case cases[] = {
      {"a regular file", [this] { writeFile("ALPHA.QRB", OLD); }, doserror::NONE, 3},
      {"a file of the largest size", [this] { writeFile("ALPHA.QRB", std::vector<uint8_t>(MOST, 1)); },
       doserror::NONE, MOST},
      {"a directory", [this] { fs::create_directory(directory / "ALPHA.QRB"); }, doserror::ACCESS_DENIED, 0},
      {"a FIFO", [this] { ASSERT_EQ(::mkfifo((directory / "ALPHA.QRB").c_str(), 0644), 0); },
       doserror::ACCESS_DENIED, 0},
      {"a link in the directory", [this] {
         writeFile("beta.qrb", OLD);
         // A relative target is resolved from the directory that holds the link, so this one stays
         // inside.
         fs::create_symlink("beta.qrb", directory / "ALPHA.QRB");
       }, doserror::NONE, 3},
      {"a link out of the directory", [&] {
         std::ofstream(away / "gamma.qrb") << "gamma";
         fs::create_symlink(away / "gamma.qrb", directory / "ALPHA.QRB");
       }, doserror::NONE, 5},
      {"a link to a device", [this] { fs::create_symlink("/dev/zero", directory / "ALPHA.QRB"); },
       doserror::ACCESS_DENIED, 0},
      {"a sparse file beyond the largest size", [this] {
         writeFile("ALPHA.QRB", OLD);
         // Extending the file this way makes 3 GiB that take almost no disk space. The ull suffix
         // is needed because the shifted value does not fit a 32-bit int.
         fs::resize_file(directory / "ALPHA.QRB", 3ull << 30);
       }, doserror::INVALID_DATA, 0},
      {"a file one byte too long", [this] { writeFile("ALPHA.QRB", std::vector<uint8_t>(MOST + 1, 1)); },
       doserror::INVALID_DATA, 0},
      {"a file vanished between search and open", [this] {
         writeFile("ALPHA.QRB", OLD);
         SearchRec found;
         // The search has to succeed first, so that the later failure comes from opening the file
         // and not from the search.
         ASSERT_EQ(machine->files.findFirst("ALPHA.QRB", attr::ANY_FILE, found), doserror::NONE);
         fs::remove(directory / "ALPHA.QRB");
       }, doserror::FILE_NOT_FOUND, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    clear();
    c.plant();
    // Starts with one byte, so that a failure that leaves the buffer alone shows as size 1, and a
    // read that appends shows as 4 instead of 3.
    std::vector<uint8_t> bytes{7};
    EXPECT_EQ(machine->files.readFile("ALPHA.QRB", bytes, MOST), c.result);
    EXPECT_EQ(bytes.size(), c.bytes);
  }
}

TEST_F(FileLayerTest, AnUnreadableFileIsAnAccessError) {
  // Root bypasses permission bits, so the read would succeed and the test would prove nothing.
  if (::geteuid() == 0) GTEST_SKIP() << "root reads a file without read permission";
  writeFile("ALPHA.QRB", OLD);
  fs::permissions(directory / "ALPHA.QRB", fs::perms::none);
  std::vector<uint8_t> bytes;
  EXPECT_EQ(machine->files.readFile("ALPHA.QRB", bytes, 100), doserror::ACCESS_DENIED);
}

TEST_F(FileLayerTest, SearchesFindOnlyFilesAndDirectories) {
  writeFile("ALPHA.QRB", OLD);
  fs::create_directory(directory / "ADIR.QRB");
  ASSERT_EQ(::mkfifo((directory / "PIPE.QRB").c_str(), 0644), 0);
  fs::create_symlink("/dev/null", directory / "NULL.QRB");
  fs::create_symlink("nowhere.qrb", directory / "GONE.QRB");
  std::vector<std::string> found;
  SearchRec rec;
  // Zero means that an entry was found. The same record goes into each findNext, which continues
  // the search begun by findFirst.
  for (int e = machine->files.findFirst("*.QRB", attr::ANY_FILE, rec); e == 0; e = machine->files.findNext(rec))
    found.push_back(rec.name + ((rec.attr & attr::DIRECTORY) ? "/" : ""));
  // The FIFO, the link to a device and the dangling link match the pattern but are passed over.
  EXPECT_EQ(found, (std::vector<std::string>{"ADIR.QRB/", "ALPHA.QRB"}));
  // Whether a name is taken (anything found) and whether it is a file (a directory is none).
  const struct {
    // The lower-case name must find ALPHA.QRB, since DOS names ignore case. A directory takes up
    // its name but is no file, which is where the two answers differ.
    const char* name;
    bool exists, fileExists;
  } names[] = {{"alpha.qrb", true, true}, {"ADIR.QRB", true, false}, {"PIPE.QRB", false, false},
               {"NULL.QRB", false, false}, {"GONE.QRB", false, false}, {"BETA.QRB", false, false}};
  for (const auto& n : names) {
    EXPECT_EQ(machine->files.exists(n.name), n.exists) << n.name;
    EXPECT_EQ(machine->files.fileExists(n.name), n.fileExists) << n.name;
  }
}

TEST_F(FileLayerTest, EveryListedNameOpensItsOwnFile) {
  // Two names differ only in case and two share their first eight letters, so each pair would
  // collapse into one DOS name without aliases. The single byte in each file tells which one was
  // opened.
  const std::vector<std::pair<const char*, std::vector<uint8_t>>> files = {
      {"UPPER.qrb", {1}}, {"upper.QRB", {2}}, {"longcreaturename.qrb", {3}}, {"longcreaturenote.qrb", {4}}};
  for (const auto& [name, bytes] : files) writeFile(name, bytes);
  std::vector<std::string> listed;
  SearchRec rec;
  for (int e = machine->files.findFirst("*.QRB", attr::ANY_FILE, rec); e == 0; e = machine->files.findNext(rec))
    listed.push_back(rec.name);
  // A long name keeps six letters and gets a number: longcreaturename becomes LONGCR~1 and
  // longcreaturenote LONGCR~2. Of the pair that differs in case, the first keeps the plain name
  // and the other becomes UPPER~1.
  EXPECT_EQ(listed, (std::vector<std::string>{"LONGCR~1.QRB", "LONGCR~2.QRB", "UPPER.QRB", "UPPER~1.QRB"}));
  std::vector<std::vector<uint8_t>> opened;
  for (const std::string& name : listed) {
    std::vector<uint8_t> bytes;
    EXPECT_EQ(machine->files.readFile(name, bytes, 10), doserror::NONE) << name;
    opened.push_back(bytes);
  }
  // In the order of the list above: the two long names hold 3 and 4, UPPER.QRB holds 1 and
  // UPPER~1.QRB holds 2.
  EXPECT_EQ(opened, (std::vector<std::vector<uint8_t>>{{3}, {4}, {1}, {2}}));
  // An alias once given stays with its file when a name that sorts before it comes.
  writeFile("longcreatureabc.qrb", {5});
  std::vector<uint8_t> bytes;
  // Numbering afresh in sorted order would put longcreatureabc first and move LONGCR~2 to the file
  // holding 3. It must still open the one holding 4, and the newcomer takes the next free number,
  // 3.
  EXPECT_EQ(machine->files.readFile("LONGCR~2.QRB", bytes, 10), doserror::NONE);
  EXPECT_EQ(bytes, (std::vector<uint8_t>{4}));
  EXPECT_EQ(machine->files.readFile("LONGCR~3.QRB", bytes, 10), doserror::NONE);
  EXPECT_EQ(bytes, (std::vector<uint8_t>{5}));
}

}  // namespace
}  // namespace quorb::test
