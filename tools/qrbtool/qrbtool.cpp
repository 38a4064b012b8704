// qrbtool: a creature file on the command line, read with the program's own loader and translation,
// or a world run without a terminal.
//   qrbtool program FILE.QRB   the compiled program stream, two hex digits per byte
//   qrbtool show FILE.QRB      the creature, readably
//   qrbtool sim WORLD.WLT ...  the world's creatures as CSV (sim_command.h)
//   qrbtool learn SPECIES.QRB TABLE.LRN ...  a program species learns a table (learn_command.h)
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "batch_host.h"
#include "compiler/program_stream.h"
#include "compiler/translate.h"
#include "editor/translation_progress.h"
#include "model/creature_file.h"
#include "model/state.h"
#include "model/text.h"
#include "platform/cp437.h"
#include "platform/machine.h"
#include "platform/run_time.h"
#include "learn_command.h"
#include "sim_command.h"

namespace {

using namespace quorb;
using quorb::tool::BatchHost;

const char* kindName(ARTEN art) {
  static const char* names[] = {"DIODE", "LICH", "MOTOR", "BYT", "POR", "TASTE", "BYTAUS", "PORTAUS", "BILD", "LAUT"};
  return names[static_cast<int>(art)];
}

std::string text(const NAMEN& name) { return utf8FromCp437(name.view()); }

std::string number(const PO& po) {
  return po[1] == 255 && po[2] == 255 ? std::string("-") : std::to_string(arrowNumberOf(po));
}

// The stream from byte 0 to its end marker, as the program stream reader walks it; a damaged
// stream is shown up to the end of its blocks.
void printProgram() {
  const STAMMBIBLIOTHEK& species = *quorbbib().EDITIERE.STAMM;
  const ProgramStream walked = readProgramStream(species.PROGRAMM, countList(species.SENSOREN));
  const std::size_t length = walked.sound() ? walked.length : countList(species.PROGRAMM) * std::size_t{256};
  const std::vector<uint8_t> stream = programBytes(species.PROGRAMM, length);
  for (std::size_t i = 0; i < stream.size(); ++i) std::printf("%s%02x", i == 0 ? "" : " ", stream[i]);
  std::printf("\n");
}

void printItemData(const IOTEXT& item) {
  switch (item.ART) {
    case ARTEN::DIODE:
    case ARTEN::LICH: std::printf(" Winkel %d..%d", item.AWINKEL, item.EWINKEL); break;
    case ARTEN::POR:
    case ARTEN::PORTAUS: std::printf(" Port %u", item.NUMMER); break;
    case ARTEN::LAUT: std::printf(" Frequenz %u", item.NUMMER); break;
    case ARTEN::BILD:
      std::printf(" Text \"%s\" bei %u,%u Attribut %u", text(item.TEXT).c_str(), item.XPOS, item.YPOS, item.ATR);
      break;
    default: break;
  }
}

void printCreature() {
  const QUORBBIB& q = quorbbib();
  const STAMMBIBLIOTHEK& s = *q.EDITIERE.STAMM;
  std::printf("Art: %s\nName: %s\nVorfahren: %s, %s\nFarbe: %u\nMuster: %u\nCursor: Zeile %d Spalte %d\n",
              s.QUORBART ? "Quorb" : "Programm", text(s.NAME).c_str(), text(s.VORFAHREN[1]).c_str(),
              text(s.VORFAHREN[2]).c_str(), s.FARBE, s.MUSTER, q.SEITENY, q.SEITENX);
  for (const NEUROD* n = q.EDITIERE.NEURODEN; n != nullptr; n = n->WEITER)
    std::printf("Neurode %d,%d Schwelle %u\n", n->X, n->Y, n->SCHWELLWERT);
  for (const PFEILT* a = q.EDITIERE.PFEILE; a != nullptr; a = a->WEITER)
    std::printf("Pfeil %s %d,%d -> %d,%d %s\n", number(a->NUMMER).c_str(), a->XANFANG, a->YANFANG, a->XENDE,
                a->YENDE, a->ANREGEND ? "anregend" : "hemmend");
  for (const SCHRIFTTYP* r = q.EDITIERE.SCHRIFT; r != nullptr; r = r->WEITER)
    std::printf("Bemerkung %d,%d \"%s\"\n", r->X, r->Y, text(r->TEXT).c_str());
  for (const IOTEXT* item = s.SENSOREN; item != nullptr; item = item->WEITER) {
    std::printf("%s %s %d,%d", kindName(item->ART), text(item->NAME).c_str(), item->X, item->Y);
    printItemData(*item);
    std::printf(" Pfeil %s\n", number(item->AN_AUS).c_str());
  }
}

const char* const USAGE = "usage: qrbtool program FILE.QRB\n       qrbtool show FILE.QRB\n";

// What is wrong with the call, then the usage; exit code 1, as for any other error.
int usage(const std::string& wrong) {
  std::fprintf(stderr, "qrbtool: %s\n%s%s%s", wrong.c_str(), USAGE, tool::SIM_HELP, tool::LEARN_HELP);
  return 1;
}

int help() {
  std::printf("%s%s%s", USAGE, tool::SIM_HELP, tool::LEARN_HELP);
  std::printf("\nprogram prints the compiled program stream of a creature file, two hex digits per byte up\n"
              "to its end marker; show prints the creature readably.\n");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  RunTime::ignoreFileSizeLimit();  // a write beyond the file size limit fails, and is reported
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) return help();
  if (argc >= 2 && std::strcmp(argv[1], "sim") == 0) return tool::simCommand(argc - 1, argv + 1);
  if (argc >= 2 && std::strcmp(argv[1], "learn") == 0) return tool::learnCommand(argc - 1, argv + 1);
  if (argc < 2) return usage("the command is missing");
  const std::string command = argv[1];
  if (command != "program" && command != "show") return usage(excerpt(command) + ": no such command");
  if (argc != 3) return usage(command + " takes one creature file");
  std::vector<uint8_t> bytes;
  if (const int error = DosFiles::readHostFile(argv[2], bytes, CREATURE_FILE_MOST_BYTES); error != doserror::NONE) {
    std::fprintf(stderr, "qrbtool: %s: cannot be read (DOS error %d)\n", argv[2], error);
    return 1;
  }
  BatchHost host;
  Machine machine(host);
  QUORBBIB state;
  try {
    state.PICKVA.QUORB = "UNBENANNT";
    const CreatureFileProblem problem = readCreature(bytes);
    if (!problem.sound()) {
      std::fprintf(stderr, "qrbtool: %s: damaged creature file: %s\n", argv[2], utf8FromCp437(problem.what).c_str());
      return 1;
    }
    if (const std::string overfull = overfullNeurode(state.EDITIERE); command == "program" && !overfull.empty()) {
      std::fprintf(stderr, "qrbtool: %s: %s\n", argv[2], utf8FromCp437(overfull).c_str());
      return 1;
    }
    UBERSETZE();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "qrbtool: %s: %s\n", argv[2], e.what());
    return 1;
  }
  if (command == "program") {
    printProgram();
  } else {
    printCreature();
  }
  return 0;
}
