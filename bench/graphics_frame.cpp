// Graphics mode on the terminal: one full frame of terminal cells made from a busy page of 640 × 480
// pixels in all 16 colours with 50 texts. Reports the time per frame; a frame is 16 ms.
#include <chrono>
#include <cstdio>
#include <vector>

#include "platform/graph.h"
#include "platform/terminal/graphics_cells.h"

using namespace quorb;

int main() {
  std::vector<uint8_t> pixels(graph::WIDTH * graph::HEIGHT);
  for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i * 7 % 16);
  const std::vector<graph::TextAt> texts(50, {100, 100, "Generation", 14});
  constexpr int FRAMES = 200;
  int lit = 0;
  const auto start = std::chrono::steady_clock::now();
  for (int frame = 0; frame < FRAMES; ++frame) lit += graphicsFrame(pixels, texts)[frame % SCREEN_COLUMNS].dots != 0;
  const double each = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / FRAMES;
  std::printf("graphics page: 640 x 480 pixels in 16 colours, 50 texts (%d frames with dots)\n", lit);
  std::printf("one full frame:   %8.3f ms  (a frame is 16 ms)\n", each);
  return lit == FRAMES ? 0 : 1;
}
