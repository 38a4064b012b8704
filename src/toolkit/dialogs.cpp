/*
 * Edits one line of text in a field on the text screen and builds the name and number dialogs on
 * that. LineEditor refers to the caller's string and changes it in place with the keys typed, so
 * askName keeps a copy to restore after Esc. askName and ZAHLBEREICH draw a box on rows 12 to 14,
 * run the editor inside it and close the box again. ZAHLBEREICH repeats the input until
 * convertNumber and the range accept it or Esc ends it.
 */
#include "toolkit/dialogs.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "model/state.h"
#include "model/text.h"
#include "platform/cp437.h"
#include "platform/machine.h"
#include "toolkit/keys.h"
#include "toolkit/screen.h"

namespace quorb {

namespace {

// Ctrl with a letter and Tab send control codes: no character of a name (Backspace and Esc are
// keys of the field).
bool isControlKey(uint8_t key) { return key < 0x20 && key != key::BACKSPACE && key != key::ESC; }

// The field of one LESEN call. The view of the string starts at `shift` when a string longer than
// its field scrolls; for every field of the program it stays 0.
class LineEditor {
 public:
  LineEditor(NAMEN& text, uint8_t x, uint8_t y, uint8_t width, uint8_t length, uint8_t normal, uint8_t blink)
      : text_(text), x_(x), y_(y), width_(width), length_(length), normal_(normal), blink_(blink), position_(x) {}

  // The text up to its first blank (as LESEN reads), or whole.
  uint8_t run(bool* untouched, bool whole = false) {
    if (!text_.empty()) PRINT(text_.view().substr(0, width_), x_, y_, normal_);
    bool typed = false;
    uint8_t key = 0;
    do {
      waitBlinking();
      key = capitalKey(machine().keyboard.readCode());
      // Code 0 announces an extended key, whose second code follows. Left and Right also switch
      // off the clearing, so that a proposal can be edited instead of replaced.
      if (key == 0) {
        key = machine().keyboard.readCode();
        if (key == key::LEFT) {
          clearOnFirstKey_ = false;
          back();
        } else if (key == key::RIGHT) {
          clearOnFirstKey_ = false;
          advance();
        }
      } else if (key != key::ENTER && !isControlKey(key)) {
        typed = true;
        type(key);
      }
    } while (key != key::ENTER && key != key::ESC);
    if (!whole) text_ = cutAfterFirstBlank(text_.view());
    if (untouched != nullptr) *untouched = !typed;
    return key == key::ESC ? 1 : 2;
  }

 private:
  void waitBlinking() {
    do {
      DATUMUHRZEIT();
      // The cursor is shown by the attribute of the cell at position_, which flips between normal_
      // and blink_ after BLINK passes of this loop.
      if (++counter_ == quorbbib().PICKVA.BLINK) {
        const uint8_t now = machine().screen.attribute(position_, y_);
        ATRIBUT(position_, y_, 1, now == blink_ ? normal_ : blink_);
        counter_ = 0;
      }
    } while (!machine().keyboard.keyWaiting());
  }

  // Index into the string, counted from 1: with x_ 28, position_ 30 and shift_ 0 it is 3, hence
  // the at - 1 where characters are set.
  int realPosition() const { return shift_ + position_ - x_ + 1; }

  void type(uint8_t key) {
    // The first ordinary key replaces the proposal. The 20 blanks make later characters overwrite
    // instead of append, and the first blank left marks where the name ends.
    if (clearOnFirstKey_) {
      clearOnFirstKey_ = false;
      text_ = std::string(20, ' ');
      PRINT(std::string(std::min<int>(width_, 35), ' '), x_, y_, normal_);
    }
    if (key == key::BACKSPACE) {
      back();
      const int at = realPosition();
      if (at <= static_cast<int>(text_.size())) text_.setChar(static_cast<std::size_t>(at - 1), ' ');
      PRINT(" ", position_, y_, normal_);
      return;
    }
    const int at = realPosition();
    // Past the end of the string nothing is kept, so nothing is shown there either.
    if (at > length_) return;
    if (static_cast<int>(text_.size()) < at) {
      text_.append(std::string(1, static_cast<char>(key)));
    } else {
      text_.setChar(static_cast<std::size_t>(at - 1), static_cast<char>(key));
    }
    PRINT(std::string(1, static_cast<char>(key)), position_, y_, normal_);
    advance();
  }

  void advance() {
    ATRIBUT(position_, y_, 1, normal_);
    // The cursor may stand one cell past the field. With width and length both 20 it stops at x_ +
    // 20, where realPosition() is 21, so shift_ stays 0 and type() refuses further characters.
    if (position_ < x_ + width_) {
      ++position_;
    } else if (realPosition() < length_) {
      ++shift_;
      showShifted();
    }
  }

  void back() {
    ATRIBUT(position_, y_, 1, normal_);
    if (position_ > x_) {
      --position_;
    } else if (shift_ > 0) {
      --shift_;
      showShifted();
    }
  }

  void showShifted() {
    // The start is limited to the string's size because substr throws beyond it.
    std::string view = text_.str().substr(std::min<std::size_t>(static_cast<std::size_t>(shift_), text_.size()));
    view.resize(width_, ' ');
    PRINT(view, x_, y_, normal_);
  }

