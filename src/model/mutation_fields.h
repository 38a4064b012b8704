// The fields of MUTATIONVAR by name: their types, ranges and start values, for the options page and
// for world files that set them by name.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "model/records.h"

namespace quorb {

// The start values of every run.
void setMutationStartValues(MUTATIONSTYP& m);

enum class FELDTYP : uint8_t { BYTE, WORD, INTEGER, LONGINT, BOOLEAN, NAMEN };

struct Mutationsfeld {
  std::string_view NAME;  // as in MUTATIONSTYP
  FELDTYP TYP;
  int64_t (*lies)(const MUTATIONSTYP&);       // numbers and switches (0, 1)
  void (*setze)(MUTATIONSTYP&, int64_t);      // within the type's range
};

// Every field, in record order (EVQRBNAME reads as 0; it is set as text).
std::span<const Mutationsfeld> mutationsfelder();
// The field of that name (upper or lower case), if there is one.
const Mutationsfeld* mutationsfeld(std::string_view name);
// The lowest and highest value of the type.
int64_t feldMinimum(FELDTYP typ);
int64_t feldMaximum(FELDTYP typ);

}  // namespace quorb
