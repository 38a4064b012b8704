// The program screen: what a program species reads and writes. Its inputs (the key, input bytes
// and ports) and outputs (output bytes and ports, the loudspeaker) on a panel, and its BILD texts
// on a screen of their own.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "simulation/simulation.h"

namespace quorb::quorbsim {

// The bits of one byte, port or the key, as the program's items name them.
struct IoGroup {
  enum class Kind : uint8_t { KEY, BYTE, PORT, BYTE_OUT, PORT_OUT, SOUND };
  Kind kind = Kind::KEY;
  std::string name;      // code page 437: the common name, without the bit digit
  BYTEZ byte = nullptr;  // BYTE, BYTE_OUT
  uint16_t number = 0;   // PORT, PORT_OUT: the port; SOUND: the frequency
  const IOTEXT* item = nullptr;  // SOUND
  bool settable() const { return kind == Kind::BYTE || kind == Kind::PORT; }
};

std::vector<IoGroup> inputGroups(const STAMMBIBLIOTHEK& species);
std::vector<IoGroup> outputGroups(const STAMMBIBLIOTHEK& species);

// The group's value now: the key of the last tick, a byte, a port, 1 for a sounding loudspeaker.
uint8_t groupValue(const sim::Simulation& world, const sim::Creature& creature, const IoGroup& group);
// Sets an input byte (of every program with an input byte of that name, as a world file does) or
// an input port.
void setGroupValue(sim::Simulation& world, const IoGroup& group, uint8_t value);

// Rows 4 to 24 of the panel: inputs on the left with `selected` marked, outputs on the right.
void drawProgramPanel(const sim::Simulation& world, std::size_t creature, std::size_t selected);
// The program's BILD texts over the whole text screen.
void drawProgramPicture(const sim::Simulation& world);

// "♪ 440 Hz" for each loudspeaker that sounds, blank separated; empty when none does.
std::string soundingText(const sim::Simulation& world);

}  // namespace quorb::quorbsim
