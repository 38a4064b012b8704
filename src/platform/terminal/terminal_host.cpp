#include "platform/terminal/terminal_host.h"

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <cwchar>
#include <optional>
#include <string_view>

#include "platform/cp437.h"
#include "platform/key_codes.h"
#include "platform/machine.h"
#include "platform/terminal/cell_look.h"
#include "platform/terminal/cell_writer.h"
#include "platform/terminal/colour_depth.h"
#include "platform/terminal/glyphs.h"
#include "platform/terminal/graphics_cells.h"
#include "platform/terminal/key_decoder.h"
#include "platform/terminal/mouse_events.h"
#include "platform/terminal/screen_shadow.h"
#include "platform/terminal/terminal_rescue.h"
#include "platform/terminal/too_small_message.h"

// Last: curses defines macros (OK, ERR, TRUE …) that the program's headers may use as names.
#define NCURSES_WIDECHAR 1
#define NCURSES_NOMACROS 1
#include <curses.h>

namespace quorb {

namespace {

using Clock = std::chrono::steady_clock;

// How long a waiting pump blocks for input. With the default blink period of 25 passes this gives
// a blink of about half a second; where only the clock changes, the wait lasts to its next second.
constexpr std::chrono::milliseconds POLL_INTERVAL{20};

// The write end of the self-pipe that wakes the input wait on a window size change ('w') or a stop
// from outside ('s').
volatile std::sig_atomic_t resizePipeWriteEnd = -1;
constexpr char WINDOW_CHANGED = 'w', STOP_ASKED = 's';

void wakeInputWait(char byte) {
  const int savedErrno = errno;
  [[maybe_unused]] const ssize_t written = write(resizePipeWriteEnd, &byte, 1);
  errno = savedErrno;
}

extern "C" void onWindowChange(int) { wakeInputWait(WINDOW_CHANGED); }
extern "C" void onStop(int) { wakeInputWait(STOP_ASKED); }

TerminalHost* activeTerminal = nullptr;

void stopActiveTerminal() {
  if (activeTerminal != nullptr) activeTerminal->stop();
}

bool localeIsUtf8() {
  const char* codeset = nl_langinfo(CODESET);
  return codeset != nullptr && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
}

// Whether the locale's character set has the character (for a single-byte locale such as Latin-1).
bool localeCanShow(wchar_t c) {
  std::mbstate_t state{};
  char bytes[MB_LEN_MAX];
  return std::wcrtomb(bytes, c, &state) != static_cast<std::size_t>(-1);
}

chtype lineDrawingCharacter(LineGlyph glyph) {
  switch (glyph) {
    case LineGlyph::None: return 0;
    case LineGlyph::HLine: return ACS_HLINE;
    case LineGlyph::VLine: return ACS_VLINE;
    case LineGlyph::ULCorner: return ACS_ULCORNER;
    case LineGlyph::URCorner: return ACS_URCORNER;
    case LineGlyph::LLCorner: return ACS_LLCORNER;
    case LineGlyph::LRCorner: return ACS_LRCORNER;
    case LineGlyph::LTee: return ACS_LTEE;
    case LineGlyph::RTee: return ACS_RTEE;
    case LineGlyph::TTee: return ACS_TTEE;
    case LineGlyph::BTee: return ACS_BTEE;
    case LineGlyph::Plus: return ACS_PLUS;
    case LineGlyph::CkBoard: return ACS_CKBOARD;
    case LineGlyph::Block: return ACS_BLOCK;
    case LineGlyph::Diamond: return ACS_DIAMOND;
    case LineGlyph::Bullet: return ACS_BULLET;
    case LineGlyph::Degree: return ACS_DEGREE;
    case LineGlyph::PlusMinus: return ACS_PLMINUS;
    case LineGlyph::LessEqual: return ACS_LEQUAL;
    case LineGlyph::GreaterEqual: return ACS_GEQUAL;
    case LineGlyph::Pi: return ACS_PI;
    case LineGlyph::Sterling: return ACS_STERLING;
    case LineGlyph::UArrow: return ACS_UARROW;
    case LineGlyph::DArrow: return ACS_DARROW;
    case LineGlyph::LArrow: return ACS_LARROW;
    case LineGlyph::RArrow: return ACS_RARROW;
  }
  return 0;
}

// How one code page 437 byte goes out: a Unicode character, or a narrow character (line drawing
// or ASCII).
struct ShownGlyph {
  std::optional<wchar_t> wide;
  chtype narrow = ' ';
};

ShownGlyph shownGlyph(uint8_t byte, bool utf8) {
  if (isBlankGlyph(byte)) return {L' ', ' '};
  const auto unicode = static_cast<wchar_t>(CP437_UNICODE[byte]);
  if (utf8 && wcwidth(unicode) == 1) return {unicode, ' '};
  const NarrowGlyph narrow = narrowGlyph(byte);
  if (narrow.line != LineGlyph::None) return {std::nullopt, lineDrawingCharacter(narrow.line)};
  if (byte >= 0x80 && localeCanShow(unicode) && wcwidth(unicode) == 1) return {unicode, ' '};
  return {std::nullopt, static_cast<chtype>(static_cast<unsigned char>(narrow.ascii))};
}

// How a cell of graphics dots goes out: braille where the locale shows it, else an ASCII shape.
ShownGlyph shownDots(uint8_t dots, bool braille) {
  if (dots == 0) return {L' ', ' '};
  if (braille) return {static_cast<wchar_t>(brailleGlyph(dots)), ' '};
  return {std::nullopt, static_cast<chtype>(static_cast<unsigned char>(asciiDotsGlyph(dots)))};
}

bool localeShowsBraille(bool utf8) { return utf8 && wcwidth(static_cast<wchar_t>(brailleGlyph(0xFF))) == 1; }

// The bytes of a glyph in the locale's character set, or of a line-drawing character.
CellGlyph cellGlyph(const ShownGlyph& glyph) {
  if (!glyph.wide)
    return {std::string(1, static_cast<char>(glyph.narrow & A_CHARTEXT)), (glyph.narrow & A_ALTCHARSET) != 0};
  std::mbstate_t state{};
  char bytes[MB_LEN_MAX];
  const std::size_t length = std::wcrtomb(bytes, *glyph.wide, &state);
  if (length == static_cast<std::size_t>(-1)) return {};
  return {std::string(bytes, length), false};
}

std::string capability(const char* name) {
  const char* value = tigetstr(name);
  if (value == nullptr || value == reinterpret_cast<const char*>(-1)) return {};
  return value;
}

// Colours need the terminal's ANSI colour controls.
ColourDepth detectColourDepth() {
  if (!has_colors() || start_color() == ERR || capability("setaf").empty() || capability("setab").empty())
    return ColourDepth::Monochrome;
  return colourDepth(COLORS, COLOR_PAIRS);
}

// How a look goes out: the colour numbers (none without colours) and the video attributes.
CellStyle cellStyle(const CellLook& look, ColourDepth depth) {
  const bool coloured = depth != ColourDepth::Monochrome;
  return {coloured ? look.foreground : -1, coloured ? look.background : -1, look.bold, look.blink, look.reverse};
}

// Whether the terminal reports the mouse: its description names a mouse key, or it is of the
// xterm kind (xterm, tmux, screen, rxvt all take the SGR form); never the Linux console.
bool reportsMouse(const char* term) {
  const std::string_view name = term == nullptr ? "" : term;
  if (terminalFamily(name) == TerminalFamily::Linux) return false;
  if (!capability("kmous").empty()) return true;
  for (const std::string_view kind : {"xterm", "tmux", "screen", "rxvt"})
    if (name.find(kind) != std::string_view::npos) return true;
  return false;
}

// A capability without its padding marks ($<5>), for writing it out directly.
std::string unpadded(std::string text) {
  for (std::size_t start; (start = text.find("$<")) != std::string::npos;) {
    const std::size_t end = text.find('>', start);
    text.erase(start, end == std::string::npos ? std::string::npos : end - start + 1);
  }
  return text;
}

std::string control(const char* name) { return unpadded(capability(name)); }

// A parameterised control with its arguments filled in.
std::function<std::string(int)> control1(const char* name) {
  const std::string pattern = capability(name);
  if (pattern.empty()) return {};
  return [pattern](int value) { return unpadded(tiparm(pattern.c_str(), value)); };
}

bool flag(const char* name) { return tigetflag(name) > 0; }

TerminalControls terminalControls() {
  TerminalControls controls;
  const std::string address = capability("cup");
  controls.moveTo = [address](int row, int column) { return unpadded(tiparm(address.c_str(), row, column)); };
  controls.foreground = control1("setaf");
  controls.background = control1("setab");
  controls.normal = control("sgr0");
  controls.bold = control("bold");
  controls.blink = control("blink");
  controls.reverse = control("rev");
  controls.lineDrawingOn = control("smacs");
  controls.lineDrawingOff = control("rmacs");
  controls.clear = control("clear");
  controls.cursorLeft = control("cub1");
  controls.cursorShown = control("cnorm");
  controls.cursorHidden = control("civis");
  controls.marginOff = control("rmam");
  controls.marginOn = control("smam");
  controls.bell = control("bel").empty() ? control("flash") : control("bel");
  controls.autoMargin = flag("am");
  controls.marginGlitch = flag("xenl");
  controls.moveInAttributes = flag("msgr");
  return controls;
}

// Function keys 1–60 of terminfo: 1–12 plain, then Shift, Ctrl, Ctrl+Shift and Alt, 12 each.
void learnFunctionKeys(KeyDecoder& decoder) {
  constexpr std::array<uint8_t, 5> GROUP_MODIFIERS = {
      0, modifier::SHIFT, modifier::CTRL, modifier::CTRL | modifier::SHIFT, modifier::ALT};
  for (int number = 1; number <= 60; ++number) {
    const auto group = static_cast<std::size_t>((number - 1) / 12);
    const auto key = static_cast<NamedKey>((number - 1) % 12);
    decoder.learn(capability(("kf" + std::to_string(number)).c_str()), {key, GROUP_MODIFIERS[group]});
  }
}

void learnCursorKeys(KeyDecoder& decoder) {
  struct Named {
    const char* capability;
    NamedKey key;
  };
  constexpr std::array<Named, 11> KEYS = {{{"khome", NamedKey::Home}, {"kend", NamedKey::End},
                                           {"kcuu1", NamedKey::Up}, {"kcud1", NamedKey::Down},
                                           {"kcub1", NamedKey::Left}, {"kcuf1", NamedKey::Right},
                                           {"kpp", NamedKey::PgUp}, {"knp", NamedKey::PgDn},
                                           {"kich1", NamedKey::Ins}, {"kdch1", NamedKey::Del},
                                           {"kcbt", NamedKey::BackTab}}};
  for (const Named& named : KEYS) decoder.learn(capability(named.capability), {named.key});
}

std::function<char32_t(uint8_t)> localeByteDecoder(bool utf8) {
  if (utf8) return {};
  return [](uint8_t byte) {
    const wint_t c = std::btowc(byte);
    return c == WEOF ? U'\uFFFD' : static_cast<char32_t>(c);
  };
}

// Why the program cannot take over a terminal here, if it cannot.
std::optional<std::string> startProblem(const char* term) {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) return "Eingabe und Ausgabe müssen ein Terminal sein.";
  if (term == nullptr || *term == '\0') return "Der Terminaltyp ist unbekannt (TERM ist nicht gesetzt).";
  return std::nullopt;
}

// The terminal description: where COLORTERM says the terminal takes 24-bit colour, the direct-colour
// entry of its family (if there is one), else TERM's own.
SCREEN* newScreen(const char* term) {
  if (announcesDirectColour(std::getenv("COLORTERM")))
    if (const auto direct = directColourEntry(term))
      if (SCREEN* screen = newterm(direct->c_str(), stdout, stdin)) return screen;
  return newterm(term, stdout, stdin);
}

// newterm on standard input and output, sized by the terminal itself (not by LINES/COLUMNS, which
// would go stale on a resize). Handlers installed before stay (curses only takes signals still at
// their default); hang-up, terminate and interrupt belong to the run time, so they are put back in
// any case.
SCREEN* openScreen(const char* term) {
  use_tioctl(TRUE);
  constexpr std::array<int, 3> RUN_TIME_SIGNALS = {SIGHUP, SIGTERM, SIGINT};
  std::array<struct sigaction, RUN_TIME_SIGNALS.size()> actions{};
  for (std::size_t i = 0; i < RUN_TIME_SIGNALS.size(); ++i) sigaction(RUN_TIME_SIGNALS[i], nullptr, &actions[i]);
  SCREEN* screen = newScreen(term);
  for (std::size_t i = 0; i < RUN_TIME_SIGNALS.size(); ++i) sigaction(RUN_TIME_SIGNALS[i], &actions[i], nullptr);
  return screen;
}


void waitUntilWritable(int fd) {
  pollfd watched{fd, POLLOUT, 0};
  poll(&watched, 1, -1);
}

struct CursorState {
  bool visible = false;
  int column = 0;
  int row = 0;
  bool operator==(const CursorState&) const = default;
};

}  // namespace

