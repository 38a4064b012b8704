// The program's error box: from row 1, " Fehler " in the top border, the message, the bell.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos_files.h"  // failureReason

namespace quorb {

// Saves the rows from 1 to the box's bottom and draws the box, the message in up to `mostLines`
// lines of 76 characters; returns the bottom row (3 for one line), for SCHLIESE(1, bottom).
int drawErrorBox(std::string_view message, int mostLines = 1);
// The box until a key is pressed; that key only closes it. A long message takes up to
// SHOWN_ERROR_LINES lines, broken after words.
inline constexpr int SHOWN_ERROR_LINES = 4;
void showError(std::string_view message);

// A framed box in the dialog colours from row TEXT_BOX_TOP, a title in its top border, a line of
// at most TEXT_BOX_WIDTH - 4 characters for each of `lines`.
inline constexpr int TEXT_BOX_COLUMN = 9, TEXT_BOX_WIDTH = 62, TEXT_BOX_TOP = 10;
int textBoxBottom(const std::vector<std::string>& lines);
// Draws the box over rows the caller saved (FENSTER) from TEXT_BOX_TOP to textBoxBottom.
void drawTextBox(std::string_view title, const std::vector<std::string>& lines);
// The box until a key is pressed; that key.
uint8_t showTextBox(std::string_view title, const std::vector<std::string>& lines);
// Asks "Ersetzen (J/N)?" under `why` (which names the file that is there); whether J was typed.
bool askToReplace(std::string_view title, const std::string& why);

// Runs one command of a screen. When the heap is full on its way, the command ends there and the
// program goes on: the text screen and the window stack are put back as they were before it, and
// the result is false; the caller then tells the user with showHeapFull (in text mode).
bool withinTheHeap(const std::function<void()>& command);
void showHeapFull();

}  // namespace quorb
