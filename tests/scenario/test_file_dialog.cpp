#include <gtest/gtest.h>

#include <filesystem>

#include "dialogs/creature_file_dialogs.h"
#include "dialogs/file_dialog.h"
#include "model/creature_file.h"
#include "platform/cp437.h"
#include "scenario/editor_fixture.h"
#include "species/species_library.h"
#include "toolkit/keys.h"
#include "toolkit/screen.h"

namespace fs = std::filesystem;

namespace quorb::test {
namespace {

class FileDialogTest : public EditorFixture {
 protected:
  // A sound creature file with no elements.
  void creatureFile(const std::string& hostName, const std::string& storedName) {
    std::vector<uint8_t> bytes(8, 0);
    bytes.push_back(1);
    for (const std::string& line : {storedName, std::string("UNBEKANNT"), std::string("UNBEKANNT")}) {
      const std::string text = cp437FromUtf8(line);
      bytes.insert(bytes.end(), text.begin(), text.end());
      bytes.push_back(13);
      bytes.push_back(10);
    }
    const uint8_t tail[] = {0, 2, 0, 2, 0x80, 0, 0x80, 0, 0, 0};
    bytes.insert(bytes.end(), std::begin(tail), std::end(tail));
    writeFile(hostName, bytes);
  }
  bool listing(bool& cancelled) {
    LADEN(false, cancelled);
    return !cancelled;
  }
  std::function<void()> capture(std::vector<std::string>& rows, int from, int to) {
    return [&rows, this, from, to] {
      rows.clear();
      for (int r = from; r <= to; ++r) rows.push_back(row(r));
    };
  }
};

TEST_F(FileDialogTest, TheListingShowsCreatureFilesThenDirectoriesInItsFrame) {
  for (const char* name : {"ALPHA", "BETA", "GAMMA", "DELTA", "EPSILON"}) creatureFile(std::string(name) + ".QRB", name);
  fs::create_directory(directory / "sub");
  // A program the generator built: a file without an extension, which is no directory to list.
  writeFile("TASTEN", {0x7F, 'E', 'L', 'F'});
  fs::permissions(directory / "TASTEN", fs::perms::owner_all);
  std::vector<std::string> rows;
  std::vector<uint8_t> highlight;
  host.key(key::ENTER);  // the path as proposed
  host.idle(1).then(capture(rows, 4, 8)).then([&] {
    for (int c = 9; c < 26; ++c) highlight.push_back(attributeAt(c, 5));
  });
  host.key(key::ESC);
  bool cancelled = false;
  EXPECT_FALSE(listing(cancelled));
  ASSERT_EQ(rows.size(), 5u);
  const auto inner = [](const std::string& text) { return "│" + text + std::string(61 - text.size(), ' ') + "│"; };
  EXPECT_EQ(rows[0].substr(0, 9), std::string(9, ' '));
    EXPECT_NE(rows[0].find("┌──"), std::string::npos);
  EXPECT_NE(rows[0].find(" " + directory.string() + " "), std::string::npos);
  EXPECT_EQ(rows[1], std::string(9, ' ') + inner(" ALPHA.QRB      BETA.QRB       DELTA.QRB      EPSILON.QRB") + std::string(8, ' '));
  EXPECT_EQ(rows[2], std::string(9, ' ') + inner(" GAMMA.QRB      .              ..             SUB") + std::string(8, ' '));
  EXPECT_NE(rows[4].find("└──"), std::string::npos);
  EXPECT_EQ(highlight[0], 112);
  EXPECT_EQ(highlight[1], 10);   // 14 cells from column 10
  EXPECT_EQ(highlight[14], 10);
  EXPECT_EQ(highlight[15], 112);
  EXPECT_TRUE(cancelled);
  EXPECT_EQ(state->FENST, nullptr);
}

TEST_F(FileDialogTest, TheHighlightMovesWithinTheEntries) {
  for (int i = 1; i <= 6; ++i) creatureFile("C" + std::to_string(i) + ".QRB", "C" + std::to_string(i));  // and ".", ".."
  struct Move {
    std::vector<uint8_t> keys;
    int column, row;  // where the highlight stands afterwards
  };
  const Move moves[] = {
      {{key::RIGHT, key::RIGHT, key::RIGHT, key::DOWN}, 56, 6},  // Down from 4 to 8
      {{key::DOWN, key::DOWN}, 11, 6},                           // Down from 5 does nothing
      {{key::DOWN, key::RIGHT, key::RIGHT, key::RIGHT, key::RIGHT}, 56, 6},
      {{'M', 'M', 'P', 'H', 'K'}, 26, 5},                         // the letter twins
      {{key::LEFT, key::UP}, 11, 5},
  };
  for (const Move& m : moves) {
    host.key(key::ENTER);
    for (uint8_t k : m.keys) (k == 'M' || k == 'P' || k == 'H' || k == 'K') ? host.type(std::string(1, static_cast<char>(k))) : host.extended(k);
    uint8_t at = 0;
    host.idle(1).then([&] { at = attributeAt(m.column - 1, m.row); }).key(key::ESC);
    bool cancelled = false;
    listing(cancelled);
    EXPECT_EQ(at, 10) << m.column << "," << m.row;
  }
}

TEST_F(FileDialogTest, SeventyEntriesAtMostAndNoDirectoriesWhenTheFilesFillThem) {
  for (int i = 0; i < 80; ++i) writeFile("F" + std::to_string(100 + i) + ".QRB", {});
  fs::create_directory(directory / "sub");
  std::vector<std::string> rows;
  host.key(key::ENTER).idle(1).then(capture(rows, 4, 24)).key(key::ESC);
  bool cancelled = false;
  listing(cancelled);
  EXPECT_NE(rows[18].find("F169.QRB"), std::string::npos);  // entry 70, row 22
  EXPECT_NE(rows[19].find("└"), std::string::npos);
  for (const auto& r : rows) EXPECT_EQ(r.find("SUB"), std::string::npos);
}

TEST_F(FileDialogTest, WalkingIntoADirectoryAndBackThenLoadingACreature) {
  fs::create_directory(directory / "sub");
  creatureFile("sub/KAEFER.QRB", "KAEFER");
  std::vector<std::string> inside;
  host.key(key::ENTER);
  host.extended(key::RIGHT).extended(key::RIGHT).key(key::ENTER);  // ".", "..", "SUB"
  host.idle(1).then(capture(inside, 5, 5));
  host.extended(key::RIGHT).extended(key::RIGHT).key(key::ENTER);  // "..": back up
  host.extended(key::RIGHT).extended(key::RIGHT).key(key::ENTER);  // "SUB" again
  host.key(key::ENTER);                                            // KAEFER.QRB
  bool cancelled = false;
  EXPECT_TRUE(listing(cancelled));
  EXPECT_NE(inside[0].find("KAEFER.QRB"), std::string::npos);
  EXPECT_EQ(fs::current_path(), fs::canonical(directory / "sub"));
  EXPECT_EQ(state->EDITIERE.NAME.str(), "KAEFER");
  EXPECT_EQ(row(3, 0, 6), " Zeile");  // shown behind the menu
}

// A directory named like a creature file is listed among the directories and walked into; typed as
// a creature's name it is named for what it is, and the creature edited before stays.
TEST_F(FileDialogTest, ADirectoryNamedLikeACreatureFileIsListedAsADirectoryAndNeverLoaded) {
  creatureFile("ALPHA.QRB", "ALPHA");
  fs::create_directory(directory / "KAEFER.QRB");
  creatureFile("KAEFER.QRB/INNEN.QRB", "INNEN");
  std::vector<std::string> listed, inside;
  host.key(key::ENTER).idle(1).then(capture(listed, 5, 5));
  host.extended(key::RIGHT).extended(key::RIGHT).extended(key::RIGHT).key(key::ENTER);  // ".", "..", "KAEFER.QRB"
  host.idle(1).then(capture(inside, 5, 5)).key(key::ESC);
  bool cancelled = false;
  EXPECT_FALSE(listing(cancelled));
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0], std::string(9, ' ') + "│ ALPHA.QRB      .              ..             KAEFER.QRB" + std::string(5, ' ') + "│" +
                           std::string(8, ' '));
  EXPECT_NE(inside[0].find("INNEN.QRB"), std::string::npos);
  fs::current_path(directory);

