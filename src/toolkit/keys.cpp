/*
 * Reads keys and mouse clicks and draws the three top rows with title, key labels and clock.
 * waitForKeyWithClock keeps the clock running and leaves the key in the keyboard, so a caller
 * waits first and then reads, as EN does. An extended key arrives as code 0 followed by a second
 * code, which readKeyPress joins into one KeyPress. Title and labels live in the program state,
 * where showKeyBar puts them for FUNK to draw.
 */
#include "toolkit/keys.h"

#include <cstdio>

#include "model/state.h"
#include "model/text.h"
#include "platform/cp437.h"
#include "platform/machine.h"
#include "toolkit/screen.h"

namespace quorb {

namespace {
constexpr std::array<std::string_view, 7> TAGE = {"Sonntag", "Montag", "Dienstag", "Mittwoch",
                                                  "Donnerstag", "Freitag", "Samstag"};

}  // namespace

// The second code of an extended key comes back like an ordinary one, so a caller who must tell
// them apart needs readKeyPress; the result also stays in q.EIN.
uint8_t EINGABE() {
  QUORBBIB& q = quorbbib();
  Keyboard& keyboard = machine().keyboard;
  uint8_t code = 0;
  if (keyboard.keyWaiting()) {
    code = keyboard.readCode();
    if (code == 0) code = keyboard.readCode();
  }
  q.EIN = code;
  return code;
}

void FUNK() {
  QUORBBIB& q = quorbbib();
  for (int i = 0; i <= 9; ++i) {
    // Keys alternate between rows 1 and 2, and two neighbours share a column: F6, i = 5, lands at
    // column 32 of row 2. The step of 16 is a two-character name and a label of 14.
    const int row = i % 2 == 0 ? 1 : 2;
    const int column = (i / 2) * 16;
    const std::string name = i == 9 ? "F0" : "F" + std::to_string(i + 1);
    if (q.FUNKT[i] != LEERE_TASTE) {
      PRINT(name, column, row, q.PICKVA.TEXT[1]);
    } else {
      PRINT("  ", column, row, q.PICKVA.TEXT[2]);
    }
    PRINT(q.FUNKT[i], column + 2, row, q.PICKVA.TEXT[2]);
  }
  // A title of 8 characters gets 6 blanks in front and is filled to 20. At 20 the padding is 0, so
  // drawing again leaves the title where it is.
  const int padding = (20 - static_cast<int>(q.KOPFZEILE.size())) / 2;
  q.KOPFZEILE = (std::string(static_cast<std::size_t>(std::max(padding, 0)), ' ') + q.KOPFZEILE +
                 std::string(10, ' '))
                    .substr(0, 20);
  PRINT("ESC", 0, 0, q.PICKVA.TEXT[1]);
  PRINT(std::string("<── zurück       "_cp) + q.KOPFZEILE, 4, 0, q.PICKVA.TEXT[2]);
}

void showKeyBar(const KeyBar& bar) {
  QUORBBIB& q = quorbbib();
  for (int i = 0; i <= 9; ++i) {
    const std::string& label = bar.labels[static_cast<std::size_t>(i)];
    // FUNK knows a blank key by comparing with LEERE_TASTE, so an empty label is replaced by it.
    q.FUNKT[i] = label.empty() ? LEERE_TASTE : label;
  }
  q.KOPFZEILE = bar.title;
  FUNK();
}

void DATUMUHRZEIT() {
  const DateTime now = machine().now();
  const std::string line = std::string(TAGE[now.weekday % 7]) + ",der " + rightAligned(now.day, 2) + "." +
                           rightAligned(now.month, 2) + "." + rightAligned(now.year, 4) + " " +
                           rightAligned(now.hour, 2) + ":" + rightAligned(now.minute, 2) + ":" +
                           rightAligned(now.second, 2);
  PRINT(line, 46, 0, quorbbib().PICKVA.TEXT[2]);
}

void waitForKeyWithClock() {
  do {
    DATUMUHRZEIT();
  } while (!machine().keyboard.keyWaitingForASecond());
}

void spendKey() { readKeyPress(); }

// Only the typed code is raised to a capital, so `c` has to be one.
bool KeyPress::isCharacter(char c) const { return !extended && capitalKey(code) == static_cast<uint8_t>(c); }

KeyPress readKeyPress() {
  Keyboard& keyboard = machine().keyboard;
  const uint8_t code = keyboard.readCode();
  if (code == 0) return {true, keyboard.readCode()};
  return {false, code};
}

bool EN() {
  const uint8_t box = quorbbib().PICKVA.TEXT[3];
  FENSTER(15, 17);
  PRINT(frameRow("╔"_cp, "═"_cp, 35, "╗"_cp), 20, 15, box);
  PRINT("║ Wollen Sie Quorb verlassen (J/N)? ║"_cp, 20, 16, box);
  PRINT(frameRow("╚"_cp, "═"_cp, 35, "╝"_cp), 20, 17, box);
  waitForKeyWithClock();
  const bool yes = capitalKey(machine().keyboard.readCode()) == 'J';
  SCHLIESE(15, 17);
  return yes;
}

std::optional<Click> takeClick() {
  const std::optional<MouseEvent> event = machine().mouse.take();
  if (!event || (event->kind != MouseEvent::Kind::CLICK && event->kind != MouseEvent::Kind::DOUBLE_CLICK))
    return std::nullopt;
  return Click{event->column, event->row, event->kind == MouseEvent::Kind::DOUBLE_CLICK};
}

}  // namespace quorb
