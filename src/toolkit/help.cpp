/*
 * Shows the pages of quorb.hlp in a frame on the text screen and converts pages to and from their
 * 828-byte records. HILFE opens the file and loops: it reads page NUMMER, and HILF draws it and
 * returns either with AUS set or with the next page in NUMMER. Pages, lines and links count from
 * 1, which leaves 0 free to mean that there is no link or no neighbour. A short or missing record
 * gives empty fields, not an error.
 */
#include "toolkit/help.h"

#include <algorithm>
#include <optional>
#include <string>

#include "model/state.h"
#include "platform/cp437.h"
#include "platform/machine.h"
#include "toolkit/keys.h"
#include "toolkit/screen.h"

namespace quorb {

namespace {

// Offsets of the fields in a record.
constexpr std::size_t LINES_AT = 1, LINE_BYTES = HELP_LINE_WIDTH + 1;
// The lines end where X begins, at 1 + 15 * 51 = 766. Each table of 15 bytes leads to the next
// offset, and the byte at 827 completes the 828 of GROESSE.
constexpr std::size_t X_AT = 766, Y_AT = 781, LANGE_AT = 796, ZIEL_AT = 811;
constexpr std::size_t PGUP_AT = 826, PGDOWN_AT = 827;

constexpr std::size_t lineField(int line) { return LINES_AT + LINE_BYTES * static_cast<std::size_t>(line - 1); }

// The frame of a page: its left column, its top and bottom rows.
constexpr int FRAME_LEFT = 15, FRAME_TOP = 5, FRAME_BOTTOM = 21;

// Gives bounds-checked access to one record: a byte beyond its end reads as 0. It only refers to
// the bytes, which must outlive it.
class RecordReader {
 public:
  explicit RecordReader(std::span<const uint8_t> record)
      : bytes_(record.first(std::min(record.size(), HILFSTEXT::GROESSE))) {}

  uint8_t byte(std::size_t offset) const { return offset < bytes_.size() ? bytes_[offset] : 0; }

  std::string line(std::size_t offset) const {
    const std::size_t length = std::min<std::size_t>(byte(offset), HELP_LINE_WIDTH);
    const std::size_t start = offset + 1;
    if (start >= bytes_.size()) return {};
    const std::size_t present = std::min(length, bytes_.size() - start);
    return {reinterpret_cast<const char*>(bytes_.data() + start), present};
  }

