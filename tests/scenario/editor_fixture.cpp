/*
 * Builds networks straight in the state's lists, without keys, and runs the editor on them.
 * Painting and editing are the same call, EDIEREN; AUFGABE tells it which is meant, 1 to display
 * and 2 to edit.
 */
#include "scenario/editor_fixture.h"

#include "model/network.h"
#include "shell/settings_file.h"
#include "species/species_library.h"
#include "toolkit/keys.h"

namespace quorb::test {

EditorFixture::EditorFixture() {
  QUORBBIB& q = *state;
  q.PICKVA.QUORB = "ANT";
  q.PICKVA.TEXT[1] = 10;
  q.PICKVA.TEXT[2] = 6;
  q.PICKVA.TEXT[3] = 112;
  setSettingsDefaults(q.PICKVA);
  q.PICKVA.BLINK = 0;  // no blink within a short script
  EDITINST();
  q.AUFGABE = 1;
}

NEURODZ EditorFixture::addNeurode(int16_t x, int16_t y, uint8_t threshold) {
  // The assignment fills the list's last link, so neurodes keep the order in which they were
  // added.
  return endOfList(state->EDITIERE.NEURODEN) = newNeurode(x, y, threshold);
}

PFEILZ EditorFixture::addArrow(int16_t x, int16_t y, int16_t xe, int16_t ye, bool exciting) {
  return endOfList(state->EDITIERE.PFEILE) = newArrow(x, y, xe, ye, exciting);
}

IOZ EditorFixture::addItem(ARTEN art, const std::string& name, int16_t x, int16_t y) {
  // Unlike neurodes and arrows, items go in at the front, so the last one added comes first.
  IOZ item = pushFront(state->EDITIERE.STAMM->SENSOREN, allocate<IOTEXT>());
  item->ART = art;
  item->NAME = name;
  item->X = x;
  item->Y = y;
  return item;
}

SCHRIFTP EditorFixture::addRemark(int16_t x, int16_t y, const NAMEN& text) {
  SCHRIFTP remark = allocate<SCHRIFTTYP>();
  remark->X = x;
  remark->Y = y;
  remark->TEXT = text;
  return endOfList(state->EDITIERE.SCHRIFT) = remark;
}

void EditorFixture::paint() {
  state->AUFGABE = 1;
  EDIEREN();
}

void EditorFixture::edit() {
  // Esc queues behind the keys already scripted, so a test must script its keys before this call.
  host.key(key::ESC);
  state->AUFGABE = 2;
  EDIEREN();
}

std::vector<int16_t> EditorFixture::thresholds() const {
  std::vector<int16_t> out;
  for (NEURODZ n = state->EDITIERE.NEURODEN; n != nullptr; n = n->WEITER) out.push_back(n->SCHWELLWERT);
  return out;
}

}  // namespace quorb::test
