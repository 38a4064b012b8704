#include "platform/terminal/cell_writer.h"

#include <utility>

namespace quorb {

namespace {

std::string repeated(const std::string& text, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += text;
  return out;
}

}  // namespace

CellWriter::CellWriter(TerminalControls controls)
    : controls_(std::move(controls)), shortestAddress_(controls_.moveTo ? controls_.moveTo(0, 0).size() : 0) {}

void CellWriter::resize(int columns, int rows) {
  columns_ = columns;
  rows_ = rows;
  cursor_.reset();
}

void CellWriter::forget() {
  cursor_.reset();
  style_.reset();
  lineDrawing_.reset();
  cursorShown_.reset();
}

void CellWriter::clear() {
  leave();
  if (!controls_.clear.empty()) {
    out_ += controls_.clear;
    cursor_ = Place{0, 0};
    return;
  }
  for (int y = 0; y < rows_; ++y) text(0, y, std::string(static_cast<std::size_t>(columns_ - (y == rows_ - 1)), ' '));
}

void CellWriter::put(int x, int y, const CellGlyph& glyph, const CellStyle& style) {
  if (x < 0 || y < 0 || x >= columns_ || y >= rows_) return;
  // A character in the bottom right corner would scroll a terminal that wraps at once.
  const bool wrapsAway = x == columns_ - 1 && y == rows_ - 1 && controls_.autoMargin && !controls_.marginGlitch;
  if (wrapsAway && controls_.marginOff.empty()) return;
  moveTo(x, y);
  setStyle(style);
  setLineDrawing(glyph.lineDrawing);
  if (wrapsAway) out_ += controls_.marginOff;
  out_ += glyph.bytes;
  if (wrapsAway) out_ += controls_.marginOn;
  advance(x, y);
}

void CellWriter::text(int x, int y, std::string_view bytes) {
  leave();
  moveTo(x, y);
  out_ += bytes;
  cursor_.reset();
}

void CellWriter::placeCursor(int x, int y) { moveTo(x, y); }

void CellWriter::showCursor(bool shown) {
  if (cursorShown_ == shown) return;
  out_ += shown ? controls_.cursorShown : controls_.cursorHidden;
  cursorShown_ = shown;
}

void CellWriter::ring() { out_ += controls_.bell; }

void CellWriter::leave() {
  setLineDrawing(false);
  if (style_ != CellStyle{}) setNormal();
}

std::string CellWriter::take() { return std::exchange(out_, {}); }

void CellWriter::moveTo(int x, int y) {
  if (cursor_ == Place{x, y}) return;
  setLineDrawing(false);  // motions are unsafe in the line-drawing set
  if (!controls_.moveInAttributes && style_ != CellStyle{}) setNormal();
  out_ += motionTo(x, y);
  cursor_ = Place{x, y};
}

// Back along the row with cursor-left where that is shorter than an address; the address is made
// only where it may be the shorter (none is shorter than the top left cell's).
std::string CellWriter::motionTo(int x, int y) const {
  const int back = cursor_ && cursor_->y == y ? cursor_->x - x : 0;
  if (back <= 0 || controls_.cursorLeft.empty()) return address(x, y);
  const std::size_t stepBytes = static_cast<std::size_t>(back) * controls_.cursorLeft.size();
  if (stepBytes < shortestAddress_) return repeated(controls_.cursorLeft, back);
  std::string jump = address(x, y);
  return stepBytes < jump.size() ? repeated(controls_.cursorLeft, back) : jump;
}

std::string CellWriter::address(int x, int y) const { return controls_.moveTo ? controls_.moveTo(y, x) : std::string(); }

bool CellWriter::turnsOff(const CellStyle& style) const {
  const CellStyle& now = *style_;
  return (now.bold && !style.bold) || (now.blink && !style.blink) || (now.reverse && !style.reverse) ||
         (now.foreground >= 0 && style.foreground < 0) || (now.background >= 0 && style.background < 0);
}

void CellWriter::setStyle(const CellStyle& style) {
  if (style_ == style) return;
  if (!style_ || turnsOff(style)) setNormal();
  const CellStyle now = *style_;
  if (style.foreground >= 0 && style.foreground != now.foreground && controls_.foreground)
    out_ += controls_.foreground(style.foreground);
  if (style.background >= 0 && style.background != now.background && controls_.background)
    out_ += controls_.background(style.background);
  if (style.bold && !now.bold) out_ += controls_.bold;
  if (style.blink && !now.blink) out_ += controls_.blink;
  if (style.reverse && !now.reverse) out_ += controls_.reverse;
  style_ = style;
}

// Not every terminal's sgr0 ends the line-drawing set: its own end goes first.
void CellWriter::setNormal() {
  setLineDrawing(false);
  out_ += controls_.normal;
  style_ = CellStyle{};
}

void CellWriter::setLineDrawing(bool on) {
  if (lineDrawing_ == on) return;
  out_ += on ? controls_.lineDrawingOn : controls_.lineDrawingOff;
  lineDrawing_ = on;
}

// A character in the last column leaves the cursor where only the terminal knows.
void CellWriter::advance(int x, int y) {
  if (x + 1 < columns_)
    cursor_ = Place{x + 1, y};
  else
    cursor_.reset();
}

}  // namespace quorb
