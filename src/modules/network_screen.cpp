// The network screen: the edited species' first creature in the world, its arrows firing.
#include <string>

#include "editor/editor.h"
#include "model/state.h"
#include "model/text.h"
#include "modules/simulation_screen.h"
#include "modules/simulation_screens.h"
#include "modules/world_session.h"
#include "toolkit/keys.h"

namespace quorb::quorbsim {

void NetworkScreen::label(KeyBar& bar) const { bar.title = "Netz"; }

// The editor's display: 4 paints it, 3 shows the arrows' activity in place.
void NetworkScreen::show(uint8_t aufgabe) {
  runEditor(aufgabe);
  status();
}

void NetworkScreen::status() {
  const QUORBBIB& q = quorbbib();
  const sim::Simulation& world = session_.world();
  std::string info = "Kein Quorb der Art " + q.EDITIERE.NAME.str() + " in der Welt";
  for (std::size_t i = 0; i < world.creatureCount(); ++i) {
    const POSITIONSBIBLIOTHEK& r = *world.creature(i).record;
    if (!GLEICH(r.NAME, q.EDITIERE.NAME)) continue;
    info = r.NAME.str() + "  Nr. " + std::to_string(r.QUORBNUMMER) + "  Energie " + std::to_string(r.ENERGIE);
    break;
  }
  session_.statusLine(session_.tickStatus() + "  " + info);
}

void NetworkScreen::command(KeyPress key) {
  if (key.isCode(key::ESC)) session_.enter(session_.worldScreen());
  else if (key.is(key::F1)) session_.help(HELP_NETWORK);
  else if (key.extended && moveView(key.code)) show(4);
}

// The cursor keys move the editor's view over the network by one grid cell, within the grid.
bool NetworkScreen::moveView(uint8_t code) {
  int16_t& column = quorbbib().SEITENX;
  int16_t& row = quorbbib().SEITENY;
  switch (code) {
    case key::LEFT:
      if (column > 0) --column;
      return true;
    case key::RIGHT:
      if (column < GRID_LIMIT) ++column;
      return true;
    case key::UP:
      if (row > 0) --row;
      return true;
    case key::DOWN:
      if (row < GRID_LIMIT) ++row;
      return true;
    default: return false;
  }
}

}  // namespace quorb::quorbsim
