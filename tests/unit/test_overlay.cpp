// The overlay manager loads only the module of this build, from where the build and the install put
// it: any other file is refused before any of it runs.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>

#include "shell/overlay_digest.h"
#include "support/machine_fixture.h"

namespace fs = std::filesystem;

namespace quorb::test {
namespace {

// The mode 0755 set by OWNER_WRITES_ALONE has no write bit for the group or for others. The cases
// that expect a refusal for such a bit add it back themselves.
const fs::path BUILD = QUORB_BUILD_DIR;
const fs::path MODULE = BUILD / "QUORB.OVR";
const fs::path FOREIGN = BUILD / "test-modules/foreign/QUORB.OVR";
const fs::path SWAPPED = BUILD / "test-modules/swapped-fields/QUORB.OVR";
constexpr fs::perms OWNER_WRITES_ALONE = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                         fs::perms::others_read | fs::perms::others_exec;

// Each test gets its own bin and lib/quorb, the two places start() hands to the manager. The
// environment variable tells the foreign library where to leave its mark; it has to be set before
// a test can load anything, so the constructor does it and the destructor takes it away.
class OverlayTest : public MachineFixture {
 protected:
  OverlayTest() {
    for (const char* d : {"bin", "lib/quorb"}) fs::create_directories(directory / d);
    ::setenv("QUORB_FOREIGN_MARK", mark().c_str(), 1);
  }
  ~OverlayTest() override { ::unsetenv("QUORB_FOREIGN_MARK"); }
  fs::path bin() const { return directory / "bin"; }
  fs::path mark() const { return directory / "FOREIGN-CODE-RAN"; }
  // A copy writable by its owner alone, so that only its contents can make it fail.
  static void copyInto(const fs::path& from, const fs::path& to) {
    // The copy may bring the source's mode with it, so the mode is replaced afterwards rather than
    // added to. Without that, a build tree writable by the group would make the sound copies fail
    // too.
    fs::copy_file(from, to, fs::copy_options::overwrite_existing);
    fs::permissions(to, OWNER_WRITES_ALONE);
  }
  // Empties both search places but keeps the directories. remove_all takes a planted directory or
  // FIFO as well, and for a symbolic link it removes the link and not the module it points to. The
  // mark is left alone, so code that ran in one case also fails the cases after it.
  void clear() {
    for (const char* d : {"bin", "lib/quorb"})
      for (const auto& e : fs::directory_iterator(directory / d)) fs::remove_all(e.path());
    fs::remove(directory / "QUORB.OVR");
  }
  // The manager lives only for this call, so what it says about loading is kept in `loaded` before
  // it goes out of scope. A test reads `loaded` after start() and before the next one.
  int start() {
    OverlayManager manager({bin().string(), (directory / "lib" / "quorb").string()});
    const int code = manager.init("QUORB.OVR", OVERLAY_DIGEST);
    loaded = manager.loaded();
    return code;
  }
  bool loaded = false;
};

TEST_F(OverlayTest, OnlyTheModuleOfThisBuildBesideTheExecutableOrInstalledIsLoaded) {
  // The returned closure runs later, in the loop over the cases, so it holds its own copy of
  // `damage` and not the reference. The stream is closed when the closure ends, so the damaged
  // bytes are in the file before start() opens it.
  const auto damaged = [&](const std::function<void(std::fstream&)>& damage) {
    return [this, damage] {
      copyInto(MODULE, bin() / "QUORB.OVR");
      // Opening for both reading and writing keeps the contents; output alone would truncate the
      // copy.
      std::fstream file(bin() / "QUORB.OVR", std::ios::in | std::ios::out | std::ios::binary);
      damage(file);
    };
  };
  // XOR with 0x10 changes any byte, whatever its value: 0x02 becomes 0x12. Reading moves the
  // position on by one, so the position is set again before writing; a file stream needs that
  // between a read and a write anyway.
  const auto flip = [](std::streamoff at) {
    return [at](std::fstream& file) {
      file.seekg(at);
      const char byte = static_cast<char>(file.get() ^ 0x10);
      file.seekp(at);
      file.put(byte);
    };
  };
  const auto size = static_cast<std::streamoff>(fs::file_size(MODULE));
  // The offsets used below follow the 64-bit ELF layout: byte 4 is the class, byte 18 begins the
  // machine, and the first program header starts right after the 64-byte header, with its file
  // offset 8 bytes into it.
  const struct {
    const char* what;
    std::function<void()> plant;
    int code;
  } cases[] = {
      {"beside the executable", [&] { copyInto(MODULE, bin() / "QUORB.OVR"); }, ovr::OK},
      {"in the installed module directory", [&] { copyInto(MODULE, directory / "lib/quorb/quorb.ovr"); }, ovr::OK},
      {"only in the current directory", [&] { copyInto(MODULE, directory / "QUORB.OVR"); }, ovr::NOT_FOUND},
      {"built from a state with two fields swapped", [&] { copyInto(SWAPPED, bin() / "QUORB.OVR"); }, ovr::IO_ERROR},
      {"a foreign library with the module's descriptor", [&] { copyInto(FOREIGN, bin() / "QUORB.OVR"); },
       ovr::IO_ERROR},
      {"a symbolic link to the module", [&] { fs::create_symlink(MODULE, bin() / "QUORB.OVR"); }, ovr::IO_ERROR},
      {"writable by the group", [&] {
         // The order matters: copyInto replaces the whole mode, so a bit added before it would be
         // lost. Here 0755 becomes 0775.
         copyInto(MODULE, bin() / "QUORB.OVR");
         fs::permissions(bin() / "QUORB.OVR", fs::perms::group_write, fs::perm_options::add);
       }, ovr::IO_ERROR},
      {"writable by others", [&] {
         copyInto(MODULE, bin() / "QUORB.OVR");
         fs::permissions(bin() / "QUORB.OVR", fs::perms::others_write, fs::perm_options::add);
       }, ovr::IO_ERROR},
      {"truncated to half", [&] {
         copyInto(MODULE, bin() / "QUORB.OVR");
         fs::resize_file(bin() / "QUORB.OVR", fs::file_size(MODULE) / 2);
       }, ovr::IO_ERROR},
      {"the ELF header only", [&] {
         copyInto(MODULE, bin() / "QUORB.OVR");
         // 64 bytes keep the header whole while the tables it points to are gone.
         fs::resize_file(bin() / "QUORB.OVR", 64);
       }, ovr::IO_ERROR},
      {"one byte appended", damaged([](std::fstream& file) { file.seekp(0, std::ios::end).put('\0'); }), ovr::IO_ERROR},
      {"the ELF class changed", damaged(flip(4)), ovr::IO_ERROR},
      {"the machine changed", damaged(flip(18)), ovr::IO_ERROR},
      {"a program header changed", damaged(flip(64 + 8)), ovr::IO_ERROR},
      {"a byte in the middle changed", damaged(flip(size / 2)), ovr::IO_ERROR},
      {"the last byte changed", damaged(flip(size - 1)), ovr::IO_ERROR},
      {"a FIFO", [&] { ::mkfifo((bin() / "QUORB.OVR").c_str(), 0644); }, ovr::IO_ERROR},
      {"a directory", [&] { fs::create_directory(bin() / "QUORB.OVR"); }, ovr::IO_ERROR},
      {"a text", [&] { std::ofstream(bin() / "QUORB.OVR") << "kein Modul\n"; }, ovr::IO_ERROR},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // One case must not find the file of the case before, least of all a sound module in the other
    // search place.
    clear();
    c.plant();
    EXPECT_EQ(start(), c.code);
    EXPECT_EQ(loaded, c.code == ovr::OK);
    // dlopen runs a library's initialisers before it returns, so a check made after loading would
    // be too late. The missing mark shows that the refusal came first.
    EXPECT_FALSE(fs::exists(mark()));
  }
}

TEST_F(OverlayTest, RandomlyDamagedCopiesAreRefusedWithoutACrash) {
  std::vector<char> bytes(fs::file_size(MODULE));
  std::ifstream(MODULE, std::ios::binary).read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  std::mt19937 random(20260101);
  for (int copy = 0; copy < 20; ++copy) {
    std::vector<char> damaged = bytes;
    const std::size_t at = std::uniform_int_distribution<std::size_t>(0, bytes.size() - 1)(random);
    // Exactly one bit differs in each copy. Twenty copies go through bits 0 to 7 twice and then 0
    // to 3; copy 10, for example, flips bit 2.
    damaged[at] = static_cast<char>(damaged[at] ^ (1 << (copy % 8)));
    SCOPED_TRACE("byte " + std::to_string(at));
    clear();
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // its mode is set and the manager reads it.
    std::ofstream(bin() / "QUORB.OVR", std::ios::binary).write(damaged.data(), static_cast<std::streamsize>(damaged.size()));
    fs::permissions(bin() / "QUORB.OVR", OWNER_WRITES_ALONE);
    EXPECT_EQ(start(), ovr::IO_ERROR);
    EXPECT_FALSE(loaded);
  }
}

// The mark the refusals look for is the one the foreign library leaves when it does run.
TEST_F(OverlayTest, TheForeignLibraryLeavesItsMarkWhenLoadedDirectly) {
  ASSERT_FALSE(fs::exists(mark()));
  // RTLD_NOW resolves every symbol here, so a library that could not run fails at this call and
  // not later.
  void* handle = ::dlopen(FOREIGN.c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(handle, nullptr) << ::dlerror();
  ::dlclose(handle);
  EXPECT_TRUE(fs::exists(mark()));
}

TEST_F(OverlayTest, AModuleOfAnotherOwnerIsRefused) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can give a file to another owner";
  copyInto(MODULE, bin() / "QUORB.OVR");
  // Contents and mode stay those of a sound copy, so only the owner can be the reason for the
  // refusal.
  ASSERT_EQ(::chown((bin() / "QUORB.OVR").c_str(), 4321, 4321), 0);
  EXPECT_EQ(start(), ovr::IO_ERROR);
}

TEST_F(OverlayTest, ANameWithADirectoryIsTheUsersChoice) {
  fs::create_directory(directory / "o");
  copyInto(MODULE, directory / "o" / "QUORB.OVR");
  // The manager is given only bin, which is empty, so the module can only come from the directory
  // in the name. The name reaches o/QUORB.OVR although it is written with a backslash and in lower
  // case.
  OverlayManager manager({bin().string()});
  EXPECT_EQ(manager.init("o\\quorb.ovr", OVERLAY_DIGEST), ovr::OK);
  EXPECT_EQ(manager.init("nowhere\\quorb.ovr", OVERLAY_DIGEST), ovr::NOT_FOUND);
}

}  // namespace
}  // namespace quorb::test
