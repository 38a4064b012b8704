// The progress window of the translation on rows 10 to 15, open while the object lives.
#pragma once

#include <cstdint>

#include "model/records.h"

namespace quorb {

class Fortschritt {
 public:
  // Saves rows 10 to 15 and draws the frame with "Ich übersetze" and the species' name.
  explicit Fortschritt(const NAMEN& name);
  // Restores the rows.
  ~Fortschritt();
  Fortschritt(const Fortschritt&) = delete;
  Fortschritt& operator=(const Fortschritt&) = delete;

  // One neurode more: its count at column 42, row 13.
  void zahle();

 private:
  uint8_t attribut_;
  uint16_t NEURODENZAHLER = 0;
};

}  // namespace quorb
