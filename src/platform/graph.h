// The graphics library: adapter detection, start and close, and drawing into an in-memory
// framebuffer of 640 × 480 pixels in 16 colours with two pages. Text drawn at a point is kept as
// text, so that a display can show it as characters.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorb {

namespace graph {
inline constexpr int16_t DETECT = 0, VGA = 9, HERCMONO = 7;
inline constexpr int16_t VGAHI = 2;

// Result codes.
inline constexpr int16_t grOk = 0, grNoInitGraph = -1, grNotDetected = -2, grFileNotFound = -3,
                         grInvalidDriver = -4, grNoLoadMem = -5, grNoScanMem = -6, grNoFloodMem = -7,
                         grFontNotFound = -8, grNoFontMem = -9, grInvalidMode = -10, grError = -11,
                         grIOerror = -12, grInvalidFont = -13, grInvalidFontNum = -14, grInvalidDeviceNum = -15,
                         grInvalidVersion = -18;

inline constexpr int WIDTH = 640, HEIGHT = 480, PAGES = 2;
inline constexpr uint8_t MAX_COLOR = 15;

enum LineStyle : uint16_t { SolidLn = 0, DottedLn = 1, CenterLn = 2, DashedLn = 3, UserBitLn = 4 };
enum FillPattern : uint16_t { EmptyFill = 0, SolidFill = 1, CloseDotFill = 11 };
enum PutOperation : uint16_t { CopyPut = 0, XORPut = 1, OrPut = 2, AndPut = 3, NotPut = 4 };

// The name of the driver file the library loads from the driver directory.
inline constexpr const char* DRIVER_FILE = "VGA.GRF";

// A rectangle of pixels, as get image stores it.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;
};

// A text drawn at a point: its top left pixel, its colour.
struct TextAt {
  int x = 0, y = 0;
  std::string text;  // code page 437
  uint8_t color = 15;
};
}  // namespace graph

class Graphics {
 public:
  static void detectGraph(int16_t& driver, int16_t& mode);
  // Starts graphics mode. The drivers are built in; the start fails only when the display cannot
  // show graphics (or a test injects a result). The driver directory is not looked at.
  void initGraph(int16_t& driver, int16_t& mode, std::string_view driverDirectory);
  int16_t graphResult();
  static std::string graphErrorMsg(int16_t code);
  void closeGraph();
  bool active() const { return active_; }

  int getMaxX() const { return graph::WIDTH - 1; }
  int getMaxY() const { return graph::HEIGHT - 1; }
  int getMaxColor() const { return graph::MAX_COLOR; }

  void setActivePage(int page);
  void setVisualPage(int page);
  int visualPage() const { return visual_; }
  void setViewPort(int x1, int y1, int x2, int y2, bool clip);
  void clearViewPort();
  void clearDevice();
  void setColor(uint8_t color) { color_ = color & graph::MAX_COLOR; }
  uint8_t getColor() const { return color_; }
  void setBkColor(uint8_t color) { background_ = color & graph::MAX_COLOR; }
  void setLineStyle(uint16_t style, uint16_t pattern, uint16_t thickness);
  void setFillStyle(uint16_t pattern, uint8_t color);

  void putPixel(int x, int y, uint8_t color);
  uint8_t getPixel(int x, int y) const;
  void line(int x1, int y1, int x2, int y2);
  void moveTo(int x, int y);
  void lineTo(int x, int y);
  void bar(int x1, int y1, int x2, int y2);
  void circle(int x, int y, int radius);
  // Counter-clockwise from startAngle to endAngle, degrees, 0 pointing right. A start above the
  // end goes through 0: 300 to 60 is the 120 degrees around the right.
  void pieSlice(int x, int y, int startAngle, int endAngle, int radius);

  void setTextStyle(uint16_t font, uint16_t direction, uint16_t size);
  void outTextXY(int x, int y, std::string_view text);
  int textWidth(std::string_view text) const;
  int textHeight(std::string_view text) const;

  unsigned imageSize(int x1, int y1, int x2, int y2) const;
  graph::Image getImage(int x1, int y1, int x2, int y2) const;
  void putImage(int x, int y, const graph::Image& image, uint16_t operation);

  // What a display shows: the visual page's pixels and texts.
  const std::vector<uint8_t>& pagePixels(int page) const { return pages_[static_cast<std::size_t>(page)].pixels; }
  const std::vector<graph::TextAt>& pageTexts(int page) const { return pages_[static_cast<std::size_t>(page)].texts; }
  // Grows with every change, so a display knows when there is something to show.
  uint64_t version() const { return version_; }

  // The next start answers `result` (grOk or an error code) whatever the host can show, as a start
  // with missing driver or font files or too little memory would; the starts after it go by the host.
  void forceNextStartResult(int16_t result) { forcedStartResult_ = result; }
  // Whether the host can show graphics, which decides every start that is not forced.
  bool hostShowsGraphics = false;

 private:
  std::optional<int16_t> forcedStartResult_;
  struct Page {
    std::vector<uint8_t> pixels = std::vector<uint8_t>(graph::WIDTH * graph::HEIGHT, 0);
    std::vector<graph::TextAt> texts;
  };
  Page& page() { return pages_[static_cast<std::size_t>(active_page_)]; }
  void plot(int x, int y, uint8_t color);  // viewport-relative, clipped
  bool linePixel(int step);
  void removeTextsIn(int x1, int y1, int x2, int y2);
  void fillSpan(int y, int x1, int x2);

  std::array<Page, graph::PAGES> pages_;
  bool active_ = false;
  int16_t result_ = graph::grOk;
  int active_page_ = 0, visual_ = 0;
  int vx1_ = 0, vy1_ = 0, vx2_ = graph::WIDTH - 1, vy2_ = graph::HEIGHT - 1;
  bool clip_ = true;
  uint8_t color_ = graph::MAX_COLOR, background_ = 0;
  uint16_t lineStyle_ = graph::SolidLn, linePattern_ = 0xFFFF, thickness_ = 1;
  uint16_t fillPattern_ = graph::SolidFill;
  uint8_t fillColor_ = graph::MAX_COLOR;
  uint16_t textSize_ = 1;
  int cx_ = 0, cy_ = 0;
  uint64_t version_ = 0;
};

}  // namespace quorb
