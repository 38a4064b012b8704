// A deterministic mutator of byte strings for the parsers' mutation runs: from a fixed seed, each call
// takes one of the seed inputs and changes it as a fuzzer would (flipped bits, random and boundary
// bytes, inserted and deleted runs, repeated and spliced pieces).
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace quorb::test {

class ByteMutator {
 public:
  // `interesting` are bytes worth inserting often (for the key decoder: ESC, '[', 'O', ';', digits).
  ByteMutator(uint32_t seed, std::vector<std::string> inputs, std::string interesting);

  std::string next();

 private:
  std::size_t below(std::size_t bound);
  void mutateOnce(std::string& bytes);

  std::mt19937 random_;
  std::vector<std::string> inputs_;
  std::string interesting_;
};

inline std::string asString(const std::vector<uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }
inline std::vector<uint8_t> asBytes(const std::string& bytes) { return {bytes.begin(), bytes.end()}; }

}  // namespace quorb::test
