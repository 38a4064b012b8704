// The console: the bell, clearing the screen or a text window, cursor positioning by 1-based column
// and row, the loudspeaker.
#pragma once

#include <cstdint>

namespace quorb {

class Machine;

class Console {
 public:
  explicit Console(Machine& machine) : machine_(machine) {}

  void bell();
  // WINDOW: the text window, 1-based and inclusive.
  void window(int left, int top, int right, int bottom);
  // CLRSCR: blanks the text window with the text attribute and puts the cursor at its top left.
  void clrscr();
  // GOTOXY: 1-based within the text window.
  void gotoXY(int column, int row);
  void sound(uint16_t hertz) { soundHertz_ = hertz; }
  void noSound() { soundHertz_ = 0; }
  uint16_t soundHertz() const { return soundHertz_; }

  uint8_t textAttribute = 0x07;

 private:
  Machine& machine_;
  int left_ = 1, top_ = 1, right_ = 80, bottom_ = 25;
  uint16_t soundHertz_ = 0;
};

}  // namespace quorb
