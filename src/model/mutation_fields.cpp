#include "model/mutation_fields.h"

#include <array>
#include <charconv>

#include "model/text.h"

namespace quorb {

namespace {

#define QUORB_FELD(NAME, TYP)                                                   \
  Mutationsfeld {                                                               \
    #NAME, FELDTYP::TYP, [](const MUTATIONSTYP& m) { return int64_t(m.NAME); }, \
        [](MUTATIONSTYP& m, int64_t v) { m.NAME = static_cast<decltype(m.NAME)>(v); } \
  }

const std::array FELDER = {
    QUORB_FELD(NEURODENWERT, BYTE),    QUORB_FELD(PFEILART, BYTE),       QUORB_FELD(NEUPFEIL, BYTE),
    QUORB_FELD(NEUNEUROD, BYTE),       QUORB_FELD(ANDERELICHT, BYTE),    QUORB_FELD(ANDERESENSOR, BYTE),
    QUORB_FELD(NEULICHT, BYTE),        QUORB_FELD(NEUSENSOR, BYTE),      QUORB_FELD(TIMER, LONGINT),
    QUORB_FELD(ALARM, LONGINT),        QUORB_FELD(GRENZELINKS, INTEGER), QUORB_FELD(GRENZERECHTS, INTEGER),
    QUORB_FELD(GRENZEOBEN, INTEGER),   QUORB_FELD(GRENZEUNTEN, INTEGER), QUORB_FELD(ENERGIEVERLOREN, WORD),
    QUORB_FELD(EVOLUTIONSART, BYTE),   QUORB_FELD(VERANDHAUFIG, BYTE),   QUORB_FELD(ABWANNTEILEN, WORD),
    QUORB_FELD(VERANDZAHL, BYTE),      QUORB_FELD(NEURODENVERANDWERT, BYTE),
    Mutationsfeld{"PROTOKOLL", FELDTYP::BOOLEAN, [](const MUTATIONSTYP& m) { return int64_t(m.PROTOKOLL ? 1 : 0); },
                  [](MUTATIONSTYP& m, int64_t v) { m.PROTOKOLL = v != 0; }},
    Mutationsfeld{"EVQRBNAME", FELDTYP::NAMEN, [](const MUTATIONSTYP&) { return int64_t(0); },
                  [](MUTATIONSTYP&, int64_t) {}},
    QUORB_FELD(ABGLEICH, BYTE),        QUORB_FELD(ENDEZAHL, BYTE),       QUORB_FELD(MAXDURCHLAUF, BYTE),
};

#undef QUORB_FELD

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

std::span<const Mutationsfeld> mutationsfelder() { return FELDER; }

const Mutationsfeld* mutationsfeld(std::string_view name) {
  for (const Mutationsfeld& f : FELDER)
    if (UPWORT(name) == f.NAME) return &f;
  return nullptr;
}

int64_t feldMinimum(FELDTYP typ) {
  switch (typ) {
    case FELDTYP::INTEGER: return INT16_MIN;
    case FELDTYP::LONGINT: return INT32_MIN;
    default: return 0;
  }
}

int64_t feldMaximum(FELDTYP typ) {
  switch (typ) {
    case FELDTYP::BYTE: return UINT8_MAX;
    case FELDTYP::WORD: return UINT16_MAX;
    case FELDTYP::INTEGER: return INT16_MAX;
    case FELDTYP::LONGINT: return INT32_MAX;
    case FELDTYP::BOOLEAN: return 1;
    case FELDTYP::NAMEN: return 0;
  }
  return 0;
}

const std::vector<std::string_view>& mutationFieldNames() {
  static const std::vector<std::string_view> names = [] {
    std::vector<std::string_view> out;
    for (const Mutationsfeld& f : FELDER) out.push_back(f.NAME);
    return out;
  }();
  return names;
}

bool isMutationField(std::string_view name) { return mutationsfeld(name) != nullptr; }

std::string mutationFieldText(const MUTATIONSTYP& m, std::string_view name) {
  const Mutationsfeld* f = mutationsfeld(name);
  if (f == nullptr) return {};
  return f->TYP == FELDTYP::NAMEN ? m.EVQRBNAME.str() : std::to_string(f->lies(m));
}

std::string setMutationField(MUTATIONSTYP& m, std::string_view name, std::string_view text) {
  const Mutationsfeld* f = mutationsfeld(name);
  if (f == nullptr) return "kein Feld der Mutationswerte: " + std::string(name);
  if (f->TYP == FELDTYP::NAMEN) {
    if (text.empty() || text.size() > NAMENSLAENGE) return "ein Name von 1 bis 20 Zeichen";
    m.EVQRBNAME = NAMEN(text);
    return {};
  }
  long long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return "keine ganze Zahl: " + std::string(text);
  const int64_t low = feldMinimum(f->TYP), high = feldMaximum(f->TYP);
  if (value < low || value > high)
    return std::string(text) + " liegt nicht in " + std::to_string(low) + ".." + std::to_string(high);
  f->setze(m, value);
  return {};
}

}  // namespace quorb