struct TerminalHost::State {
  SCREEN* screen = nullptr;
  int inputFd = STDIN_FILENO;
  int outputFd = STDOUT_FILENO;
  std::array<int, 2> resizePipe{-1, -1};
  struct sigaction previousWindowChange {};
  struct sigaction previousStop {};
  bool stopAsked = false;

  bool utf8 = false;
  ColourDepth depth = ColourDepth::Monochrome;
  std::array<CellGlyph, 256> glyphs{};
  std::array<CellGlyph, 256> dotGlyphs{};
  std::array<CellStyle, 256> styles{};
  CellWriter writer;
  KeyDecoder decoder;
  MouseTranslator mouse;
  bool mouseOn = false;
  Clock::time_point lastInput{};
  bool inputClosed = false;

  ScreenShadow shadow;
  CellShadow<GraphicsCell> graphicsShadow;
  bool repaintNeeded = true;
  bool graphicsShown = false;
  uint64_t shownVersion = 0;
  uint64_t shownGraphicsVersion = 0;
  CursorState shownCursor{};
  bool tooSmall = false;
  int originColumn = 0;
  int originRow = 0;

  void configure(const char* term);
  bool openPipe();
  void closePipe();
  bool takeResizeSignal();
  void stopUntilContinued();
  void layOut();
  void applyResize();
  void forgetShown();
  void showTooSmall();
  void showDisplay(Machine& machine);
  void showScreen(Machine& machine);
  void showGraphics(const Graphics& graphics);
  void putCell(int column, int row, uint8_t character, uint8_t attribute);
  void putGraphicsCell(int column, int row, const GraphicsCell& cell);
  void placeCursor(const CursorState& cursor);
  void setTerminalCursor(bool on);
  void send();
  void send(std::string_view bytes);
  void readInput(Machine& machine, bool wait, std::chrono::milliseconds most = POLL_INTERVAL);
  std::chrono::milliseconds inputWait(bool wait, std::chrono::milliseconds most) const;
  void pushKeys(Machine& machine, const std::vector<BiosKey>& keys);
  void switchMouse(bool on);
  void endOfInput();
};