 private:
  std::span<const uint8_t> bytes_;
};

void readLinkField(const RecordReader& reader, std::size_t offset, IndexedArray<uint8_t, 1, HELP_LINKS>& field) {
  for (int i = 1; i <= HELP_LINKS; ++i) field[i] = reader.byte(offset + static_cast<std::size_t>(i - 1));
}

void writeLinkField(std::vector<uint8_t>& bytes, std::size_t offset, const IndexedArray<uint8_t, 1, HELP_LINKS>& field) {
  for (int i = 1; i <= HELP_LINKS; ++i) bytes[offset + static_cast<std::size_t>(i - 1)] = field[i];
}

// The links in use: the entries before the first one without a column.
int linkCount(const HILFSTEXT& page) {
  int count = 0;
  while (count < HELP_LINKS && page.X[count + 1] != 0) ++count;
  return count;
}

struct Run {
  int column, row, length;
};

// The cells of link i inside the text area; none when it lies outside.
std::optional<Run> linkCells(const HILFSTEXT& page, int i) {
  if (i < 1 || i > HELP_LINKS) return std::nullopt;
  const int column = page.X[i];
  const int line = page.Y[i];
  // A page without links still has selection 1, with column 0; it ends here and nothing is
  // coloured.
  if (column < 1 || column > HELP_LINE_WIDTH || line < 1 || line > HELP_LINES) return std::nullopt;
  // Cut at the right edge of the text: a link of 10 cells at column 45 keeps 6.
  const int length = std::min<int>(page.LANGE[i], HELP_LINE_WIDTH - column + 1);
  if (length == 0) return std::nullopt;
  return Run{FRAME_LEFT + column, FRAME_TOP + line, length};
}

void colourLink(const HILFSTEXT& page, int i, uint8_t attribute) {
  if (const auto cells = linkCells(page, i)) ATRIBUT(cells->column, cells->row, cells->length, attribute);
}

void drawFrame(const HILFSTEXT& page) {
  const uint8_t normal = quorbbib().PICKVA.TEXT[2];
  // The title row is as wide as the text rows: 22 + 5 + 23 cells between the corners make 50.
  PRINT(frameRow("┌"_cp, "─"_cp, 22, "Hilfe") + frameRow("", "─"_cp, 23, "┐"_cp), FRAME_LEFT, FRAME_TOP, normal);
  for (int line = 1; line <= HELP_LINES; ++line) {
    std::string text(page.TXT[line].view());
    text.resize(HELP_LINE_WIDTH, ' ');
    PRINT(frameRow("│"_cp, text, 1, "│"_cp), FRAME_LEFT, FRAME_TOP + line, normal);
  }
  PRINT(frameRow("└"_cp, "─"_cp, HELP_LINE_WIDTH, "┘"_cp), FRAME_LEFT, FRAME_BOTTOM, normal);
}

void drawMarks(const HILFSTEXT& page) {
  const uint8_t normal = quorbbib().PICKVA.TEXT[2];
  // PgDown takes columns 50 to 55 and PgUp 57 to 60, which leaves 56 for the slash. The marks lie
  // on the bottom edge, so drawFrame has to come first.
  if (page.PGDOWN != 0) PRINT("PgDown", 50, FRAME_BOTTOM, normal);
  if (page.PGUP != 0) PRINT("PgUp", 57, FRAME_BOTTOM, normal);
  if (page.PGDOWN != 0 && page.PGUP != 0) PRINT("/", 56, FRAME_BOTTOM, normal);
}

void drawPage(const HILFSTEXT& page) {
  drawFrame(page);
  for (int i = 1; i <= linkCount(page); ++i) colourLink(page, i, quorbbib().PICKVA.TEXT[1]);
  drawMarks(page);
}

// The selection after Down or Up, which wrap around the links; other keys keep it.
int movedSelection(KeyPress key, int selected, int links) {
  if (key.is(key::DOWN)) return selected < links ? selected + 1 : 1;
  // The max keeps the selection at 1 on a page without links, where Down gives 1 as well.
  if (key.is(key::UP)) return selected > 1 ? selected - 1 : std::max(links, 1);
  return selected;
}

// The page that Enter (on a link), PgUp or PgDn asks for; 0 for none.
uint8_t requestedPage(const HILFSTEXT& page, KeyPress key, int selected, int links) {
  // Without links, selection 1 is above the count, so Enter asks for nothing.
  if (key.isCode(key::ENTER)) return selected <= links ? page.ZIEL[selected] : 0;
  if (key.is(key::PGUP)) return page.PGUP;
  if (key.is(key::PGDN)) return page.PGDOWN;
  return 0;
}

// quorb.hlp, from the current directory or else from the installation; a page is found by its
// position.
class HelpFile {
 public:
  HelpFile() {
    Machine& m = machine();
    // A page number is a byte and starts at 1, so 255 records, 211140 bytes, are as many as can be
    // addressed.
    constexpr std::size_t MOST = 255 * std::size_t{HILFSTEXT::GROESSE};
    open_ = m.files.readFile(HELP_FILE_NAME, bytes_, MOST) == doserror::NONE ||
            m.installation.readFile(HELP_FILE_NAME, bytes_, MOST) == doserror::NONE;
    // Rounded up so that an incomplete last record counts: 900 bytes make 2 pages, the second with
    // only 72 bytes to read.
    const std::size_t records = (bytes_.size() + HILFSTEXT::GROESSE - 1) / HILFSTEXT::GROESSE;
    pages_ = open_ ? static_cast<int>(std::min<std::size_t>(records, 255)) : 0;
  }

  bool isOpen() const { return open_; }
  int pages() const { return pages_; }

  // Page n as far as the file holds it; an empty page past its end.
  HILFSTEXT page(int n) const {
    if (n < 1 || n > pages_) return {};
    const std::size_t start = static_cast<std::size_t>(n - 1) * HILFSTEXT::GROESSE;
    return readHilfstext(std::span<const uint8_t>(bytes_).subspan(start));
  }

