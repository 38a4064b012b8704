// The file selection dialog: a creature by name, or from a listing of a directory's creature files.
#pragma once

#include <string>

#include "model/records.h"

namespace quorb {

// NEU true: ask for a creature's name; false: pick it from a listing. ENE is true after Esc.
void LADEN(bool NEU, bool& ENE);
// The editor's question for an untitled creature: LADEN asking for a name; false after Esc.
bool nameTheUntitledCreature();

// Asks for a new name of the edited creature, whose file must not be replaced; a name whose file
// exists already, and the untitled name, are asked again. The creature then bears the new name and
// has no file yet. False after Esc.
bool askForAnotherName();

// One entry of the listing.
struct SUCHTYP {
  static constexpr uint32_t GROESSE = 17;
  BoundedString<12> DATEI;
  SUCHTYP* WEITER = nullptr;
};
using SUCHTYPZ = SUCHTYP*;

inline constexpr int LISTING_LIMIT = 70;

}  // namespace quorb