bool TerminalHost::State::openPipe() {
  if (pipe(resizePipe.data()) != 0) return false;
  for (const int fd : resizePipe) {
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    fcntl(fd, F_SETFD, FD_CLOEXEC);
  }
  resizePipeWriteEnd = resizePipe[1];
  struct sigaction action {};
  action.sa_handler = onWindowChange;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGWINCH, &action, &previousWindowChange);
  // Before curses starts, which then leaves the stop to this handler; a stop ignored stays ignored.
  sigaction(SIGTSTP, nullptr, &previousStop);
  if (previousStop.sa_handler != SIG_IGN) {
    action.sa_handler = onStop;
    sigaction(SIGTSTP, &action, nullptr);
  }
  return true;
}

void TerminalHost::State::closePipe() {
  if (resizePipe[0] < 0) return;
  sigaction(SIGWINCH, &previousWindowChange, nullptr);
  sigaction(SIGTSTP, &previousStop, nullptr);
  resizePipeWriteEnd = -1;
  for (int& fd : resizePipe) {
    close(fd);
    fd = -1;
  }
}

// Whether the window changed or a stop came since the last look; a stop has been carried out (the
// size may have changed meanwhile, and the terminal shows what the shell left).
bool TerminalHost::State::takeResizeSignal() {
  bool resized = false;
  char bytes[64];
  for (ssize_t got; (got = read(resizePipe[0], bytes, sizeof bytes)) > 0;) {
    resized = true;
    if (std::find(bytes, bytes + got, STOP_ASKED) != bytes + got) stopAsked = true;
  }
  if (stopAsked) stopUntilContinued();
  return resized;
}

