// Where the edited creature is saved: back into the file it came from, never over a file that could
// not be read whole, and into a rescue copy when the exit procedure cannot save it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "dialogs/creature_file_dialogs.h"
#include "model/creature_file.h"
#include "platform/cp437.h"
#include "scenario/editor_fixture.h"
#include "species/species_library.h"
#include "toolkit/keys.h"

namespace fs = std::filesystem;

namespace quorb::test {
namespace {

// A creature file of `neurodes` neurodes named `name`, whole or cut inside its records.
std::vector<uint8_t> creatureBytes(const std::string& name, uint16_t neurodes, bool whole = true) {
  std::vector<uint8_t> b = {static_cast<uint8_t>(neurodes >> 8), static_cast<uint8_t>(neurodes & 0xFF), 0, 0, 0, 0, 0, 0};
  for (uint16_t i = 0; i < neurodes; ++i) b.insert(b.end(), {2, 0x80, static_cast<uint8_t>(i), 0x80, 0});
  if (!whole) {
    b.resize(b.size() / 2);
    return b;
  }
  b.push_back(1);
  for (const std::string& line : {name, std::string("UNBEKANNT"), std::string("UNBEKANNT")}) {
    b.insert(b.end(), line.begin(), line.end());
    b.insert(b.end(), {13, 10});
  }
  b.insert(b.end(), {0, 2, 0, 2, 0x80, 0, 0x80, 0, 0, 0});
  return b;
}

class CreatureSavingTest : public EditorFixture {
 protected:
  CreatureSavingTest() {
    const char* home = std::getenv("HOME");
    previousHome_ = home != nullptr ? home : "";
    fs::create_directory(directory / "home");
    ::setenv("HOME", (directory / "home").c_str(), 1);
  }
  ~CreatureSavingTest() override { ::setenv("HOME", previousHome_.c_str(), 1); }

  void load(const std::string& name) {
    state->PICKVA.QUORB = name;
    LADEQUORB();
    state->VERAND = true;  // as after an edit
  }

