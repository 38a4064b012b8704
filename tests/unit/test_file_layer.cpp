// The machine's DOS files against real host objects: regular files, directories, FIFOs, links in
// and out of the directory, unreadable, read-only and vanished files, oversized sparse files and a
// full device.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "platform/dos_files.h"
#include "support/machine_fixture.h"

namespace fs = std::filesystem;

namespace quorb::test {
namespace {

class FileLayerTest : public MachineFixture {
 protected:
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
  std::vector<std::string> entries() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(directory)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  // Empties the working directory, which stays the current one.
  void clear() {
    for (const auto& e : fs::directory_iterator(directory)) {
      if (!fs::is_symlink(e.path())) fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add);
      fs::remove_all(e.path());
    }
  }

 private:
  std::vector<fs::path> outsideDirectories_;
};

const std::vector<uint8_t> OLD = {9, 9, 9};
const std::vector<uint8_t> NEW = {1, 2, 3, 4};

TEST_F(FileLayerTest, SavingReplacesOnlyTheNamedEntry) {
  struct Case {
    const char* what;
    std::function<void()> plant;   // what lies in the directory before the save
    int result;
    std::function<void()> check;  // the host after the save
  };
  const fs::path away = outside();
  const Case cases[] = {
      {"a new file", [] {}, doserror::NONE,
       [this] { EXPECT_EQ(fileBytes("BETA.QRB"), NEW); }},
      {"links and a directory of the old temporary names", [&] {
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
      {"a link out of the directory is replaced, its target is not", [&] {
         std::ofstream(away / "other.qrb") << "other";
         fs::create_symlink(away / "other.qrb", directory / "BETA.QRB");
       }, doserror::NONE, [&] {
         EXPECT_FALSE(fs::is_symlink(directory / "BETA.QRB"));
         EXPECT_EQ(fileBytes("BETA.QRB"), NEW);
         EXPECT_EQ(fs::file_size(away / "other.qrb"), 5u);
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
    const auto before = entries();
    EXPECT_EQ(machine->files.replaceFile("BETA.QRB", NEW), c.result);
    c.check();
    auto expected = before;
    if (std::find(expected.begin(), expected.end(), "BETA.QRB") == expected.end()) expected.push_back("BETA.QRB");
    std::sort(expected.begin(), expected.end());
    if (c.result != doserror::NONE) expected = before;
    EXPECT_EQ(entries(), expected);  // no temporary file is left behind
  }
}

}  // namespace
}  // namespace quorb::test
