/*
 * Reads a program species' learning table from CSV bytes, checks it against the species' groups
 * and converts it to and from the linked LERN records. Loading decodes the bytes, then takes the
 * header, then the rows; the header comes first because it fixes the separator and creates the
 * columns that the rows append to. Problems travel up as German text, empty for success: readLrn
 * adds the line number, loadLrn the file name. Saving goes from the records through a table back
 * to text. The last two functions score a network's steady outputs against the table and give the
 * highest score.
 */
#include "evolution/learning.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <optional>
#include <utility>

#include "model/creature_file.h"
#include "model/network.h"
#include "model/state.h"
#include "model/text.h"
#include "platform/cp437.h"
#include "platform/machine.h"
#include "species/species_library.h"

namespace quorb {

namespace {

// buildGroups stores these in AKTLERN, so that a record shows which of the two lists it belongs
// to.
constexpr char INPUT_MARK = 'E', OUTPUT_MARK = 'A';

// True for an input kind, false for an output kind; no value means that the item belongs to no
// group, and learningGroups passes over it.
std::optional<bool> inputGroupKind(ARTEN species) {
  switch (species) {
    case ARTEN::BYT:
    case ARTEN::POR:
    case ARTEN::TASTE: return true;
    case ARTEN::BYTAUS:
    case ARTEN::PORTAUS: return false;
    default: return std::nullopt;
  }
}

// The result is a view into the given text, which must outlive it.
std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
  return text;
}

std::string atLine(std::size_t number, std::string_view what) { return "Zeile " + std::to_string(number) + ": " + std::string(what); }

std::string quoted(std::string_view text) { return std::string("»"_cp) + std::string(text) + std::string("«"_cp); }

// The pointer leads into `groups` and holds only while that list is unchanged; null when no name
// matches.
const LearningGroup* findGroup(const std::vector<LearningGroup>& groups, const NAMEN& name) {
  for (const LearningGroup& g : groups)
    if (sameName(g.name.view(), name.view())) return &g;
  return nullptr;
}

// Where a group of the table goes wrong with the species; empty when it fits.
std::string groupProblem(const std::vector<LearningGroup>& groups, const NAMEN& name, bool input, const NAMEN& species) {
  int hits = 0;
  // learningGroups lists a name at most once as input and once as output, so two hits mean that it
  // is both and the table could not tell which is meant.
  for (const LearningGroup& g : groups) hits += sameName(g.name.view(), name.view());
  const LearningGroup* g = findGroup(groups, name);
  if (g == nullptr) return "die Gruppe " + quoted(name) + " gibt es in " + species.str() + " nicht";
  if (hits > 1) return "die Gruppe " + quoted(name) + " ist in " + species.str() + " Ein- und Ausgabe zugleich";
  if (g->input != input)
    return "die Gruppe " + quoted(name) + " ist in " + species.str() + (g->input ? " eine Eingabe" : " eine Ausgabe");
  return "";
}

// The cells of a line, each without the blanks around it. A cell in double quotes, as a spreadsheet
// writes one, may hold the separator; what follows its closing quote belongs to it.
std::vector<std::string> splitCells(std::string_view text, char separator) {
  std::vector<std::string> list;
  for (std::size_t at = 0;;) {
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
    std::string cell;
    if (at < text.size() && text[at] == '"') readQuoted(text, at, cell);  // an open quote runs to the end
    // Without a further separator the cell runs to the end of the text. A separator at the very
    // end still yields one empty cell after it: "1,2," gives three cells, so readRow notices the
    // surplus.
    const std::size_t end = std::min(text.find(separator, at), text.size());
    cell += text.substr(at, end - at);
    list.emplace_back(trimmed(cell));
    if (end == text.size()) return list;
    at = end + 1;
  }
}

// A semicolon separates the cells of a header that has no comma outside quotes.
char separatorOf(std::string_view header) {
  bool quoted = false, semicolon = false;
  for (const char c : header) {
    // A doubled quote inside a quoted cell flips the state twice and so leaves it as it was. The
    // first comma outside quotes decides at once, whatever semicolons came before it.
    if (c == '"') quoted = !quoted;
    if (!quoted && c == ',') return ',';
    semicolon = semicolon || (!quoted && c == ';');
  }
  return semicolon ? ';' : ',';
}

// At least one character must follow the prefix; a bare "0x" is therefore taken as decimal, and
// readValue refuses it at the x.
bool isHex(std::string_view text) { return text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'); }

// The header: every cell a group of the species, an output group with its mask. `columns` gets the
// columns in the order of the header.
std::string readHeader(std::string_view text, char separator, const STAMMBIBLIOTHEK& species, LearningTable& table,
                       std::vector<LearningColumn*>& columns) {
  const std::vector<LearningGroup> groups = learningGroups(species);
  std::vector<std::pair<bool, std::size_t>> places;  // input or output, index in its list
  for (const std::string& cell : splitCells(text, separator)) {
    // The mask follows the last slash, unless the whole cell is a group's name (which may hold one).
    const bool whole = cell.size() <= NAMENSLAENGE && findGroup(groups, NAMEN(cell)) != nullptr;
    // With a group A/B in the species, the cell "A/B" is that group without a mask, while
    // "A/B/0x0F" is split at its last slash into A/B and the mask 0x0F.
    const auto slash = whole ? std::string::npos : cell.rfind('/');
    const NAMEN name = trimmed(std::string_view(cell).substr(0, slash));
    if (name.empty()) return "eine Spalte ohne Gruppennamen";
    const LearningGroup* g = findGroup(groups, name);
    // The direction asked for is the group's own, since a header cell does not state one. Only an
    // unknown name or one that is both input and output can fail here.
    const std::string problem = groupProblem(groups, name, g == nullptr || g->input, species.NAME);
    if (!problem.empty()) return problem;
    LearningColumn column;
    column.name = g->name;
    if (slash != std::string_view::npos) {
      const std::string_view mask = trimmed(std::string_view(cell).substr(slash + 1));
      if (g->input) return "die Eingabe " + quoted(name) + " hat keine Maske";
      if (!readValue(mask, column.mask)) return "die Maske " + quoted(mask) + " ist kein Byte";
    }
    std::vector<LearningColumn>& list = g->input ? table.inputs : table.outputs;
    places.emplace_back(g->input, list.size());
    list.push_back(column);
  }
  // The pointers are taken only now that both lists are complete, because a push_back may move the
  // columns already in them. From here on neither list may grow while `columns` is in use.
  for (const auto& [input, index] : places) columns.push_back(&(input ? table.inputs : table.outputs)[index]);
  // The columns still have no values, so their lengths agree at zero; what this can find is a
  // missing output group or a group named twice.
  return checkLearningTable(table, species);
}

std::string readRow(std::string_view text, char separator, const std::vector<LearningColumn*>& columns) {
  const std::vector<std::string> values = splitCells(text, separator);
  // The count is compared before anything is appended, so a row of the wrong width leaves the
  // columns equally long.
  if (values.size() != columns.size())
    return std::to_string(values.size()) + " Werte statt " + std::to_string(columns.size());
  for (std::size_t i = 0; i < values.size(); ++i) {
    uint8_t value = 0;
    if (!readValue(values[i], value))
      return "der Wert " + quoted(std::string_view(values[i])) + " von " + columns[i]->name.str() + " ist kein Byte (0 bis 255)";
    columns[i]->values.push_back(value);
    // One hexadecimal value makes the whole column hexadecimal: after 10 and 0x0B both are written
    // back in that form, as 0x0A and 0x0B.
    columns[i]->hex = columns[i]->hex || isHex(values[i]);
  }
  return "";
}

// The text up to the end of the line (CR LF, LF or CR), which `text` then starts after.
std::string_view nextLine(std::string_view& text) {
  const auto end = text.find_first_of("\r\n");
  const std::string_view line = text.substr(0, end);
  std::size_t next = end == std::string_view::npos ? text.size() : end + 1;
  // CR LF is passed over as one line end; taken as two it would add an empty line and put the line
  // numbers in the messages out.
  if (end != std::string_view::npos && text[end] == '\r' && next < text.size() && text[next] == '\n') ++next;
  text.remove_prefix(next);
  return line;
}

// Codes below 0x80 stay one byte; larger ones get a lead byte that tells the length, then six bits
// in each further byte. U+00E9 becomes C3 A9: 0xE9 >> 6 is 3, and its low six bits are 0x29.
void appendUtf8(std::string& out, uint32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | c >> 6);
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | c >> 12);
    out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | c >> 18);
    out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
    out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// UTF-16 after its mark as UTF-8; a lone surrogate becomes U+FFFD, which no name or value has.
