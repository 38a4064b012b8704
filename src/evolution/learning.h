// Learning tables of program species: the groups a table names, the table in numbers and as LERN
// records, the NAME.LRN file, and the count of right output bits that the learning run climbs.
//
// A table names input groups (byte inputs, ports, keys) and output groups (byte and port outputs) of
// one program species by their common names (the bit items' names from the second character on),
// and gives one value per group and row. Only the bits of an output group's MASKE count.
//
// NAME.LRN is UTF-8 CSV: a header row of group names, then one row of values per table row. A value
// is decimal or, after 0x, hexadecimal; a column written in hexadecimal is shown and written so. An
// output group's mask follows its name after a slash (ERGEBNIS/0x01, written in hexadecimal); without
// one every bit counts.
// Cells are separated by commas, or by semicolons when the header has semicolons and no comma.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "model/records.h"

namespace quorb {

class DosFiles;
struct QUORBBIB;

inline constexpr std::size_t LEARNING_ROW_LIMIT = 255;  // rows of a table, as MAXEINAUS counts them

struct LearningGroup {
  NAMEN name;  // the common name, without its trailing blanks
  bool input = true;
};
// The groups of the species, each once, in the order of its list.
std::vector<LearningGroup> learningGroups(const STAMMBIBLIOTHEK& species);

struct LearningColumn {
  NAMEN name;
  bool hex = false;
  uint8_t mask = 255;
  std::vector<uint8_t> values;  // one per row
};

struct LearningTable {
  NAMEN species;
  std::vector<LearningColumn> inputs, outputs;
  std::size_t rows() const;
};

// What keeps the table from belonging to the species, in German; empty when it fits.
std::string checkLearningTable(const LearningTable& table, const STAMMBIBLIOTHEK& species);

// The table as LERN records (LERNEIN, LERNAUS; LERNMOD stays empty, ENDX 0), and back. Reading the
// records refuses a value text that is no byte.
LERNTYPZ buildLearningRecords(const LearningTable& table);
struct TableReading {
  LearningTable table;
  std::string problem;  // empty when sound
};
TableReading tableFromRecords(const LERNTYP& records);
// A value as the table shows it: decimal, or 0x and two hexadecimal digits.
std::string valueText(uint8_t value, bool hex);
// Reads a value text; false when it is no number or does not fit a byte.
bool readValue(std::string_view text, uint8_t& value);

// NAME.LRN as text, and read for the species; a wrong line is refused with its number. Lines end in
// CR LF, LF or CR alone.
std::string writeLrn(const LearningTable& table);
TableReading readLrn(std::string_view text, const STAMMBIBLIOTHEK& species);
// The contents of a table file: UTF-8 (with or without its mark), or UTF-16 with its mark (either
// byte order), which is read as the same text; other bytes with NULs in them are refused as UTF-16
// without its mark.
inline constexpr std::size_t LRN_MOST_BYTES = 1 << 20;  // far more than 255 rows of a table
TableReading readLrnFile(const std::vector<uint8_t>& bytes, const STAMMBIBLIOTHEK& species);

// The table file of a species beside its creature file.
std::string lrnFileName(const NAMEN& species);
// Reads the species' table file of `files` into LERN of `q` (the old learning data goes); the
// message when it is refused. The forms without them work on the running program's.
std::string loadLrn(QUORBBIB& q, DosFiles& files, const STAMMBIBLIOTHEK& species);
std::string loadLrn(const STAMMBIBLIOTHEK& species);
// Writes LERN of `q` to its species' table file in `files`; a DOS error.
int saveLrn(const QUORBBIB& q, DosFiles& files);
int saveLrn();

// What the output groups of one row did: the bits that were on at every tick from ABGLEICH to
// 2 × ABGLEICH, and the bits that were off at every one of them. A bit that changed in between is in
// neither: an answer that only passes by is no answer.
struct SteadyBits {
  uint8_t on = 0, off = 0;
};
// The outputs of one row: the core sets the inputs (in the order of inputs), runs from all wires
// false and watches the outputs (in the order of outputs).
using RowRun = std::function<std::vector<SteadyBits>(const std::vector<uint8_t>& inputs)>;
// GENAU: the output bits under the masks, over all rows, that held the row's value steadily.
uint32_t accuracy(const LearningTable& table, const RowRun& run);
// The bits that count, all rows together: every one right ends the learning.
uint32_t countedBits(const LearningTable& table);

}  // namespace quorb
