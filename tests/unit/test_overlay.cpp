// The overlay manager loads only a module of this build from where the build and the install put it.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "shell/overlay_stamp.h"
#include "support/machine_fixture.h"

namespace fs = std::filesystem;

namespace quorb::test {
namespace {

const fs::path BUILD = QUORB_BUILD_DIR;

class OverlayTest : public MachineFixture {
 protected:
  OverlayTest() {
    for (const char* d : {"bin", "lib/quorb"}) fs::create_directories(directory / d);
  }
  fs::path bin() const { return directory / "bin"; }
  void copyInto(const fs::path& from, const fs::path& to) { fs::copy_file(from, to, fs::copy_options::overwrite_existing); }
  int start() {
    OverlayManager manager({bin().string(), (directory / "lib" / "quorb").string()});
    const int code = manager.init("QUORB.OVR", OVERLAY_STAMP);
    loaded = manager.loaded();
    return code;
  }
  bool loaded = false;
};

TEST_F(OverlayTest, OnlyAModuleOfThisBuildBesideTheExecutableOrInstalledIsLoaded) {
  const struct {
    const char* what;
    std::function<void()> plant;
    int code;
  } cases[] = {
      {"beside the executable", [&] { copyInto(BUILD / "QUORB.OVR", bin() / "QUORB.OVR"); }, ovr::OK},
      {"in the installed module directory", [&] { copyInto(BUILD / "QUORB.OVR", directory / "lib/quorb/quorb.ovr"); },
       ovr::OK},
      {"only in the current directory", [&] { copyInto(BUILD / "QUORB.OVR", directory / "QUORB.OVR"); },
       ovr::NOT_FOUND},
      {"a module of another build", [&] { copyInto(BUILD / "test-modules/other-stamp/QUORB.OVR", bin() / "QUORB.OVR"); },
       ovr::IO_ERROR},
      {"a foreign library with a constructor", [&] {
         copyInto(BUILD / "test-modules/foreign/QUORB.OVR", bin() / "QUORB.OVR");
       }, ovr::IO_ERROR},
      {"a truncated module", [&] {
         copyInto(BUILD / "QUORB.OVR", bin() / "QUORB.OVR");
         fs::resize_file(bin() / "QUORB.OVR", fs::file_size(bin() / "QUORB.OVR") / 2);
       }, ovr::IO_ERROR},
      {"the headers only", [&] {
         copyInto(BUILD / "QUORB.OVR", bin() / "QUORB.OVR");
         fs::resize_file(bin() / "QUORB.OVR", 64);
       }, ovr::IO_ERROR},
      {"a module writable by others", [&] {
         copyInto(BUILD / "QUORB.OVR", bin() / "QUORB.OVR");
         fs::permissions(bin() / "QUORB.OVR", fs::perms::others_write, fs::perm_options::add);
       }, ovr::IO_ERROR},
      {"a FIFO", [&] { ::mkfifo((bin() / "QUORB.OVR").c_str(), 0644); }, ovr::IO_ERROR},
      {"a directory", [&] { fs::create_directory(bin() / "QUORB.OVR"); }, ovr::IO_ERROR},
      {"a text", [&] { std::ofstream(bin() / "QUORB.OVR") << "kein Modul\n"; }, ovr::IO_ERROR},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (const char* d : {"bin", "lib/quorb"})
      for (const auto& e : fs::directory_iterator(directory / d)) fs::remove_all(e.path());
    fs::remove(directory / "QUORB.OVR");
    c.plant();
    EXPECT_EQ(start(), c.code);
    EXPECT_EQ(loaded, c.code == ovr::OK);
    EXPECT_FALSE(fs::exists(directory / "FOREIGN-CODE-RAN"));
  }
}

TEST_F(OverlayTest, AModuleOfAnotherOwnerIsRefused) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can give a file to another owner";
  copyInto(BUILD / "QUORB.OVR", bin() / "QUORB.OVR");
  ASSERT_EQ(::chown((bin() / "QUORB.OVR").c_str(), 4321, 4321), 0);
  EXPECT_EQ(start(), ovr::IO_ERROR);
}

TEST_F(OverlayTest, ANameWithADirectoryIsTheUsersChoice) {
  fs::create_directory(directory / "o");
  copyInto(BUILD / "QUORB.OVR", directory / "o" / "QUORB.OVR");
  OverlayManager manager({bin().string()});
  EXPECT_EQ(manager.init("o\\quorb.ovr", OVERLAY_STAMP), ovr::OK);
  EXPECT_EQ(manager.init("nowhere\\quorb.ovr", OVERLAY_STAMP), ovr::NOT_FOUND);
}

}  // namespace
}  // namespace quorb::test