std::string utf8FromUtf16(const std::vector<uint8_t>& bytes, bool bigEndian) {
  std::string out;
  const auto unit = [&](std::size_t i) {
    return static_cast<uint32_t>(bigEndian ? bytes[i] << 8 | bytes[i + 1] : bytes[i + 1] << 8 | bytes[i]);
  };
  // Starts behind the two bytes of the mark; a single byte left over at the end is ignored.
  for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
    uint32_t c = unit(i);
    if (c >= 0xD800 && c < 0xDC00 && i + 3 < bytes.size() && unit(i + 2) >= 0xDC00 && unit(i + 2) < 0xE000) {
      // A high and a low surrogate carry ten bits each: D83D DE00 gives 0x10000 + (0x3D << 10) +
      // 0x200 = 0x1F600. The extra step then passes over the second unit.
      c = 0x10000 + ((c - 0xD800) << 10) + (unit(i + 2) - 0xDC00);
      i += 2;
    } else if (c >= 0xD800 && c < 0xE000) {
      c = 0xFFFD;
    }
    appendUtf8(out, c);
  }
  return out;
}

LERNENTYPZ buildGroups(const std::vector<LearningColumn>& columns, char mark) {
  LERNENTYPZ head = nullptr;
  // `end` points at the link to be filled next, first the head and then the WEITER of the last
  // record, so the chain keeps the order of the columns. No columns give a null head.
  LERNENTYPZ* end = &head;
  for (const LearningColumn& s : columns) {
    LERNENTYPZ g = allocate<LERNENTYP>();
    *end = g;
    end = &g->WEITER;
    g->NAME = s.name;
    g->MASKE = s.mask;
    g->HEX = s.hex;
    g->AKTLERN = mark;
    LERNTEXTZ* text = &g->EINAUS;
    for (const uint8_t value : s.values) {
      *text = allocate<LERNTEXT>();
      (*text)->TEXT = valueText(value, s.hex);
      text = &(*text)->WEITER;
    }
  }
  return head;
}

