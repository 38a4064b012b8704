// The source of the help file: pages of German text with their links, in UTF-8.
//
//   # a comment (a line that begins with #)
//   @seite 4 handbuch      page 4, also reachable by the name "handbuch"
//   @pgup 3                the page PgUp shows (a number or a name)
//   @pgdn editor           the page PgDn shows
//   @tasten editor zoom    the screens whose keys the page names (checked by the tests, not stored)
//   Text of line 1, with a [link|7] to page 7.
//
// Every other line of a page is one of its text lines, up to 15 of at most 50 characters, blanks at
// the end not counted; empty lines at the end of a page are dropped. "[Text|target]" shows Text as a
// link to target; a "[" that is not followed by "|" before the next "[" or "]" is plain text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quorb::helpfile {

// The pages every help file must have: main help, manual and editor help.
inline constexpr int REQUIRED_PAGES[] = {1, 4, 5};

struct Problem {
  int sourceLine = 0;
  std::string message;  // with the page and its line where there is one
};

struct BuildResult {
  std::vector<uint8_t> file;  // the records of pages 1 to the highest, empty when problems exist
  std::vector<Problem> problems;
};

// Checks the source and, when it is sound, lays out the help file.
BuildResult buildHelpFile(std::string_view source);

}  // namespace quorb::helpfile
