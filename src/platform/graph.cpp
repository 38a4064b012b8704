/*
 * Most drawing ends in plot, which shifts viewport coordinates to screen coordinates, clips them
 * and raises version_ when a pixel really changes. Texts never reach the pixels: they are listed
 * per page with screen coordinates, and bar, clearViewPort and a new text drop the listed ones
 * they touch. A successful initGraph resets both pages and the whole drawing state, and its
 * outcome is fetched through graphResult. The drawing calls do not test active_, so they work on
 * the active page whether or not graphics mode is on.
 */
#include "platform/graph.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace quorb {

using namespace graph;

void Graphics::detectGraph(int16_t& driver, int16_t& mode) {
  driver = VGA;
  mode = VGAHI;
}

// Driver and mode are replaced only when the driver is DETECT; other values pass unchecked. A
// failed start returns before the pages and drawing state are touched.
void Graphics::initGraph(int16_t& driver, int16_t& mode, std::string_view) {
  if (driver == DETECT) detectGraph(driver, mode);
  if (forcedStartResult_) {
    result_ = *forcedStartResult_;
    // A forced result is used up by one start.
    forcedStartResult_.reset();
  } else {
    result_ = hostShowsGraphics ? grOk : grNotDetected;
  }
  if (result_ != grOk) return;
  active_ = true;
  for (Page& p : pages_) {
    std::fill(p.pixels.begin(), p.pixels.end(), 0);
    p.texts.clear();
  }
  active_page_ = visual_ = 0;
  vx1_ = vy1_ = 0;
  vx2_ = WIDTH - 1;
  vy2_ = HEIGHT - 1;
  clip_ = true;
  color_ = MAX_COLOR;
  background_ = 0;
  lineStyle_ = SolidLn;
  linePattern_ = 0xFFFF;
  thickness_ = 1;
  fillPattern_ = SolidFill;
  fillColor_ = MAX_COLOR;
  textSize_ = 1;
  cx_ = cy_ = 0;
  ++version_;
}

// Reading the result resets it, so a second call gives grOk; a caller that needs the code twice
// must keep it.
int16_t Graphics::graphResult() {
  const int16_t r = result_;
  result_ = grOk;
  return r;
}

std::string Graphics::graphErrorMsg(int16_t code) {
  switch (code) {
    case grOk: return "No error";
    case grNoInitGraph: return "Graphics not initialized";
    case grNotDetected: return "Graphics hardware not detected";
    case grFileNotFound: return std::string("Device driver file not found (") + DRIVER_FILE + ")";
    case grInvalidDriver: return std::string("Invalid device driver file (") + DRIVER_FILE + ")";
    case grNoLoadMem: return "Not enough memory to load driver";
    case grNoScanMem: return "Out of memory in scan fill";
    case grNoFloodMem: return "Out of memory in flood fill";
    case grFontNotFound: return "Font file not found";
    case grNoFontMem: return "Not enough memory to load font";
    case grInvalidMode: return "Invalid graphics mode for selected driver";
    case grError: return "Graphics error";
    case grIOerror: return "Graphics I/O error";
    case grInvalidFont: return "Invalid font file";
    case grInvalidFontNum: return "Invalid font number";
    case grInvalidDeviceNum: return "Invalid device number";
    case grInvalidVersion: return "Invalid version number";
    default: return "Graphics error (" + std::to_string(code) + ")";
  }
}

// The pages keep their contents after closing; the next successful initGraph wipes them.
void Graphics::closeGraph() {
  if (!active_) return;
  active_ = false;
  ++version_;
}

// No version change here, because the choice of drawing page alters nothing on display, unlike
// setVisualPage.
void Graphics::setActivePage(int page) { active_page_ = std::clamp(page, 0, PAGES - 1); }

void Graphics::setVisualPage(int page) {
  visual_ = std::clamp(page, 0, PAGES - 1);
  ++version_;
}

