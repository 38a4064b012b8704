/*
 * Compares the exact bytes a CellWriter sends with hand-written strings, using the controls of a
 * 256-colour xterm. The table tests build a fresh 80 by 25 writer for each case and compare what
 * take() returns after the write. The writer remembers the cursor's place, the look and the
 * line-drawing set between calls, so the cells written beforehand decide what the next one costs.
 * The later tests alter single controls to reach terminals that keep line drawing on, wrap at once
 * or may not move the cursor in attributes.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/terminal/cell_writer.h"

namespace quorb::test {
namespace {

// The controls of an xterm with 256 colours (as its terminfo gives them).
TerminalControls xtermControls() {
  TerminalControls c;
  // The writer counts from 0 and the terminal from 1. The row comes first here, while put() takes
  // x first: put(76, 0) becomes "\x1b[1;77H".
  c.moveTo = [](int row, int column) { return "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(column + 1) + "H"; };
  c.foreground = [](int colour) { return "\x1b[38;5;" + std::to_string(colour) + "m"; };
  c.background = [](int colour) { return "\x1b[48;5;" + std::to_string(colour) + "m"; };
  // This also selects the ASCII set, so it would hide a missing end of line drawing; the
  // line-drawing test replaces it with a bare "\x1b[m".
  c.normal = "\x1b(B\x1b[m";
  c.bold = "\x1b[1m";
  c.blink = "\x1b[5m";
  c.reverse = "\x1b[7m";
  c.lineDrawingOn = "\x1b(0";
  c.lineDrawingOff = "\x1b(B";
  c.clear = "\x1b[H\x1b[2J";
  c.cursorLeft = "\b";
  c.cursorShown = "\x1b[?25h";
  c.cursorHidden = "\x1b[?25l";
  c.marginOff = "\x1b[?7l";
  c.marginOn = "\x1b[?7h";
  c.bell = "\a";
  c.autoMargin = true;
  // With the glitch the cursor waits at the last column until another character comes, so filling
  // the bottom right cell does not scroll.
  c.marginGlitch = true;
  c.moveInAttributes = true;
  return c;
}

const CellStyle BROWN{130, 16};
const CellStyle BROWN_ON_BLUE{130, 19};
const CellStyle BOLD_BROWN{130, 16, true};
const std::string NORMAL = "\x1b(B\x1b[m";
const std::string SET_BROWN = "\x1b[38;5;130m\x1b[48;5;16m";

CellGlyph glyph(const std::string& bytes, bool lineDrawing = false) { return {bytes, lineDrawing}; }

// Puts one byte in each cell, so the text must be single-byte. Afterwards the cursor stands behind
// the last one: "6:45:43" from column 71 ends in 77 and leaves the cursor at 78, one step back
// from the last digit.
void putText(CellWriter& writer, int x, int y, const std::string& text, const CellStyle& style) {
  for (const char c : text) writer.put(x++, y, glyph(std::string(1, c)), style);
}

// Each case: what was written before (its bytes dropped), then what is written and the bytes it costs.
TEST(TerminalCellWriter, ACellCostsOnlyWhatChanges) {
  struct Case {
    const char* what;
    std::function<void(CellWriter&)> before;
    std::function<void(CellWriter&)> write;
    std::string bytes;
  };
  // Steps back are used while they cost less than an address. From column 78 to 77 one "\b" is
  // enough; from 61 to 10 it would take 51 of them against the seven bytes of "\x1b[3;11H".
  const std::vector<Case> cases = {
      {"the first cell sets the place and the whole look", [](CellWriter&) {},
       [](CellWriter& w) { w.put(76, 0, glyph("4"), BROWN); }, "\x1b[1;77H" + NORMAL + SET_BROWN + "4"},
      {"a clock second in the look already set: a step back and the digit",
       [](CellWriter& w) { putText(w, 71, 0, "6:45:43", BROWN); },
       [](CellWriter& w) { w.put(77, 0, glyph("4"), BROWN); }, "\b4"},
      {"ten seconds: two steps back and two digits", [](CellWriter& w) { putText(w, 71, 0, "6:45:49", BROWN); },
       [](CellWriter& w) { putText(w, 76, 0, "50", BROWN); }, "\b\b50"},
      {"the next cell in the same look: its character only", [](CellWriter& w) { w.put(3, 2, glyph("A"), BROWN); },
       [](CellWriter& w) { w.put(4, 2, glyph("B"), BROWN); }, "B"},
      {"another background: only the background", [](CellWriter& w) { w.put(3, 2, glyph("A"), BROWN); },
       [](CellWriter& w) { w.put(4, 2, glyph("B"), BROWN_ON_BLUE); }, "\x1b[48;5;19mB"},
      {"bold goes off only with everything: the colours again", [](CellWriter& w) { w.put(3, 2, glyph("A"), BOLD_BROWN); },
       [](CellWriter& w) { w.put(4, 2, glyph("B"), BROWN); }, NORMAL + SET_BROWN + "B"},
      {"bold comes on by itself", [](CellWriter& w) { w.put(3, 2, glyph("A"), BROWN); },
       [](CellWriter& w) { w.put(4, 2, glyph("B"), BOLD_BROWN); }, "\x1b[1mB"},
      {"far back on the row: an address", [](CellWriter& w) { w.put(60, 2, glyph("A"), BROWN); },
       [](CellWriter& w) { w.put(10, 2, glyph("B"), BROWN); }, "\x1b[3;11HB"},
      {"after the last column the place is unknown", [](CellWriter& w) { w.put(79, 2, glyph("A"), BROWN); },
       [](CellWriter& w) { w.put(0, 3, glyph("B"), BROWN); }, "\x1b[4;1HB"},
      {"line drawing on for its cell, off before moving",
       [](CellWriter& w) { w.put(3, 2, glyph("A"), BROWN); },
       [](CellWriter& w) {
         // This cell follows the one before, so it needs no move. The set stays on after it and is
         // ended only when the next put has to move.
         w.put(4, 2, glyph("q", true), BROWN);
         w.put(9, 5, glyph("x"), BROWN);
       },
       "\x1b(0q\x1b(B\x1b[6;10Hx"},
      {"the terminal's state forgotten: everything set again, line drawing ended too", [](CellWriter& w) {
         // After forget() neither place, look nor character set is taken as known, so the end of
         // line drawing goes out even before the address, though the cell is the next one on the
         // row.
         w.put(3, 2, glyph("A"), BROWN);
         w.forget();
       },
       [](CellWriter& w) { w.put(4, 2, glyph("B"), BROWN); }, "\x1b(B\x1b[3;5H" + NORMAL + SET_BROWN + "B"},
      {"a clear in the terminal's own colours leaves the cursor top left",
       [](CellWriter& w) { w.put(3, 2, glyph("A"), BROWN); },
       [](CellWriter& w) {
         // The look goes off before the erase, or the screen could fill with the brown cell's
         // background. The next put then needs no address and no second NORMAL, only its colours.
         w.clear();
         w.put(0, 0, glyph("B"), BROWN);
       },
       NORMAL + "\x1b[H\x1b[2J" + SET_BROWN + "B"},
      {"the cursor shown once", [](CellWriter& w) { w.showCursor(false); },
       [](CellWriter& w) {
         // The cursor is known to be hidden, so the first call sends the control and the second
         // finds nothing to change.
         w.showCursor(true);
         w.showCursor(true);
       },
       "\x1b[?25h"},
      {"leaving turns the look off once", [](CellWriter& w) { w.put(3, 2, glyph("A"), BROWN); },
       [](CellWriter& w) {
         w.leave();
         w.leave();
       },
       NORMAL},
      {"text in the terminal's own colours", [](CellWriter& w) { w.put(3, 2, glyph("A"), BROWN); },
       [](CellWriter& w) { w.text(10, 4, "zu klein"); }, NORMAL + "\x1b[5;11Hzu klein"},
      {"outside the terminal nothing", [](CellWriter& w) { w.put(3, 2, glyph("A"), BROWN); },
       [](CellWriter& w) {
         // Columns run from 0 to 79 and rows from 0 to 24, so 80 and 25 are the first values
         // outside. Not even a move may go out for them.
         w.put(80, 2, glyph("B"), BROWN);
         w.put(0, 25, glyph("B"), BROWN);
       },
       ""},
  };
  for (const Case& c : cases) {
    CellWriter writer(xtermControls());
    writer.resize(80, 25);
    c.before(writer);
    // take() hands over the collected bytes and empties the buffer but keeps the remembered state,
    // so only the bytes of write count below.
    writer.take();
    c.write(writer);
    EXPECT_EQ(writer.take(), c.bytes) << c.what;
  }
}

// A terminal whose sgr0 leaves the line-drawing set on (as some do) gets its own end of it before
// sgr0, wherever the look goes off with the line-drawing set on; one without an end relies on sgr0.
TEST(TerminalCellWriter, TheLineDrawingSetEndsBeforeTheLookGoesOff) {
  struct Case {
    const char* what;
    std::string lineDrawingOff;
    std::function<void(CellWriter&)> write;
    std::string bytes;
  };
  const std::vector<Case> cases = {
      {"bold off between two line-drawing cells", "\x1b(B",
       [](CellWriter& w) { w.put(4, 2, glyph("q", true), BROWN); }, "\x1b(B\x1b[m" + SET_BROWN + "\x1b(0q"},
      {"leaving after a line-drawing cell", "\x1b(B", [](CellWriter& w) { w.leave(); }, "\x1b(B\x1b[m"},
      {"a terminal without an end of it", "", [](CellWriter& w) { w.put(4, 2, glyph("q", true), BROWN); },
       "\x1b[m" + SET_BROWN + "q"},
  };
  for (const Case& c : cases) {
    TerminalControls controls = xtermControls();
    // Without a character set in the normal control, the "\x1b(B" in the expected bytes can come
    // only from lineDrawingOff.
    controls.normal = "\x1b[m";
    controls.lineDrawingOff = c.lineDrawingOff;
    // A set that cannot be ended is not offered either, so the expected "q" has no switch in front
    // of it.
    if (c.lineDrawingOff.empty()) controls.lineDrawingOn = "";
    CellWriter writer(controls);
    writer.resize(80, 25);
    // Leaves bold and, where the terminal has it, the line-drawing set on, with the cursor at
    // column 4. The following put at 4,2 therefore shows only the change of look, and the set must
    // be switched on again after it.
    writer.put(3, 2, glyph("q", true), BOLD_BROWN);
    writer.take();
    c.write(writer);
    EXPECT_EQ(writer.take(), c.bytes) << c.what;
  }
}

// Where the terminal wraps at once, the bottom right cell goes out with the wrap switched off, or
// not at all: it would scroll the screen.
TEST(TerminalCellWriter, TheBottomRightCellNeverScrolls) {
  struct Case {
    bool marginGlitch;
    bool marginControls;
    std::string bytes;
  };
  // A deferred wrap lets Z go out plainly. An immediate wrap is switched off just around the
  // character and on again after it. With neither, put() sends nothing at all, not even the
  // address or the colours.
  const std::vector<Case> cases = {
      {true, true, "\x1b[25;80H" + NORMAL + SET_BROWN + "Z"},
      {false, true, "\x1b[25;80H" + NORMAL + SET_BROWN + "\x1b[?7lZ\x1b[?7h"},
      {false, false, ""},
  };
  for (const Case& c : cases) {
    TerminalControls controls = xtermControls();
    controls.marginGlitch = c.marginGlitch;
    if (!c.marginControls) controls.marginOff = controls.marginOn = "";
    CellWriter writer(controls);
    writer.resize(80, 25);
    writer.put(79, 24, glyph("Z"), BROWN);
    EXPECT_EQ(writer.take(), c.bytes) << "xenl " << c.marginGlitch << " rmam " << c.marginControls;
  }
}

TEST(TerminalCellWriter, WhereTheCursorMayNotMoveInAttributesTheyGoOffFirst) {
  TerminalControls controls = xtermControls();
  controls.moveInAttributes = false;
  CellWriter writer(controls);
  writer.resize(80, 25);
  writer.put(3, 2, glyph("A"), BROWN);
  writer.take();
  // The cursor stands at column 4 after the A, so it must step back. The look is the same, yet it
  // goes off for the move and is set again; with moveInAttributes this would cost just "\bB".
  writer.put(3, 2, glyph("B"), BROWN);
  EXPECT_EQ(writer.take(), NORMAL + "\b" + SET_BROWN + "B");
}

}  // namespace
}  // namespace quorb::test
