// The creature rows of qrbtool sim's CSV (takt,nummer,art,x,y,winkel,energie,tot), made with
// to_chars into a buffer that goes to its file in large writes; a species' field is made once.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <unordered_map>

#include "simulation/simulation.h"

namespace quorb::sim {

class CreatureRows {
 public:
  explicit CreatureRows(std::FILE* out) : out_(out) {}
  ~CreatureRows() { flush(); }
  CreatureRows(const CreatureRows&) = delete;
  CreatureRows& operator=(const CreatureRows&) = delete;

  void header();
  // The row of the creature as the record stands.
  void row(uint32_t tick, const POSITIONSBIBLIOTHEK& record);
  // Writes what is buffered; false once a write has failed.
  bool flush();

 private:
  static constexpr std::size_t ROW_MOST = 7 * 21 + 2;  // the numbers of a row, their commas, the end
  const std::string& fieldOf(const NAMEN& name);

  std::FILE* out_;
  char buffer_[1 << 16];
  std::size_t used_ = 0;
  std::unordered_map<std::string, std::string> fields_;  // a name's bytes -> its CSV field
  NAMEN last_;
  const std::string* lastField_ = nullptr;
  bool failed_ = false;
};

}  // namespace quorb::sim