// A stop from outside (kill -TSTP): the terminal is given back as at the end, the program stops,
// and once continued (fg) it takes the terminal again; the caller then draws every cell anew.
void TerminalHost::State::stopUntilContinued() {
  stopAsked = false;
  const bool mouse = mouseOn;
  switchMouse(false);
  writer.leave();
  setTerminalCursor(true);
  send();
  endwin();
  struct sigaction ours {};
  sigaction(SIGTSTP, &previousStop, &ours);
  raise(SIGTSTP);  // here the program stands until it is continued
  sigaction(SIGTSTP, &ours, nullptr);
  reset_prog_mode();
  wrefresh(stdscr);  // curses takes the terminal again (its alternate screen)
  writer.forget();
  setTerminalCursor(false);
  switchMouse(mouse);
}

// The 80 × 25 screen sits in the middle of a larger terminal.
void TerminalHost::State::layOut() {
  tooSmall = COLS < SCREEN_COLUMNS || LINES < SCREEN_ROWS;
  originColumn = std::max(0, (COLS - SCREEN_COLUMNS) / 2);
  originRow = std::max(0, (LINES - SCREEN_ROWS) / 2);
  forgetShown();
  writer.resize(COLS, LINES);
  writer.clear();
  if (tooSmall) showTooSmall();
  send();
}