  std::string box;
  host.type("kaefer").key(key::ENTER).idle(1).then([&] { box = rowTrimmed(2); }).type("x");
  LADEN(true, cancelled);
  EXPECT_FALSE(cancelled);
  EXPECT_EQ(box, "║ KAEFER.QRB ist ein Verzeichnis, keine Quorb-Datei; nichts wurde geladen." + std::string(5, ' ') + "║");
  EXPECT_EQ(state->EDITIERE.NAME.str(), "ANT");
  EXPECT_EQ(state->PICKVA.QUORB.str(), "ANT");
  EXPECT_TRUE(fs::is_directory(directory / "KAEFER.QRB"));
  EXPECT_TRUE(fs::exists(directory / "KAEFER.QRB/INNEN.QRB"));
}

// A creature file that cannot be read is named unreadable, with the reason in words beside its
// number, never damaged; it stays as it is.
TEST_F(FileDialogTest, AnUnreadableCreatureFileIsNamedWithTheReasonInWords) {
  fs::create_symlink("/proc/self/mem", directory / "LESEN.QRB");  // every read of it fails
  std::string box;
  host.type("lesen").key(key::ENTER).idle(1).then([&] { box = rowTrimmed(2); }).type("x");
  bool cancelled = false;
  LADEN(true, cancelled);
  EXPECT_EQ(box, "║ Die Datei LESEN.QRB ist nicht lesbar: Lesefehler (E/A-Fehler 100)." + std::string(11, ' ') + "║");
  EXPECT_FALSE(state->editedFile.readWhole);  // so it is never replaced
  EXPECT_TRUE(fs::is_symlink(directory / "LESEN.QRB"));
}

