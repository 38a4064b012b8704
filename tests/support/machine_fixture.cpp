/*
 * Gives a test its own directories, environment, machine and program state, and takes them down
 * again afterwards. The reading helpers turn screen cells and files into plain values to compare.
 * fillHeap and giveBackAll use up and release the heap, while libraryIndexInStep works out by
 * plain list walks what the library's index should answer.
 */
#include "support/machine_fixture.h"

#include <cstdlib>
#include <fstream>
#include <random>

#include "model/kinds.h"
#include "model/text.h"
#include "platform/cp437.h"
#include "shell/quorb.h"

namespace fs = std::filesystem;

namespace quorb::test {

// Only the pointer to the name is kept, so the name must outlive the object, as a string literal
// does.
EnvironmentSetting::EnvironmentSetting(const char* name, const std::string& value) : name_(name) {
  if (const char* before = std::getenv(name)) previous_ = before;
  ::setenv(name, value.c_str(), 1);
}

EnvironmentSetting::~EnvironmentSetting() {
  if (previous_) ::setenv(name_, previous_->c_str(), 1);
  else ::unsetenv(name_);
}

MachineFixture::MachineFixture() {
  previousDirectory_ = fs::current_path();
  std::random_device random;
  directory = fs::temp_directory_path() / ("quorb-test-" + std::to_string(random()));
  // A sibling of the working directory and not a child, so what is written under HOME does not
  // appear among the test's files.
  homeDirectory = directory.string() + "-home";
  temporaryDirectory = directory.string() + "-tmp";
  for (const fs::path& d : {directory, homeDirectory, temporaryDirectory}) fs::create_directories(d);
  // Set before the machine and the state are built, so that anything they read from HOME or TMPDIR
  // is already the test's own.
  homeSetting_.emplace("HOME", homeDirectory.string());
  temporarySetting_.emplace("TMPDIR", temporaryDirectory.string());
  fs::current_path(directory);
  machine = std::make_unique<Machine>(host);
  // No installed file of the host reaches a test unless the test says where it lies.
  machine->installation.directories.clear();
  state = std::make_unique<QUORBBIB>();
}

MachineFixture::~MachineFixture() {
  // Taken down in reverse: the state before the machine, and the working directory is left before
  // it is removed.
  state.reset();
  machine.reset();
  fs::current_path(previousDirectory_);
  temporarySetting_.reset();
  homeSetting_.reset();
  std::error_code ec;
  // Errors go to ec and are dropped, because an exception must not leave a destructor.
  for (const fs::path& d : {directory, homeDirectory, temporaryDirectory}) fs::remove_all(d, ec);
}

std::string MachineFixture::row(int r, int from, int count) const {
  std::string out;
  // Cells past column 79 are left out: from 78 with a count of 5 gives two cells.
  for (int c = from; c < from + count && c < 80; ++c) appendUtf8(out, CP437_UNICODE[machine->screen.character(c, r)]);
  return out;
}

std::vector<uint8_t> MachineFixture::belowClock() const {
  const auto& bytes = machine->screen.bytes();
  return {bytes.begin() + ROW_BYTES, bytes.end()};
}

std::string MachineFixture::rowTrimmed(int r) const {
  std::string text = row(r);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

std::vector<uint8_t> MachineFixture::fileBytes(const std::string& hostName) const {
  std::ifstream in(directory / hostName, std::ios::binary);
  // A file that cannot be opened gives an empty vector, just as an empty file does.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void MachineFixture::writeFile(const std::string& hostName, const std::vector<uint8_t>& bytes) const {
  std::ofstream out(directory / hostName, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<HeapBlock> fillHeap(Heap& heap) {
  std::vector<HeapBlock> blocks;
  // Each size is taken until the heap refuses it, then halved, from 1 MiB down to 1 byte; at the
  // end not even a single byte can be had.
  for (uint32_t bytes = 1u << 20; bytes > 0; bytes /= 2) {
    for (;;) {
      try {
        blocks.push_back({heap.take(bytes), bytes});
      } catch (const HeapFull&) {
        break;
      }
    }
  }
  return blocks;
}

void giveBackAll(Heap& heap, const std::vector<HeapBlock>& blocks) {
  for (const HeapBlock& b : blocks) heap.giveBack(b.address, b.bytes);
}

::testing::AssertionResult libraryIndexInStep(const QUORBBIB& q) {
  std::size_t species = 0;
  std::vector<STAMMZ> programs;
  for (STAMMZ s = q.STAMM; s != nullptr; s = s->WEITER, ++species) {
    std::vector<STAMMZ> sameFile;
    for (STAMMZ other = q.STAMM; other != nullptr; other = other->WEITER)
      if (GLEICH(other->NAME.view().substr(0, 8), s->NAME.view().substr(0, 8))) sameFile.push_back(other);
    if (q.libraryIndex.fileNamed(s->NAME) != sameFile)
      return ::testing::AssertionFailure() << "not all of its file name, in order: " << s->NAME.str();
    // The species being edited is left out here and erased from the index's list below, so its
    // kind is not compared.
    if (!s->QUORBART && s != q.EDITIERE.STAMM) programs.push_back(s);
    // Both searches stop at s at the latest, so they need no test for null.
    STAMMZ first = q.STAMM, equal = q.STAMM;
    while (!sameName(first->NAME, s->NAME)) first = first->WEITER;
    while (!GLEICH(equal->NAME, s->NAME)) equal = equal->WEITER;
    if (q.libraryIndex.named(s->NAME) != first) return ::testing::AssertionFailure() << "not found: " << s->NAME.str();
    if (q.libraryIndex.equalNamed(s->NAME) != equal)
      return ::testing::AssertionFailure() << "not found as GLEICH: " << s->NAME.str();
    if (!q.libraryIndex.fileNameTaken(s->NAME)) return ::testing::AssertionFailure() << "file name free: " << s->NAME.str();
    for (IOZ item = s->SENSOREN; item != nullptr && s != q.EDITIERE.STAMM; item = item->WEITER)
      if (isBitKind(item->ART) && item->BYTEHAND != nullptr && !q.libraryIndex.byteRecordUsed(item->BYTEHAND))
        return ::testing::AssertionFailure() << "byte record not counted: " << s->NAME.str();
  }
  std::vector<STAMMZ> indexed = q.libraryIndex.programs();
  std::erase(indexed, q.EDITIERE.STAMM);  // it changes its kind in the dialog, counted when it goes
  if (indexed != programs) return ::testing::AssertionFailure() << "the programs are not listed in order";
  // Catches leftovers: the walk looks up only species that are in the list, so an extra entry in
  // the index shows up in the count alone.
  if (q.libraryIndex.size() != species)
    return ::testing::AssertionFailure() << q.libraryIndex.size() << " indexed, " << species << " in the library";
  return ::testing::AssertionSuccess();
}

ProgramFixture::ProgramFixture() { machine->overlay = OverlayManager({QUORB_BUILD_DIR}); }

int ProgramFixture::runQuorb(const std::vector<std::string>& parameters) { return QUORB(parameters); }

}  // namespace quorb::test