void TerminalHost::State::applyResize() {
  winsize size{};
  if (ioctl(outputFd, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0)
    resizeterm(size.ws_row, size.ws_col);
  layOut();
}

// The next update draws every cell again.
void TerminalHost::State::forgetShown() {
  repaintNeeded = true;
  shadow.invalidate();
  graphicsShadow.invalidate();
}

void TerminalHost::State::showTooSmall() {
  setTerminalCursor(false);
  const std::vector<std::string> lines = tooSmallMessage(COLS, LINES, utf8);
  const int shown = std::min(static_cast<int>(lines.size()), LINES);
  const int top = (LINES - shown) / 2;
  for (int i = 0; i < shown; ++i) {
    const std::string& line = lines[static_cast<std::size_t>(i)];
    const auto width = static_cast<int>(std::mbstowcs(nullptr, line.c_str(), 0));
    writer.text(std::max(0, (COLS - width) / 2), top + i, line);
  }
}

// While graphics mode is on, its visual page takes the place of the text screen; a change of mode
// draws the other one whole.
void TerminalHost::State::showDisplay(Machine& machine) {
  if (machine.graphics.active() != graphicsShown) {
    graphicsShown = machine.graphics.active();
    forgetShown();
    writer.clear();  // graphics mode may have covered the border around the text screen
  }
  if (graphicsShown)
    showGraphics(machine.graphics);
  else
    showScreen(machine);
}

void TerminalHost::State::showScreen(Machine& machine) {
  const CursorState cursor{machine.video.cursorVisible(), machine.video.cursorColumn(), machine.video.cursorRow()};
  if (tooSmall) return;
  if (!repaintNeeded && shownVersion == machine.screen.version() && shownCursor == cursor) return;
  shadow.update(machine.screen.bytes(), [this](int column, int row, uint8_t character, uint8_t attribute) {
    putCell(column, row, character, attribute);
  });
  placeCursor(cursor);
  send();
  shownVersion = machine.screen.version();
  shownCursor = cursor;
  repaintNeeded = false;
}

// The frame is made only when the library has changed something since the last one.
void TerminalHost::State::showGraphics(const Graphics& graphics) {
  if (tooSmall) return;
  if (!repaintNeeded && shownGraphicsVersion == graphics.version()) return;
  const int page = graphics.visualPage();
  // Graphics mode takes the whole terminal.
  const CellGrid grid{COLS, LINES};
  graphicsShadow.update(graphicsFrame(graphics.pagePixels(page), graphics.pageTexts(page), grid),
                        [this](int column, int row, const GraphicsCell& cell) { putGraphicsCell(column, row, cell); },
                        grid.columns);
  placeCursor(CursorState{});
  send();
  shownGraphicsVersion = graphics.version();
  repaintNeeded = false;
}

void TerminalHost::State::putCell(int column, int row, uint8_t character, uint8_t attribute) {
  writer.put(originColumn + column, originRow + row, glyphs[character], styles[attribute]);
}

// A cell's colour on black is the attribute byte of that colour.
void TerminalHost::State::putGraphicsCell(int column, int row, const GraphicsCell& cell) {
  writer.put(column, row, cell.character != 0 ? glyphs[cell.character] : dotGlyphs[cell.dots], styles[cell.color]);
}

void TerminalHost::State::placeCursor(const CursorState& cursor) {
  const bool onScreen = cursor.column >= 0 && cursor.column < SCREEN_COLUMNS && cursor.row >= 0 &&
                        cursor.row < SCREEN_ROWS;
  const bool shown = cursor.visible && onScreen;
  if (shown) writer.placeCursor(originColumn + cursor.column, originRow + cursor.row);
  setTerminalCursor(shown);
}

void TerminalHost::State::setTerminalCursor(bool on) {
  writer.showCursor(on);
}

// What the writer gathered goes out in one piece.
void TerminalHost::State::send() { send(writer.take()); }

void TerminalHost::State::send(std::string_view bytes) {
  for (std::size_t sent = 0; sent < bytes.size();) {
    const ssize_t written = write(outputFd, bytes.data() + sent, bytes.size() - sent);
    if (written > 0)
      sent += static_cast<std::size_t>(written);
    else if (written < 0 && errno == EAGAIN)
      waitUntilWritable(outputFd);
    else if (written == 0 || errno != EINTR)
      return;  // the terminal is gone
  }
}

std::chrono::milliseconds TerminalHost::State::inputWait(bool wait, std::chrono::milliseconds most) const {
  if (!wait) return std::chrono::milliseconds{0};
  if (!decoder.pending()) return most;
  const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - lastInput);
  return std::clamp(ESCAPE_DELAY - waited, std::chrono::milliseconds{0}, POLL_INTERVAL);
}

