// Start-up and the F4 listing in a directory of many long host names, which all need 8.3 aliases:
// 2,500 to 10,000 files such as creature_notes_NNNNN.txt. Reports the time from the start to the
// main menu and of one listing; the goal for 10,000 names is under 0.2 s to the menu.
#include <sys/stat.h>
#include <utime.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "model/state.h"
#include "platform/machine.h"
#include "platform/scripted/scripted_host.h"
#include "shell/quorb.h"

using namespace quorb;
namespace fs = std::filesystem;

namespace {

double millisecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// A directory of `count` long names, last changed an hour ago, as a directory of old notes is.
fs::path makeDirectory(int count) {
  const fs::path d = fs::temp_directory_path() / ("quorb-long-names-" + std::to_string(count));
  fs::remove_all(d);
  fs::create_directories(d);
  for (int i = 0; i < count; ++i) {
    char name[64];
    std::snprintf(name, sizeof name, "creature_notes_%05d.txt", i);
    std::ofstream(d / name) << "x";
  }
  const auto hourAgo = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now()) - 3600;
  const utimbuf times{hourAgo, hourAgo};
  ::utime(d.c_str(), &times);
  return d;
}

// The program from its start to the main menu, then one F4 listing, then leaving.
void measure(int count) {
  const fs::path d = makeDirectory(count);
  const fs::path before = fs::current_path();
  fs::current_path(d);
  ScriptedHost host;
  Machine machine(host);
  machine.overlay = OverlayManager({QUORB_BUILD_DIR});
  QUORBBIB state;
  const auto start = std::chrono::steady_clock::now();
  double toMenu = 0, listing = 0;
  std::chrono::steady_clock::time_point listingStart;
  host.then([&] {
    toMenu = millisecondsSince(start);
    listingStart = std::chrono::steady_clock::now();
  });
  // F4, Enter at the path prompt: the listing; it is timed until it waits for a key.
  host.extended(62).key(13).then([&] { listing = millisecondsSince(listingStart); }).key(27).key(27).type("J");
  QUORB({});
  std::printf("%6d long names: %7.1f ms to the menu, %7.1f ms for the F4 listing\n", count, toMenu, listing);
  fs::current_path(before);
  fs::remove_all(d);
}

}  // namespace

int main() {
  for (const int count : {2500, 5000, 10000}) measure(count);
  return 0;
}