void Graphics::setViewPort(int x1, int y1, int x2, int y2, bool clip) {
  vx1_ = std::clamp(x1, 0, WIDTH - 1);
  vy1_ = std::clamp(y1, 0, HEIGHT - 1);
  // The second corner is held at or beyond the first, so the viewport has at least one pixel:
  // (100, 50, 20, 700) becomes 100..100 by 50..479.
  vx2_ = std::clamp(x2, vx1_, WIDTH - 1);
  vy2_ = std::clamp(y2, vy1_, HEIGHT - 1);
  clip_ = clip;
  cx_ = cy_ = 0;
}

void Graphics::clearViewPort() {
  Page& p = page();
  // The rows are filled directly, without plot, so version_ has to be raised by hand below.
  for (int y = vy1_; y <= vy2_; ++y)
    std::fill_n(p.pixels.begin() + y * WIDTH + vx1_, vx2_ - vx1_ + 1, background_);
  removeTextsIn(vx1_, vy1_, vx2_, vy2_);
  cx_ = cy_ = 0;
  ++version_;
}

void Graphics::clearDevice() {
  // The viewport must be widened first, since clearViewPort clears nothing outside it; it stays
  // full-screen afterwards.
  setViewPort(0, 0, WIDTH - 1, HEIGHT - 1, true);
  clearViewPort();
}

// The caller's pattern counts only for UserBitLn, and a thickness other than 3 becomes 1.
void Graphics::setLineStyle(uint16_t style, uint16_t pattern, uint16_t thickness) {
  lineStyle_ = style;
  switch (style) {
    case DottedLn: linePattern_ = 0xCCCC; break;
    case CenterLn: linePattern_ = 0xFC78; break;
    case DashedLn: linePattern_ = 0xF8F8; break;
    case UserBitLn: linePattern_ = pattern; break;
    default: linePattern_ = 0xFFFF;
  }
  thickness_ = thickness == 3 ? 3 : 1;
}

void Graphics::setFillStyle(uint16_t pattern, uint8_t color) {
  fillPattern_ = pattern;
  fillColor_ = color & MAX_COLOR;
}

void Graphics::plot(int x, int y, uint8_t color) {
  const int ax = x + vx1_, ay = y + vy1_;
  // This test holds even with clipping off, because it keeps the index inside the pixel buffer.
  // With the viewport starting at 100, x = -5 is screen column 95: drawn when clip_ is off,
  // dropped by the next test when it is on.
  if (ax < 0 || ay < 0 || ax >= WIDTH || ay >= HEIGHT) return;
  if (clip_ && (ax > vx2_ || ay > vy2_ || x < 0 || y < 0)) return;
  uint8_t& pixel = page().pixels[static_cast<std::size_t>(ay * WIDTH + ax)];
  if (pixel != color) {
    pixel = color;
    ++version_;
  }
}

void Graphics::putPixel(int x, int y, uint8_t color) { plot(x, y, color & MAX_COLOR); }

// Takes viewport coordinates like plot but ignores clipping; a point off the screen reads as 0.
uint8_t Graphics::getPixel(int x, int y) const {
  const int ax = x + vx1_, ay = y + vy1_;
  if (ax < 0 || ay < 0 || ax >= WIDTH || ay >= HEIGHT) return 0;
  return pages_[static_cast<std::size_t>(active_page_)].pixels[static_cast<std::size_t>(ay * WIDTH + ax)];
}

// Step 0 tests the highest bit and the pattern repeats after 16 steps, so 0xF8F8 gives five pixels
// on and three off.
bool Graphics::linePixel(int step) { return (linePattern_ >> (15 - step % 16)) & 1; }

void Graphics::line(int x1, int y1, int x2, int y2) {
  // Bresenham, with the line pattern; a thick line is three pixels across.
  const int dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1);
  const int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
  // The two extra pixels of a thick line lie beside it: left and right of a steep line, above and
  // below a flat one.
  const bool steep = -dy > dx;
  int error = dx + dy;
  for (int step = 0;; ++step) {
    if (linePixel(step)) {
      plot(x1, y1, color_);
      if (thickness_ == 3) {
        plot(x1 + (steep ? 1 : 0), y1 + (steep ? 0 : 1), color_);
        plot(x1 - (steep ? 1 : 0), y1 - (steep ? 0 : 1), color_);
      }
    }
    // Testing after plotting draws the end point too, and makes a line of zero length one pixel.
    if (x1 == x2 && y1 == y2) break;
    // Both tests need the error as it was before either update. From (0,0) to (4,2) the error
    // starts at 2 and the pixels are (0,0), (1,1), (2,1), (3,2), (4,2).
    const int e2 = 2 * error;
    if (e2 >= dy) {
      error += dy;
      x1 += sx;
    }
    if (e2 <= dx) {
      error += dx;
      y1 += sy;
    }
  }
}

