#include "modules/program_generator.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "compiler/translate.h"
#include "editor/translation_progress.h"
#include "generator/c_compiler.h"
#include "generator/c_program.h"
#include "model/state.h"
#include "platform/cp437.h"
#include "platform/dos_files.h"
#include "platform/key_codes.h"
#include "platform/machine.h"
#include "simulation/flat_program.h"
#include "toolkit/keys.h"
#include "toolkit/messages.h"
#include "toolkit/screen.h"

namespace quorb::quorbprg {

namespace {

constexpr std::size_t COMPILER_LINES = 6;
// A file larger than this is no program the generator wrote.
constexpr std::size_t MOST_PROGRAM_BYTES = std::size_t{256} << 20;

// The cells of the edited neurodes, which stand in the order of the program's records.
std::vector<gen::Cell> neurodeCells(const sim::FlatProgram& program) {
  std::vector<gen::Cell> cells;
  for (NEURODZ n = quorbbib().EDITIERE.NEURODEN; n != nullptr; n = n->WEITER) cells.push_back({n->X, n->Y});
  if (cells.size() != program.neurodes.size()) cells.clear();
  return cells;
}

// Whether the file that a generated program would replace may go: none is there (in any case of
// its name), F8 wrote it (the source: unchanged since, as its check says; the executable: its mark),
// or the user says so.
bool mayReplace(const std::string& fileName, bool source) {
  const auto found = machine().files.locate(fileName);
  std::error_code ec;
  // A directory is not replaced: the build says so.
  if (!found || std::filesystem::is_directory(*found, ec)) return true;
  std::vector<uint8_t> bytes;
  const bool read = DosFiles::readHostFile(*found, bytes, MOST_PROGRAM_BYTES) == doserror::NONE;
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), read ? bytes.size() : 0);
  const bool marked = text.find(gen::GENERATOR_MARK) != std::string_view::npos;
  if (marked && (!source || gen::writtenByTheGenerator(text))) return true;
  const std::string name = machine().files.listedName(*found);
  return askToReplace("Programm", marked ? name + std::string(" ist seit dem Programmgenerator geändert."_cp)
                                         : name + " gibt es schon, nicht vom Programmgenerator.");
}

// The command that starts the program, quoted for the shell where its name needs it.
std::string callOf(const std::string& program) {
  const bool plain = std::all_of(program.begin(), program.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_' || c == '-' || c == '+' || c == '@' || c == '%';
  });
  if (plain) return "./" + program;
  std::string quoted = "'./";
  for (const char c : program) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// The build with a box that counts its seconds; Esc cancels it.
gen::CompilerRun buildWithBox(const std::string& fileName, const std::filesystem::path& source, const std::filesystem::path& executable) {
  std::string compiler;
  gen::compilerCommand(compiler);
  const auto lines = [&](int seconds) {
    return std::vector<std::string>{std::string("Ich übersetze "_cp) + fileName + " mit " +
                                        cp437FromUtf8(std::filesystem::path(compiler).filename().string()) + ": " +
                                        std::to_string(seconds) + " s",
                                    "Esc bricht ab."};
  };
  FENSTER(TEXT_BOX_TOP, textBoxBottom(lines(0)));
  int shown = -1;
  const gen::CompilerRun run = gen::buildProgram(source, executable, [&](int seconds) {
    if (seconds != shown) drawTextBox("Programm", lines(shown = seconds));
    // Keys typed meanwhile are dropped; Esc cancels.
    while (machine().keyboard.keyWaitingNow()) {
      const uint8_t code = machine().keyboard.readCode();
      if (code == 0) machine().keyboard.readCode();
      if (code == key::ESC) return false;
    }
    return true;
  });
  SCHLIESE(TEXT_BOX_TOP, textBoxBottom(lines(0)));
  return run;
}

// The first lines of the compiler's messages, tabs as blanks, in code page 437.
std::vector<std::string> firstLines(const std::string& messages) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < messages.size() && lines.size() < COMPILER_LINES) {
    const std::size_t end = std::min(messages.find('\n', at), messages.size());
    std::string line = messages.substr(at, end - at);
    std::replace(line.begin(), line.end(), '\t', ' ');
    if (!line.empty()) lines.push_back(cp437FromUtf8(line));
    at = end + 1;
  }
  return lines;
}

