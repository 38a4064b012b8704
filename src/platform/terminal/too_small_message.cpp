/*
 * Builds the size notice and breaks it greedily into lines, measuring in UTF-8 characters while
 * cutting at byte positions, so that no multi-byte character is split.
 */
#include "platform/terminal/too_small_message.h"

#include <algorithm>
#include <sstream>

#include "platform/text_memory.h"

namespace quorb {

namespace {

// Counts the bytes that are not continuation bytes (10xxxxxx): "größe" has 7 bytes but 5
// characters.
std::size_t characterCount(const std::string& utf8) {
  return static_cast<std::size_t>(
      std::count_if(utf8.begin(), utf8.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// The byte length of the first `characters` UTF-8 characters of `text`.
std::size_t prefixBytes(const std::string& text, std::size_t characters) {
  std::size_t bytes = 0;
  for (std::size_t seen = 0; bytes < text.size(); ++bytes) {
    const bool starts = (static_cast<unsigned char>(text[bytes]) & 0xC0) != 0x80;
    // Stops at the start of the character after the prefix, so the last one keeps its continuation
    // bytes: 3 characters of "größe" give 4 bytes.
    if (starts && seen++ == characters) break;
  }
  return bytes;
}

}  // namespace

std::vector<std::string> wrapText(const std::string& text, int width) {
  // A limit of 0 would cut nothing off a long word, and the loop below would never end.
  const auto limit = static_cast<std::size_t>(std::max(width, 1));
  std::vector<std::string> lines;
  std::string line;
  std::istringstream words(text);
  for (std::string word; words >> word;) {
    if (!line.empty() && characterCount(line) + 1 + characterCount(word) <= limit) {
      line += ' ' + word;
      continue;
    }
    if (!line.empty()) lines.push_back(line);
    while (characterCount(word) > limit) {
      const std::size_t cut = prefixBytes(word, limit);
      lines.push_back(word.substr(0, cut));
      word.erase(0, cut);
    }
    // The rest of a cut word can still share its line: "abcdefg hi" at width 5 gives "abcde" and
    // "fg hi".
    line = word;
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

std::vector<std::string> tooSmallMessage(int columns, int rows, bool utf8) {
  const std::string times = utf8 ? " × " : " x ";
  const std::string text = "Das Terminal ist zu klein: Quorb braucht " + std::to_string(SCREEN_COLUMNS) + times +
                           std::to_string(SCREEN_ROWS) + " Zeichen (jetzt " + std::to_string(columns) + times +
                           std::to_string(rows) + "). Bitte das Fenster " + (utf8 ? "vergrößern." : "vergroessern.");
  return wrapText(text, columns);
}

}  // namespace quorb
