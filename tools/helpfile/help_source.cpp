/*
 * Turns the help source into the bytes of the help file in two passes. The first cuts the text
 * into pages, registers their numbers and names, and keeps text lines and references as written.
 * The second fills one record per page number and resolves links and neighbours, which has to wait
 * until all pages are known because a page may point to a later one. Both passes note a problem
 * and carry on, so that one run can report several, and a single problem leaves the file empty.
 */
#include "helpfile/help_source.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <optional>

#include "platform/cp437.h"
#include "toolkit/help.h"

namespace quorb::helpfile {

namespace {

// Records hold page numbers in a uint8_t, where 0 means no page, so 1 to 255 is all that fits.
constexpr int LAST_PAGE = 255;

// A page named in the source: as a link's target or as a PgUp/PgDn neighbour.
struct Reference {
  // A number or a name, kept as written until resolve() looks it up in the second pass.
  std::string target;
  int sourceLine = 0;
  std::string where;  // "page 4, line 7" or "page 4"
};

// The place of a link in the finished line: column counts from 1, and both column and length count
// code page 437 characters, not UTF-8 bytes or markup.
struct Link {
  int column = 0;
  int length = 0;
  Reference target;
};

struct SourceLine {
  int sourceLine = 0;
  std::string text;  // UTF-8, as written
};

// A pgup or pgdn left unset becomes 0 in the record.
struct SourcePage {
  int number = 0;
  int sourceLine = 0;
  std::vector<SourceLine> lines;
  std::optional<Reference> pgup, pgdn;
};

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// Dropping '\r' too lets a source with CRLF line ends read like one with LF, and makes a line of
// blanks count as empty.
std::string_view withoutTrailingBlanks(std::string_view s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// The whole text must be consumed: "12" gives 12, but "12a", " 12" and "" give nothing. "-3" gives
// -3, so callers check the range.
std::optional<int> number(std::string_view s) {
  int value = 0;
  const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (s.empty() || error != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return value;
}

// Text that reads as a number is refused, so the target "7" can only mean page 7 and never a page
// named "7".
bool isName(std::string_view s) {
  return !s.empty() && !number(s) && std::all_of(s.begin(), s.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
  });
}

// Takes four bits at a time from the top: for 0x20AC the shifts 12, 8, 4 and 0 pick 2, 0, A and C,
// giving "U+20AC".
std::string hexCode(char32_t c) {
  static constexpr char digits[] = "0123456789ABCDEF";
  std::string out = "U+";
  for (int shift = 12; shift >= 0; shift -= 4) out += digits[(c >> shift) & 0xF];
  return out;
}

// Splits "@word rest" into the word and the rest.
std::pair<std::string_view, std::string_view> directiveParts(std::string_view line) {
  // Drops the '@', so the line must not be empty; readSource() passes only lines that begin with
  // it.
  line.remove_prefix(1);
  const auto blank = line.find(' ');
  if (blank == std::string_view::npos) return {line, {}};
  return {line.substr(0, blank), trimmed(line.substr(blank + 1))};
}

// Good for one run: the passes add to the members and nothing resets them, so a second source
// needs a new Builder.
class Builder {
 public:
  BuildResult run(std::string_view source) {
    readSource(source);
    std::vector<HILFSTEXT> records = layOutPages();
    checkRequiredPages();
    BuildResult result;
    result.problems = std::move(problems_);
    std::stable_sort(result.problems.begin(), result.problems.end(),
                     [](const Problem& a, const Problem& b) { return a.sourceLine < b.sourceLine; });
    if (result.problems.empty()) {
      for (const HILFSTEXT& page : records) {
        const auto bytes = hilfstextBytes(page);
        result.file.insert(result.file.end(), bytes.begin(), bytes.end());
      }
    }
    return result;
  }

 private:
  void problem(int sourceLine, std::string message) { problems_.push_back({sourceLine, std::move(message)}); }

  // Pass 1: pages, their directives and their raw lines.
  void readSource(std::string_view source) {
    int sourceLine = 0;
    while (!source.empty()) {
      const auto end = source.find('\n');
      const std::string_view line = withoutTrailingBlanks(source.substr(0, end));
      // A last line without '\n' gives npos; taking the whole rest then ends the loop.
      source.remove_prefix(end == std::string_view::npos ? source.size() : end + 1);
      ++sourceLine;
      // Only blanks at the end were cut, so '#' and '@' count in the first column alone; an
      // indented one is page text.
      if (line.starts_with('#')) continue;
      if (line.starts_with('@')) {
        directive(line, sourceLine);
      } else if (current_ != nullptr) {
        // Empty lines are kept here because they take up a row between other lines.
        current_->lines.push_back({sourceLine, std::string(line)});
      } else if (!line.empty() && !inBrokenPage_) {
        problem(sourceLine, "text before the first page (a page begins with \"@seite NUMBER\")");
      }
    }
  }

  void directive(std::string_view line, int sourceLine) {
    const auto [word, rest] = directiveParts(line);
    if (word == "seite") {
      startPage(rest, sourceLine);
    } else if (word == "pgup" || word == "pgdn") {
      neighbour(word, rest, sourceLine);
    } else if (word == "tasten") {
      screensOfKeys(rest, sourceLine);
    } else {
      problem(sourceLine,
              "unknown directive \"@" + std::string(word) + "\" (known: @seite, @pgup, @pgdn, @tasten)");
    }
  }

  void startPage(std::string_view rest, int sourceLine) {
    // Cleared before any check, so that the lines after a rejected header are not added to the
    // page before it.
    current_ = nullptr;
    inBrokenPage_ = true;  // until the header proves sound
    const auto blank = rest.find(' ');
    const std::string_view numberText = rest.substr(0, blank);
    const std::string_view name = blank == std::string_view::npos ? std::string_view{} : trimmed(rest.substr(blank));
    const auto n = number(numberText);
    if (!n || *n < 1 || *n > LAST_PAGE) {
      problem(sourceLine, "\"@seite " + std::string(rest) + "\": a page number is 1 to 255");
      return;
    }
    if (const auto earlier = pageIndex_.find(*n); earlier != pageIndex_.end()) {
      problem(sourceLine, "page " + std::to_string(*n) + " is defined twice (first in line " +
                              std::to_string(pages_[earlier->second].sourceLine) + ")");
      return;
    }
    // An index stays valid when pages_ grows, where a pointer might not; for the same reason
    // current_ is set only after the push_back.
    pageIndex_[*n] = pages_.size();
    pages_.push_back({*n, sourceLine, {}, {}, {}});
    current_ = &pages_.back();
    inBrokenPage_ = false;
    if (!name.empty()) nameThePage(name, *n, sourceLine);
  }

  // A bad name does not undo the page: it stays registered under its number, and a name already
  // taken keeps its first page.
  void nameThePage(std::string_view name, int page, int sourceLine) {
    if (!isName(name)) {
      problem(sourceLine, "page " + std::to_string(page) + ": the name \"" + std::string(name) +
                              "\" is not a word of a-z, 0-9, - and _");
    } else if (!names_.emplace(std::string(name), page).second) {
      problem(sourceLine, "page " + std::to_string(page) + ": the name \"" + std::string(name) +
                              "\" already names page " + std::to_string(names_[std::string(name)]));
    }
  }

  void neighbour(std::string_view word, std::string_view target, int sourceLine) {
    if (current_ == nullptr) {
      if (!inBrokenPage_) problem(sourceLine, "\"@" + std::string(word) + "\" outside a page");
      return;
    }
    auto& slot = word == "pgup" ? current_->pgup : current_->pgdn;
    const std::string where = "page " + std::to_string(current_->number);
    if (slot) {
      problem(sourceLine, where + ": a second \"@" + std::string(word) + "\"");
      return;
    }
    // Not looked up yet, since the target may be defined further down.
    slot = Reference{std::string(target), sourceLine, where};
  }

  // "@tasten" names the screens whose keys the page describes, for the tests; the file holds none.
  void screensOfKeys(std::string_view screens, int sourceLine) {
    if (current_ == nullptr) {
      if (!inBrokenPage_) problem(sourceLine, "\"@tasten\" outside a page");
      return;
    }
    while (!screens.empty()) {
      const auto blank = screens.find(' ');
      const std::string_view screen = screens.substr(0, blank);
      if (!isName(screen))
        problem(sourceLine, "page " + std::to_string(current_->number) + ": the screen \"" + std::string(screen) +
                                "\" is not a word of a-z, 0-9, - and _");
      // The trimmed rest begins with a word or is empty, so each round consumes at least one
      // character and the loop ends.
      screens = blank == std::string_view::npos ? std::string_view{} : trimmed(screens.substr(blank));
    }
  }

  // Pass 2: every page as its record, with its links resolved.
  std::vector<HILFSTEXT> layOutPages() {
    int highest = 0;
    for (const SourcePage& page : pages_) highest = std::max(highest, page.number);
    // Gaps get a record too: with pages 1, 4 and 5 there are five, and those at index 1 and 2 are
    // given just their numbers.
    std::vector<HILFSTEXT> records(static_cast<std::size_t>(highest));
    for (int n = 1; n <= highest; ++n) records[static_cast<std::size_t>(n - 1)].NUMMER = static_cast<uint8_t>(n);
    for (SourcePage& page : pages_) layOutPage(page, records[static_cast<std::size_t>(page.number - 1)]);
    return records;
  }

  void layOutPage(SourcePage& source, HILFSTEXT& record) {
    auto& lines = source.lines;
    while (!lines.empty() && lines.back().text.empty()) lines.pop_back();
    const std::string page = "page " + std::to_string(source.number);
    if (lines.size() > HELP_LINES) {
      // Index HELP_LINES is the first line that does not fit, so the message points at it.
      problem(lines[HELP_LINES].sourceLine, page + " has " + std::to_string(lines.size()) + " lines; at most " +
                                                std::to_string(HELP_LINES) + " fit");
    }
    std::vector<Link> links;
    for (std::size_t i = 0; i < lines.size() && i < HELP_LINES; ++i) {
      // Rows count from 1, in the record's TXT as in the messages.
      const int line = static_cast<int>(i) + 1;
      const std::string where = page + ", line " + std::to_string(line);
      const std::size_t before = links.size();
      record.TXT[line] = layOutLine(lines[i], where, links);
      for (std::size_t k = before; k < links.size() && k < HELP_LINKS; ++k) placeLink(record, k, line, links[k]);
      if (before < HELP_LINKS && links.size() > HELP_LINKS) {
        problem(lines[i].sourceLine, page + " has more than " + std::to_string(HELP_LINKS) + " links");
      }
    }
    record.PGUP = resolve(source.pgup);
    record.PGDOWN = resolve(source.pgdn);
  }

  void placeLink(HILFSTEXT& record, std::size_t k, int line, const Link& link) {
    const int entry = static_cast<int>(k) + 1;
    record.X[entry] = static_cast<uint8_t>(link.column);
    record.Y[entry] = static_cast<uint8_t>(line);
    record.LANGE[entry] = static_cast<uint8_t>(link.length);
    record.ZIEL[entry] = resolve(link.target);
  }

  // One text line in code page 437; its links are added to `links`.
  std::string layOutLine(const SourceLine& line, const std::string& where, std::vector<Link>& links) {
    const std::string_view text = line.text;
    std::string out;
    std::size_t pos = 0;
    while (pos < text.size()) {
      const auto open = text.find('[', pos);
      const auto mark = open == std::string_view::npos ? open : text.find_first_of("[]|", open + 1);
      if (mark == std::string_view::npos || text[mark] != '|') {
        // A '[' that opens no link is copied with the text before it, and the search resumes right
        // behind it. In "[a [b|7]" the first '[' meets another '[', so it stays text and "[b|7]"
        // still becomes a link.
        const auto plainEnd = open == std::string_view::npos ? text.size() : open + 1;
        append(out, text.substr(pos, plainEnd - pos), line.sourceLine, where);
        pos = plainEnd;
        continue;
      }
      const auto close = text.find(']', mark + 1);
      if (close == std::string_view::npos) {
        problem(line.sourceLine, where + ": the link \"" + std::string(text.substr(open)) + "\" has no closing ]");
        break;
      }
      append(out, text.substr(pos, open - pos), line.sourceLine, where);
      // out already holds the converted text before the link. For "für [Hilfe|1]" it has 4
      // characters, so column is 5; after "Hilfe" it has 9, and length is 9 + 1 - 5 = 5.
      Link link{static_cast<int>(out.size()) + 1, 0,
                {std::string(trimmed(text.substr(mark + 1, close - mark - 1))), line.sourceLine, where}};
      append(out, text.substr(open + 1, mark - open - 1), line.sourceLine, where);
      link.length = static_cast<int>(out.size()) + 1 - link.column;
      if (trimmed(text.substr(open + 1, mark - open - 1)).empty()) {
        problem(line.sourceLine, where + ": a link without text");
      }
      links.push_back(std::move(link));
      pos = close + 1;
    }
    // Measured after conversion, so markup and targets do not count and "ü" counts once.
    if (out.size() > HELP_LINE_WIDTH) {
      problem(line.sourceLine, where + " is " + std::to_string(out.size()) + " characters long; at most " +
                                   std::to_string(HELP_LINE_WIDTH) + " fit");
    }
    return out;
  }

  // Appends UTF-8 text in code page 437; a character the page cannot show is a problem.
  void append(std::string& out, std::string_view utf8, int sourceLine, const std::string& where) {
    std::size_t pos = 0;
    while (pos < utf8.size()) {
      // Moves pos past the character it decodes, which is what lets the loop end, even after the
      // continue below.
      const char32_t c = decodeUtf8(utf8, pos);
      const auto byte = c < 0x20 || c == 0x7F ? std::nullopt : cp437FromUnicode(c);
      if (!byte) {
        problem(sourceLine, where + ": the character " + hexCode(c) +
                                (c < 0x20 ? " is a control character" : " is not in code page 437"));
        continue;
      }
      out += static_cast<char>(*byte);
    }
  }

  // The page a reference leads to; 0 for none.
  uint8_t resolve(const std::optional<Reference>& reference) {
    if (!reference) return 0;
    const Reference& r = *reference;
    // Order does not matter for meaning, as isName() keeps numbers out of names_.
    std::optional<int> page = number(r.target);
    if (!page) {
      const auto named = names_.find(r.target);
      if (named != names_.end()) page = named->second;
    }
    if (!page || !pageIndex_.contains(*page)) {
      problem(r.sourceLine, r.where + ": the target \"" + r.target + "\" is no page of the help");
      return 0;
    }
    // The cast loses nothing: pageIndex_ holds only numbers that startPage() found to be 1 to 255.
    return static_cast<uint8_t>(*page);
  }

  void checkRequiredPages() {
    for (const int page : REQUIRED_PAGES) {
      if (!pageIndex_.contains(page)) problem(0, "page " + std::to_string(page) + " is missing; Quorb opens it");
    }
  }

  std::vector<Problem> problems_;
  std::vector<SourcePage> pages_;
  SourcePage* current_ = nullptr;  // the page being read; pages_ grows only when a new one starts
  bool inBrokenPage_ = false;      // the lines after a broken page header are not looked at
  std::map<int, std::size_t> pageIndex_;
  std::map<std::string, int> names_;
};

}  // namespace

BuildResult buildHelpFile(std::string_view source) { return Builder().run(source); }

}  // namespace quorb::helpfile