 private:
  static constexpr std::string_view HELP_FILE_NAME = "quorb.hlp";
  std::vector<uint8_t> bytes_;
  bool open_ = false;
  int pages_ = 0;
};

void showMissingFile() {
  const uint8_t box = quorbbib().PICKVA.TEXT[3];
  FENSTER(15, 17);
  PRINT(frameRow("┌"_cp, "─"_cp, 9, " Fehler ") + frameRow("", "─"_cp, 9, "┐"_cp), 20, 15, box);
  PRINT("│ Quorb.hlp nicht gefunden │"_cp, 20, 16, box);
  PRINT(frameRow("└"_cp, "─"_cp, 26, "┘"_cp), 20, 17, box);
  machine().console.bell();
  waitForKeyWithClock();
  SCHLIESE(15, 17);
}

}  // namespace

HILFSTEXT readHilfstext(std::span<const uint8_t> record) {
  const RecordReader reader(record);
  HILFSTEXT page;
  page.NUMMER = reader.byte(0);
  for (int line = 1; line <= HELP_LINES; ++line) page.TXT[line] = reader.line(lineField(line));
  readLinkField(reader, X_AT, page.X);
  readLinkField(reader, Y_AT, page.Y);
  readLinkField(reader, LANGE_AT, page.LANGE);
  readLinkField(reader, ZIEL_AT, page.ZIEL);
  page.PGUP = reader.byte(PGUP_AT);
  page.PGDOWN = reader.byte(PGDOWN_AT);
  return page;
}

std::vector<uint8_t> hilfstextBytes(const HILFSTEXT& page) {
  std::vector<uint8_t> bytes(HILFSTEXT::GROESSE, 0);
  bytes[0] = page.NUMMER;
  for (int line = 1; line <= HELP_LINES; ++line) {
    const std::string_view text = page.TXT[line].view();
    const std::size_t field = lineField(line);
    bytes[field] = static_cast<uint8_t>(text.size());
    std::copy(text.begin(), text.end(), bytes.begin() + static_cast<std::ptrdiff_t>(field + 1));
  }
  writeLinkField(bytes, X_AT, page.X);
  writeLinkField(bytes, Y_AT, page.Y);
  writeLinkField(bytes, LANGE_AT, page.LANGE);
  writeLinkField(bytes, ZIEL_AT, page.ZIEL);
  bytes[PGUP_AT] = page.PGUP;
  bytes[PGDOWN_AT] = page.PGDOWN;
  return bytes;
}

void HILF(const HILFSTEXT& TEXT, uint8_t& NUMMER, bool& AUS, int SEITEN) {
  const QUORBBIB& q = quorbbib();
  drawPage(TEXT);
  const int links = linkCount(TEXT);
  int ZAHLER = 1;
  int previous = 1;
  AUS = false;
  for (;;) {
    // The old selection is set back before the new one is coloured: when both are the same link,
    // as in the first round, the selection colour has to win.
    colourLink(TEXT, previous, q.PICKVA.TEXT[1]);
    colourLink(TEXT, ZAHLER, q.PICKVA.TEXT[3]);
    previous = ZAHLER;
    const KeyPress key = readKeyPress();
    if (key.isCode(key::ESC)) {
      AUS = true;
      return;
    }
    const uint8_t target = requestedPage(TEXT, key, ZAHLER, links);
    if (target >= 1 && target <= SEITEN) {  // a page the file does not hold keeps this one
      // AUS is still false here, which makes HILFE go round again with this page.
      NUMMER = target;
      return;
    }
    ZAHLER = movedSelection(key, ZAHLER, links);
  }
}

void HILFE(uint16_t SEITE) {
  HelpFile file;
  if (!file.isOpen()) {
    showMissingFile();
    return;
  }
  // A plain cast would turn 257 into page 1; as 0 it gives an empty page, which only Esc leaves.
  uint8_t NUMMER = SEITE <= 255 ? static_cast<uint8_t>(SEITE) : 0;
  bool AUS = false;
  FENSTER(FRAME_TOP, FRAME_BOTTOM);
  while (!AUS) HILF(file.page(NUMMER), NUMMER, AUS, file.pages());
  SCHLIESE(FRAME_TOP, FRAME_BOTTOM);
}

}  // namespace quorb
