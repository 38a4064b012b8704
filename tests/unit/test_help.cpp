/*
 * Tests the help of Quorb at four levels: the 828-byte page record, the viewer, the places that
 * open it, and the built help file with its builder. Viewer tests write pages with makePage and
 * fileOf, queue keys and callbacks on the scripted host, then call HILF for one page or HILFE for
 * a whole file. A callback runs while the viewer waits for a key, so it sees the page before Esc
 * closes it, and the script must therefore be complete before the call. The builder tests run the
 * helpfile program as a child process and read back its records.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "platform/cp437.h"
#include "scenario/editor_fixture.h"
#include "support/machine_fixture.h"
#include "toolkit/help.h"
#include "toolkit/keys.h"
#include "toolkit/screen.h"

namespace fs = std::filesystem;

namespace quorb::test {
namespace {

// The fixture loads these three into PICKVA.TEXT. They must differ from each other and from
// BACKDROP, since the tests tell links, selection and untouched cells apart by attribute alone.
constexpr uint8_t LINK = 10, NORMAL = 6, SELECTED = 112;
constexpr uint8_t BACKDROP = 0x1F;  // what the screen holds before the help opens

// Coordinates count from 1 inside the text area, so x 1, y 1 is screen column 16, row 6. They are
// ints for easy writing; makePage narrows them to the bytes of the record.
struct LinkEntry {
  int x, y, length, target;
};

// Lines and links start at index 1 in the record, hence the i + 1 below. The lists may hold at
// most 15 lines and 15 links. Link entries that are not filled keep X at 0, which is what ends the
// list of links. A pgup or pgdown of 0 means no such neighbour.
HILFSTEXT makePage(uint8_t number, const std::vector<std::string>& lines, const std::vector<LinkEntry>& links = {},
                   uint8_t pgup = 0, uint8_t pgdown = 0) {
  HILFSTEXT page;
  page.NUMMER = number;
  // Code page 437 has one byte per character, so the stored length equals the number of screen
  // cells, while the UTF-8 source may be longer: "Größe" is 7 bytes here and 5 in the record.
  for (std::size_t i = 0; i < lines.size(); ++i) page.TXT[static_cast<int>(i) + 1] = cp437FromUtf8(lines[i]);
  for (std::size_t i = 0; i < links.size(); ++i) {
    const int entry = static_cast<int>(i) + 1;
    page.X[entry] = static_cast<uint8_t>(links[i].x);
    page.Y[entry] = static_cast<uint8_t>(links[i].y);
    page.LANGE[entry] = static_cast<uint8_t>(links[i].length);
    page.ZIEL[entry] = static_cast<uint8_t>(links[i].target);
  }
  page.PGUP = pgup;
  page.PGDOWN = pgdown;
  return page;
}

// A page whose line 1 names it, so that a test sees which page is shown.
HILFSTEXT namedPage(uint8_t number, const std::vector<LinkEntry>& links = {}, uint8_t pgup = 0, uint8_t pgdown = 0) {
  return makePage(number, {"Seite " + std::to_string(number) + " mit Verweisen", "", "eins zwei drei vier"}, links,
                  pgup, pgdown);
}

// Places the records back to back in the order given. A page is found by its position, not by
// NUMMER, so page n must be element n - 1 and then starts at byte (n - 1) * 828.
std::vector<uint8_t> fileOf(const std::vector<HILFSTEXT>& pages) {
  std::vector<uint8_t> bytes;
  for (const HILFSTEXT& page : pages) {
    const auto record = hilfstextBytes(page);
    bytes.insert(bytes.end(), record.begin(), record.end());
  }
  return bytes;
}

std::vector<HILFSTEXT> numberedPages(int count) {
  std::vector<HILFSTEXT> pages;
  for (int n = 1; n <= count; ++n) pages.push_back(namedPage(static_cast<uint8_t>(n)));
  return pages;
}

// A file that cannot be opened yields an empty vector, not an error, so callers have to check for
// emptiness or size themselves.
std::vector<uint8_t> readBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The frame is 52 columns by 17 rows, with both bounds included. Inside its border lies the text
// area of 50 by 15 cells: columns 16 to 65, rows 6 to 20.
bool insideFrame(int column, int row) { return row >= 5 && row <= 21 && column >= 15 && column <= 66; }

// The box character takes several bytes in UTF-8, so std::string(n, c) cannot repeat it.
std::string dashes(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += "─";
  return s;
}

// A UTF-8 line of the text area as the screen shows it: 50 cells.
std::string padded(const std::string& line) { return line + std::string(50 - cp437FromUtf8(line).size(), ' '); }

// 1 + 22 + 5 + 23 + 1 gives the 52 cells of the frame, and puts "Hilfe" at screen columns 38 to
// 42.
const std::string TOP = "┌" + dashes(22) + "Hilfe" + dashes(23) + "┐";
const std::string EMPTY_LINE = "│" + std::string(50, ' ') + "│";

// ---------------------------------------------------------------------------------------------------
// The record

TEST(HelpRecordTest, WritesEveryFieldAtItsOffsetAndReadsItBack) {
  HILFSTEXT page = makePage(9, {"Erste", "", "Größe"}, {{2, 1, 4, 3}, {1, 3, 5, 255}}, 4, 6);
  page.TXT[15] = std::string(50, 'z');
  // Layout checked below: NUMMER at 0, then 15 lines of one length byte and 50 characters, then
  // four columns of 15 bytes for X, Y, LANGE and ZIEL, then PGUP and PGDOWN. That is 1 + 15 * 51 +
  // 4 * 15 + 2 = 828 bytes.
  const auto bytes = hilfstextBytes(page);
  ASSERT_EQ(bytes.size(), 828u);
  EXPECT_EQ(bytes[0], 9);
  EXPECT_EQ(bytes[1], 5);
  EXPECT_EQ(std::string(bytes.begin() + 2, bytes.begin() + 7), "Erste");
  EXPECT_EQ(bytes[7], 0);                       // zero past the length
  EXPECT_EQ(bytes[52], 0);                      // line 2: empty
  EXPECT_EQ(bytes[103], 5);                     // line 3
  EXPECT_EQ(bytes[106], 0x94);                  // ö and ß in code page 437
  EXPECT_EQ(bytes[107], 0xE1);
  EXPECT_EQ(bytes[1 + 51 * 14], 50);            // line 15
  EXPECT_EQ(bytes[765], 'z');
  // Links are stored by column, not by entry: X of both links lies at 766 and 767, and their Y,
  // LANGE and ZIEL follow at distances of 15 bytes, at 781, 796 and 811.
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 766, bytes.begin() + 768), (std::vector<uint8_t>{2, 1}));
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 781, bytes.begin() + 783), (std::vector<uint8_t>{1, 3}));
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 796, bytes.begin() + 798), (std::vector<uint8_t>{4, 5}));
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 811, bytes.begin() + 813), (std::vector<uint8_t>{3, 255}));
  // X of the third link, which the page does not have; the zero marks the end of the list.
  EXPECT_EQ(bytes[768], 0);
  EXPECT_EQ(bytes[826], 4);
  EXPECT_EQ(bytes[827], 6);
  EXPECT_EQ(readHilfstext(bytes), page);
}

// Reading does not fail on a damaged record: fields that lie wholly or partly within the bytes
// keep what is there, and the rest stays as in an empty HILFSTEXT.
TEST(HelpRecordTest, ReadsWhatASoundPartOfABadRecordHolds) {
  const HILFSTEXT full = makePage(3, {"eins", "zwei zwei", "drei"}, {{1, 1, 4, 2}, {1, 2, 4, 1}}, 1, 2);
  const auto good = hilfstextBytes(full);
  struct Case {
    const char* what;
    std::vector<uint8_t> record;
    std::function<void(const HILFSTEXT&)> expect;
  };
  auto overlong = good;
  overlong[1] = 200;  // line 1 claims 200 characters: only its 50 places count
  std::fill(overlong.begin() + 6, overlong.begin() + 52, 'x');
  auto longer = good;
  longer.insert(longer.end(), 100, 0xAA);
  const Case cases[] = {
      {"a line's length byte over 50", overlong,
       [](const HILFSTEXT& p) {
         EXPECT_EQ(p.TXT[1].str(), "eins" + std::string(46, 'x'));
         EXPECT_EQ(p.TXT[2].str(), "zwei zwei");
       }},
      {"a record that ends inside line 2", {good.begin(), good.begin() + 58},
       [](const HILFSTEXT& p) {
         EXPECT_EQ(p.TXT[1].str(), "eins");
         EXPECT_EQ(p.TXT[2].str(), "zwei ");
         EXPECT_EQ(p.TXT[3].str(), "");
         EXPECT_EQ(p.X[1], 0);
         EXPECT_EQ(p.PGDOWN, 0);
       }},
      {"a record that ends inside the link columns", {good.begin(), good.begin() + 767},
       [](const HILFSTEXT& p) {
         // 767 bytes reach just through X of link 1 at 766. X of link 2 and the whole Y column are
         // beyond the end and read as 0.
         EXPECT_EQ(p.TXT[3].str(), "drei");
         EXPECT_EQ(p.X[1], 1);
         EXPECT_EQ(p.X[2], 0);
         EXPECT_EQ(p.Y[1], 0);
       }},
      {"a record that ends before PgDn", {good.begin(), good.begin() + 827},
       [](const HILFSTEXT& p) {
         // The last byte present is 826, which is PGUP; PGDOWN at 827 is the one field lost.
         EXPECT_EQ(p.PGUP, 1);
         EXPECT_EQ(p.PGDOWN, 0);
       }},
      {"no bytes at all", {}, [](const HILFSTEXT& p) { EXPECT_EQ(p, HILFSTEXT{}); }},
      {"bytes past the record", longer, [&](const HILFSTEXT& p) { EXPECT_EQ(p, full); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.expect(readHilfstext(c.record));
  }
}

// ---------------------------------------------------------------------------------------------------
// The viewer

class HelpTest : public MachineFixture {
 protected:
  // Sets the colours the viewer draws with and covers the 80 by 25 screen with letters that change
  // from cell to cell. A cell that is overwritten, or restored from the neighbouring column or
  // row, then shows up in a comparison.
  HelpTest() {
    state->PICKVA.TEXT[1] = LINK;
    state->PICKVA.TEXT[2] = NORMAL;
    state->PICKVA.TEXT[3] = SELECTED;
    for (int r = 0; r < 25; ++r)
      for (int c = 0; c < 80; ++c) machine->screen.setCell(c, r, static_cast<uint8_t>('a' + (c + r) % 26), BACKDROP);
  }

  void writeHelp(const std::vector<HILFSTEXT>& pages) const { writeFile("quorb.hlp", fileOf(pages)); }
  // Runs `check` when the program next waits for a key.
  void whenWaiting(std::function<void()> check) { host.then(std::move(check)); }

  // The links of `page` whose first cell shows the selection.
  std::vector<int> selected(const HILFSTEXT& page) const {
    // Scans like the list itself, stopping at the first entry with X 0. The result is a vector so
    // that no selection and several selected links at once are both visible to a test; on a page
    // with links exactly one is expected.
    std::vector<int> found;
    for (int i = 1; i <= HELP_LINKS && page.X[i] != 0; ++i)
      if (attributeAt(15 + page.X[i], 5 + page.Y[i]) == SELECTED) found.push_back(i);
    return found;
  }

  // Every cell outside the frame still holds the backdrop.
  bool outsideUntouched() const {
    for (int r = 0; r < 25; ++r)
      for (int c = 0; c < 80; ++c)
        if (!insideFrame(c, r) && (attributeAt(c, r) != BACKDROP || machine->screen.character(c, r) != 'a' + (c + r) % 26))
          return false;
    return true;
  }

  // HILF on one page with the keys scripted so far; returns NUMMER and AUS.
  std::pair<int, bool> runHilf(const HILFSTEXT& page, int pages = 255) {
    // HILF reports through its two reference arguments: nummer becomes the page to show next and
    // aus becomes true on Esc. Starting nummer at the page's own number makes "stayed here"
    // visible as an unchanged value. The argument pages is the page count that targets are checked
    // against; the default of 255 admits the highest number a byte can hold.
    uint8_t nummer = page.NUMMER;
    bool aus = false;
    HILF(page, nummer, aus, pages);
    return {nummer, aus};
  }
};

TEST_F(HelpTest, PageLayoutFrameLinesLinksAndSelection) {
  const std::string full(50, '#');
  const HILFSTEXT page = makePage(1, {"Über Quorb", full, "", "ein Verweis hier und dort"},
                                  {{5, 4, 7, 2}, {22, 4, 4, 3}}, 0, 7);
  // Indexed by screen row to match the checks below; entries outside rows 5 to 21 stay empty.
  std::vector<std::string> rows(25);
  // The callback has to be queued before Esc, otherwise the page would be left before its rows are
  // read.
  whenWaiting([&] {
    for (int r = 5; r <= 21; ++r) rows[static_cast<std::size_t>(r)] = row(r, 15, 52);
    EXPECT_TRUE(outsideUntouched());
  });
  host.key(key::ESC);
  runHilf(page);

  EXPECT_EQ(rows[5], TOP);
  EXPECT_EQ(rows[6], "│" + padded("Über Quorb") + "│");
  EXPECT_EQ(rows[7], "│" + full + "│");
  EXPECT_EQ(rows[8], EMPTY_LINE);
  EXPECT_EQ(rows[9], "│" + padded("ein Verweis hier und dort") + "│");
  for (int r = 10; r <= 20; ++r) EXPECT_EQ(rows[static_cast<std::size_t>(r)], EMPTY_LINE);
  // The mark starts at column 15 + 1 + 34 = 50, the same place that the test of the bottom border
  // expects.
  EXPECT_EQ(rows[21], "└" + dashes(34) + "PgDown" + dashes(10) + "┘");

  for (int c = 15; c <= 66; ++c) {
    SCOPED_TRACE(c);
    // Link 1 has x 5 and length 7, so it covers columns 15 + 5 = 20 to 26 and is selected at the
    // start; link 2 has x 22 and length 4, so 37 to 40. These attributes are read after HILF has
    // returned, which works because HILF leaves its page on the screen; putting the old screen
    // back is seen with HILFE.
    const uint8_t expected = c >= 20 && c <= 26 ? SELECTED : c >= 37 && c <= 40 ? LINK : NORMAL;
    EXPECT_EQ(attributeAt(c, 9), expected);
    EXPECT_EQ(attributeAt(c, 5), NORMAL);
    EXPECT_EQ(attributeAt(c, 21), NORMAL);
  }
}

TEST_F(HelpTest, PgUpAndPgDownMarksInTheBottomBorder) {
  struct Case {
    uint8_t pgup, pgdown;
    std::string bottom;  // columns 48 to 62 of row 21
  };
  // Both marks have fixed places: PgDown at columns 50 to 55, PgUp at 57 to 60. Either one alone
  // stays where it is when both are shown, and the slash at 56 appears only with both.
  const Case cases[] = {
      {0, 0, dashes(15)},
      {0, 7, dashes(2) + "PgDown" + dashes(7)},
      {3, 0, dashes(9) + "PgUp" + dashes(2)},
      {3, 7, dashes(2) + "PgDown/PgUp" + dashes(2)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bottom);
    std::string bottom;
    whenWaiting([&] { bottom = row(21, 48, 15); });
    host.key(key::ESC);
    runHilf(makePage(1, {"x"}, {}, c.pgup, c.pgdown));
    EXPECT_EQ(bottom, c.bottom);
  }
}

TEST_F(HelpTest, UpAndDownMoveBetweenLinksAndWrap) {
  std::vector<LinkEntry> fifteen;
  // Fills the list completely, so no entry with X 0 ends it and the wrap must stop at entry 15.
  // The links are 2 cells wide at steps of 3 columns, so they do not overlap: entry 1 is at x 1, y
  // 1 and entry 15 at x 43, y 4.
  for (int i = 1; i <= 15; ++i) fifteen.push_back({1 + 3 * (i - 1) % 48, 1 + i / 4, 2, 1});
  struct Case {
    const char* what;
    std::vector<LinkEntry> links;
    std::vector<uint8_t> keys;  // extended codes
    std::vector<std::vector<int>> selections;  // before the first key and after each
  };
  const Case cases[] = {
      {"three links", {{1, 1, 4, 2}, {6, 1, 4, 2}, {1, 3, 4, 2}}, {key::DOWN, key::DOWN, key::DOWN, key::UP, key::UP},
       {{1}, {2}, {3}, {1}, {3}, {2}}},
      {"fifteen links", fifteen, {key::UP, key::DOWN},
       {{1}, {15}, {1}}},
      {"one link", {{1, 1, 4, 2}}, {key::DOWN, key::UP}, {{1}, {1}, {1}}},
      {"no links", {}, {key::DOWN, key::UP}, {{}, {}, {}}},
      {"other extended keys", {{1, 1, 4, 2}, {6, 1, 4, 2}}, {key::F1, key::RIGHT, key::LEFT}, {{1}, {1}, {1}, {1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const HILFSTEXT page = makePage(1, {"ab cd ef gh ij kl mn op qr st uv wx yz", "x", "y", "z"}, c.links);
    // Gets one entry before the first key and one after each key, so a case needs one more
    // expected selection than it has keys. With three links, Down three times gives 1, 2, 3 and
    // back to 1; Up then wraps to 3.
    std::vector<std::vector<int>> seen;
    whenWaiting([&] { seen.push_back(selected(page)); });
    for (const uint8_t k : c.keys) {
      host.extended(k);
      whenWaiting([&] { seen.push_back(selected(page)); });
    }
    host.key(key::ESC);
    runHilf(page);
    EXPECT_EQ(seen, c.selections);
  }
}

TEST_F(HelpTest, PlainCharactersWithTheCodesOfCursorKeysDoNotMove) {
  const HILFSTEXT page = makePage(1, {"eins zwei"}, {{1, 1, 4, 2}, {6, 1, 4, 3}});
  std::vector<int> after;
  host.type("PH");  // 80 and 72, as plain characters
  whenWaiting([&] { after = selected(page); });
  host.key(key::ESC);
  runHilf(page);
  EXPECT_EQ(after, std::vector<int>{1});
}

TEST_F(HelpTest, EnterPgUpAndPgDnLeaveThePageForTargetsTheFileHolds) {
  // The three links cover a target that can exist, one that depends on the page count given to
  // HILF, and 0, which is no page. The neighbours are page 1 and page 3.
  const HILFSTEXT page = makePage(2, {"eins zwei drei"}, {{1, 1, 4, 5}, {6, 1, 4, 9}, {11, 1, 4, 0}}, 1, 3);
  // The expected nummer is 2, the page's own number, wherever the keys do not lead away; aus then
  // tells that the trailing Esc ended the call.
  struct Case {
    const char* what;
    std::function<void(ScriptedHost&)> keys;
    int pages;
    int nummer;
    bool aus;
  };
  const Case cases[] = {
      {"Enter follows link 1", [](ScriptedHost& h) { h.key(key::ENTER); }, 9, 5, false},
      {"Enter follows the selected link", [](ScriptedHost& h) { h.extended(key::DOWN).key(key::ENTER); }, 9, 9, false},
      {"PgUp", [](ScriptedHost& h) { h.extended(key::PGUP); }, 9, 1, false},
      {"PgDn", [](ScriptedHost& h) { h.extended(key::PGDN); }, 9, 3, false},
      {"Esc", [](ScriptedHost& h) { h.key(key::ESC); }, 9, 2, true},
      {"a link past the file's end stays",
       [](ScriptedHost& h) { h.extended(key::DOWN).key(key::ENTER).key(key::ESC); }, 8, 2, true},
      {"a link to page 0 stays",
       [](ScriptedHost& h) { h.extended(key::UP).key(key::ENTER).key(key::ESC); }, 9, 2, true},
      {"PgDn past the file's end stays", [](ScriptedHost& h) { h.extended(key::PGDN).key(key::ESC); }, 2, 2, true},
      {"other ordinary keys do nothing", [](ScriptedHost& h) { h.type(" a;Q").key(key::ESC); }, 9, 2, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.keys(host);
    EXPECT_EQ(runHilf(page, c.pages), std::make_pair(c.nummer, c.aus));
    // Where a target is refused, a script used up to its Esc proves that the viewer went on
    // waiting. Had it followed the link, the Esc would still be in the script.
    EXPECT_TRUE(host.scriptDone());
  }
}

TEST_F(HelpTest, ATargetThatDoesNotExistKeepsTheSelection) {
  // Both links lead to page 9 of 2. Down selects link 2 and Enter is refused, and the selection
  // must then still be 2, not set back to 1 as it would be by showing the page afresh.
  const HILFSTEXT page = makePage(1, {"eins zwei"}, {{1, 1, 4, 9}, {6, 1, 4, 9}});
  std::vector<int> after;
  host.extended(key::DOWN).key(key::ENTER);
  whenWaiting([&] { after = selected(page); });
  host.key(key::ESC);
  runHilf(page, 2);
  EXPECT_EQ(after, std::vector<int>{2});
}

TEST_F(HelpTest, HilfeFollowsLinksAndPagesAndRestoresTheScreen) {
  // Page 1 links to 3 and has 7 as its next page; page 7 links to 2 and to 1. The other pages have
  // neither links nor neighbours, so the path through the file is fixed by these two.
  auto pages = numberedPages(7);
  pages[0] = namedPage(1, {{1, 1, 5, 3}}, 0, 7);
  pages[6] = namedPage(7, {{1, 3, 4, 2}, {6, 3, 4, 1}}, 6, 0);
  writeHelp(pages);
  const auto before = machine->screen.bytes();
  std::vector<std::string> shown;
  std::vector<std::vector<int>> selections;
  std::vector<int> savedRows;  // rows 5 to 21 are saved once, whatever the number of pages shown
  // Queues a look at the screen for the next wait. The parameter page is captured by copy because
  // the callback runs long after note has returned; the other captures live until HILFE is done.
  const auto note = [&](int page) {
    whenWaiting([&, page] {
      shown.push_back(row(6, 16, 20));
      selections.push_back(selected(pages[static_cast<std::size_t>(page - 1)]));
      // The saved rows form a chain through ZURUK, one entry per row. A depth of 17 at all five
      // looks shows that changing pages does not save the screen again.
      int depth = 0;
      for (FENSTEZ entry = state->FENST; entry != nullptr; entry = entry->ZURUK) ++depth;
      savedRows.push_back(depth);
    });
  };
  note(1);
  host.extended(key::PGUP);  // page 1 has none
  note(1);
  host.extended(key::PGDN);
  note(7);
  // Down selects the second link of page 7, which leads to page 1. There the selection begins at
  // link 1 again, so the next Enter goes to page 3.
  host.extended(key::DOWN).key(key::ENTER);
  note(1);
  host.key(key::ENTER);
  note(3);
  host.key(key::ESC);
  HILFE(1);

  EXPECT_EQ(shown, (std::vector<std::string>{"Seite 1 mit Verweise", "Seite 1 mit Verweise", "Seite 7 mit Verweise",
                                             "Seite 1 mit Verweise", "Seite 3 mit Verweise"}));
  EXPECT_EQ(selections, (std::vector<std::vector<int>>{{1}, {1}, {1}, {1}, {}}));
  EXPECT_EQ(savedRows, std::vector<int>(5, 17));
  EXPECT_EQ(machine->screen.bytes(), before);
  // The chain of saved rows must be empty again, or a later window would be closed onto the wrong
  // content.
  EXPECT_EQ(state->FENST, nullptr);
  EXPECT_EQ(host.bells, 0);
}

TEST_F(HelpTest, HilfeFindsTheFileWithoutRegardToCaseAndLooksAgainAtEachCall) {
  writeFile("QUORB.HLP", fileOf(numberedPages(2)));
  std::string first;
  whenWaiting([&] { first = row(6, 16, 7); });
  host.key(key::ESC);
  HILFE(2);
  EXPECT_EQ(first, "Seite 2");
  // With the file gone, the second call must show the error box. If HILFE kept the pages of the
  // first call, no bell would ring and the count below would be 0.
  fs::remove(directory / "QUORB.HLP");
  host.key(key::ESC);
  HILFE(2);
  EXPECT_EQ(host.bells, 1);  // now missing
}

TEST_F(HelpTest, AStartPageTheFileDoesNotHoldShowsAnEmptyPage) {
  writeHelp(numberedPages(2));
  // Below the first page, one past the last of two, the highest byte value, and a number too large
  // for the one-byte NUMMER.
  for (const uint16_t start : {uint16_t{0}, uint16_t{3}, uint16_t{255}, uint16_t{300}}) {
    SCOPED_TRACE(start);
    std::vector<std::string> rows;
    whenWaiting([&] {
      for (int r = 5; r <= 21; ++r) rows.push_back(row(r, 15, 52));
    });
    // An empty page has no neighbours and no links, so PgDn and Enter do nothing and the script
    // runs through to Esc.
    host.extended(key::PGDN).key(key::ENTER).key(key::ESC);
    HILFE(start);
    ASSERT_EQ(rows.size(), 17u);
    EXPECT_EQ(rows[0], TOP);
    for (std::size_t i = 1; i <= 15; ++i) EXPECT_EQ(rows[i], EMPTY_LINE);
    EXPECT_TRUE(host.scriptDone());
  }
}

TEST_F(HelpTest, AMissingFileShowsItsBoxAndLeavesTheKeyWaiting) {
  const auto before = machine->screen.bytes();
  std::vector<std::string> box;
  std::vector<uint8_t> attributes;
  // The look is taken during idling, before a key exists, because the first key to arrive closes
  // the box.
  host.idle(2).then([&] {
    for (int r = 15; r <= 17; ++r) box.push_back(row(r, 20, 28));
    for (int c = 20; c < 48; ++c) attributes.push_back(attributeAt(c, 16));
  });
  host.extended(key::F6);
  HILFE(1);
  EXPECT_EQ(box, (std::vector<std::string>{"┌" + dashes(9) + " Fehler " + dashes(9) + "┐",
                                           "│ Quorb.hlp nicht gefunden │", "└" + dashes(26) + "┘"}));
  EXPECT_EQ(attributes, std::vector<uint8_t>(28, SELECTED));
  EXPECT_EQ(host.bells, 1);
  // The key that closed the box has not been consumed. An extended key is read as two codes, first
  // 0 and then its own, and both must still be there for whoever reads the keyboard next.
  EXPECT_EQ(machine->keyboard.readCode(), 0);
  EXPECT_EQ(machine->keyboard.readCode(), key::F6);
  auto after = machine->screen.bytes();
  std::copy(before.begin(), before.begin() + ROW_BYTES, after.begin());  // the clock ran in row 0
  EXPECT_EQ(after, before);
  EXPECT_EQ(state->FENST, nullptr);
}

TEST_F(HelpTest, ABadFileShowsWhatIsSoundAndNothingOutsideTheFrame) {
  const auto twoPages = fileOf({namedPage(1, {}, 0, 2), namedPage(2)});
  auto overlong = fileOf({makePage(1, {"kurz", "zweite Zeile"}, {{1, 2, 6, 1}})});
  // The file has one page, whose link leads to the page itself. Enter therefore shows it again and
  // the Esc after it still ends the help.
  overlong[1] = 255;  // line 1 claims the places of line 2
  std::fill(overlong.begin() + 6, overlong.begin() + 52, 'x');
  struct Case {
    const char* what;
    std::vector<uint8_t> file;
    std::function<void(ScriptedHost&)> keys;
    std::string line1, line2;
  };
  const Case cases[] = {
      {"a file shorter than a page", {twoPages.begin(), twoPages.begin() + 40}, [](ScriptedHost&) {},
       "Seite 1 mit Verweisen", ""},
      {"a file that ends inside its second page", {twoPages.begin(), twoPages.begin() + 828 + 20},
       [](ScriptedHost& h) { h.extended(key::PGDN); }, "Seite 2 mit Verwei", ""},
      {"a length byte over 50", overlong, [](ScriptedHost&) {}, "kurz" + std::string(46, 'x'), "zweite Zeile"},
      {"an empty file", {}, [](ScriptedHost&) {}, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    writeFile("quorb.hlp", c.file);
    std::string line1, line2;
    bool untouched = false;
    std::vector<uint8_t> borders;
    c.keys(host);
    // On these pages all four keys must leave the shown text alone: the neighbours are 0 or were
    // cut off with the end of the file, and at most one link exists to move between.
    host.extended(key::DOWN).extended(key::UP).extended(key::PGDN).extended(key::PGUP);
    whenWaiting([&] {
      line1 = row(6, 16, 50);
      line2 = row(7, 16, 50);
      untouched = outsideUntouched();
      for (int r = 5; r <= 21; ++r) {
        borders.push_back(attributeAt(15, r));
        borders.push_back(attributeAt(66, r));
      }
    });
    host.key(key::ENTER).key(key::ESC);
    HILFE(1);
    EXPECT_EQ(line1, padded(c.line1));
    EXPECT_EQ(line2, padded(c.line2));
    EXPECT_TRUE(untouched);
    // Two border columns in 17 rows make 34 cells. A line or link drawn too far would change one
    // of them.
    EXPECT_EQ(borders, std::vector<uint8_t>(34, NORMAL));
    EXPECT_TRUE(host.scriptDone());
    EXPECT_EQ(state->FENST, nullptr);
  }
}

TEST_F(HelpTest, LinksPastTheTextAreaAreCutAtItsRightBorder) {
  // Five links at or past the limits: 45 + 20 runs over the right edge, x 60 starts beyond it, y
  // 16 and y 0 are no lines of the text area, and x 50 is the last column with the greatest
  // length. All have a nonzero X, so none of them ends the list early.
  writeHelp({namedPage(1, {{45, 3, 20, 1}, {60, 2, 5, 1}, {1, 16, 5, 1}, {1, 0, 5, 1}, {50, 4, 255, 1}})});
  std::vector<std::tuple<int, int, int>> coloured;  // column, row, attribute of every cell not in NORMAL
  bool untouched = false;
  whenWaiting([&] {
    for (int r = 5; r <= 21; ++r)
      for (int c = 15; c <= 66; ++c)
        if (attributeAt(c, r) != NORMAL) coloured.emplace_back(c, r, attributeAt(c, r));
    untouched = outsideUntouched();
  });
  host.key(key::ESC);
  HILFE(1);
  std::vector<std::tuple<int, int, int>> expected;
  // Link 1 starts at column 15 + 45 = 60 in row 5 + 3 = 8 and is cut after column 65, leaving 6 of
  // its 20 cells. Link 5 keeps the single cell at 65 in row 9. The other three colour nothing. The
  // order is by row and then column, as the loop above collects the cells.
  for (int c = 60; c <= 65; ++c) expected.emplace_back(c, 8, SELECTED);
  expected.emplace_back(65, 9, LINK);
  EXPECT_EQ(coloured, expected);
  EXPECT_TRUE(untouched);
}

// ---------------------------------------------------------------------------------------------------
// Where the program opens the help

class HelpMenuTest : public ProgramFixture {
 protected:
  HelpMenuTest() { writeFile("quorb.hlp", fileOf(numberedPages(5))); }
  // In the main menu Esc asks whether to quit and J confirms; without it runQuorb would not
  // return.
  void leave() { host.key(key::ESC).type("J"); }
};

TEST_F(HelpMenuTest, F1AndF6OfTheMainMenuOpenPagesOneAndFour) {
  std::vector<std::string> shown;
  const auto note = [&] { host.idle(1).then([&] { shown.push_back(row(6, 16, 7) + "|" + row(5, 38, 5)); }); };
  host.extended(key::F1);
  note();
  host.key(key::ESC).extended(key::F6);
  note();
  host.key(key::ESC);
  leave();
  EXPECT_EQ(runQuorb(), 0);
  EXPECT_EQ(shown, (std::vector<std::string>{"Seite 1|Hilfe", "Seite 4|Hilfe"}));
}

TEST_F(HelpMenuTest, TheKeyThatClosesTheMissingFileBoxActsInTheMenu) {
  fs::remove(directory / "quorb.hlp");
  std::string quitBox;
  // The box does not consume the key that closes it. The second F1 closes the first box and then
  // opens the help again from the menu, and Esc closes the second box and then asks about
  // quitting. This is why the bell rings twice for two F1 and no further key is needed.
  host.extended(key::F1).idle(2).extended(key::F1).idle(2).key(key::ESC);  // the second F1 shows the box again
  host.idle(1).then([&] { quitBox = row(16, 20, 37); }).type("J");  // Esc asked whether to quit
  EXPECT_EQ(runQuorb(), 0);
  EXPECT_EQ(host.bells, 2);
  EXPECT_EQ(quitBox, "║ Wollen Sie Quorb verlassen (J/N)? ║");
}

// The current directory's quorb.hlp first, then the installation's directories in their order,
// found without regard to case.
TEST_F(HelpTest, TheHelpIsFoundInTheCurrentDirectoryAndThenWhereItIsInstalled) {
  const fs::path data = directory / "prefix" / "share" / "quorb", bin = directory / "prefix" / "bin";
  fs::create_directories(data);
  fs::create_directories(bin);
  // The order matters: data is searched before bin, and both after the current directory.
  machine->installation.directories = {data, bin};
  const auto pageOne = [](const std::string& text) { return fileOf({makePage(1, {text})}); };
  struct Case {
    std::vector<std::pair<fs::path, std::string>> files;  // where a quorb.hlp lies, its first line
    std::string shown;
  };
  // Each case names the file expected to win. The second adds the data directory to the first and
  // must change the result; the third puts a file in the current directory against the one in
  // data. Upper and mixed case names check the search without regard to case along the way.
  const Case cases[] = {
      {{{bin / "quorb.hlp", "neben dem Programm"}}, "neben dem Programm"},
      {{{bin / "quorb.hlp", "neben dem Programm"}, {data / "QUORB.HLP", "installiert"}}, "installiert"},
      {{{data / "QUORB.HLP", "installiert"}, {directory / "Quorb.hlp", "hier"}}, "hier"},
  };
  for (const Case& c : cases) {
    for (const auto& [path, text] : c.files) writeFile(path.string(), pageOne(text));
    std::string shown;
    host.idle(1).then([&] { shown = row(6, 16, 50); }).key(key::ESC);
    HILFE(1);
    // The first lines are plain ASCII, so size() is also the number of cells to pad from.
    EXPECT_EQ(shown, c.shown + std::string(50 - c.shown.size(), ' '));
    // A file left behind could win in the next case, or hide that its own file is not found.
    for (const auto& [path, text] : c.files) fs::remove(path);
  }
}

class HelpEditorTest : public EditorFixture {};

TEST_F(HelpEditorTest, F1OfTheEditorOpensPageFiveAndLeavesTheViewAsItWas) {
  writeFile("quorb.hlp", fileOf(numberedPages(5)));
  addNeurode(1, 1, 7);
  paint();
  std::vector<uint8_t> view;
  std::string shown;
  // Compares the view before F1 with the view after Esc. The callbacks are queued in this order
  // and run inside edit(), so view is filled before the last one reads it.
  host.idle(1).then([&] { view = belowClock(); });
  host.extended(key::F1).then([&] { shown = row(6, 16, 7); }).key(key::ESC);
  host.idle(1).then([&] { EXPECT_EQ(belowClock(), view); });
  edit();
  EXPECT_EQ(shown, "Seite 5");
}

// ---------------------------------------------------------------------------------------------------
// The help file of the build and its builder

TEST(HelpFileTest, TheBuiltHelpFileHoldsSoundPagesWithLinksToPagesItHas) {
  const auto bytes = readBytes(fs::path(QUORB_BUILD_DIR) / "quorb.hlp");
  ASSERT_FALSE(bytes.empty()) << "quorb.hlp is built with the quorb_hlp target";
  // Whole records only. A remainder would mean a page cut short, and the division below would drop
  // it silently.
  ASSERT_EQ(bytes.size() % HILFSTEXT::GROESSE, 0u);
  const int count = static_cast<int>(bytes.size() / HILFSTEXT::GROESSE);
  std::vector<HILFSTEXT> pages;
  for (int n = 0; n < count; ++n)
    pages.push_back(readHilfstext(std::span(bytes).subspan(static_cast<std::size_t>(n) * HILFSTEXT::GROESSE,
                                                           HILFSTEXT::GROESSE)));
  // Says whether a number is a page that exists and shows something. A page in a gap of the
  // numbering has a record but no text, so a link to it counts as broken. The range check comes
  // first because it guards the index n - 1.
  const auto hasText = [&](int n) {
    if (n < 1 || n > count) return false;
    for (const auto& line : pages[static_cast<std::size_t>(n - 1)].TXT)
      if (!line.empty()) return true;
    return false;
  };
  for (const int required : {1, 4, 5}) EXPECT_TRUE(hasText(required)) << "page " << required;
  for (int n = 1; n <= count; ++n) {
    SCOPED_TRACE("page " + std::to_string(n));
    const HILFSTEXT& page = pages[static_cast<std::size_t>(n - 1)];
    EXPECT_EQ(page.NUMMER, n);
    EXPECT_TRUE(page.PGUP == 0 || hasText(page.PGUP)) << "PgUp to " << int(page.PGUP);
    EXPECT_TRUE(page.PGDOWN == 0 || hasText(page.PGDOWN)) << "PgDn to " << int(page.PGDOWN);
    bool ended = false;
    for (int i = 1; i <= HELP_LINKS; ++i) {
      // X 0 ends the list for the viewer, so a filled entry after it could not be reached. The
      // loop goes on in order to report such entries.
      if (page.X[i] == 0) {
        ended = true;
        continue;
      }
      EXPECT_FALSE(ended) << "link " << i << " after the end of the list";
      // An assertion that stops the test, because Y is the index into TXT on the next line.
      ASSERT_TRUE(page.Y[i] >= 1 && page.Y[i] <= HELP_LINES) << "link " << i;
      const std::string_view line = page.TXT[page.Y[i]].view();
      // X counts from 1, so the last character is at X + LANGE - 1: a link at 17 with length 4
      // ends at 20 and needs a line of at least 20 characters.
      ASSERT_LE(page.X[i] + page.LANGE[i] - 1, static_cast<int>(line.size())) << "link " << i;
      EXPECT_NE(line[page.X[i] - 1], ' ') << "link " << i;
      EXPECT_TRUE(hasText(page.ZIEL[i])) << "link " << i << " to " << int(page.ZIEL[i]);
    }
  }
}

// The keys of each screen that a help page may describe, as the program reads them.
std::set<std::string> functionKeys(const std::string& prefix, int first, int last) {
  // The prefix carries its own plus sign: "Alt+", 1, 3 gives Alt+F1, Alt+F2 and Alt+F3. With last
  // below first the set is empty.
  std::set<std::string> keys;
  for (int n = first; n <= last; ++n) keys.insert(prefix + "F" + std::to_string(n));
  return keys;
}

std::set<std::string> unionOf(std::initializer_list<std::set<std::string>> sets) {
  std::set<std::string> all;
  for (const auto& keys : sets) all.insert(keys.begin(), keys.end());
  return all;
}

const std::set<std::string> CURSOR_KEYS = {"Hoch", "Runter", "Links", "Rechts"};

const std::map<std::string, std::set<std::string>>& screenKeys() {
  // The names are the words allowed after "@tasten", and the keys are spelled as keysNamedIn
  // returns them; a different spelling here would make a correct help page fail. An empty set
  // still makes the screen known, but a page that declares no other may name no key. A new key in
  // the program has to be added here before a page can mention it.
  static const std::map<std::string, std::set<std::string>> keys = {
      {"hauptmenue", unionOf({functionKeys("", 1, 8), {"F10", "Esc"}})},
      {"hilfe", {"Hoch", "Runter", "Enter", "PgUp", "PgDown", "Esc"}},
      {"editor", unionOf({functionKeys("", 1, 10), functionKeys("Strg+", 1, 10), functionKeys("Alt+", 1, 10),
                          CURSOR_KEYS, {"F12", "Enter", "Esc", "Pos1", "Bild auf", "Bild ab"}})},
      {"schwelle", {"Enter", "Esc"}},
      {"eingabe", {"Links", "Rechts", "Rückschritt", "Enter", "Esc"}},
      {"auswahl", {"Hoch", "Runter", "Enter", "Esc"}},
      {"feldbild", unionOf({functionKeys("", 1, 9), functionKeys("Shift+", 1, 9), CURSOR_KEYS, {"Enter", "Esc"}})},
      {"zoom", unionOf({CURSOR_KEYS, {"Pos1", "Bild auf", "Bild ab", "Enter", "Esc"}})},
      {"dateiliste", unionOf({CURSOR_KEYS, {"Enter", "Esc"}})},
      {"art", {"Enter", "Esc"}},
      {"info", {}},
      {"optionen", unionOf({{"F1", "F2", "F3", "F5", "F6", "F7"}, CURSOR_KEYS, {"Bild auf", "Bild ab", "Enter", "Esc"}})},
      {"simulation", unionOf({functionKeys("", 1, 10), CURSOR_KEYS, {"Enter", "Esc", "Pos1", "Bild auf", "Bild ab"}})},
      {"simnetz", unionOf({functionKeys("", 1, 4), CURSOR_KEYS, {"Esc"}})},
      {"simprogramm", unionOf({functionKeys("", 1, 6), {"Hoch", "Runter", "Esc"}})},
      {"weltdatei", {}},
      {"evolution", {"F1", "Hoch", "Runter", "Enter", "Esc"}},
      {"artenbild", unionOf({functionKeys("", 1, 4), {"Esc"}})},
      {"stammbaum", {"F1", "Hoch", "Runter", "Bild auf", "Bild ab", "Esc"}},
      {"lernen", unionOf({functionKeys("", 1, 9), CURSOR_KEYS, {"Enter", "Esc", "Bild auf", "Bild ab"}})},
  };
  return keys;
}

// The keys a line of help text names: function keys with their modifier, ranges such as
// "Alt+F1..F10" counted key by key, and the named keys. "Ende" is left out: on a page it is as
// often the end angle as the End key.
std::set<std::string> keysNamedIn(const std::string& line) {
  std::set<std::string> keys;
  // The character before the name is matched as part of the expression because std::regex has no
  // lookbehind; it keeps out an F inside a word or after an unlisted modifier. The lookahead
  // rejects "F1x". Groups are the modifier with its plus, the first number and the last:
  // "Alt+F1..F10" gives "Alt+", 1 and 10. A range written with "bis" is not a range here and
  // yields its two ends.
  static const std::regex functionKey(R"((?:^|[^A-Za-z0-9+])((?:Shift|Strg|Alt)\+)?F(\d+)(?:\.\.F?(\d+))?(?![A-Za-z0-9]))");
  for (auto it = std::sregex_iterator(line.begin(), line.end(), functionKey); it != std::sregex_iterator(); ++it) {
    const int first = std::stoi((*it)[2]);
    const int last = (*it)[3].matched ? std::stoi((*it)[3]) : first;
    // Without a modifier group 1 is unmatched and converts to an empty string, which gives plain
    // names such as "F4".
    const auto range = functionKeys((*it)[1], first, last);
    keys.insert(range.begin(), range.end());
  }
  // Case and word boundaries both count, so "LINKS" and "Enterprise" name no key.
  static const std::regex named(R"(\b(Enter|Esc|Hoch|Runter|Links|Rechts|PgUp|PgDown|Pos1|Rückschritt)\b)");
  for (auto it = std::sregex_iterator(line.begin(), line.end(), named); it != std::sregex_iterator(); ++it)
    keys.insert((*it)[1]);
  static const std::regex page(R"(Bild (auf|ab)(/ab)?)");
  for (auto it = std::sregex_iterator(line.begin(), line.end(), page); it != std::sregex_iterator(); ++it) {
    // "Bild auf/ab" is short for two keys: group 1 gives "Bild auf" and the matched group 2 adds
    // "Bild ab".
    keys.insert("Bild " + std::string((*it)[1]));
    if ((*it)[2].matched) keys.insert("Bild ab");
  }
  return keys;
}

// Each page declares with "@tasten" the screens it describes; every key it names belongs to one of them.
TEST(HelpFileTest, EveryKeyNamedOnAPageIsAKeyOfItsScreens) {
  std::ifstream in(fs::path(QUORB_SOURCE_DIR) / "data" / "quorb-hilfe.txt");
  ASSERT_TRUE(in) << "the help source";
  struct Page {
    std::string name;
    std::set<std::string> screens;
    std::vector<std::string> lines;
  };
  std::vector<Page> pages;
  // Reads the source by itself, without the builder. Lines before the first "@seite" are skipped,
  // since there is no page to add them to, and other directives are ignored.
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with("#")) continue;
    if (line.starts_with("@seite ")) {
      pages.push_back({line.substr(7), {}, {}});
    } else if (line.starts_with("@tasten ") && !pages.empty()) {
      std::istringstream words(line.substr(8));
      for (std::string screen; words >> screen;) pages.back().screens.insert(screen);
    } else if (!line.starts_with("@") && !pages.empty()) {
      // A link shows its text only.
      pages.back().lines.push_back(std::regex_replace(line, std::regex(R"(\[([^\[\]|]*)\|[^\]]*\])"), "$1"));
    }
  }
  ASSERT_FALSE(pages.empty());
  for (const Page& page : pages) {
    SCOPED_TRACE("page " + page.name);
    EXPECT_FALSE(page.screens.empty()) << "no @tasten";
    // A page may describe several screens, and then the keys of all of them are allowed. A page
    // without "@tasten" fails above, and each key it names fails again below.
    std::set<std::string> allowed;
    for (const std::string& screen : page.screens) {
      const auto known = screenKeys().find(screen);
      ASSERT_NE(known, screenKeys().end()) << "no such screen: " << screen;
      allowed.insert(known->second.begin(), known->second.end());
    }
    for (const std::string& line : page.lines)
      for (const std::string& key : keysNamedIn(line)) EXPECT_TRUE(allowed.contains(key)) << key << " in: " << line;
  }
}

// Checks the reader of key names on its own, since a key it overlooked would let the test of the
// help pages pass without having looked.
TEST(HelpFileTest, KeysAreReadFromTheTextAsTheyAreWritten) {
  const std::pair<std::string, std::set<std::string>> cases[] = {
      {" Alt+F1..F10 zieht", functionKeys("Alt+", 1, 10)},
      {" Shift+F1..F8  Ende 0; Shift+F9 359", functionKeys("Shift+", 1, 9)},
      {" Esc, F2, F4 bis F8", {"Esc", "F2", "F4", "F8"}},
      {" Bild auf/ab  und Hoch/Runter", {"Bild auf", "Bild ab", "Hoch", "Runter"}},
      {" LINKS oder RECHT, Ende, Enterprise, F1x", {}},
  };
  for (const auto& [line, keys] : cases) EXPECT_EQ(keysNamedIn(line), keys) << line;
}

class HelpBuilderTest : public MachineFixture {
 protected:

  // Runs the builder on `source`; its messages go to `messages`.
  int build(const std::string& source) {
    // The stream is a temporary and closes at the end of this statement, so the whole source is on
    // disk before the command starts.
    std::ofstream(work / "hilfe.txt", std::ios::binary) << source;
    // The paths are put in single quotes for the shell, so a directory with blanks works; one with
    // a single quote in its name would not.
    const std::string command = "'" + (fs::path(QUORB_BUILD_DIR) / "helpfile").string() + "' '" +
                                (work / "hilfe.txt").string() + "' '" + (work / "quorb.hlp").string() + "' 2>'" +
                                (work / "messages").string() + "'";
    const int status = std::system(command.c_str());
    std::ifstream in(work / "messages");
    messages.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // Another name for the directory of the fixture, not a second directory.
  const fs::path& work = directory;
  std::string messages;
};

const std::string REQUIRED = "@seite 1\nHilfe\n@seite 4\nHandbuch\n@seite 5\nEditor\n";

TEST_F(HelpBuilderTest, ASoundSourceBecomesRecordsWithItsLinksAndNeighbours) {
  const std::string source =
      "# Kommentar\n"
      "@seite 1 start\n"
      "@pgdn 2\n"
      " Größe [zwei|2] und [vier|handbuch]   \n"
      "\n"
      "[[kein] Verweis\n"
      "\n\n"
      "@seite 2\n@pgup start\nZweite\n"
      "@seite 4 handbuch\nHandbuch\n@seite 5\nEditor\n";
  // The source refers to page 2 and to "handbuch" before either is defined, so forward references
  // and names are covered together with numbers.
  ASSERT_EQ(build(source), 0) << messages;
  const auto bytes = readBytes(work / "quorb.hlp");
  // The file reaches to the highest page number, 5, although the source defines four pages.
  ASSERT_EQ(bytes.size(), 5 * HILFSTEXT::GROESSE);
  const HILFSTEXT first = readHilfstext(bytes);
  EXPECT_EQ(first.NUMMER, 1);
  EXPECT_EQ(first.TXT[1].str(), cp437FromUtf8(" Größe zwei und vier"));
  EXPECT_EQ(first.TXT[2].str(), "");
  EXPECT_EQ(first.TXT[3].str(), "[[kein] Verweis");
  EXPECT_EQ(first.TXT[4].str(), "");
  // Position and length count after the brackets and targets are taken out: in " Größe zwei und
  // vier" the word "zwei" begins at character 8 and "vier" at 17, both 4 long. ZIEL of the second
  // is 4, the number behind the name "handbuch".
  EXPECT_EQ(std::vector<int>({first.X[1], first.Y[1], first.LANGE[1], first.ZIEL[1]}), std::vector<int>({8, 1, 4, 2}));
  EXPECT_EQ(std::vector<int>({first.X[2], first.Y[2], first.LANGE[2], first.ZIEL[2]}),
            std::vector<int>({17, 1, 4, 4}));
  EXPECT_EQ(first.X[3], 0);
  EXPECT_EQ(std::make_pair(first.PGUP, first.PGDOWN), std::make_pair(uint8_t{0}, uint8_t{2}));
  const HILFSTEXT third = readHilfstext(std::span(bytes).subspan(2 * HILFSTEXT::GROESSE, HILFSTEXT::GROESSE));
  EXPECT_EQ(third, [] { HILFSTEXT p; p.NUMMER = 3; return p; }());  // no source: an empty page
  // The span runs from page 2 to the end of the file; readHilfstext uses the first record and
  // ignores what follows. "@pgup start" has become page 1.
  EXPECT_EQ(readHilfstext(std::span(bytes).subspan(HILFSTEXT::GROESSE)).PGUP, 1);
}

TEST_F(HelpBuilderTest, EachBrokenRuleFailsWithItsPageAndLine) {
  struct Case {
    const char* what;
    std::string source;
    std::string message;
  };
  const std::string sixteen = [] {
    std::string s = "@seite 7\n";
    for (int i = 1; i <= 16; ++i) s += "Zeile " + std::to_string(i) + "\n";
    return s;
  }();
  const std::string manyLinks = [] {
    std::string s = "@seite 7\n";
    for (int i = 1; i <= 8; ++i) s += "[a|1] [b|1]\n";
    return s;
  }();
  const Case cases[] = {
      {"a line of 51 characters", "@seite 7\n\n" + std::string(51, 'x') + "\n",
       "hilfe.txt:9: error: page 7, line 2 is 51 characters long; at most 50 fit"},
      {"a link counts by its text", "@seite 7\n" + std::string(46, 'x') + " [abcd|1]\n",
       "page 7, line 1 is 51 characters long"},
      {"16 lines", sixteen, "hilfe.txt:23: error: page 7 has 16 lines; at most 15 fit"},
      {"16 links", manyLinks, "hilfe.txt:15: error: page 7 has more than 15 links"},
      {"a link to a page that does not exist", "@seite 7\nzu [Seite 8|8]\n",
       "hilfe.txt:8: error: page 7, line 1: the target \"8\" is no page of the help"},
      {"a link to an unknown name", "@seite 7\n[x|nirgends]\n", "the target \"nirgends\" is no page"},
      {"a PgDn to a page that does not exist", "@seite 7\n@pgdn 9\n", "hilfe.txt:8: error: page 7: the target \"9\""},
      {"a character outside code page 437", "@seite 7\nPreis: 5 €\n",
       "hilfe.txt:8: error: page 7, line 1: the character U+20AC is not in code page 437"},
      {"a tab", "@seite 7\na\tb\n", "the character U+0009 is a control character"},
      {"page 0", "@seite 0\n", "\"@seite 0\": a page number is 1 to 255"},
      {"page 256", "@seite 256\n", "a page number is 1 to 255"},
      {"a page twice", "@seite 5\nnoch einmal\n", "hilfe.txt:7: error: page 5 is defined twice (first in line 5)"},
      {"a link without its ]", "@seite 7\n[Text|1\n", "page 7, line 1: the link \"[Text|1\" has no closing ]"},
      {"text before the first page", "Hallo\n" + std::string(), "hilfe.txt:1: error: text before the first page"},
      {"an unknown directive", "@weiter 3\n", "unknown directive \"@weiter\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Puts an earlier help file in place, so that its absence afterwards proves the builder
    // removes it and does not merely write nothing.
    std::ofstream(work / "quorb.hlp") << "old";
    // These two sources go in front of the required pages. After them, "Hallo" would simply be
    // text of page 5.
    const std::string source = c.source.starts_with("Hallo") || c.source.starts_with("@weiter")
                                   ? c.source + REQUIRED
                                   : REQUIRED + c.source;
    EXPECT_EQ(build(source), 1);
    EXPECT_NE(messages.find(c.message), std::string::npos) << messages;
    EXPECT_FALSE(fs::exists(work / "quorb.hlp")) << "no help file after a failed check";
  }
}

// Unlike an unused number, which becomes an empty page, page 4 is opened by F6 of the main menu.
// The message has no line number because a missing page has no place in the source.
TEST_F(HelpBuilderTest, APageThatQuorbOpensMustExist) {
  EXPECT_EQ(build("@seite 1\nHilfe\n@seite 5\nEditor\n"), 1);
  EXPECT_NE(messages.find("hilfe.txt: error: page 4 is missing; Quorb opens it"), std::string::npos) << messages;
}

}  // namespace
}  // namespace quorb::test