// Goes through the chains of buildGroups the other way and stops at the first text that is no
// byte; the column it was in is then not added. A null chain adds nothing.
std::string readGroups(LERNENTYPZ group, std::vector<LearningColumn>& columns) {
  for (; group != nullptr; group = group->WEITER) {
    LearningColumn s{group->NAME, group->HEX, group->MASKE, {}};
    for (LERNTEXTZ t = group->EINAUS; t != nullptr; t = t->WEITER) {
      uint8_t value = 0;
      if (!readValue(trimmed(t->TEXT.view()), value))
        return "der Wert " + quoted(t->TEXT.view()) + " von " + s.name.str() + " ist kein Byte (0 bis 255)";
      s.values.push_back(value);
    }
    columns.push_back(std::move(s));
  }
  return "";
}

// A mask of 255 is left out because the reader assumes it when there is no slash; a mask of 1 is
// written as /0x01. The name goes from CP437 to UTF-8 before csvCell makes a cell of it.
std::string headerCell(const LearningColumn& s, bool output) {
  std::string cell = utf8FromCp437(s.name.view());
  if (output && s.mask != 255) cell += "/" + valueText(s.mask, true);
  return csvCell(cell);
}

}  // namespace

std::vector<LearningGroup> learningGroups(const STAMMBIBLIOTHEK& species) {
  std::vector<LearningGroup> groups;
  for (IOZ i = species.SENSOREN; i != nullptr; i = i->WEITER) {
    const std::optional<bool> input = inputGroupKind(i->ART);
    // The first character is dropped below, so a shorter name would leave nothing to call the
    // group by.
    if (!input || i->NAME.size() < 2) continue;
    const NAMEN name = trimmed(i->NAME.view().substr(1));
    // The items of one group differ in that first character: 1SUMME and 2SUMME give the single
    // group SUMME. Only groups of the same direction are compared, so a name used both ways is
    // listed twice and groupProblem can refuse it.
    const bool known = std::any_of(groups.begin(), groups.end(), [&](const LearningGroup& g) {
      return g.input == *input && sameName(g.name.view(), name.view());
    });
    if (!known && !name.empty()) groups.push_back({name, *input});
  }
  return groups;
}

