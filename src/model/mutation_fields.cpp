#include "model/mutation_fields.h"

#include <charconv>
#include <cstdint>
#include <limits>
#include <variant>

#include "toolkit/text.h"

namespace quorb {

namespace {

using Member = std::variant<uint8_t MUTATIONSTYP::*, int32_t MUTATIONSTYP::*, int16_t MUTATIONSTYP::*,
                            uint16_t MUTATIONSTYP::*, bool MUTATIONSTYP::*, NAMEN MUTATIONSTYP::*>;

struct Field {
  std::string_view name;
  Member member;
};

const Field FIELDS[] = {
    {"NEURODENWERT", &MUTATIONSTYP::NEURODENWERT},
    {"PFEILART", &MUTATIONSTYP::PFEILART},
    {"NEUPFEIL", &MUTATIONSTYP::NEUPFEIL},
    {"NEUNEUROD", &MUTATIONSTYP::NEUNEUROD},
    {"ANDERELICHT", &MUTATIONSTYP::ANDERELICHT},
    {"ANDERESENSOR", &MUTATIONSTYP::ANDERESENSOR},
    {"NEULICHT", &MUTATIONSTYP::NEULICHT},
    {"NEUSENSOR", &MUTATIONSTYP::NEUSENSOR},
    {"TIMER", &MUTATIONSTYP::TIMER},
    {"ALARM", &MUTATIONSTYP::ALARM},
    {"GRENZELINKS", &MUTATIONSTYP::GRENZELINKS},
    {"GRENZERECHTS", &MUTATIONSTYP::GRENZERECHTS},
    {"GRENZEOBEN", &MUTATIONSTYP::GRENZEOBEN},
    {"GRENZEUNTEN", &MUTATIONSTYP::GRENZEUNTEN},
    {"ENERGIEVERLOREN", &MUTATIONSTYP::ENERGIEVERLOREN},
    {"EVOLUTIONSART", &MUTATIONSTYP::EVOLUTIONSART},
    {"VERANDHAUFIG", &MUTATIONSTYP::VERANDHAUFIG},
    {"ABWANNTEILEN", &MUTATIONSTYP::ABWANNTEILEN},
    {"VERANDZAHL", &MUTATIONSTYP::VERANDZAHL},
    {"NEURODENVERANDWERT", &MUTATIONSTYP::NEURODENVERANDWERT},
    {"PROTOKOLL", &MUTATIONSTYP::PROTOKOLL},
    {"EVQRBNAME", &MUTATIONSTYP::EVQRBNAME},
    {"ABGLEICH", &MUTATIONSTYP::ABGLEICH},
    {"ENDEZAHL", &MUTATIONSTYP::ENDEZAHL},
    {"MAXDURCHLAUF", &MUTATIONSTYP::MAXDURCHLAUF},
};

const Field* fieldNamed(std::string_view name) {
  const std::string wanted = UPWORT(name);
  for (const Field& f : FIELDS)
    if (f.name == wanted) return &f;
  return nullptr;
}

template <class T>
std::string setNumber(MUTATIONSTYP& m, T MUTATIONSTYP::*member, std::string_view text, long long low, long long high) {
  long long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size())
    return "keine ganze Zahl: " + std::string(text);
  if (value < low || value > high)
    return std::string(text) + " liegt nicht in " + std::to_string(low) + ".." + std::to_string(high);
  m.*member = static_cast<T>(value);
  return {};
}

struct Setter {
  MUTATIONSTYP& m;
  std::string_view text;

  template <class T>
  std::string operator()(T MUTATIONSTYP::*member) const {
    return setNumber(m, member, text, std::numeric_limits<T>::min(), std::numeric_limits<T>::max());
  }
  std::string operator()(bool MUTATIONSTYP::*member) const { return setNumber(m, member, text, 0, 1); }
  std::string operator()(NAMEN MUTATIONSTYP::*member) const {
    if (text.empty() || text.size() > NAMENSLAENGE) return "ein Name von 1 bis 20 Zeichen";
    m.*member = NAMEN(text);
    return {};
  }
};

struct Reader {
  const MUTATIONSTYP& m;

  template <class T>
  std::string operator()(T MUTATIONSTYP::*member) const {
    return std::to_string(m.*member);
  }
  std::string operator()(NAMEN MUTATIONSTYP::*member) const { return (m.*member).str(); }
};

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

const std::vector<std::string_view>& mutationFieldNames() {
  static const std::vector<std::string_view> names = [] {
    std::vector<std::string_view> out;
    for (const Field& f : FIELDS) out.push_back(f.name);
    return out;
  }();
  return names;
}

bool isMutationField(std::string_view name) { return fieldNamed(name) != nullptr; }

std::string mutationFieldText(const MUTATIONSTYP& m, std::string_view name) {
  const Field* f = fieldNamed(name);
  return f == nullptr ? std::string() : std::visit(Reader{m}, f->member);
}

std::string setMutationField(MUTATIONSTYP& m, std::string_view name, std::string_view text) {
  const Field* f = fieldNamed(name);
  if (f == nullptr) return "kein Feld der Mutationswerte: " + std::string(name);
  return std::visit(Setter{m, text}, f->member);
}

}  // namespace quorb