  NAMEN& text_;
  const int x_, y_, width_, length_;
  const uint8_t normal_, blink_;
  int position_;
  int shift_ = 0;
  bool clearOnFirstKey_ = true;
  uint8_t counter_ = 0;
};

constexpr int BOX_COLUMN = 20;

void drawInputBox(std::string_view middle, const NAMEN& title) {
  const uint8_t box = quorbbib().PICKVA.TEXT[3];
  FENSTER(12, 14);
  PRINT(frameRow("╔"_cp, "═"_cp, 35, "╗"_cp), BOX_COLUMN, 12, box);
  PRINT(middle, BOX_COLUMN, 13, box);
  PRINT(frameRow("╚"_cp, "═"_cp, 35, "╝"_cp), BOX_COLUMN, 14, box);
  PRINT(" " + title.str() + " ", 37 - static_cast<int>(title.size()) / 2, 12, box);
}

}  // namespace

void LESEN(NAMEN& AUSGABE, uint8_t X, uint8_t Y, uint8_t FENSTERLANGE, uint8_t STRINGLANGE, uint8_t ATRIBUT,
           uint8_t ATR, uint8_t& NDE, bool* untouched) {
  NDE = LineEditor(AUSGABE, X, Y, FENSTERLANGE, STRINGLANGE, ATRIBUT, ATR).run(untouched);
}

namespace {

// The name box: the typed text, up to its first blank when `toFirstBlank`, else whole.
void askName(NAMEN& EINGABE, const NAMEN& TEXT, bool& NDE, bool toFirstBlank) {
  const PICKTYP& pick = quorbbib().PICKVA;
  NDE = false;
  // Seven characters, 29 blanks and the closing bar give the 37 cells of the frame. The field
  // starts at column 28, one blank after the label.
  drawInputBox(std::string("║ Name:"_cp) + std::string(29, ' ') + std::string("║"_cp), TEXT);
  const NAMEN old = EINGABE;
  const uint8_t end = LineEditor(EINGABE, 28, 13, 20, 20, pick.TEXT[3], pick.TEXT[1]).run(nullptr, !toFirstBlank);
  if (EINGABE.empty()) EINGABE = std::string(20, ' ');
  SCHLIESE(12, 14);
  if (toFirstBlank) EINGABE = cutAfterFirstBlank(EINGABE.view());
  const bool padded = TEXT == "Sensor" || TEXT == "Aktor" || TEXT == "Eingabe" || TEXT == "Ausgabe";
  if (padded && EINGABE.size() < 4) EINGABE.append("   ");
  if (end == 1) {
    // Put back last, so that neither the keys typed nor the cut and the padding above touch the
    // old value.
    EINGABE = old;
    NDE = true;
  }
}

}  // namespace

void NAM(NAMEN& EINGABE, const NAMEN& TEXT, bool& NDE) { askName(EINGABE, TEXT, NDE, true); }

void askWholeName(NAMEN& name, const NAMEN& title, bool& cancelled) { askName(name, title, cancelled, false); }

bool convertNumber(std::string_view text, int32_t& number) {
  number = 0;
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  // Either sign is stepped over, but only a minus is remembered; a $ may follow it, so -$10 gives
  // -16.
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  const bool hexadecimal = i < text.size() && text[i] == '$';
  if (hexadecimal) ++i;
  if (i >= text.size()) return false;
  int64_t value = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    int digit = -1;
    if (c >= '0' && c <= '9') digit = c - '0';
    if (hexadecimal && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    if (hexadecimal && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    if (digit < 0) return false;
    value = value * (hexadecimal ? 16 : 10) + digit;
    // Tested after each digit, so value cannot overflow however long the text is. Decimal lets
    // 2147483648 through because with a minus it is the smallest int32_t; the test below refuses
    // it without one.
    if (value > (hexadecimal ? 0xFFFFFFFFLL : 0x80000000LL)) return false;
  }
  if (hexadecimal) {
    // Hexadecimal digits give the bit pattern: $FFFFFFFF becomes -1.
    number = static_cast<int32_t>(static_cast<uint32_t>(value));
    if (negative) number = -number;
    return true;
  }
  if (negative) value = -value;
  if (value > INT32_MAX || value < INT32_MIN) return false;
  number = static_cast<int32_t>(value);
  return true;
}

void ZAHL(int32_t& NUMMER, int16_t A, uint16_t E, const NAMEN& TEXT, uint8_t& ENE) {
  ZAHLBEREICH(NUMMER, A, E, TEXT, ENE);
}

void ZAHLBEREICH(int32_t& NUMMER, int32_t A, int32_t E, const NAMEN& TEXT, uint8_t& ENE) {
  const PICKTYP& pick = quorbbib().PICKVA;
  ENE = 0;
  drawInputBox(frameRow("║"_cp, " ", 35, "║"_cp), TEXT);
  // 42 is shown behind four blanks, and the cut in LESEN would lose it at the first one;
  // `untouched` tells this case from typed text.
  const std::string shown = rightAligned(NUMMER, 6);
  NAMEN text = shown;
  bool valid = false;
  do {
    bool untouched = false;
    LESEN(text, 22, 13, 20, 20, pick.TEXT[3], pick.TEXT[1], ENE, &untouched);
    // A proposal confirmed as it stands is taken as shown.
    if (untouched && ENE == 2 && text == cutAfterFirstBlank(shown)) text = shown.substr(shown.find_first_not_of(' '));
    const auto blank = text.view().find(' ');
    if (blank != std::string_view::npos) text = text.view().substr(0, blank);
    // NUMMER is written in each round, also by a text that is then refused, so a caller has to go
    // by ENE and not by the number.
    valid = convertNumber(text.view(), NUMMER) && NUMMER >= A && NUMMER <= E;
  } while (!valid && ENE != 1);
  SCHLIESE(12, 14);
}

}  // namespace quorb