// Waits (if asked) for terminal input or a size change, then decodes what came. After the
// terminal has gone, it only waits, so a program that keeps polling does not spin.
void TerminalHost::State::readInput(Machine& machine, bool wait, std::chrono::milliseconds most) {
  std::array<pollfd, 2> watched{{{resizePipe[0], POLLIN, 0}, {inputFd, POLLIN, 0}}};
  const nfds_t count = inputClosed ? 1 : 2;
  const int ready = poll(watched.data(), count, static_cast<int>(inputWait(wait, most).count()));
  if (ready > 0 && (watched[0].revents & POLLIN) && takeResizeSignal()) {
    applyResize();
    showDisplay(machine);
  }
  if (ready > 0 && count == 2 && watched[1].revents != 0) {
    char bytes[4096];
    const ssize_t got = read(inputFd, bytes, sizeof bytes);
    if (got > 0) {
      lastInput = Clock::now();
      pushKeys(machine, decoder.feed(std::string_view(bytes, static_cast<std::size_t>(got))));
      return;
    }
    if (got == 0 || (errno != EINTR && errno != EAGAIN)) endOfInput();
  }
  if (decoder.pending() && Clock::now() - lastInput >= ESCAPE_DELAY) pushKeys(machine, decoder.timeOut());
}

// A mouse report becomes the driver's event and its key, or nothing.
void TerminalHost::State::pushKeys(Machine& machine, const std::vector<BiosKey>& keys) {
  for (const BiosKey& pressed : keys) {
    if (pressed.extended && pressed.code == key::MOUSE) {
      const std::optional<MouseReport> report = decoder.takeMouseReport();
      const MousePlacement where{graphicsShown, CellGrid{COLS, LINES}, originColumn, originRow};
      const auto ms = static_cast<uint64_t>(
          std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count());
      const std::optional<MouseEvent> event = report ? mouse.translate(*report, ms, where) : std::nullopt;
      if (!event || tooSmall) continue;
      machine.mouse.report(*event);
    }
    if (pressed.extended)
      machine.keyboard.pushExtended(pressed.code);
    else
      machine.keyboard.pushCode(pressed.code);
  }
}

