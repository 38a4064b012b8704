// The notice shown while the terminal is smaller than the 80 × 25 screen.
#pragma once

#include <string>
#include <vector>

namespace quorb {

// The German notice naming the needed and the current size, wrapped into lines of at most
// `columns` characters. Plain ASCII unless `utf8`.
std::vector<std::string> tooSmallMessage(int columns, int rows, bool utf8);

// Splits text at blanks into lines of at most `width` characters (UTF-8 counted by characters);
// a word longer than a line is cut.
std::vector<std::string> wrapText(const std::string& text, int width);

}  // namespace quorb