// The mouse: a click on an entry highlights it, a double click opens it as Enter does; a click
// beside the entries changes nothing.
TEST_F(FileDialogTest, AClickChoosesAnEntryAndADoubleClickOpensIt) {
  using Kind = MouseEvent::Kind;
  for (const char* name : {"ALPHA", "BETA", "GAMMA"}) creatureFile(std::string(name) + ".QRB", name);
  std::vector<uint8_t> highlight;
  host.key(key::ENTER);
  host.mouse({Kind::CLICK, 11 + 15 * 2 + 3, 5});  // the third entry
  host.mouse({Kind::CLICK, 5, 5});                // left of the frame
  host.mouse({Kind::CLICK, 11, 9});               // below the entries
  host.idle(1).then([&] {
    for (const int c : {10, 25, 40}) highlight.push_back(attributeAt(c, 5));
  });
  host.mouse({Kind::CLICK, 11 + 15 + 1, 5}).mouse({Kind::DOUBLE_CLICK, 11 + 15 + 1, 5});  // the second: BETA
  bool cancelled = false;
  EXPECT_TRUE(listing(cancelled));
  EXPECT_EQ(highlight, (std::vector<uint8_t>{112, 112, 10}));
  EXPECT_EQ(state->EDITIERE.NAME.str(), "BETA");
}

TEST_F(FileDialogTest, TheEditedCreatureIsRefusedAndTheChangedOneSavedFirst) {
  creatureFile("ANTS.QRB", "ANTS");
  state->EDITIERE.NAME = "ANT ";  // as a typed name comes back
  state->VERAND = true;
  addNeurode(0, 0, 4);
  std::string box;
  host.type("ant").key(key::ENTER).idle(1).then([&] { box = row(11, 3, 50); }).key(key::ESC);
  bool cancelled = false;
  LADEN(true, cancelled);
  EXPECT_FALSE(cancelled);
  EXPECT_EQ(box, "║ Dieses Quorb ist doch das gerade editierte !!! ║");
  EXPECT_EQ(machine->keyboard.readCode(), key::ESC);  // the key stays
  EXPECT_EQ(state->PICKVA.QUORB.str(), "ANT ");
  EXPECT_FALSE(state->VERAND);
  EXPECT_FALSE(fileBytes("ANT.QRB").empty());
}

TEST_F(FileDialogTest, ANewNameAsksAgainForTheUntitledAndStartsANewCreature) {
  std::string kind;
  host.type("unbenannt").key(key::ENTER).type("neu").key(key::ENTER);
  host.idle(1).then([&] { kind = row(6, 20, 16); }).key(key::ENTER);
  bool cancelled = false;
  LADEN(true, cancelled);
  EXPECT_EQ(kind, "║ Quorb     <  ║");
  EXPECT_EQ(state->EDITIERE.NAME.str(), "NEU ");
  EXPECT_TRUE(fs::is_empty(directory));
}

