/*
 * Turns a decoded flat program into the text of a C program and later recognises such a text by a
 * digest in its first line. The writer first collects the byte records and ports that sensors and
 * actors name, since the tables refer to them by identifier, then appends its sections to one
 * stream in a fixed order, mixed with ready-made runtime pieces. The neurode section leaves its
 * function names for the tick section, which calls them. The header holds zeros where the digest
 * belongs; they are replaced once the whole text exists. Recognition repeats the same calculation.
 */
#include "generator/c_program.h"

#include <nettle/sha2.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <sstream>

#include "generator/c_runtime.h"
#include "generator/c_text.h"
#include "platform/cp437.h"
#include "platform/dos_files.h"
#include "model/text.h"

namespace quorb::gen {

namespace {

using sim::FlatItem;
using sim::FlatNeurode;
using sim::FlatProgram;
using sim::NO_WIRE;

// The pause written into the program is raised to this when the source asks for less, the default
// of 0 included.
constexpr uint16_t LEAST_PAUSE_MS = 10;
// The mark's check: the SHA-256 digest of the whole text but its own digits, in hexadecimal.
constexpr std::string_view CHECK_OPENING = " (check ";
// Two hexadecimal digits for each byte of the digest: 32 bytes give 64 digits.
constexpr std::size_t CHECK_DIGITS = 2 * SHA256_DIGEST_SIZE;
// Neurodes per function and input terms per line: no function or line grows without bound.
constexpr std::size_t NEURODES_PER_FUNCTION = 256;
constexpr std::size_t TERMS_PER_LINE = 12;

std::string number(long long v) { return std::to_string(v); }
// The tables hold signed numbers, in which -1 stands for a missing wire, whatever value NO_WIRE
// has.
int wireOrNone(sim::WireIndex w) { return w == NO_WIRE ? -1 : static_cast<int>(w); }
int bitOrNone(uint8_t bit) { return bit == sim::NO_BIT ? -1 : bit; }

// The name of a bit item without its bit digit, without trailing blanks.
std::string commonName(const NAMEN& name) {
  // An empty name is cut at 0, because substr(1) on an empty view throws. "3LAMPE  " becomes
  // "LAMPE" once the loop below has cut the blanks.
  std::string text(name.view().substr(name.empty() ? 0 : 1));
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// The key by which --in finds an input byte: upper case, umlauts without dots, no trailing blanks.
std::string inputKey(const NAMEN& name) { return UPWORT(commonName(name)); }

// Identifiers unique against every one made before: the second and later of one spelling get the
// first free number behind it, which no other identifier holds either.
class Names {
 public:
  std::string make(const std::string& wanted) {
    // Three requests for "BYTE_A" give BYTE_A, BYTE_A_2 and BYTE_A_3. Had "BYTE_A_2" been asked
    // for itself before the second of them, the insertion would fail and the loop go on to
    // BYTE_A_3.
    std::string name = wanted;
    int& tried = tried_[wanted];  // the numbers behind this spelling tried before, from 2 on
    while (!made_.insert(name).second) name = wanted + "_" + number(2 + tried++);
    return name;
  }

 private:
  std::set<std::string> made_;
  // Kept per spelling, so that a spelling used often doesn't start again at 2 for each new
  // identifier.
  std::map<std::string, int> tried_;
};

// The byte records and ports that the program's items name, each once, in the order items name them.
struct Records {
  struct Byte {
    // The identity of the entry: two records of the same name stay two bytes, told apart by their
    // identifiers.
    const BYTETYP* record;
    std::string identifier, name;
    bool input = false, output = false;
  };
  struct Port {
    uint16_t number;
    std::string identifier;
    bool output = false;
  };
  std::vector<Byte> bytes;
  std::vector<Port> ports;

  // The index is also the value of the #define written for the record, so the order of the list
  // must not change once text is being written.
  int byteOf(const BYTETYP* record) const {
    for (std::size_t i = 0; i < bytes.size(); ++i)
      if (bytes[i].record == record) return static_cast<int>(i);
    return -1;
  }
  int portOf(uint16_t n) const {
    for (std::size_t i = 0; i < ports.size(); ++i)
      if (ports[i].number == n) return static_cast<int>(i);
    return -1;
  }
};

Records recordsOf(const FlatProgram& p) {
  Records r;
  Names names;
  // Sensors and actors share this step, so a record that is both read and written gets one entry
  // with both flags set.
  auto note = [&](const FlatItem& f) {
    const IOTEXT& item = *f.item;
    const bool output = f.art == ARTEN::BYTAUS || f.art == ARTEN::PORTAUS;
    // An item without a byte record makes no entry; byteRecord later writes -1 for it.
    if ((f.art == ARTEN::BYT || f.art == ARTEN::BYTAUS) && item.BYTEHAND != nullptr) {
      int at = r.byteOf(item.BYTEHAND);
      if (at < 0) {
        // Name and identifier come from the first item that names the record; later items only add
        // their flag.
        r.bytes.push_back({item.BYTEHAND, names.make("BYTE_" + cIdentifier(commonName(item.NAME))), commonName(item.NAME)});
        at = static_cast<int>(r.bytes.size() - 1);
      }
      (output ? r.bytes[at].output : r.bytes[at].input) = true;
    }
    if (f.art == ARTEN::POR || f.art == ARTEN::PORTAUS) {
      int at = r.portOf(item.NUMMER);
      if (at < 0) {
        // Needs no check by Names: each port number is entered once, and the prefix keeps it apart
        // from the BYTE_ identifiers.
        r.ports.push_back({item.NUMMER, "PORT_" + number(item.NUMMER)});
        at = static_cast<int>(r.ports.size() - 1);
      }
      if (output) r.ports[at].output = true;
    }
  };
  for (const FlatItem& f : p.sensors) note(f);
  for (const FlatItem& f : p.actors) note(f);
  return r;
}

std::string utf8Literal(std::string_view cp437) { return cStringLiteral(utf8FromCp437(cp437)); }

class Writer {
 public:
  // Keeps references to the source and its flat program, so both must outlive the writer.
  explicit Writer(const ProgramSource& source) : s_(source), p_(*source.program), records_(recordsOf(p_)) {}

  // To be called once per writer, since the stream and the list of function names only grow. C
  // wants things declared before use, which fixes the order: table types before the tables,
  // neurode functions before the tick that calls them.
  std::string text() {
    header();
    constants();
    out_ << cRuntime().tableTypes;
    byteAndPortTables();
    sensorTable();
    actorTable();
    inputAndOutputNames();
    glyphTable();
    out_ << cRuntime().engine;
    neurodes();
    tick();
    out_ << cRuntime().driver;
    return out_.str();
  }

 private:
  const std::string& speciesName() {
    if (name_.empty()) name_ = cCommentText(plainName(s_.species->NAME.view()));
    return name_;
  }

  void header() {
    const std::string call = "./" + cCommentText(programBaseName(s_.species->NAME));
    // The mark and its check must stay in the first line, the only one checkDigitsAt searches. The
    // zeros hold the place at full length, so that filling in the digest moves nothing.
    out_ << "/* " << speciesName() << ": the program of the Quorb species " << speciesName()
         << ", " << GENERATOR_MARK << CHECK_OPENING << std::string(CHECK_DIGITS, '0') << ").\n"
            " *\n"
            " * In a terminal:      " << call << " [--in NAME=VALUE] [--port N=VALUE]\n"
            " *   the keys go to the network, its texts appear on the screen; Esc twice ends it.\n"
            " * Without a terminal: " << call << " --ticks N [--keys TICK:CODE,...] [--in NAME=VALUE]\n"
            " *                       [--port N=VALUE] [--actors FILE] [--screen FILE] [--outputs]\n"
            " *   --actors writes takt,nummer,aktor,zustand as qrbtool sim does for this program alone.\n"
            " *\n"
            " * One tick: the sensors set their wires in neu, every neurode reads alt and sets its output\n"
            " * in neu, the actors read neu; then alt becomes neu. Every wire starts off.\n"
            " */\n"
         << cRuntime().prologue;
  }

  void constants() {
    // The counts leave out the closing filler row that the tables get; hence the + 1 in their
    // array sizes.
    out_ << "#define PAUSE_MS " << std::max(s_.pauseMs, LEAST_PAUSE_MS) << "L   /* between two ticks in the terminal */\n"
         << "#define DEFAULT_TICKS " << s_.defaultTicks << "UL\n"
         << "#define WIRES " << p_.wireCount() << "\n"
         << "#define SENSORS " << p_.sensors.size() << "\n"
         << "#define ACTORS " << p_.actors.size() << "\n"
         << "#define BYTES " << records_.bytes.size() << "\n"
         << "#define PORTS " << records_.ports.size() << "\n";
  }

  void byteAndPortTables() {
    out_ << "\n/* The bytes of the byte inputs and outputs, with their values at generation. */\n";
    for (std::size_t i = 0; i < records_.bytes.size(); ++i)
      out_ << "#define " << records_.bytes[i].identifier << " " << i << "   /* "
           << (records_.bytes[i].input ? (records_.bytes[i].output ? "input and output" : "input") : "output") << " byte "
           << cCommentText(records_.bytes[i].name) << " */\n";
    // The extra element keeps the array valid when there are no bytes, as C99 has no arrays of
    // length 0.
    out_ << "static unsigned char byte_value[BYTES + 1] = {";
    // The conversion to int makes the stream write a number; a byte would come out as a character.
    for (const auto& b : records_.bytes) out_ << " " << int{b.record->EINAUS} << ",";
    out_ << " 0 };\n\n/* The ports the network reads or writes; every port starts at 0. */\n";
    for (std::size_t i = 0; i < records_.ports.size(); ++i)
      out_ << "#define " << records_.ports[i].identifier << " " << i << "\n";
    out_ << "static const unsigned long port_number[PORTS + 1] = {";
    for (const auto& port : records_.ports) out_ << " " << port.number << ",";
    out_ << " 0 };\nstatic unsigned char port_value[PORTS + 1];\n";
  }

  std::string byteRecord(const IOTEXT& item) const {
    const int at = records_.byteOf(item.BYTEHAND);
    return at < 0 ? "-1" : records_.bytes[static_cast<std::size_t>(at)].identifier;
  }
  // Only for items of the kinds POR and PORTAUS: recordsOf has entered the port of each of these,
  // so the index is not tested for -1.
  std::string portRecord(const IOTEXT& item) const {
    return records_.ports[static_cast<std::size_t>(records_.portOf(item.NUMMER))].identifier;
  }

  void sensorTable() {
    out_ << "\n/* The sensors, in the species' order. */\nstatic const struct sensor sensors[SENSORS + 1] = {\n";
    for (const FlatItem& f : p_.sensors) {
      // These values stand for kinds without a case below; the row is still written, so that
      // positions in the table match those in the species.
      std::string kind = "SENSE_NOTHING", record = "-1";
      switch (f.art) {
        case ARTEN::TASTE: kind = "SENSE_KEY"; break;
        case ARTEN::BYT: kind = "SENSE_BYTE", record = byteRecord(*f.item); break;
        case ARTEN::POR: kind = "SENSE_PORT", record = portRecord(*f.item); break;
        default: break;  // a photodiode: a program sees no light
      }
      out_ << "    { " << kind << ", " << record << ", " << bitOrNone(f.bit) << ", " << wireOrNone(f.wire) << " },   /* "
           << cCommentText(f.item->NAME.view()) << " */\n";
    }
    out_ << "    { SENSE_NOTHING, -1, -1, -1 }\n};\n";
  }

  void actorTable() {
    out_ << "\n/* The actors, in the species' order: name, kind, byte or port, bit, wire, column, row, text,\n"
            "   its length, attribute, frequency. */\nstatic const struct actor actors[ACTORS + 1] = {\n";
    for (const FlatItem& f : p_.actors) {
      const IOTEXT& item = *f.item;
      std::string kind = "ACT_OTHER", record = "-1";
      switch (f.art) {
        case ARTEN::BYTAUS: kind = "ACT_BYTE", record = byteRecord(item); break;
        case ARTEN::PORTAUS: kind = "ACT_PORT", record = portRecord(item); break;
        case ARTEN::BILD: kind = "ACT_SCREEN"; break;
        case ARTEN::LAUT: kind = "ACT_SOUND"; break;
        default: break;
      }
      // Position, text, length and attribute are written for screen items only; other kinds get
      // zeros and an empty text.
      const bool screen = f.art == ARTEN::BILD;
      out_ << "    { " << cStringLiteral(csvField(item.NAME)) << ", " << kind << ", " << record << ", "
           << bitOrNone(f.bit) << ", " << wireOrNone(f.wire) << ",\n      " << (screen ? item.XPOS : 0) << ", "
           << (screen ? item.YPOS : 0) << ", " << cStringLiteral(screen ? item.TEXT.view() : "") << ", "
           << (screen ? item.TEXT.size() : 0) << ", " << (screen ? int{item.ATR} : 0) << ", "
           << (f.art == ARTEN::LAUT ? item.NUMMER : 0) << "U },";
      if (screen) out_ << "   /* \"" << cCommentText(item.TEXT.view()) << "\" */";
      out_ << "\n";
    }
    out_ << "    { \"\", ACT_OTHER, -1, -1, -1, 0, 0, \"\", 0, 0, 0U }\n};\n";
  }

  void inputAndOutputNames() {
    // The bits of one input byte usually share name and record and would repeat the same row. The
    // pair is the key, so one name on two different records still gives two rows.
    std::set<std::pair<std::string, std::string>> inputs;
    out_ << "\n/* The input bytes by name, for --in. */\nstatic const struct input_name input_names[] = {\n";
    for (const FlatItem& f : p_.sensors) {
      if (f.art != ARTEN::BYT || f.item->BYTEHAND == nullptr) continue;
      const std::pair<std::string, std::string> entry{inputKey(f.item->NAME), byteRecord(*f.item)};
      if (!inputs.insert(entry).second) continue;
      out_ << "    { " << cStringLiteral(entry.first) << ", " << entry.second << " },\n";
    }
    out_ << "    { \"\", -1 }\n};\n#define INPUT_NAMES " << inputs.size() << "\n";

    std::size_t outputs = 0;
    out_ << "\n/* The output bytes and ports, for --outputs. */\nstatic const struct output outputs[] = {\n";
    // The increment stands in the condition to count just the rows written; its result is at least
    // 1 and so never blocks a row. The second column tells bytes (0) from ports (1).
    for (const auto& b : records_.bytes)
      if (b.output && ++outputs) out_ << "    { " << utf8Literal(b.name) << ", 0, " << b.identifier << " },\n";
    for (const auto& port : records_.ports)
      if (port.output && ++outputs) out_ << "    { \"" << port.number << "\", 1, " << port.identifier << " },\n";
    out_ << "    { \"\", 0, -1 }\n};\n#define OUTPUTS " << outputs << "\n";
  }

  // Every code page 437 byte as the UTF-8 of its glyph, as Quorb shows it.
  void glyphTable() {
    out_ << "\n/* Code page 437 as UTF-8. */\nstatic const char *const glyph[256] = {";
    for (int b = 0; b < 256; ++b) {
      std::string utf8;
      appendUtf8(utf8, CP437_UNICODE[static_cast<std::size_t>(b)]);
      out_ << (b % 8 == 0 ? "\n    " : " ") << cStringLiteral(utf8) << ",";
    }
    out_ << "\n};\n";
  }

  // A sum or disjunction of wires, broken into lines.
  void terms(const sim::WireIndex* in, uint32_t count, const char* between) {
    for (uint32_t i = 0; i < count; ++i) {
      // The separator precedes every term but the first. With 12 terms a line, the 13th (i = 12)
      // opens a new line, after the operator.
      if (i > 0) out_ << (i % TERMS_PER_LINE == 0 ? std::string(" ") + between + "\n            " : std::string(" ") + between + " ");
      out_ << "alt[" << in[i] << "]";
    }
  }

  void neurode(std::size_t index) {
    const FlatNeurode& n = p_.neurodes[index];
    // The inputs of a neurode lie together in one list, the exciting ones first and the inhibiting
    // ones right behind them.
    const sim::WireIndex* in = p_.inputs.data() + n.firstInput;
    out_ << "    /* Neurode " << index + 1;
    if (index < s_.neurodeCells.size()) out_ << " on (" << s_.neurodeCells[index].x << ", " << s_.neurodeCells[index].y << ")";
    out_ << ", threshold " << n.threshold << ": " << n.exciting << " exciting, " << n.inhibiting << " inhibiting";
    // Without an output wire there is nothing to set, so only the comment is written.
    if (n.output == NO_WIRE) {
      out_ << "; no arrow leaves it */\n";
      return;
    }
    // Each exciting input adds at most 1, so with 3 of them a threshold of 4 is out of reach and
    // no statement is needed.
    if (n.threshold > n.exciting) {
      out_ << "; never fires */\n";
      return;
    }
    out_ << " */\n    ";
    // With exciting wires 4, 5, 6, inhibiting wire 9, threshold 2 and output 12 the line reads: if
    // (!(alt[9]) && alt[4] + alt[5] + alt[6] >= 2) neu[12] = 1; One active inhibiting wire is
    // enough to block. With threshold 0 and no inhibiting input the condition is dropped and the
    // neurode fires in every tick.
    const bool inhibited = n.inhibiting > 0, counted = n.threshold > 0;
    if (inhibited || counted) out_ << "if (";
    if (inhibited) {
      out_ << "!(";
      terms(in + n.exciting, n.inhibiting, "||");
      out_ << ")";
    }
    if (inhibited && counted) out_ << " && ";
    if (counted) {
      terms(in, n.exciting, "+");
      out_ << " >= " << n.threshold;
    }
    if (inhibited || counted) out_ << ") ";
    // The statement only ever sets the wire; clearing it is left to the memset at the start of the
    // tick. As neurodes read alt alone, their order has no effect on the result.
    out_ << "neu[" << n.output << "] = 1;\n";
  }

  // Step 2 in functions of at most NEURODES_PER_FUNCTION neurodes each.
  void neurodes() {
    out_ << "\n/* ---- Step 2: the neurodes read alt and set their outputs in neu ---- */\n";
    // 600 neurodes give neurodes_1_to_256, neurodes_257_to_512 and neurodes_513_to_600; none give
    // no function at all.
    for (std::size_t first = 0; first < p_.neurodes.size(); first += NEURODES_PER_FUNCTION) {
      const std::size_t last = std::min(first + NEURODES_PER_FUNCTION, p_.neurodes.size());
      out_ << "\nstatic void neurodes_" << first + 1 << "_to_" << last << "(void)\n{\n";
      for (std::size_t i = first; i < last; ++i) neurode(i);
      out_ << "}\n";
      // Must spell the name exactly as the definition above does, since tick() writes its calls
      // from this list.
      parts_.push_back("neurodes_" + number(static_cast<long long>(first + 1)) + "_to_" + number(static_cast<long long>(last)));
    }
  }

  // The memset must come first, or wires set in the last tick would stay on. The copy to alt comes
  // last, so a signal needs one tick for each neurode it passes.
  void tick() {
    out_ << "\n/* One tick of the network. */\nstatic void tick(void)\n{\n"
            "    memset(neu, 0, sizeof neu);\n    sense();\n";
    for (const std::string& part : parts_) out_ << "    " << part << "();\n";
    out_ << "    act();\n    memcpy(alt, neu, sizeof alt);\n}\n";
  }

  const ProgramSource& s_;
  const FlatProgram& p_;
  // Built from p_ in the constructor, so it must be declared after it: members are initialised in
  // the order of their declaration.
  Records records_;
  std::ostringstream out_;
  std::vector<std::string> parts_;
  std::string name_;
};

// Where the digits of the mark's check stand in the first line of the text; npos without them.
std::size_t checkDigitsAt(std::string_view text) {
  const std::string_view first = text.substr(0, text.find('\n'));
  const std::string opening = std::string(GENERATOR_MARK) + std::string(CHECK_OPENING);
  // Searched from the end, because the species name stands earlier in the line and could itself
  // contain these words.
  const std::size_t mark = first.rfind(opening);
  if (mark == std::string_view::npos) return mark;
  const std::size_t digits = mark + opening.size();
  // The length is tested first, so that the character behind the 64 digits exists when it is
  // compared.
  if (first.size() <= digits + CHECK_DIGITS || first[digits + CHECK_DIGITS] != ')') return std::string_view::npos;
  return digits;
}

// The check of the text whose digits stand at `digits`, in hexadecimal.
std::string checkOf(std::string_view text, std::size_t digits) {
  // The digits must lie wholly within the text.
  sha256_ctx context;
  sha256_init(&context);
  // Leaving out the digits gives the same digest for the text with zeros and the finished one,
  // which is what lets the check stand inside the text it covers.
  for (const std::string_view part : {text.substr(0, digits), text.substr(digits + CHECK_DIGITS)})
    sha256_update(&context, part.size(), reinterpret_cast<const uint8_t*>(part.data()));
  uint8_t digest[SHA256_DIGEST_SIZE];
  sha256_digest(&context, sizeof digest, digest);
  std::string hex;
  // The high half of the byte comes first: 0xA7 becomes "a7".
  for (const uint8_t byte : digest) hex += {"0123456789abcdef"[byte >> 4], "0123456789abcdef"[byte & 15]};
  return hex;
}

}  // namespace

std::string cProgramText(const ProgramSource& source) {
  std::string text = Writer(source).text();
  // Found without a test, as the header has just written the mark and its zeros into the first
  // line.
  const std::size_t digits = checkDigitsAt(text);
  return text.replace(digits, CHECK_DIGITS, checkOf(text, digits));
}

bool writtenByTheGenerator(std::string_view text) {
  const std::size_t digits = checkDigitsAt(text);
  // The test for npos must come first, since substr throws at a position beyond the end.
  return digits != std::string_view::npos && text.substr(digits, CHECK_DIGITS) == checkOf(text, digits);
}

std::string programBaseName(const NAMEN& speciesName) {
  // Trailing blanks are cut after the conversion, so a name of blanks alone can end up empty and
  // then gets the fallback name as well.
  std::string base = DosFiles::localFileName(speciesName.view().substr(0, 8));
  while (!base.empty() && base.back() == ' ') base.pop_back();
  return base.empty() ? "PROGRAMM" : base;
}

std::string programNameProblem(const NAMEN& speciesName) {
  // Examines the characters of the name itself, not the converted file name. An empty name passes,
  // for programBaseName has a fallback for it.
  std::string base(speciesName.view().substr(0, 8));
  while (!base.empty() && base.back() == ' ') base.pop_back();
  const bool valid = std::none_of(base.begin(), base.end(), [](char c) {
    // Without the cast, a signed char would make code page bytes from 0x80 on, umlauts among them,
    // negative and so count them as control characters.
    return static_cast<unsigned char>(c) < 0x20 || c == 0x7F || std::string_view("./\\:*?\"<>|").find(c) != std::string_view::npos;
  });
  if (valid) return {};
  return "Aus " + base + " wird kein Dateiname (Punkt, Pfad oder Sonderzeichen).";
}

}  // namespace quorb::gen