// The mouse modes go on where the terminal reports the mouse; they go off again at the end.
void TerminalHost::State::switchMouse(bool on) {
  if (on == mouseOn) return;
  send(on ? MOUSE_ON : MOUSE_OFF);
  mouseOn = on;
}

// The terminal was closed: the program ends as on a hang-up, through its normal path.
void TerminalHost::State::endOfInput() {
  inputClosed = true;
  RunTime::noteSignal(SIGHUP);
}

TerminalHost::TerminalHost() = default;

TerminalHost::~TerminalHost() { stop(); }

bool TerminalHost::start(std::string& error) {
  if (state_ && state_->screen != nullptr) return true;
  const char* term = std::getenv("TERM");
  if (const auto problem = startProblem(term)) {
    error = *problem;
    return false;
  }
  termios original{};
  tcgetattr(STDIN_FILENO, &original);
  auto state = std::make_unique<State>();
  if (!state->openPipe()) {
    error = "Das Terminal kann nicht eingerichtet werden (" + std::string(std::strerror(errno)) + ").";
    return false;
  }
  state->screen = openScreen(term);
  if (state->screen == nullptr) {
    state->closePipe();
    error = "Der Terminaltyp „" + std::string(term) + "“ ist unbekannt.";
    return false;
  }
  state_ = std::move(state);
  if (capability("cup").empty()) {
    stop();
    error = "Das Terminal „" + std::string(term) + "“ kann den Cursor nicht frei setzen.";
    return false;
  }
  state_->configure(term);
  activeTerminal = this;
  terminal_rescue::arm(stopActiveTerminal, state_->outputFd, original,
                       MOUSE_OFF + unpadded(capability("rmcup") + capability("rmacs") + capability("sgr0") + capability("cnorm")));
  return true;
}

