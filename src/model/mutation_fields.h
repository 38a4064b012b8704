// The fields of MUTATIONVAR by their names: start values, reading and setting a field from text
// within its type's range (world files, the options).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "model/records.h"

namespace quorb {

void setMutationStartValues(MUTATIONSTYP& m);

// The field names in record order.
const std::vector<std::string_view>& mutationFieldNames();
bool isMutationField(std::string_view name);
// The field's value as text (a number; EVQRBNAME as its name in code page 437).
std::string mutationFieldText(const MUTATIONSTYP& m, std::string_view name);
// Sets the field from text: a decimal number within the field's range (PROTOKOLL 0 or 1), or for
// EVQRBNAME a name. Returns the reason when the text does not fit; the field is then unchanged.
std::string setMutationField(MUTATIONSTYP& m, std::string_view name, std::string_view text);

}  // namespace quorb