 private:
  std::string previousHome_;
};

TEST_F(CreatureSavingTest, ACreatureGoesBackToTheFileItCameFrom) {
  const struct {
    const char* hostName;
    const char* picked;  // as F4 lists it, or as typed
    const char* stored;  // the name inside the file
  } cases[] = {
      {"longcreaturename.qrb", "LONGCR~1", "LONG"},
      {"DOWNLOAD.QRB", "DOWNLOAD", "BETA"},
      {"alpha.qrb", "ALPHA", "ALPHA"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.hostName);
    for (const auto& e : fs::directory_iterator(directory)) if (e.path().filename() != "home") fs::remove_all(e.path());
    writeFile(c.hostName, creatureBytes(c.stored, 3));
    load(c.picked);
    EXPECT_EQ(state->EDITIERE.NAME.str(), c.stored);
    addNeurode(9, 9);
    ASSERT_TRUE(SAVEQUORB());
    EXPECT_EQ(fileBytes(c.hostName).size(), creatureBytes(c.stored, 4).size());
    EXPECT_EQ(std::distance(fs::directory_iterator(directory), fs::directory_iterator()), 2);  // no other file
  }
}

TEST_F(CreatureSavingTest, AFileThatWasNotReadWholeIsNotReplacedTheCreatureGetsANewName) {
  const auto cut = creatureBytes("BIG", 60, false);
  writeFile("BIG.QRB", cut);
  host.type("x");  // closes the box about the damaged file
  load("BIG");
  std::string prompt;
  // BIG.QRB exists and UNBENANNT is the untitled name: both are asked again.
  host.idle(1).then([&] { prompt = row(12, 20, 40); });
  for (const char* name : {"", "UNBENANNT ", "BIG"}) {
    for (int i = 0; i < 20; ++i) host.key(8);
    host.type(name).key(key::ENTER);
  }
  for (int i = 0; i < 20; ++i) host.key(8);
  host.type("BIG2").key(key::ENTER);
  EXPECT_TRUE(SAVEQUORB());
  EXPECT_NE(prompt.find("Neuer Name"), std::string::npos);
  EXPECT_EQ(fileBytes("BIG.QRB"), cut);
  EXPECT_TRUE(fs::exists(directory / "BIG2.QRB"));
  EXPECT_EQ(state->EDITIERE.NAME.str(), "BIG2");
  EXPECT_EQ(state->PICKVA.QUORB.str(), "BIG2");
  EXPECT_FALSE(state->VERAND);
  EXPECT_EQ(librarySpecies(*state, NAMEN("big2")), state->EDITIERE.STAMM);  // renamed in the library too
  EXPECT_EQ(librarySpecies(*state, NAMEN("BIG")), nullptr);
  EXPECT_TRUE(libraryIndexInStep(*state));
}

// The new name is one a species deep in a large library has (its file lies elsewhere): the renamed
// creature is found by it, as the first in the library, and the other one again once it is gone.
TEST_F(CreatureSavingTest, ANewNameThatASpeciesDeepInALargeLibraryHas) {
  writeFile("BIG.QRB", creatureBytes("BIG", 60, false));
  const STAMMZ deep = linkSpecies(*state, newSpeciesRecord("BIG2"));
  for (int i = 0; i < 500; ++i) linkSpecies(*state, newSpeciesRecord("EVQRB" + std::to_string(i)));
  host.type("x");  // closes the box about the damaged file
  load("BIG");
  for (int i = 0; i < 20; ++i) host.key(8);
  host.type("big2").key(key::ENTER);
  EXPECT_TRUE(SAVEQUORB());
  const STAMMZ renamed = state->EDITIERE.STAMM;
  EXPECT_EQ(renamed->NAME.str(), "BIG2");  // typed in capitals
  EXPECT_EQ(librarySpecies(*state, NAMEN("BIG2")), renamed);
  EXPECT_EQ(state->libraryIndex.equalNamed(NAMEN("Big2")), renamed);
  EXPECT_EQ(state->libraryIndex.fileNamed(NAMEN("BIG2")), (std::vector<STAMMZ>{renamed, deep}));
  EXPECT_TRUE(libraryIndexInStep(*state));
  DELQUORBSTAMM(*state, renamed, false, true);
  EXPECT_EQ(librarySpecies(*state, NAMEN("BIG2")), deep);
  EXPECT_EQ(state->libraryIndex.equalNamed(NAMEN("BIG2")), deep);
}

// A new name whose file is there is refused with a box that says so, and the name is asked again.
TEST_F(CreatureSavingTest, ANewNameWhoseFileIsThereIsRefusedWithABox) {
  const auto cut = creatureBytes("BIG", 60, false);
  const auto other = creatureBytes("ALT", 1);
  writeFile("BIG.QRB", cut);
  writeFile("ALT.QRB", other);
  host.type("x");  // closes the box about the damaged file
  load("BIG");
  std::string message;
  for (int i = 0; i < 20; ++i) host.key(8);
  host.type("alt").key(key::ENTER);
  host.idle(1).then([&] { message = row(2); });
  host.type("x");  // closes the box
  for (int i = 0; i < 20; ++i) host.key(8);
  host.type("NEU").key(key::ENTER);
  EXPECT_TRUE(SAVEQUORB());
  EXPECT_NE(message.find("ALT.QRB gibt es schon."), std::string::npos) << message;
  EXPECT_EQ(fileBytes("ALT.QRB"), other);
  EXPECT_EQ(fileBytes("BIG.QRB"), cut);
  EXPECT_TRUE(fs::exists(directory / "NEU.QRB"));
  EXPECT_EQ(state->EDITIERE.NAME.str(), "NEU");
}

TEST_F(CreatureSavingTest, WithoutANewNameTheFileIsKeptAndTheCreatureStaysUnsaved) {
  if (::geteuid() != 0) {
    writeFile("BIG.QRB", creatureBytes("BIG", 60));
    fs::permissions(directory / "BIG.QRB", fs::perms::none);
  } else {
    writeFile("BIG.QRB", creatureBytes("BIG", 60, false));  // root reads everything: a cut file
  }
  host.type("x");
  load("BIG");
  host.key(key::ESC);
  EXPECT_FALSE(SAVEQUORB());
  EXPECT_TRUE(state->VERAND);
  fs::permissions(directory / "BIG.QRB", fs::perms::owner_all);
  EXPECT_NE(fileBytes("BIG.QRB").size(), 8u + 1 * 5 + 77);
}

TEST_F(CreatureSavingTest, TheExitSaveRescuesWhatItCannotSave) {
  const fs::path rescue = directory / "home" / "ANT-gerettet.QRB";
  const std::string rescued = "; die Änderungen stehen in " + rescue.string();
  const struct {
    const char* what;
    std::function<void()> plant;
    std::string says;
  } cases[] = {
      {"a file not read whole", [this] { writeFile("ANT.QRB", creatureBytes("ANT", 60, false)); },
       "ANT.QRB ist unverändert, weil die Datei nicht ganz gelesen werden konnte" + rescued},
      {"a read-only file", [this] {
         writeFile("ANT.QRB", creatureBytes("ANT", 2));
         fs::permissions(directory / "ANT.QRB", fs::perms::owner_read);
       }, "ANT.QRB wurde nicht gesichert: Zugriff verweigert" + rescued},
      {"a full device", [this] {
         writeFile("ANT.QRB", creatureBytes("ANT", 2));
         machine->files.limitDeviceSpace(10);
       }, "ANT.QRB wurde nicht gesichert: Schreibfehler, Datenträger voll?; auch eine Rettungskopie war nicht möglich"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& e : fs::directory_iterator(directory)) fs::remove_all(e.path());
    fs::create_directory(directory / "home");
    c.plant();
    const auto before = fileBytes("ANT.QRB");
    host.type("x");
    load("ANT");
    addNeurode(9, 9);
    EXPECT_EQ(saveAtExit(false), c.says);
    machine->files.limitDeviceSpace(std::nullopt);
    EXPECT_EQ(fileBytes("ANT.QRB"), before);
    EXPECT_EQ(fs::exists(rescue), c.says.ends_with(rescued));
    if (fs::exists(rescue)) {
      EXPECT_EQ(fileBytes("home/ANT-gerettet.QRB"), creatureFileBytes());
    }
    fs::permissions(directory / "ANT.QRB", fs::perms::owner_all);
  }
}

// However many rescue copies of the name are there already, in the home directory and the temporary
// one, the next one takes a name of its own.
TEST_F(CreatureSavingTest, TheExitSaveRescuesBeyondAHundredCopiesOfTheName) {
  writeFile("ANT.QRB", creatureBytes("ANT", 2));
  fs::permissions(directory / "ANT.QRB", fs::perms::owner_read);
  for (const fs::path& place : {directory / "home", temporaryDirectory})
    for (int n = 1; n < 100; ++n)
      std::ofstream(place / ("ANT-gerettet" + (n == 1 ? std::string() : "-" + std::to_string(n)) + ".QRB")) << n;
  const auto before = fileBytes("ANT.QRB");
  host.type("x");
  load("ANT");
  addNeurode(9, 9);
  const fs::path rescue = directory / "home" / "ANT-gerettet-100.QRB";
  EXPECT_EQ(saveAtExit(false), "ANT.QRB wurde nicht gesichert: Zugriff verweigert; die Änderungen stehen in " + rescue.string());
  EXPECT_EQ(fileBytes("home/ANT-gerettet-100.QRB"), creatureFileBytes());
  EXPECT_EQ(fileBytes("home/ANT-gerettet-99.QRB"), (std::vector<uint8_t>{'9', '9'}));
  fs::permissions(directory / "ANT.QRB", fs::perms::owner_all);
  EXPECT_EQ(fileBytes("ANT.QRB"), before);
}

TEST_F(CreatureSavingTest, ACreatureThatDoesNotFitTheHeapIsRefused) {
  writeFile("BIG.QRB", creatureBytes("BIG", 2000));
  const STAMMZ library = state->STAMM;
  const NEURODZ network = addNeurode(1, 1);
  const uint32_t fillerBytes = machine->heap.memAvail() - 2000 * NEUROD::GROESSE;
  const uint32_t filler = machine->heap.take(fillerBytes);
  std::string box;
  host.idle(1).then([&] { box = row(2, 2, 60); }).type("x");
  state->PICKVA.QUORB = "BIG";
  LADEQUORB();
  EXPECT_EQ(box, "Nicht genug Speicher: BIG.QRB wurde nicht geladen.          ");
  EXPECT_EQ(state->STAMM, library);
  EXPECT_EQ(state->EDITIERE.NEURODEN, network);
  EXPECT_EQ(state->PICKVA.QUORB.str(), state->EDITIERE.NAME.str());
  EXPECT_EQ(state->FENST, nullptr);
  machine->heap.giveBack(filler, fillerBytes);
  state->PICKVA.QUORB = "BIG";
  LADEQUORB();  // fits now
  EXPECT_EQ(countList(state->EDITIERE.NEURODEN), 2000);
}

}  // namespace
}  // namespace quorb::test