// A name with a wildcard would find other creatures' files, one with a leading dot or of blanks
// alone (".QRB") would hide its own: each is refused with a box and asked again, and the files
// already there stay unread.
TEST_F(FileDialogTest, ANameThatMakesNoFileNameOfItsOwnIsAskedAgain) {
  creatureFile("FEIGLING.QRB", "FEIGLING");
  const struct {
    const char* name;
    std::string says;
  } cases[] = {
      {"FEIGLIN?", "Aus FEIGLIN? wird kein Dateiname"},
      {"*", "Aus * wird kein Dateiname"},
      {"..", "Aus .. wird kein Dateiname"},
      {" ", "Aus einem leeren Namen wird kein Dateiname."},
  };
  for (const auto& [name, says] : cases) {
    SCOPED_TRACE(name);
    std::string box;
    host.type(name).key(key::ENTER).idle(1).then([&] { box = row(2); }).type("x");
    for (int i = 0; i < 20; ++i) host.key(8);
    host.type("NEU").key(key::ENTER).key(key::ENTER);  // a new creature
    bool cancelled = false;
    LADEN(true, cancelled);
    EXPECT_FALSE(cancelled);
    EXPECT_NE(box.find(says), std::string::npos) << box;
    EXPECT_EQ(state->EDITIERE.NAME.str(), "NEU ");
    state->EDITIERE.NAME = "ANT";
  }
}

TEST_F(FileDialogTest, AnEmptyListingAndACancelledPrompt) {
  fs::create_directory(directory / "empty");
  fs::current_path(directory / "empty");
  std::vector<std::string> rows;
  host.key(key::ENTER).idle(1).then(capture(rows, 4, 6)).key(key::ENTER);  // ".": listed again
  host.key(key::ESC);
  bool cancelled = false;
  EXPECT_FALSE(listing(cancelled));
  EXPECT_EQ(rows[1], "         │ .              .." + std::string(43, ' ') + "│        ");
  host.key(key::ESC);
  LADEN(true, cancelled);
  EXPECT_TRUE(cancelled);
  EXPECT_EQ(state->EDITIERE.NAME.str(), "ANT");
}

TEST_F(FileDialogTest, ATypedPathBecomesTheCurrentDirectory) {
  fs::create_directory(directory / "there");
  creatureFile("there/WESEN.QRB", "WESEN");
  std::vector<std::string> rows, boxes;
  // Neither can be entered: each is named in a box, closed by a key of its own, and asked again.
  for (const char* typed : {"nowhere", "there/WESEN.QRB"}) {
    host.type(typed).key(key::ENTER).idle(1).then([&] { boxes.push_back(rowTrimmed(2)); }).type("x");
  }
  host.type("there/").key(key::ENTER).idle(1).then(capture(rows, 5, 5)).key(key::ESC);
  bool cancelled = false;
  listing(cancelled);
  EXPECT_EQ(boxes, (std::vector<std::string>{"║ Der Pfad NOWHERE ist kein Verzeichnis." + std::string(39, ' ') + "║",
                                              "║ Der Pfad THERE/WESEN.QRB ist kein Verzeichnis." + std::string(31, ' ') + "║"}));
  EXPECT_NE(rows[0].find("WESEN.QRB"), std::string::npos);
  EXPECT_EQ(fs::current_path(), fs::canonical(directory / "there"));
}

TEST_F(FileDialogTest, ADirectoryOfALongPathIsListedWholeAndItsTitleCutToFit) {
  const fs::path deep = directory / std::string(40, 'd') / std::string(30, 'e');
  fs::create_directories(deep);
  creatureFile((deep / "WESEN.QRB").string(), "WESEN");
  fs::current_path(deep);
  ASSERT_GT(deep.string().size(), 64u);
  std::vector<std::string> rows;
  host.key(key::ENTER).idle(1).then(capture(rows, 4, 5)).key(key::ESC);
  bool cancelled = false;
  listing(cancelled);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1], "         │ WESEN.QRB      .              .." + std::string(28, ' ') + "│        ");
  const std::string tail = deep.string().substr(deep.string().size() - 57);
  EXPECT_EQ(rows[0], std::string(9, ' ') + "┌ .." + tail + " ┐" + std::string(8, ' '));
}

