// The bytes that draw cells on a terminal, sent only where they change something: the cursor goes
// the short way when its place is known, and colours and attributes stay set between updates, so a
// cell in the look of the one written before it costs only its character. Pure (the terminal's
// control strings come in), so the bytes are testable without a terminal.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace quorb {

// The terminal's control strings (terminfo, without padding); an empty one is a control it lacks.
struct TerminalControls {
  std::function<std::string(int row, int column)> moveTo;  // cup
  std::function<std::string(int colour)> foreground;       // setaf
  std::function<std::string(int colour)> background;       // setab
  std::string normal;                                      // sgr0: attributes and colours off
  std::string bold, blink, reverse;
  std::string lineDrawingOn, lineDrawingOff;  // smacs, rmacs
  std::string clear;                          // the whole terminal blank, the cursor top left
  std::string cursorLeft;                     // cub1
  std::string cursorShown, cursorHidden;      // cnorm, civis
  std::string marginOff, marginOn;            // rmam, smam
  std::string bell;
  bool autoMargin = false;        // am: a character in the last column moves the cursor on
  bool marginGlitch = false;      // xenl: ... only with the next character
  bool moveInAttributes = true;   // msgr: the cursor may move with attributes on
};

// How a cell looks: terminal colour numbers (-1: the terminal's own) and video attributes.
struct CellStyle {
  int foreground = -1;
  int background = -1;
  bool bold = false;
  bool blink = false;
  bool reverse = false;
  bool operator==(const CellStyle&) const = default;
};

// What goes out for one cell's character: its bytes in the terminal's character set, in the
// line-drawing set or not.
struct CellGlyph {
  std::string bytes = " ";
  bool lineDrawing = false;
};

class CellWriter {
 public:
  explicit CellWriter(TerminalControls controls = {});

  // The terminal's size; what the writer knew of the cursor is forgotten.
  void resize(int columns, int rows);
  // The terminal's state is unknown (other output came between): the next cell sets everything.
  void forget();
  // Blanks the whole terminal in its own colours.
  void clear();
  // The character at terminal column x, row y.
  void put(int x, int y, const CellGlyph& glyph, const CellStyle& style);
  // Text in the terminal's own colours from column x, row y (each byte one column or part of one).
  void text(int x, int y, std::string_view bytes);
  void placeCursor(int x, int y);
  void showCursor(bool shown);
  void ring();
  // Attributes, colours and line drawing off, as the terminal is left.
  void leave();

  // The bytes gathered since the last take.
  std::string take();

 private:
  struct Place {
    int x = 0;
    int y = 0;
    bool operator==(const Place&) const = default;
  };

  void moveTo(int x, int y);
  std::string motionTo(int x, int y) const;
  std::string address(int x, int y) const;
  void setStyle(const CellStyle& style);
  void setNormal();
  void setLineDrawing(bool on);
  bool turnsOff(const CellStyle& style) const;
  void advance(int x, int y);

  TerminalControls controls_;
  std::size_t shortestAddress_ = 0;  // the bytes of the top left cell's address
  int columns_ = 80;
  int rows_ = 25;
  std::string out_;
  std::optional<Place> cursor_;       // where the terminal's cursor is, if known
  std::optional<CellStyle> style_;    // the look set on the terminal, if known
  std::optional<bool> lineDrawing_ = false;  // whether the line-drawing set is on, if known
  std::optional<bool> cursorShown_;
};

}  // namespace quorb
