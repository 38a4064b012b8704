// The fields of MUTATIONVAR by name: their types, ranges and start values, for the options page and
// for world files that set them by name.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "model/records.h"

namespace quorb {

// The start values of every run.
void setMutationStartValues(MUTATIONSTYP& m);

enum class FieldType : uint8_t { BYTE, WORD, INTEGER, LONGINT, BOOLEAN, NAMEN };

struct MutationField {
  std::string_view name;  // as in MUTATIONSTYP
  FieldType type;
  int64_t (*read)(const MUTATIONSTYP&);       // numbers and switches (0, 1)
  void (*write)(MUTATIONSTYP&, int64_t);      // within the type's range
};

// Every field, in record order (EVQRBNAME reads as 0; it is set as text).
std::span<const MutationField> mutationFields();
// The field of that name (upper or lower case, blanks around it ignored), if there is one.
const MutationField* mutationField(std::string_view name);
// The lowest and highest value of the type.
int64_t fieldMinimum(FieldType type);
int64_t fieldMaximum(FieldType type);

// Why EVQRBNAME takes no blank inside: the library compares names up to their first blank.
inline constexpr std::string_view MUTANT_NAME_BLANK = "ein Name ohne Leerzeichen darin (Namen gelten bis zum ersten Leerzeichen)";

// The same by text, for world files: the names in record order, whether a name is a field, the
// field's value as text (EVQRBNAME as its name in code page 437), and setting it from text: a
// decimal number within the field's range (blanks around it ignored) (PROTOKOLL 0 or 1) or, for EVQRBNAME, a name of 1 to 20
// characters without a blank inside. The setter returns the reason when the text does not fit; the field is then unchanged.
const std::vector<std::string_view>& mutationFieldNames();
bool isMutationField(std::string_view name);
std::string mutationFieldText(const MUTATIONSTYP& m, std::string_view name);
std::string setMutationField(MUTATIONSTYP& m, std::string_view name, std::string_view text);

}  // namespace quorb
