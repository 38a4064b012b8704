/*
 * Formats rows into a fixed buffer and writes it out when the next row might not fit, on flush,
 * and at destruction. After a failed write nothing more reaches the file, and flush keeps
 * returning false.
 */
#include "simulation/creature_rows.h"

#include <algorithm>
#include <charconv>

#include "model/text.h"

namespace quorb::sim {

namespace {

char* number(char* at, long long value) {
  // Twenty characters hold every 64-bit value, down to -9223372036854775808, so the conversion has
  // room.
  at = std::to_chars(at, at + 20, value).ptr;
  *at++ = ',';
  return at;
}

}  // namespace

void CreatureRows::header() {
  const std::string_view text = "takt,nummer,art,x,y,winkel,energie,tot\n";
  text.copy(buffer_ + used_, text.size());
  used_ += text.size();
}

// Rows come species by species more often than not: the last name is kept at hand.
const std::string& CreatureRows::fieldOf(const NAMEN& name) {
  if (lastField_ != nullptr && name.view() == last_.view()) return *lastField_;
  const std::string key(name.view());
  auto found = fields_.find(key);
  if (found == fields_.end()) found = fields_.emplace(key, csvField(name)).first;
  last_ = name;
  // Elements of an unordered_map stay in place when it grows, so this pointer outlives later
  // insertions.
  lastField_ = &found->second;
  return found->second;
}

void CreatureRows::row(uint32_t tick, const POSITIONSBIBLIOTHEK& r) {
  const std::string& name = fieldOf(r.NAME);
  if (used_ + name.size() + ROW_MOST > sizeof buffer_) flush();
  char* at = number(buffer_ + used_, tick);
  at = number(at, r.QUORBNUMMER);
  at = std::copy(name.begin(), name.end(), at);
  *at++ = ',';
  at = number(at, r.X);
  at = number(at, r.Y);
  at = number(at, r.WINKEL);
  at = number(at, r.ENERGIE);
  *at++ = r.TOD ? '1' : '0';
  *at++ = '\n';
  used_ = static_cast<std::size_t>(at - buffer_);
}

bool CreatureRows::flush() {
  if (used_ != 0 && !failed_) failed_ = std::fwrite(buffer_, 1, used_, out_) != used_;
  // Emptied even after a failure, so that later rows fill from the start again.
  used_ = 0;
  return !failed_;
}

}  // namespace quorb::sim
