// The program generator's core: a program species with its decoded flat program becomes the text of
// a self-contained C program that runs the network as the simulation does, tick by tick. No screen.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/records.h"
#include "simulation/flat_program.h"

namespace quorb::gen {

struct Cell {
  int16_t x = 0, y = 0;
};

struct ProgramSource {
  const STAMMBIBLIOTHEK* species = nullptr;
  const sim::FlatProgram* program = nullptr;  // decoded from the species
  std::vector<Cell> neurodeCells;  // in the order of the program's records; empty when unknown
  uint16_t pauseMs = 0;            // between two ticks of the interactive run; at least 10 is used
  uint32_t defaultTicks = 0;       // of a run without a terminal when no --ticks is given
};

// The C source text (UTF-8): C99 with the C standard library and POSIX terminal calls only.
std::string cProgramText(const ProgramSource& source);

// The words of the first line of every generated source, which the executable holds as well: the
// mark of a file the program generator may replace. In the source a check of the whole text follows.
inline constexpr std::string_view GENERATOR_MARK = "written by Quorb's program generator";

// Whether the text is a source as cProgramText wrote it, unchanged since: its mark's check holds.
bool writtenByTheGenerator(std::string_view text);

// The program's file names in the current directory: the first 8 characters of the species name,
// made a local file name as a creature file's is ("NAME.C"); an empty name gives "PROGRAMM".
std::string programBaseName(const NAMEN& speciesName);
// Why the species' name gives no program file name: its first 8 characters (trailing blanks cut)
// hold a dot, a path separator, a drive colon, a wildcard or a control character; empty when they
// make a valid DOS name.
std::string programNameProblem(const NAMEN& speciesName);
inline std::string sourceFileName(const NAMEN& speciesName) { return programBaseName(speciesName) + ".C"; }

}  // namespace quorb::gen
