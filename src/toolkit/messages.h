// The program's error box: rows 1 to 3, " Fehler " in the top border, the message, the bell.
#pragma once

#include <functional>
#include <string_view>

namespace quorb {

// Saves rows 1–3 and draws the box; the caller closes it with SCHLIESE(1, 3).
void drawErrorBox(std::string_view message);
// The box until a key is pressed; that key only closes it.
void showError(std::string_view message);

// Runs one command of a screen. When the heap is full on its way, the command ends there and the
// program goes on: the text screen and the window stack are put back as they were before it, and
// the result is false; the caller then tells the user with showHeapFull (in text mode).
bool withinTheHeap(const std::function<void()>& command);
void showHeapFull();

}  // namespace quorb
