// The translation of the edited network with its progress window on rows 10 to 15.
#pragma once

#include <cstdint>

#include "model/records.h"

namespace quorb {

class ProgressWindow {
 public:
  // Saves rows 10 to 15 and draws the frame with "Ich übersetze" and the species' name.
  explicit ProgressWindow(const NAMEN& name);
  // Restores the rows.
  ~ProgressWindow();
  ProgressWindow(const ProgressWindow&) = delete;
  ProgressWindow& operator=(const ProgressWindow&) = delete;

  // One neurode more: its count at column 42, row 13.
  void count();

 private:
  uint8_t attribute_;
  uint16_t NEURODENZAHLER = 0;
};

// Translates EDITIERE with the progress window and sets PFEILANZAHL; a neurode with more inputs of
// one kind than its record counts is told in an error box.
void UBERSETZE();

}  // namespace quorb