// The text, or its end behind ".." where it is longer than `width`.
std::string lineEnd(const std::string& text, std::size_t width) {
  return text.size() <= width ? text : ".." + text.substr(text.size() - (width - 2));
}

// `hadProgram`: an executable of the program's name was there before the build.
std::vector<std::string> verdict(const std::string& source, const std::string& program, const gen::CompilerRun& run,
                                 bool hadProgram) {
  const std::string compiler = cp437FromUtf8(std::filesystem::path(run.compiler).filename().string());
  const std::string further = "Weiter mit einer beliebigen Taste.";
  switch (run.verdict) {
    case gen::CompilerRun::Verdict::BUILT:
      return {source + std::string(" ist übersetzt: das Programm "_cp) + program + ".",
              "Aufruf: " + callOf(program) + std::string(" (Esc zweimal beendet es)"_cp), "", further};
    case gen::CompilerRun::Verdict::NO_COMPILER:
      return {source + " ist geschrieben.", "Kein C-Compiler gefunden:", "  " + lineEnd(cp437FromUtf8(run.compiler), TEXT_BOX_WIDTH - 6),
              std::string("der Quelltext bleibt und läßt sich später übersetzen."_cp), "", further};
    case gen::CompilerRun::Verdict::CANCELLED:
      // The source is written all the same; only the program stays as it was.
      return {source + " ist geschrieben.", std::string("Die Übersetzung ist abgebrochen."_cp),
              hadProgram ? "Das Programm " + program + " bleibt, wie es war." : "Ein Programm " + program + " ist nicht entstanden.",
              "", further};
    case gen::CompilerRun::Verdict::FAILED: break;
  }
  std::vector<std::string> lines = {source + std::string(" ist geschrieben, aber ") + compiler +
                                    std::string(" meldet Fehler:"_cp)};
  std::vector<std::string> messages = firstLines(run.messages);
  if (messages.empty()) messages.push_back(compiler + " endete mit Status " + std::to_string(run.exitStatus) + ".");
  lines.insert(lines.end(), messages.begin(), messages.end());
  lines.insert(lines.end(), {"", further});
  return lines;
}

}  // namespace

void MACHEPROGRAMM() {
  QUORBBIB& q = quorbbib();
  STAMMZ species = q.EDITIERE.STAMM;
  if (species == nullptr || species->QUORBART) {
    showError("Der Programmgenerator übersetzt nur Programme."_cp);
    return;
  }
  if (const std::string problem = gen::programNameProblem(species->NAME); !problem.empty()) {
    showError(problem);
    return;
  }
  if (const std::string problem = overfullNeurode(q.EDITIERE); !problem.empty()) {
    showError(problem);
    return;
  }
  if (q.VERAND) UBERSETZE();
  const sim::DecodedProgram decoded = sim::decodeProgram(*species);
  if (!decoded.sound()) {
    showError(decoded.problem);
    return;
  }
  gen::ProgramSource source{species, &decoded.program, neurodeCells(decoded.program), q.PICKVA.PAUSE,
                            static_cast<uint32_t>(std::max<int32_t>(q.MUTATIONVAR.ALARM, 0))};
  const std::string text = gen::cProgramText(source);
  const std::string fileName = gen::sourceFileName(species->NAME);
  if (!mayReplace(fileName, true) || !mayReplace(gen::programBaseName(species->NAME), false)) {
    showError("Es ist nichts geschrieben.");
    return;
  }
  const bool hadOne = machine().files.locate(fileName).has_value();
  const int error = machine().files.replaceFile(fileName, std::vector<uint8_t>(text.begin(), text.end()));
  const auto written = machine().files.locate(fileName);
  if (error != 0 || !written) {
    showError(fileName + (hadOne ? " ist nicht ersetzt: " : " ist nicht geschrieben: ") + failureReason(error));
    return;
  }
  const std::filesystem::path executable = written->parent_path() / written->stem();
  std::error_code ec;
  const bool hadProgram = std::filesystem::exists(executable, ec);
  const gen::CompilerRun run = buildWithBox(fileName, *written, executable);
  showTextBox("Programm", verdict(fileName, cp437FromUtf8(executable.filename().string()), run, hadProgram));
}

}  // namespace quorb::quorbprg