void Graphics::moveTo(int x, int y) {
  cx_ = x;
  cy_ = y;
}

void Graphics::lineTo(int x, int y) {
  line(cx_, cy_, x, y);
  moveTo(x, y);
}

void Graphics::fillSpan(int y, int x1, int x2) {
  for (int x = std::min(x1, x2); x <= std::max(x1, x2); ++x) {
    bool set = true;
    if (fillPattern_ == EmptyFill) set = false;
    // Dots sit on multiples of 3 in viewport coordinates, so neighbouring bars share one grid; the
    // pixels between them are painted in the background colour.
    if (fillPattern_ == CloseDotFill) set = (x % 3 == 0) && (y % 3 == 0);
    plot(x, y, set ? fillColor_ : background_);
  }
}

void Graphics::bar(int x1, int y1, int x2, int y2) {
  for (int y = std::min(y1, y2); y <= std::max(y1, y2); ++y) fillSpan(y, x1, x2);
  // Texts are stored in screen coordinates, hence the added viewport origin.
  removeTextsIn(std::min(x1, x2) + vx1_, std::min(y1, y2) + vy1_, std::max(x1, x2) + vx1_, std::max(y1, y2) + vy1_);
}

void Graphics::circle(int x, int y, int radius) {
  // Midpoint circle, always solid.
  int dx = radius, dy = 0, error = 1 - radius;
  // One eighth of the circle is walked and mirrored eight ways. Radius 3 visits (3,0), (3,1) and
  // (2,2); a negative radius draws nothing.
  while (dx >= dy) {
    for (const auto& [px, py] : {std::pair{dx, dy}, {dy, dx}, {-dy, dx}, {-dx, dy}, {-dx, -dy}, {-dy, -dx}, {dy, -dx}, {dx, -dy}})
      plot(x + px, y + py, color_);
    ++dy;
    if (error < 0) {
      error += 2 * dy + 1;
    } else {
      --dx;
      error += 2 * (dy - dx) + 1;
    }
  }
}

void Graphics::pieSlice(int x, int y, int startAngle, int endAngle, int radius) {
  const auto normal = [](int a) { return ((a % 360) + 360) % 360; };
  const int start = normal(startAngle);
  int span = normal(endAngle) - start;
  // From 350 to 10 the difference is -340, which becomes a span of 20. Equal angles keep span 0.
  if (span <= 0 && endAngle != startAngle) span += 360;
  // Needed for turns beyond a full circle: 0 to 400 would otherwise leave a span of 40.
  if (endAngle - startAngle >= 360) span = 360;
  const auto inside = [&](int px, int py) {
    // Screen y grows downwards, so it is negated to make angles run counter-clockwise.
    const double angle = std::atan2(-static_cast<double>(py), static_cast<double>(px)) * 180.0 / M_PI;
    const int a = normal(static_cast<int>(std::lround(angle)));
    return normal(a - start) <= span;
  };
  // The filled sector, then its outline in the drawing colour.
  for (int py = -radius; py <= radius; ++py)
    for (int px = -radius; px <= radius; ++px)
      if (px * px + py * py <= radius * radius && inside(px, py)) {
        const bool set = fillPattern_ == SolidFill ||
                         (fillPattern_ == CloseDotFill && (x + px) % 3 == 0 && (y + py) % 3 == 0);
        if (fillPattern_ != EmptyFill) plot(x + px, y + py, set ? fillColor_ : background_);
      }
  // The two radii go through line and so follow the line style; the arc below is plotted as single
  // pixels.
  const auto edge = [&](int angle) {
    const double r = angle * M_PI / 180.0;
    line(x, y, x + static_cast<int>(std::lround(radius * std::cos(r))), y - static_cast<int>(std::lround(radius * std::sin(r))));
  };
  edge(start);
  edge(start + span);
  // Quarter-degree steps keep the arc closed at usual sizes: at radius 200 neighbouring points are
  // about 0.87 pixels apart.
  for (int a = 0; a <= span * 4; ++a) {
    const double r = (start + a / 4.0) * M_PI / 180.0;
    plot(x + static_cast<int>(std::lround(radius * std::cos(r))), y - static_cast<int>(std::lround(radius * std::sin(r))), color_);
  }
}

