// The editor on the scripted machine: a named creature with the default settings, painted as the
// main program paints it behind the menu.
#pragma once

#include "editor/editor.h"
#include "support/machine_fixture.h"

namespace quorb::test {

class EditorFixture : public MachineFixture {
 protected:
  EditorFixture();

  NEURODZ addNeurode(int16_t x, int16_t y, uint8_t threshold = 2);
  PFEILZ addArrow(int16_t x, int16_t y, int16_t xe, int16_t ye, bool exciting = true);
  IOZ addItem(ARTEN art, const std::string& name, int16_t x, int16_t y);
  SCHRIFTP addRemark(int16_t x, int16_t y, const NAMEN& text);
  // Paints the view as the display call does.
  void paint();
  // Runs the interactive editor on the script given so far, then Esc.
  void edit();
  std::vector<int16_t> thresholds() const;
};

}  // namespace quorb::test
