// The program's error box: rows 1 to 3, " Fehler " in the top border, the message, the bell.
#pragma once

#include <string_view>

namespace quorb {

// Saves rows 1–3 and draws the box; the caller closes it with SCHLIESE(1, 3).
void drawErrorBox(std::string_view message);
// The box until a key is pressed; that key only closes it.
void showError(std::string_view message);

}  // namespace quorb