// Size 0 is raised to 1, so that a non-empty text always covers some area.
void Graphics::setTextStyle(uint16_t, uint16_t, uint16_t size) { textSize_ = std::max<uint16_t>(size, 1); }

// Each character is a cell of 8 pixels times the size: five characters at size 2 are 80 wide.
int Graphics::textWidth(std::string_view text) const { return static_cast<int>(text.size()) * 8 * textSize_; }

int Graphics::textHeight(std::string_view) const { return 8 * textSize_; }

// Takes inclusive screen coordinates; a text that overlaps the rectangle by a single pixel is
// removed whole.
void Graphics::removeTextsIn(int x1, int y1, int x2, int y2) {
  auto& texts = page().texts;
  const auto covered = [&](const TextAt& t) {
    const int right = t.x + textWidth(t.text) - 1, bottom = t.y + textHeight(t.text) - 1;
    return t.x <= x2 && right >= x1 && t.y <= y2 && bottom >= y1;
  };
  const auto before = texts.size();
  texts.erase(std::remove_if(texts.begin(), texts.end(), covered), texts.end());
  if (texts.size() != before) ++version_;
}

void Graphics::outTextXY(int x, int y, std::string_view text) {
  const int ax = x + vx1_, ay = y + vy1_;
  // Texts underneath go first, so rewriting the same spot does not pile up entries.
  removeTextsIn(ax, ay, ax + textWidth(text) - 1, ay + textHeight(text) - 1);
  page().texts.push_back({ax, ay, std::string(text), color_});
  ++version_;
}

// One byte per pixel plus 6: the corners (0,0) and (9,4) give 10 * 5 + 6 = 56.
unsigned Graphics::imageSize(int x1, int y1, int x2, int y2) const {
  return static_cast<unsigned>((std::abs(x2 - x1) + 1) * (std::abs(y2 - y1) + 1) + 6);
}

Image Graphics::getImage(int x1, int y1, int x2, int y2) const {
  Image image;
  image.width = std::abs(x2 - x1) + 1;
  image.height = std::abs(y2 - y1) + 1;
  // Rows are stored top to bottom, and points off the screen are stored as 0, so the vector holds
  // exactly width * height values, as putImage's index requires.
  for (int y = std::min(y1, y2); y <= std::max(y1, y2); ++y)
    for (int x = std::min(x1, x2); x <= std::max(x1, x2); ++x) image.pixels.push_back(getPixel(x, y));
  return image;
}

void Graphics::putImage(int x, int y, const Image& image, uint16_t operation) {
  for (int row = 0; row < image.height; ++row)
    for (int column = 0; column < image.width; ++column) {
      const uint8_t source = image.pixels[static_cast<std::size_t>(row * image.width + column)];
      const uint8_t target = getPixel(x + column, y + row);
      uint8_t value = source;
      switch (operation) {
        // Putting the same image twice with XORPut restores the picture: 12 ^ 10 = 6, then 6 ^ 10
        // = 12.
        case XORPut: value = target ^ source; break;
        case OrPut: value = target | source; break;
        case AndPut: value = target & source; break;
        // The mask keeps the inverted value a colour: 5 becomes 10.
        case NotPut: value = static_cast<uint8_t>(~source) & MAX_COLOR; break;
        default: break;
      }
      plot(x + column, y + row, value);
    }
}

}  // namespace quorb
