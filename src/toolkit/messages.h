// The program's error box: from row 1, " Fehler " in the top border, the message, the bell.
#pragma once

#include <functional>
#include <string_view>

namespace quorb {

// Saves the rows from 1 to the box's bottom and draws the box, the message in up to `mostLines`
// lines of 76 characters; returns the bottom row (3 for one line), for SCHLIESE(1, bottom).
int drawErrorBox(std::string_view message, int mostLines = 1);
// The box until a key is pressed; that key only closes it. A long message takes up to
// SHOWN_ERROR_LINES lines, broken after words.
inline constexpr int SHOWN_ERROR_LINES = 4;
void showError(std::string_view message);

// Runs one command of a screen. When the heap is full on its way, the command ends there and the
// program goes on: the text screen and the window stack are put back as they were before it, and
// the result is false; the caller then tells the user with showHeapFull (in text mode).
bool withinTheHeap(const std::function<void()>& command);
void showHeapFull();

}  // namespace quorb
