/*
 * Filters a terminal mouse report by button and cell, then converts its 1-based cell to text and
 * pixel coordinates. Accepted left presses alone change the remembered click, so one translator
 * must see successive reports for double clicks to be found.
 */
#include "platform/terminal/mouse_events.h"

namespace quorb {

namespace {

constexpr int LEFT = 0, WHEEL_UP = 64, WHEEL_DOWN = 65, MODIFIERS_AND_MOTION = 4 | 8 | 16 | 32;

// The event at the report's cell: the text cell and the pixel below its middle.
MouseEvent eventAt(MouseEvent::Kind kind, const MouseReport& report, const MousePlacement& where) {
  const int column = report.column - 1, row = report.row - 1;
  MouseEvent event{kind};
  if (where.graphics) {
    const CellPosition pixel = pixelOfCell(column, row, where.grid);
    event.x = pixel.column;
    event.y = pixel.row;
    event.column = textCell(pixel.column - 4, pixel.row - 4).column;
    event.row = textCell(pixel.column - 4, pixel.row - 4).row;
  } else {
    // With originColumn 10, report column 11 becomes text column 0; onScreen has already ruled out
    // negative results.
    event.column = column - where.originColumn;
    event.row = row - where.originRow;
    event.x = event.column * CELL_PIXEL_WIDTH + CELL_PIXEL_WIDTH / 2;
    event.y = pixelOfCell(0, event.row).row;
  }
  return event;
}

// The program's screen: the 80 × 25 text screen at its origin, or the whole grid in graphics mode.
bool onScreen(const MouseReport& report, const MousePlacement& where) {
  const int column = report.column - 1 - (where.graphics ? 0 : where.originColumn);
  const int row = report.row - 1 - (where.graphics ? 0 : where.originRow);
  const CellGrid screen = where.graphics ? where.grid : CellGrid{};
  return column >= 0 && column < screen.columns && row >= 0 && row < screen.rows;
}

}  // namespace

std::optional<MouseEvent> MouseTranslator::translate(const MouseReport& report, uint64_t nowMs,
                                                     const MousePlacement& where) {
  // The mask is 60, so 16 (Ctrl+left) is dropped while wheel codes 64 and 65 pass. Returning here
  // keeps lastClick_, so the release between two presses does not break a double click.
  if (!report.pressed || (report.button & MODIFIERS_AND_MOTION) != 0 || !onScreen(report, where)) return std::nullopt;
  if (report.button == WHEEL_UP) return eventAt(MouseEvent::Kind::WHEEL_UP, report, where);
  if (report.button == WHEEL_DOWN) return eventAt(MouseEvent::Kind::WHEEL_DOWN, report, where);
  if (report.button != LEFT) return std::nullopt;
  // The limit is inclusive: presses at 1000 and 1400 ms pair up, 1000 and 1401 do not.
  const bool twice = lastClick_ && lastClick_->column == report.column && lastClick_->row == report.row &&
                     nowMs - lastClickMs_ <= DOUBLE_CLICK_MS;
  // A double click uses up the pair, so three quick presses give click, double click, click.
  lastClick_ = twice ? std::nullopt : std::optional<MouseReport>(report);
  lastClickMs_ = nowMs;
  return eventAt(twice ? MouseEvent::Kind::DOUBLE_CLICK : MouseEvent::Kind::CLICK, report, where);
}

}  // namespace quorb
