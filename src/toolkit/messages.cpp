/*
 * Shows messages and questions in framed boxes on the text screen, and runs commands so that a
 * full heap ends only the command. A box goes over rows that FENSTER has pushed onto the window
 * stack, and SCHLIESE must pop exactly those rows afterwards. showError and showTextBox go through
 * the whole cycle of saving, drawing, waiting and restoring, while drawErrorBox leaves the
 * restoring to its caller, who needs the returned bottom row for it.
 */
#include "toolkit/messages.h"

#include <vector>

#include "model/state.h"
#include "platform/cp437.h"
#include "platform/dos_files.h"
#include "platform/machine.h"
#include "toolkit/keys.h"
#include "toolkit/screen.h"

namespace quorb {

namespace {

constexpr std::size_t LINE = 76;
constexpr int ERROR_TITLE_COLUMN = 34;  // " Fehler " after 33 of the frame's 78 "═"

// The message in lines of at most 76 characters, broken after a word that ends in the second half
// of a line, else within the word; a message longer than `most` lines is cut at the end of the last.
std::vector<std::string_view> messageLines(std::string_view message, int most) {
  std::vector<std::string_view> lines;
  // With `most` at 1 the loop never runs, and the message is simply cut to its first 76
  // characters.
  while (message.size() > LINE && static_cast<int>(lines.size()) + 1 < most) {
    // The search starts at index 76, so a blank right behind a full line counts and the line keeps
    // all its 76 characters. A blank before index 38 would leave the line too short and is passed
    // over.
    std::size_t cut = message.rfind(' ', LINE);
    if (cut == std::string_view::npos || cut < LINE / 2) cut = LINE;  // a word too long for a line is cut
    lines.push_back(message.substr(0, cut));
    message.remove_prefix(cut);
    while (!message.empty() && message.front() == ' ') message.remove_prefix(1);
  }
  lines.push_back(message.substr(0, LINE));
  return lines;
}

}  // namespace

int drawErrorBox(std::string_view message, int mostLines) {
  const uint8_t box = quorbbib().PICKVA.TEXT[3];
  const std::vector<std::string_view> lines = messageLines(message, mostLines);
  // The frame starts in row 1, so the bottom row is also its height: four lines fill rows 2 to 5
  // and give 6.
  const int bottom = 2 + static_cast<int>(lines.size());
  FENSTER(1, bottom);
  drawFrame(0, 1, SCREEN_COLUMNS, bottom, "Fehler", ERROR_TITLE_COLUMN, box);
  for (std::size_t i = 0; i < lines.size(); ++i) PRINT(lines[i], 2, 2 + static_cast<int>(i), box);
  machine().console.bell();
  return bottom;
}

void showError(std::string_view message) {
  const int bottom = drawErrorBox(message, SHOWN_ERROR_LINES);
  waitForKeyWithClock();
  spendKey();
  SCHLIESE(1, bottom);
}

// Remembers the screen and the top of the window stack, then runs the command. Exceptions other
// than HeapFull pass through, and nothing is put back for them.
bool withinTheHeap(const std::function<void()>& command) {
  QUORBBIB& q = quorbbib();
  TextMemory& screen = machine().screen;
  const auto before = screen.bytes();
  const FENSTEZ windows = q.FENST;
  try {
    command();
    return true;
  } catch (const HeapFull&) {
    // Rows pushed by the command are released without being copied back, because the whole screen
    // is restored below. The loop ends at the old top, or at an empty stack.
    while (q.FENST != nullptr && q.FENST != windows) {
      FENSTEZ opened = q.FENST;
      q.FENST = opened->ZURUK;
      if (q.FENST != nullptr) q.FENST->WEITER = nullptr;
      release(opened);
    }
    for (int row = 0; row < SCREEN_ROWS; ++row) screen.copyRowIn(row, before.data() + row * ROW_BYTES);
    return false;
  }
}

void showHeapFull() { showError(std::string("Der Speicher ist voll: der Befehl ist nicht ausgeführt."_cp)); }

// Two lines give 13: borders in rows 10 and 13, text in 11 and 12.
int textBoxBottom(const std::vector<std::string>& lines) { return TEXT_BOX_TOP + static_cast<int>(lines.size()) + 1; }

void drawTextBox(std::string_view title, const std::vector<std::string>& lines) {
  const uint8_t box = quorbbib().PICKVA.TEXT[3];
  drawFrame(TEXT_BOX_COLUMN, TEXT_BOX_TOP, TEXT_BOX_WIDTH, textBoxBottom(lines) - TEXT_BOX_TOP + 1, title, box);
  for (std::size_t i = 0; i < lines.size(); ++i)
    PRINT(std::string_view(lines[i]).substr(0, TEXT_BOX_WIDTH - 4), TEXT_BOX_COLUMN + 2, TEXT_BOX_TOP + 1 + static_cast<int>(i), box);
}

uint8_t showTextBox(std::string_view title, const std::vector<std::string>& lines) {
  FENSTER(TEXT_BOX_TOP, textBoxBottom(lines));
  drawTextBox(title, lines);
  waitForKeyWithClock();
  const uint8_t key = machine().keyboard.readKey();
  SCHLIESE(TEXT_BOX_TOP, textBoxBottom(lines));
  return key;
}

bool askToReplace(std::string_view title, const std::string& why) {
  const uint8_t key = showTextBox(title, {why, "Ersetzen (J/N)?"});
  // Every other key counts as no; the question is not repeated.
  return key == 'J' || key == 'j';
}

}  // namespace quorb
