/*
 * Writes text, attributes and frames to the text screen and keeps the window stack that saves the
 * rows under boxes. The stack is a linked list with its top at FENST and one heap record for each
 * row, so calls of FENSTER and SCHLIESE must nest and name the same rows. Frames are built as
 * strings row by row and go through PRINT, which moves the hardware cursor with them.
 */
#include "toolkit/screen.h"

#include "model/state.h"
#include "platform/cp437.h"
#include "platform/machine.h"

namespace quorb {

void PRINT(std::string_view WORT, int X, int Y, uint8_t ATTRIBUT) {
  Video& video = machine().video;
  int column = X;
  int row = Y;
  // The video call takes no position and writes at the cursor, so the cursor must be set before
  // each character. "AB" from column 79 of row 3 puts B in column 0 of row 4.
  video.setCursorPosition(column, row);
  for (const char c : WORT) {
    video.writeCharacterAndAttribute(static_cast<uint8_t>(c), ATTRIBUT);
    if (++column > 79) {
      column = 0;
      ++row;
    }
    video.setCursorPosition(column, row);
  }
}

void leaveGraphicsMode() {
  Machine& m = machine();
  if (m.graphics.active()) {
    m.graphics.closeGraph();
    quorbbib().KEINEGRAFIK = true;
  }
  m.video.setCursorShape(Video::HIDDEN_CURSOR);
}

int printKeyHints(const std::vector<KeyHint>& hints) {
  constexpr int ROW = 24;
  const PICKTYP& pick = quorbbib().PICKVA;
  PRINT(std::string(80, ' '), 0, ROW, pick.TEXT[2]);
  int x = 1;
  for (const auto& [key, text] : hints) {
    PRINT(key, x, ROW, pick.TEXT[1]);
    // One blank follows the key: "F1" at column 1 puts its text at 4, and a text of four
    // characters puts the next key at 11.
    x += static_cast<int>(key.size()) + 1;
    PRINT(text, x, ROW, pick.TEXT[2]);
    x += static_cast<int>(text.size()) + 3;
  }
  return x;
}

void ATRIBUT(int X, int Y, int LANGE, uint8_t ATR) {
  TextMemory& screen = machine().screen;
  // A cell is a character byte followed by its attribute; starting one byte on and stepping by two
  // leaves the characters alone.
  const std::size_t start = TextMemory::offsetOf(X, Y) + 1;
  for (int k = 0; k < LANGE; ++k) screen.write(start + 2 * static_cast<std::size_t>(k), ATR);
}

void FENSTER(int Y, int ENDE) {
  QUORBBIB& q = quorbbib();
  const Heap::ForWindows windows(machine().heap);  // the heap's reserve is for these
  for (int row = Y; row <= ENDE; ++row) {
    FENSTEZ entry = allocate<FENSTE>();
    if (q.FENST != nullptr) q.FENST->WEITER = entry;
    entry->ZURUK = q.FENST;
    q.FENST = entry;
    machine().screen.copyRowOut(row, entry->BILD);
  }
}

void SCHLIESE(int Y, int ENDE) {
  QUORBBIB& q = quorbbib();
  // FENSTER(1, 3) leaves row 3 on top, so the rows must come back from the bottom up. An empty
  // stack ends the loop early.
  for (int row = ENDE; row >= Y && q.FENST != nullptr; --row) {
    machine().screen.copyRowIn(row, q.FENST->BILD);
    FENSTEZ old = q.FENST;
    q.FENST = old->ZURUK;
    // The new top must not keep a link to the record released next.
    if (q.FENST != nullptr) q.FENST->WEITER = nullptr;
    release(old);
  }
}

std::string repeated(std::string_view text, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += text;
  return out;
}

std::string frameRow(std::string_view left, std::string_view fill, int count, std::string_view right) {
  return std::string(left) + repeated(fill, count) + std::string(right);
}

void drawFrame(int x, int y, int width, int height, uint8_t attribute) {
  PRINT(frameRow("╔"_cp, "═"_cp, width - 2, "╗"_cp), x, y, attribute);
  for (int row = y + 1; row < y + height - 1; ++row) PRINT(frameRow("║"_cp, " ", width - 2, "║"_cp), x, row, attribute);
  PRINT(frameRow("╚"_cp, "═"_cp, width - 2, "╝"_cp), x, y + height - 1, attribute);
}

void drawFrame(int x, int y, int width, int height, std::string_view title, uint8_t attribute) {
  // The 2 stands for the blanks around the title, and an odd cell is left on the right: 11
  // characters in a frame of 62 from column 9 start at 9 + 49 / 2 = 33.
  drawFrame(x, y, width, height, title, x + (width - static_cast<int>(title.size()) - 2) / 2, attribute);
}

void drawFrame(int x, int y, int width, int height, std::string_view title, int titleColumn, uint8_t attribute) {
  drawFrame(x, y, width, height, attribute);
  // Overwrites part of the top border, so the frame has to be drawn first.
  PRINT(" " + std::string(title) + " ", titleColumn, y, attribute);
}

}  // namespace quorb
