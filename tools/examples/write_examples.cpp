// quorb-examples DIR: writes the examples that ship in examples/ (creatures and programs through the
// program's own creature-file codec, worlds and a learning table as text), so that they can be
// made again whenever the codec changes. A test compares its output with examples/ byte for byte.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "model/creature_file.h"
#include "model/network.h"
#include "model/state.h"
#include "platform/cp437.h"
#include "platform/machine.h"
#include "qrbtool/batch_host.h"

namespace {

using namespace quorb;

struct Item {
  ARTEN art;
  std::string name;
  int16_t x, y;
  int16_t from = 0, to = 359;  // the field of a diode or lamp
  std::string text = {};       // a screen text at column, row with an attribute
  uint16_t column = 0, row = 0;
  uint8_t attribute = 7;
};

struct Arrow {
  int16_t x, y, xe, ye;
  bool exciting = true;
};

struct Example {
  explicit Example(std::string n, bool c = true) : name(std::move(n)), creature(c) {}
  std::string name;
  bool creature = true;
  std::vector<std::tuple<int16_t, int16_t, uint8_t>> neurodes;  // column, row, stored threshold
  std::vector<Arrow> arrows;
  std::vector<Item> items;
  std::vector<std::string> remarks;  // one a row, below the network
};

template <class T>
void append(T*& head, T* record) {
  endOfList(head) = record;
}

// A text of the network in code page 437; one that its record would cut ends the writer instead.
std::string whole(const std::string& utf8) {
  std::string text = cp437FromUtf8(utf8);
  if (text.size() > static_cast<std::size_t>(NAMENSLAENGE)) {
    std::fprintf(stderr, "quorb-examples: \"%s\" is longer than %d characters\n", utf8.c_str(), NAMENSLAENGE);
    std::exit(1);
  }
  return text;
}

std::vector<uint8_t> creatureFile(const Example& e) {
  NetworkCopy copy(NAMEN(e.name));
  EDITTYP& net = copy.network();
  net.STAMM->QUORBART = e.creature;
  for (const auto& [x, y, threshold] : e.neurodes) append(net.NEURODEN, newNeurode(x, y, threshold));
  for (const Arrow& a : e.arrows) append(net.PFEILE, newArrow(a.x, a.y, a.xe, a.ye, a.exciting));
  int16_t row = 0;
  for (const Item& i : e.items) row = std::max<int16_t>(row, static_cast<int16_t>(i.y + 2));
  for (const auto& [x, y, threshold] : e.neurodes) row = std::max<int16_t>(row, static_cast<int16_t>(y + 2));
  for (const std::string& text : e.remarks) {
    SCHRIFTP r = allocate<SCHRIFTTYP>();
    r->X = 0;
    r->Y = row++;
    r->TEXT = whole(text);
    append(net.SCHRIFT, r);
  }
  for (const Item& i : e.items) {
    IOZ item = allocate<IOTEXT>();
    item->ART = i.art;
    item->NAME = whole(i.name);
    item->X = i.x;
    item->Y = i.y;
    item->AWINKEL = i.from;
    item->EWINKEL = i.to;
    item->TEXT = whole(i.text);
    item->XPOS = i.column;
    item->YPOS = i.row;
    item->ATR = i.attribute;
    append(net.STAMM->SENSOREN, item);
  }
  // The neurodes, arrows and remarks are read back in reverse: written so, they read in this order.
  reverseNetworkLists(net);
  return encodeCreature(net, {});
}

// Braitenberg's vehicles: two eyes looking front-left and front-right, two motors. `crossed` wires
// each eye to the other side's motor; an inhibiting vehicle drives its motors from neurodes that fire
// every tick unless their eye sees light.
Example vehicle(const std::string& name, bool crossed, bool exciting, std::vector<std::string> what) {
  Example e(name);
  e.items = {{ARTEN::DIODE, "AUGELINKS", 0, 0, 350, 90}, {ARTEN::DIODE, "AUGERECHTS", 0, 4, 270, 10},
             {ARTEN::MOTOR, "LINKS", 4, 0}, {ARTEN::MOTOR, "RECHTS", 4, 4}};
  const int16_t left = crossed ? 4 : 0, right = crossed ? 0 : 4;
  if (exciting) {
    e.arrows = {{0, 0, 4, left}, {0, 4, 4, right}};
  } else {
    e.neurodes = {{2, 0, 0}, {2, 4, 0}};
    e.arrows = {{0, 0, 2, left, false}, {0, 4, 2, right, false}, {2, 0, 4, 0}, {2, 4, 4, 4}};
  }
  e.remarks = std::move(what);
  return e;
}

// Key 1 sets the latch, key 2 clears it: bit 0 of the key excites the neurode that holds itself on,
// bit 1 inhibits it. The screen shows AN or AUS in row 8, above the key code's row.
Example latch() {
  Example e("SPEICHER", false);
  e.items = {{ARTEN::TASTE, "0TASTE", 0, 0},
             {ARTEN::TASTE, "1TASTE", 0, 2},
             {ARTEN::BILD, "ANTEXT", 4, 0, 0, 359, "AN ", 30, 8, 10},
             {ARTEN::BILD, "AUSTEXT", 4, 2, 0, 359, "AUS", 30, 8, 12},
             {ARTEN::BILD, "TITEL", 4, 4, 0, 359, "1 setzt, 2 löscht:", 10, 8, 7}};
  e.neurodes = {{2, 0, 1}, {2, 2, 0}, {2, 4, 0}};
  e.arrows = {{0, 0, 2, 0}, {2, 0, 2, 0}, {0, 2, 2, 0, false}, {2, 0, 2, 2, false},
              {2, 0, 4, 0}, {2, 2, 4, 2}, {2, 4, 4, 4}};
  e.remarks = {"Ein Speicher:", "1 setzt, 2 löscht"};
  return e;
}

// The code of the last key in binary: a bit's 1 is written by its key bit; its 0 by a neurode that
// fires when a key came without that bit (another bit excites it, its own bit inhibits it).
Example keyCode() {
  Example e("TASTCODE", false);
  for (int bit = 7; bit >= 0; --bit) {
    const auto column = static_cast<int16_t>(7 - bit);
    const auto screenColumn = static_cast<uint16_t>(40 + column);
    e.items.push_back({ARTEN::TASTE, std::to_string(bit) + "TASTE", column, 0});
    e.items.push_back({ARTEN::BILD, "EINS" + std::to_string(bit), column, 2, 0, 359, "1", screenColumn, 10, 15});
    e.items.push_back({ARTEN::BILD, "NULL" + std::to_string(bit), column, 6, 0, 359, "0", screenColumn, 10, 15});
    e.neurodes.emplace_back(column, 4, 1);
    e.arrows.push_back({column, 0, column, 2});
    e.arrows.push_back({column, 0, column, 4, false});
    e.arrows.push_back({column, 4, column, 6});
    for (int16_t other = 0; other < 8; ++other)
      if (other != column) e.arrows.push_back({other, 0, column, 4});
  }
  e.neurodes.emplace_back(8, 4, 0);
  e.items.push_back({ARTEN::BILD, "TITEL", 8, 6, 0, 359, "Code der Taste:", 24, 10, 7});
  e.arrows.push_back({8, 4, 8, 6});
  e.remarks = {"Zeigt den Code", "der Taste binär"};
  return e;
}

// A program to learn AND: inputs A and B, output Y, one neurode to start from.
Example learner() {
  Example e("UND", false);
  e.items = {{ARTEN::BYT, "0A", 0, 0}, {ARTEN::BYT, "0B", 0, 2}, {ARTEN::BYTAUS, "0Y", 4, 0}};
  e.neurodes = {{2, 0, 1}};
  e.arrows = {{0, 0, 2, 0}, {2, 0, 4, 0}};
  e.remarks = {"Lernt UND aus", "UND.LRN (F10, L)"};
  return e;
}

const char* const ONE_LAMP =
    "# One lamp, and Braitenberg's three vehicles around it: FEIGLING (2a) turns away from the light,\n"
    "# ANGREIF (2b) runs into it, LIEBE (3a) turns to it and comes to rest beside it.\n"
    "zufall 1\n"
    "lampe 1000 500\n"
    "quorb FEIGLING 800 420 0 20000\n"
    "quorb ANGREIF 800 580 0 20000\n"
    "quorb LIEBE 1250 500 200 20000\n";

std::string fieldOfLamps() {
  std::string text =
      "# A field of lamps with a few vehicles of each kind among them.\n"
      "zufall 2\n";
  for (int x = 250; x < 2000; x += 500)
    for (int y = 200; y < 1000; y += 300) text += "lampe " + std::to_string(x) + " " + std::to_string(y) + "\n";
  const char* species[] = {"FEIGLING", "ANGREIF", "LIEBE"};
  for (int i = 0; i < 9; ++i)
    text += "quorb " + std::string(species[i % 3]) + " " + std::to_string(150 + 200 * i) + " " +
            std::to_string(350 + 150 * (i % 3)) + " " + std::to_string(40 * i) + " 20000\n";
  return text;
}

const char* const EVOLVING =
    "# An evolving world that selects: creatures that gather light divide (ABWANNTEILEN), every second\n"
    "# child is a mutant, the rest starve. See the species picture (F10) as the light seekers spread.\n"
    "zufall 7\n"
    "wert EVOLUTIONSART 1\n"
    "wert ABWANNTEILEN 6000\n"
    "wert VERANDHAUFIG 2\n"
    "wert ENERGIEVERLOREN 20\n"
    "wert ALARM 20000\n"
    "lampe 500 500\n"
    "lampe 1500 500\n"
    "quorb LIEBE 450 450 0 3000\n"
    "quorb LIEBE 1550 550 180 3000\n"
    "quorb ANGREIF 700 300 90 3000\n"
    "quorb FEIGLING 1300 700 270 3000\n";

const char* const PROGRAMS =
    "# The two programs in a world of their own, with keys: 1 sets the latch and 2 clears it; the\n"
    "# key code shows them in binary. On the program screen (F7) your own keys go to the program.\n"
    "quorb SPEICHER 10 10\n"
    "quorb TASTCODE 20 10\n"
    "taste 5 49\n"
    "taste 30 50\n";

// A truth table for UND: the column of Y counts bit 0 only.
const char* const AND_TABLE = "A,B,Y/0x01\r\n0,0,0\r\n0,1,0\r\n1,0,0\r\n1,1,1\r\n";

bool write(const std::string& path, const std::string& contents) {
  std::ofstream out(path, std::ios::binary);
  out << contents;
  return static_cast<bool>(out.flush());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: quorb-examples DIR\n");
    return 1;
  }
  const std::string dir = std::string(argv[1]) + "/";
  quorb::tool::BatchHost host;
  Machine machine(host);
  QUORBBIB state;
  const std::vector<Example> examples = {
      vehicle("FEIGLING", false, true, {"Braitenberg 2a:", "flieht vor Licht"}),
      vehicle("ANGREIF", true, true, {"Braitenberg 2b:", "fährt ins Licht"}),
      vehicle("LIEBE", false, false, {"Braitenberg 3a:", "bleibt beim Licht"}),
      latch(), keyCode(), learner()};
  bool ok = true;
  for (const Example& e : examples) {
    const std::vector<uint8_t> bytes = creatureFile(e);
    ok = write(dir + e.name + ".QRB", std::string(bytes.begin(), bytes.end())) && ok;
  }
  ok = write(dir + "EINELAMP.WLT", ONE_LAMP) && ok;
  ok = write(dir + "LAMPEN.WLT", fieldOfLamps()) && ok;
  ok = write(dir + "AUSLESE.WLT", EVOLVING) && ok;
  ok = write(dir + "PROGRAMM.WLT", PROGRAMS) && ok;
  ok = write(dir + "UND.LRN", AND_TABLE) && ok;
  if (!ok) std::fprintf(stderr, "quorb-examples: cannot write to %s\n", argv[1]);
  return ok ? 0 : 1;
}
