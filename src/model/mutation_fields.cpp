/*
 * Makes the members of a MUTATIONSTYP record reachable by name. One constant table, FIELDS, pairs
 * each name with a type and two access functions, and the look-ups and the setting by text work
 * from it, while setMutationStartValues assigns the members directly. setMutationField finds the
 * entry, parses the text, checks it against the range of the entry's type and only then writes. A
 * refusal comes back as a German sentence, success as an empty string.
 */
#include "model/mutation_fields.h"

#include <array>
#include <charconv>

#include "model/text.h"

namespace quorb {

namespace {

// The lambdas capture nothing, so they convert to the plain function pointers of MutationField.
// The write side narrows with a cast and checks nothing: 300 written to a BYTE field would store
// 44, so the range check has to come first.
#define QUORB_FIELD(NAME, TYPE)                                                   \
  MutationField {                                                               \
    #NAME, FieldType::TYPE, [](const MUTATIONSTYP& m) { return int64_t(m.NAME); }, \
        [](MUTATIONSTYP& m, int64_t v) { m.NAME = static_cast<decltype(m.NAME)>(v); } \
  }

// The order here is the order mutationFields and mutationFieldNames hand out. EVQRBNAME has no
// number: its write does nothing, so code that goes through the entries must test for
// FieldType::NAMEN before using it.
const std::array FIELDS = {
    QUORB_FIELD(NEURODENWERT, BYTE),    QUORB_FIELD(PFEILART, BYTE),       QUORB_FIELD(NEUPFEIL, BYTE),
    QUORB_FIELD(NEUNEUROD, BYTE),       QUORB_FIELD(ANDERELICHT, BYTE),    QUORB_FIELD(ANDERESENSOR, BYTE),
    QUORB_FIELD(NEULICHT, BYTE),        QUORB_FIELD(NEUSENSOR, BYTE),      QUORB_FIELD(TIMER, LONGINT),
    QUORB_FIELD(ALARM, LONGINT),        QUORB_FIELD(GRENZELINKS, INTEGER), QUORB_FIELD(GRENZERECHTS, INTEGER),
    QUORB_FIELD(GRENZEOBEN, INTEGER),   QUORB_FIELD(GRENZEUNTEN, INTEGER), QUORB_FIELD(ENERGIEVERLOREN, WORD),
    QUORB_FIELD(EVOLUTIONSART, BYTE),   QUORB_FIELD(VERANDHAUFIG, BYTE),   QUORB_FIELD(ABWANNTEILEN, WORD),
    QUORB_FIELD(VERANDZAHL, BYTE),      QUORB_FIELD(NEURODENVERANDWERT, BYTE),
    MutationField{"PROTOKOLL", FieldType::BOOLEAN, [](const MUTATIONSTYP& m) { return int64_t(m.PROTOKOLL ? 1 : 0); },
                  [](MUTATIONSTYP& m, int64_t v) { m.PROTOKOLL = v != 0; }},
    MutationField{"EVQRBNAME", FieldType::NAMEN, [](const MUTATIONSTYP&) { return int64_t(0); },
                  [](MUTATIONSTYP&, int64_t) {}},
    QUORB_FIELD(ABGLEICH, BYTE),        QUORB_FIELD(ENDEZAHL, BYTE),       QUORB_FIELD(MAXDURCHLAUF, BYTE),
};

#undef QUORB_FIELD

// The text without the blanks around it (a name typed in a dialog ends in one; "NAME = 2" on a command line).
std::string_view withoutBlanks(std::string_view text) {
  // The result is a view into the caller's text and lives no longer than that text.
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

}  // namespace

void setMutationStartValues(MUTATIONSTYP& m) {
  m.NEURODENWERT = 10;
  m.PFEILART = 10;
  m.NEUPFEIL = 10;
  m.NEUNEUROD = 10;
  m.ANDERELICHT = 0;
  m.ANDERESENSOR = 0;
  m.NEULICHT = 0;
  m.NEUSENSOR = 0;
  m.TIMER = 0;
  m.ALARM = 10000;
  m.GRENZELINKS = 0;
  m.GRENZERECHTS = 2000;
  m.GRENZEOBEN = 0;
  m.GRENZEUNTEN = 1000;
  m.ENERGIEVERLOREN = 0;
  m.EVOLUTIONSART = 0;
  m.VERANDHAUFIG = 4;
  m.ABWANNTEILEN = 40000;
  m.VERANDZAHL = 2;
  m.NEURODENVERANDWERT = 4;
  m.PROTOKOLL = false;
  m.EVQRBNAME = "EVQRB";
  m.ABGLEICH = 4;
  m.ENDEZAHL = 20;
  m.MAXDURCHLAUF = 20;
}

std::span<const MutationField> mutationFields() { return FIELDS; }

const MutationField* mutationField(std::string_view name) {
  const std::string upper = UPWORT(withoutBlanks(name));
  for (const MutationField& f : FIELDS)
    if (upper == f.name) return &f;
  return nullptr;
}

int64_t fieldMinimum(FieldType type) {
  switch (type) {
    case FieldType::INTEGER: return INT16_MIN;
    case FieldType::LONGINT: return INT32_MIN;
    default: return 0;
  }
}

int64_t fieldMaximum(FieldType type) {
  switch (type) {
    case FieldType::BYTE: return UINT8_MAX;
    case FieldType::WORD: return UINT16_MAX;
    case FieldType::INTEGER: return INT16_MAX;
    case FieldType::LONGINT: return INT32_MAX;
    case FieldType::BOOLEAN: return 1;
    case FieldType::NAMEN: return 0;
  }
  return 0;
}

// Built once, on the first call; the views point at string literals in FIELDS, so they stay valid
// for the whole run.
const std::vector<std::string_view>& mutationFieldNames() {
  static const std::vector<std::string_view> names = [] {
    std::vector<std::string_view> out;
    for (const MutationField& f : FIELDS) out.push_back(f.name);
    return out;
  }();
  return names;
}

bool isMutationField(std::string_view name) { return mutationField(name) != nullptr; }

std::string mutationFieldText(const MUTATIONSTYP& m, std::string_view name) {
  const MutationField* f = mutationField(name);
  if (f == nullptr) return {};
  return f->type == FieldType::NAMEN ? m.EVQRBNAME.str() : std::to_string(f->read(m));
}

std::string setMutationField(MUTATIONSTYP& m, std::string_view name, std::string_view text) {
  const MutationField* f = mutationField(name);
  if (f == nullptr) return "kein Feld der Mutationswerte: " + std::string(withoutBlanks(name));
  if (f->type == FieldType::NAMEN) {
    // The length counts the text as given, blanks around it included; only numbers are trimmed.
    if (text.empty() || text.size() > NAMENSLAENGE) return "ein Name von 1 bis 20 Zeichen";
    // Species names compare up to their first blank: every mutant of "EV Q" would be "EV".
    if (plainName(text).find(' ') != std::string::npos) return std::string(MUTANT_NAME_BLANK);
    m.EVQRBNAME = NAMEN(text);
    return {};
  }
  const std::string_view digits = withoutBlanks(text);
  long long value = 0;
  // from_chars takes no plus sign and stops at the first character that does not fit: for "12x"
  // end stands on the x, so the text is refused. Empty text and a number too large for long long
  // give an error and the same message.
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (error != std::errc() || end != digits.data() + digits.size()) return "keine ganze Zahl: " + std::string(text);
  // 40000 passes for a WORD (0..65535) but not for an INTEGER, whose highest value is 32767.
  const int64_t low = fieldMinimum(f->type), high = fieldMaximum(f->type);
  if (value < low || value > high)
    return std::string(digits) + " liegt nicht in " + std::to_string(low) + ".." + std::to_string(high);
  f->write(m, value);
  return {};
}

}  // namespace quorb
