// What the kinds of sensors and actors (ARTEN) are: sensor or actor, a creature's or a program's,
// which data they carry, and which end of an arrow connects them.
#pragma once

#include "model/records.h"

namespace quorb {

// Actors are fed by arrows: lamp, motor, output byte bit, output port, screen text, loudspeaker.
constexpr bool isActor(ARTEN art) {
  switch (art) {
    case ARTEN::LICH:
    case ARTEN::MOTOR:
    case ARTEN::BYTAUS:
    case ARTEN::PORTAUS:
    case ARTEN::BILD:
    case ARTEN::LAUT: return true;
    default: return false;
  }
}

// Sensors feed arrows: photodiode, input byte bit, input port, key.
constexpr bool isSensor(ARTEN art) {
  switch (art) {
    case ARTEN::DIODE:
    case ARTEN::BYT:
    case ARTEN::POR:
    case ARTEN::TASTE: return true;
    default: return false;
  }
}

// The kinds of a creature ("Quorb"): photodiode, lamp, motor. Every other kind is a program's.
constexpr bool isCreatureKind(ARTEN art) { return art == ARTEN::DIODE || art == ARTEN::LICH || art == ARTEN::MOTOR; }
constexpr bool isProgramKind(ARTEN art) { return (isSensor(art) || isActor(art)) && !isCreatureKind(art); }

// The bits of an input or output byte, which share one byte record (BYTEHAND) per byte.
constexpr bool isBitKind(ARTEN art) { return art == ARTEN::BYT || art == ARTEN::BYTAUS; }
// The kinds with a field of view or light (AWINKEL, EWINKEL).
constexpr bool hasAngles(ARTEN art) { return art == ARTEN::DIODE || art == ARTEN::LICH; }
// The kinds with a NUMMER: the port of a port, the frequency of the loudspeaker.
constexpr bool hasNumber(ARTEN art) { return art == ARTEN::POR || art == ARTEN::PORTAUS || art == ARTEN::LAUT; }
// The ports, whose NUMMER is the port.
constexpr bool isPortKind(ARTEN art) { return art == ARTEN::POR || art == ARTEN::PORTAUS; }

// Which end of an arrow connects a sensor or actor: an actor is fed by the first arrow (in list
// order) that ends on its cell, a sensor feeds the first arrow that starts on it.
enum class ArrowEnd : uint8_t { END, START, NONE };
constexpr ArrowEnd connectingEnd(ARTEN art) {
  return isActor(art) ? ArrowEnd::END : isSensor(art) ? ArrowEnd::START : ArrowEnd::NONE;
}

}  // namespace quorb
