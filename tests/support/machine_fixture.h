// Test fixtures: a fresh machine and program state on the scripted host, in a temporary directory.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/state.h"
#include "platform/machine.h"
#include "platform/scripted/scripted_host.h"

namespace quorb::test {

// A variable of the environment set for as long as this lives, then put back as it was.
class EnvironmentSetting {
 public:
  EnvironmentSetting(const char* name, const std::string& value);
  ~EnvironmentSetting();
  EnvironmentSetting(const EnvironmentSetting&) = delete;
  EnvironmentSetting& operator=(const EnvironmentSetting&) = delete;

 private:
  const char* name_;
  std::optional<std::string> previous_;
};

// HOME and TMPDIR, where rescue copies go, point at directories of the fixture's own beside
// `directory`, never at the user's.
class MachineFixture : public ::testing::Test {
 protected:
  MachineFixture();
  ~MachineFixture() override;

  // Row `row` of the text screen as UTF-8, from column `from`, `count` cells.
  std::string row(int row, int from = 0, int count = 80) const;
  std::string rowTrimmed(int row) const;
  uint8_t attributeAt(int column, int row) const { return machine->screen.attribute(column, row); }
  // The screen without row 0, which the running clock rewrites.
  std::vector<uint8_t> belowClock() const;
  std::vector<uint8_t> fileBytes(const std::string& hostName) const;
  void writeFile(const std::string& hostName, const std::vector<uint8_t>& bytes) const;

  std::filesystem::path directory;
  std::filesystem::path homeDirectory, temporaryDirectory;  // HOME and TMPDIR while the test runs
  ScriptedHost host;
  std::unique_ptr<Machine> machine;
  std::unique_ptr<QUORBBIB> state;

 private:
  std::filesystem::path previousDirectory_;
  std::optional<EnvironmentSetting> homeSetting_, temporarySetting_;
};

// A block that a test took from the heap.
struct HeapBlock {
  uint32_t address = 0, bytes = 0;
};

// Takes what records may take of the heap, as a world that grew until it was full; the blocks
// returned are given back by giveBackAll.
std::vector<HeapBlock> fillHeap(Heap& heap);
void giveBackAll(Heap& heap, const std::vector<HeapBlock>& blocks);

// Whether the library's index answers as a walk over the library would: every species found by its
// name as the first of that name, the species of its file name listed in library order, the
// programs in library order, and no species indexed beyond the list.
::testing::AssertionResult libraryIndexInStep(const QUORBBIB& q);

// The whole program on the scripted machine; the real QUORB.OVR of the build is found as the
// executable's neighbour.
class ProgramFixture : public MachineFixture {
 protected:
  ProgramFixture();
  int runQuorb(const std::vector<std::string>& parameters = {});
};

}  // namespace quorb::test