// The prompt always leads somewhere: the proposal confirmed as it stands, even where a blank cuts
// it, lists the current directory; ".." leads up out of a directory of any path length.
TEST_F(FileDialogTest, ThePathPromptAlwaysLeadsToAListing) {
  const fs::path spaced = directory.parent_path() / ("q b-" + directory.filename().string());
  const fs::path deep = directory / std::string(50, 'd') / std::string(30, 'e');
  fs::create_directories(spaced);
  fs::create_directories(deep);
  struct Case {
    fs::path start;
    std::string typed;  // empty: Enter on the proposal
    fs::path listed;
  };
  const Case cases[] = {{spaced, "", spaced}, {deep, "..", deep.parent_path()}};
  for (const Case& c : cases) {
    fs::current_path(c.start);
    std::vector<std::string> rows;
    host.type(c.typed).key(key::ENTER).idle(1).then(capture(rows, 5, 5)).key(key::ESC);
    bool cancelled = false;
    listing(cancelled);
    EXPECT_EQ(fs::current_path(), c.listed) << c.start;
    ASSERT_EQ(rows.size(), 1u) << c.start;
    EXPECT_NE(rows[0].find(" .              .."), std::string::npos) << c.start;
  }
  fs::current_path(directory);
  fs::remove_all(spaced);
}

// Esc at the prompt that follows "UNBENANNT" keeps the name from before the first prompt.
TEST_F(FileDialogTest, CancellingAfterTheUntitledNameKeepsTheNameFromBefore) {
  for (const char* before : {"ANT", "UNBENANNT"}) {
    state->PICKVA.QUORB = before;
    host.type("unbenannt").key(key::ENTER).key(key::ESC);
    bool cancelled = false;
    LADEN(true, cancelled);
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(state->PICKVA.QUORB.str(), before);
  }
}

// Loading a creature whose earlier version lies deep in a large library: the earlier one goes, its
// creatures stay, the loaded one is found by the name, and the other species keep their order.
TEST_F(FileDialogTest, LoadingACreatureReplacesItsEarlierVersionDeepInALargeLibrary) {
  creatureFile("KAEFER.QRB", "KAEFER");
  const STAMMZ earlier = linkSpecies(*state, newSpeciesRecord("Kaefer"));
  std::vector<std::string> expected = {"KAEFER"};
  for (int i = 0; i < 500; ++i) {
    const std::string name = "EVQRB" + std::to_string(i);
    linkSpecies(*state, newSpeciesRecord(name));
    expected.insert(expected.begin() + 1, name);
  }
  expected.push_back("ANT");
  POSITZ creature = pushFront(state->POSITION, allocate<POSITIONSBIBLIOTHEK>());
  creature->NAME = "KAEFER";
  host.key(key::ENTER).key(key::ENTER);
  bool cancelled = false;
  ASSERT_TRUE(listing(cancelled));
  std::vector<std::string> names;
  for (STAMMZ s = state->STAMM; s != nullptr; s = s->WEITER) names.push_back(s->NAME.str());
  EXPECT_EQ(names, expected);
  EXPECT_NE(state->EDITIERE.STAMM, earlier);
  EXPECT_EQ(librarySpecies(*state, NAMEN("kaefer")), state->EDITIERE.STAMM);
  EXPECT_EQ(state->libraryIndex.equalNamed(NAMEN("KAEFER")), state->EDITIERE.STAMM);
  EXPECT_EQ(state->POSITION, creature);
  EXPECT_TRUE(libraryIndexInStep(*state));
}

TEST_F(FileDialogTest, TheLoadingWindowIsFramedWhole) {
  showFileWindow("Ich lade", "WESEN !", 31);
  const std::string shown = row(13, 20, 40);
  SCHLIESE(12, 14);
  EXPECT_EQ(shown, "│ Ich lade WESEN !" + std::string(21, ' ') + "│");
}

TEST_F(FileDialogTest, LongAndUmlautHostNamesAreListedSoThatTheyOpenAgain) {
  creatureFile("käfer.qrb", "KÄFER");
  creatureFile("Ein sehr langer Name.qrb", "LANG");
  std::vector<std::string> rows;
  host.key(key::ENTER).idle(1).then(capture(rows, 5, 5)).extended(key::RIGHT).key(key::ENTER);
  bool cancelled = false;
  EXPECT_TRUE(listing(cancelled));
  EXPECT_NE(rows[0].find("EINSEH~1.QRB"), std::string::npos) << rows[0];
  EXPECT_NE(rows[0].find("KÄFER.QRB"), std::string::npos) << rows[0];
  EXPECT_EQ(state->EDITIERE.NAME.str(), cp437FromUtf8("KÄFER"));
  state->PICKVA.QUORB = "EINSEH~1";
  LADEQUORB();
  EXPECT_EQ(state->EDITIERE.NAME.str(), "LANG");
}

}  // namespace
}  // namespace quorb::test