// The first output column speaks for all, or the first input column when there are no outputs;
// checkLearningTable refuses columns of another length.
std::size_t LearningTable::rows() const {
  if (!outputs.empty()) return outputs.front().values.size();
  return inputs.empty() ? 0 : inputs.front().values.size();
}

std::string checkLearningTable(const LearningTable& table, const STAMMBIBLIOTHEK& species) {
  if (species.QUORBART) return species.NAME.str() + " ist kein Programm; nur Programme lernen aus einer Tabelle";
  if (table.outputs.empty()) return "die Tabelle hat keine Ausgabegruppe";
  const std::vector<LearningGroup> groups = learningGroups(species);
  // Gathers the names of both lists, so a group may occur only once in the whole table.
  std::vector<NAMEN> seen;
  for (const auto& [list, input] : {std::pair{&table.inputs, true}, std::pair{&table.outputs, false}}) {
    for (const LearningColumn& s : *list) {
      const std::string problem = groupProblem(groups, s.name, input, species.NAME);
      if (!problem.empty()) return problem;
      for (const NAMEN& g : seen)
        if (sameName(g.view(), s.name.view())) return "die Gruppe " + quoted(s.name) + " steht zweimal in der Tabelle";
      seen.push_back(s.name);
      if (s.values.size() != table.rows()) return "die Spalten sind verschieden lang";
    }
  }
  if (table.rows() > LEARNING_ROW_LIMIT) return std::string("mehr als 255 Zeilen"_cp);
  return "";
}

LERNTYPZ buildLearningRecords(const LearningTable& table) {
  LERNTYPZ records = allocate<LERNTYP>();
  records->NAME = table.species;
  // Both counts are held to 255 before the cast; 256 would otherwise wrap to 0 in the byte.
  records->MAXEINAUS = static_cast<uint8_t>(std::min(table.rows(), LEARNING_ROW_LIMIT));
  records->MAXEIN = static_cast<uint8_t>(std::min<std::size_t>(table.inputs.size(), 255));
  records->ENDX = 0;
  records->LERNEIN = buildGroups(table.inputs, INPUT_MARK);
  records->LERNAUS = buildGroups(table.outputs, OUTPUT_MARK);
  return records;
}

// The outputs are read only when the inputs were sound, so that the first problem is the one
// reported. The species is not consulted here.
TableReading tableFromRecords(const LERNTYP& records) {
  TableReading reading;
  reading.table.species = records.NAME;
  reading.problem = readGroups(records.LERNEIN, reading.table.inputs);
  if (reading.problem.empty()) reading.problem = readGroups(records.LERNAUS, reading.table.outputs);
  return reading;
}