// Raw bytes in (read by the decoder, not by curses), nothing echoed; curses sets the terminal up and
// knows its controls, the cell writer draws.
void TerminalHost::State::configure(const char* term) {
  raw();
  noecho();
  nonl();
  keypad(stdscr, FALSE);
  intrflush(stdscr, FALSE);
  termios modes{};
  if (tcgetattr(inputFd, &modes) == 0) {  // all eight bits of every input byte
    modes.c_iflag &= ~static_cast<tcflag_t>(ISTRIP);
    tcsetattr(inputFd, TCSANOW, &modes);
    def_prog_mode();
  }
  curs_set(0);
  depth = detectColourDepth();
  wrefresh(stdscr);  // what curses has to say goes out before the writer's first bytes
  utf8 = localeIsUtf8();
  const bool braille = localeShowsBraille(utf8);
  for (int byte = 0; byte < 256; ++byte) {
    glyphs[byte] = cellGlyph(shownGlyph(static_cast<uint8_t>(byte), utf8));
    dotGlyphs[byte] = cellGlyph(shownDots(static_cast<uint8_t>(byte), braille));
    styles[byte] = cellStyle(cellLook(static_cast<uint8_t>(byte), depth), depth);
  }
  writer = CellWriter(terminalControls());
  setTerminalCursor(false);
  decoder = KeyDecoder(terminalFamily(term), localeByteDecoder(utf8));
  learnFunctionKeys(decoder);
  learnCursorKeys(decoder);
  layOut();
  switchMouse(reportsMouse(term));
}

void TerminalHost::stop() {
  if (!state_ || state_->screen == nullptr) return;
  if (activeTerminal == this) activeTerminal = nullptr;
  terminal_rescue::disarm();
  state_->switchMouse(false);
  state_->writer.leave();
  state_->send();
  mvcur(-1, -1, LINES - 1, 0);  // where curses takes its leave from, as it would have left it
  curs_set(1);
  endwin();
  delscreen(state_->screen);
  state_->closePipe();
  state_.reset();
}

void TerminalHost::pump(Machine& machine, bool wait) {
  if (!state_ || state_->screen == nullptr) return;
  State& s = *state_;
  if (s.takeResizeSignal()) s.applyResize();
  s.showDisplay(machine);
  s.readInput(machine, wait);
}

// Idle: one wake-up a second, for the clock.
void TerminalHost::pumpUntilNextSecond(Machine& machine) {
  if (!state_ || state_->screen == nullptr) return;
  State& s = *state_;
  if (s.takeResizeSignal()) s.applyResize();
  s.showDisplay(machine);
  const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
  const auto intoSecond = std::chrono::duration_cast<std::chrono::milliseconds>(sinceEpoch) % 1000;
  s.readInput(machine, true, std::chrono::milliseconds{1000} - intoSecond + std::chrono::milliseconds{1});
}

DateTime TerminalHost::now() {
  const std::time_t seconds = std::time(nullptr);
  std::tm local{};
  localtime_r(&seconds, &local);
  return DateTime{.year = static_cast<uint16_t>(local.tm_year + 1900),
                  .month = static_cast<uint8_t>(local.tm_mon + 1),
                  .day = static_cast<uint8_t>(local.tm_mday),
                  .weekday = static_cast<uint8_t>(local.tm_wday),
                  .hour = static_cast<uint8_t>(local.tm_hour),
                  .minute = static_cast<uint8_t>(local.tm_min),
                  .second = static_cast<uint8_t>(local.tm_sec)};
}

// Braille where the locale has it, ASCII shapes elsewhere: whenever the terminal is taken over.
bool TerminalHost::showsGraphics() const { return state_ && state_->screen != nullptr; }

void TerminalHost::bell() {
  if (!state_ || state_->screen == nullptr) return;
  state_->writer.ring();
  state_->send();
}

}  // namespace quorb