std::string valueText(uint8_t value, bool hex) {
  if (!hex) return std::to_string(value);
  char text[8];
  std::snprintf(text, sizeof text, "0x%02X", value);
  return text;
}

bool readValue(std::string_view text, uint8_t& value) {
  const bool hex = isHex(text);
  if (hex) text.remove_prefix(2);
  // At most eight digits keep the sum within 32 bits, even for FFFFFFFF, so the check against 255
  // below cannot be misled by an overflow. Leading zeros count as digits.
  if (text.empty() || text.size() > 8) return false;
  uint32_t count = 0;
  for (const char c : text) {
    int digit = -1;
    if (c >= '0' && c <= '9') digit = c - '0';
    if (hex && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    if (hex && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    if (digit < 0) return false;
    // For 0x1F the steps are 1, then 1 * 16 + 15 = 31. On any failure `value` keeps what it had.
    count = count * (hex ? 16 : 10) + static_cast<uint32_t>(digit);
  }
  if (count > 255) return false;
  value = static_cast<uint8_t>(count);
  return true;
}

// Inputs stand before outputs, in the header as in each row. Every column must hold as many values
// as rows() says, since all are indexed by the same row.
std::string writeLrn(const LearningTable& table) {
  std::vector<const LearningColumn*> columns;
  std::string text;
  for (const LearningColumn& s : table.inputs) {
    text += (columns.empty() ? "" : ",") + headerCell(s, false);
    columns.push_back(&s);
  }
  for (const LearningColumn& s : table.outputs) {
    text += (columns.empty() ? "" : ",") + headerCell(s, true);
    columns.push_back(&s);
  }
  text += "\r\n";
  for (std::size_t row = 0; row < table.rows(); ++row) {
    for (std::size_t i = 0; i < columns.size(); ++i)
      text += (i == 0 ? "" : ",") + valueText(columns[i]->values[row], columns[i]->hex);
    text += "\r\n";
  }
  return text;
}

TableReading readLrn(std::string_view text, const STAMMBIBLIOTHEK& species) {
  TableReading reading;
  reading.table.species = species.NAME;
  if (species.QUORBART) {
    // A creature has no table to read; the check is called only for its message.
    reading.problem = checkLearningTable(reading.table, species);
    return reading;
  }
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  std::vector<LearningColumn*> columns;
  char separator = ',';
  bool atHeader = true;
  for (std::size_t number = 1; !text.empty(); ++number) {
    // Blank lines are skipped but counted, so the number in a message is the line's place in the
    // file. Each line becomes CP437 before it is split, the form in which the species' names are
    // compared.
    const std::string line = cp437FromUtf8(trimmed(nextLine(text)));
    if (line.empty()) continue;
    if (atHeader) {
      separator = separatorOf(line);
      reading.problem = readHeader(line, separator, species, reading.table, columns);
      atHeader = false;
    } else if (reading.table.rows() >= LEARNING_ROW_LIMIT) {
      // The 255th row is still taken; the next line that is not blank is refused before it is
      // read.
      reading.problem = std::string("mehr als 255 Zeilen"_cp);
    } else {
      reading.problem = readRow(line, separator, columns);
    }
    if (!reading.problem.empty()) {
      reading.problem = atLine(number, reading.problem);
      return reading;
    }
  }
  // No line but blank ones was found. A header without rows passes and gives a table of no rows.
  if (atHeader) reading.problem = "die Datei ist leer";
  return reading;
}

TableReading readLrnFile(const std::vector<uint8_t>& bytes, const STAMMBIBLIOTHEK& species) {
  const bool little = bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE;
  const bool big = bytes.size() >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF;
  if (little || big) return readLrn(utf8FromUtf16(bytes, big), species);
  // Plain UTF-16 text has a zero byte in every ASCII character, while UTF-8 text has none, so a
  // NUL shows that the bytes cannot be read as they stand.
  if (std::find(bytes.begin(), bytes.end(), uint8_t{0}) != bytes.end()) {
    TableReading refused;
    refused.problem = "die Datei ist UTF-16 ohne Kennung (BOM) oder kein Text; bitte als UTF-8 speichern";
    return refused;
  }
  return readLrn(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), species);
}

// The plain name is cut to eight characters, the length of a DOS file name, before the extension
// is added.
std::string lrnFileName(const NAMEN& species) { return DosFiles::localFileName(plainName(species.view()).substr(0, 8)) + ".LRN"; }

std::string loadLrn(const STAMMBIBLIOTHEK& species) { return loadLrn(quorbbib(), machine().files, species); }

std::string loadLrn(QUORBBIB& q, DosFiles& files, const STAMMBIBLIOTHEK& species) {
  const std::string file = lrnFileName(species.NAME);
  std::vector<uint8_t> bytes;
  const int error = files.readFile(file, bytes, LRN_MOST_BYTES);
  if (error == doserror::INVALID_DATA) return std::string("Die Datei ").append(file).append(" ist zu groß (mehr als 1 MiB)."_cp);
  if (error != doserror::NONE) return "Die Datei " + file + " ist nicht lesbar: " + failureReason(error) + ".";
  const TableReading reading = readLrnFile(bytes, species);
  if (!reading.problem.empty()) return "Die Lerntabelle " + file + " ist fehlerhaft: " + reading.problem + ".";
  // The old learning data is released only after the new table has been read without a problem, so
  // a refused file leaves LERN as it was.
  releaseLearningTree(q.LERN);
  q.LERN = buildLearningRecords(reading.table);
  return "";
}

int saveLrn() { return saveLrn(quorbbib(), machine().files); }

int saveLrn(const QUORBBIB& q, DosFiles& files) {
  // Without learning data nothing is written, and that counts as success.
  if (q.LERN == nullptr) return doserror::NONE;
  const TableReading reading = tableFromRecords(*q.LERN);
  const std::string text = writeLrn(reading.table);
  return files.replaceFile(lrnFileName(q.LERN->NAME), std::vector<uint8_t>(text.begin(), text.end()));
}

uint32_t accuracy(const LearningTable& table, const RowRun& run) {
  uint32_t right = 0;
  std::vector<uint8_t> inputs(table.inputs.size());
  for (std::size_t row = 0; row < table.rows(); ++row) {
    for (std::size_t i = 0; i < inputs.size(); ++i) inputs[i] = table.inputs[i].values[row];
    const std::vector<SteadyBits> outputs = run(inputs);
    for (std::size_t i = 0; i < table.outputs.size(); ++i) {
      const LearningColumn& s = table.outputs[i];
      // An output that the run did not report counts as steadily off, so it is right wherever the
      // row asks for 0.
      const SteadyBits actual = i < outputs.size() ? outputs[i] : SteadyBits{0, 255};
      // A bit is right when it stayed on where the value has 1 or stayed off where it has 0. With
      // on 0x05, off 0xF0 and value 0x07, held is 0x05 | 0xF0 = 0xF5; under the mask 0x0F two bits
      // count. Bit 1 changed during the watch and is in neither set.
      const auto held = static_cast<uint8_t>((actual.on & s.values[row]) | (actual.off & ~s.values[row]));
      right += static_cast<uint32_t>(std::popcount(static_cast<uint8_t>(held & s.mask)));
    }
  }
  return right;
}

// The most that accuracy can return for the table: a mask of 0x0F over 4 rows gives 16.
uint32_t countedBits(const LearningTable& table) {
  uint32_t bits = 0;
  for (const LearningColumn& s : table.outputs) bits += static_cast<uint32_t>(std::popcount(s.mask)) * static_cast<uint32_t>(s.values.size());
  return bits;
}

}  // namespace quorb
