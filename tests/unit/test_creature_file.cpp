/*
 * Tests saving and loading of creature files against bytes put together by hand, so that writer
 * and reader are not merely checked against each other. FileBytes builds the expected or planted
 * contents; the fixture's save and loadNamed go through the same SAVEQUORB and LADEQUORB as the
 * dialogs, with the name passed in PICKVA.QUORB. Where a call stops at a box or dialog, its keys
 * and the screen check are queued on the host beforehand, because the call returns only after the
 * box is closed.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "dialogs/creature_file_dialogs.h"
#include "model/creature_file.h"
#include "platform/cp437.h"
#include "scenario/editor_fixture.h"
#include "species/species_library.h"
#include "toolkit/keys.h"

namespace fs = std::filesystem;

namespace quorb::test {
namespace {

// Creature file contents written by hand from the format.
class FileBytes {
 public:
  // Returns the object so that a record can be written as one chain in file order.
  FileBytes& byte(uint8_t b) {
    bytes.push_back(b);
    return *this;
  }
  FileBytes& word(uint16_t w) { return byte(static_cast<uint8_t>(w >> 8)).byte(static_cast<uint8_t>(w & 0xFF)); }
  // Integers are stored shifted up by 32768, which maps -32768..32767 to 0..65535: 0 becomes 0x80
  // 0x00. The sum is made in int and cannot overflow.
  FileBytes& integer(int16_t i) { return word(static_cast<uint16_t>(i + 32768)); }
  // Text has no length in front; CR LF ends it.
  FileBytes& line(std::string_view text) {
    for (char c : text) byte(static_cast<uint8_t>(c));
    return byte(13).byte(10);
  }
  // Closes the file: the kind (1 creature, 0 program), three lines starting with the name, two
  // words, then the page (SEITENX, SEITENY) and the position on it (X, Y).
  FileBytes& trailer(bool creature, std::string_view name, int16_t sx = 0, int16_t sy = 0, uint8_t x = 0, uint8_t y = 0) {
    return byte(creature ? 1 : 0).line(name).line("UNBEKANNT").line("UNBEKANNT").word(2).word(2).integer(sx).integer(sy).byte(x).byte(y);
  }
  std::vector<uint8_t> bytes;
};

class CreatureFileTest : public EditorFixture {
 protected:
  void save() { SAVEQUORB(); }
  void loadNamed(const std::string& name) {
    state->PICKVA.QUORB = name;
    LADEQUORB();
  }
};

TEST_F(CreatureFileTest, SavedBytesFollowTheFormat) {
  addNeurode(-1, 300, 7);
  addArrow(-1, 300, 2, 0, false);
  addRemark(1, 2, "HALLO");
  IOZ lamp = addItem(ARTEN::LICH, "LAMPE", 3, 4);
  lamp->AWINKEL = 10;
  lamp->EWINKEL = 300;
  IOZ screen = addItem(ARTEN::BILD, "SCHIRM", 5, 6);
  screen->XPOS = 79;
  screen->YPOS = 24;
  screen->TEXT = "TEXT";
  screen->ATR = 0x1F;
  state->SEITENX = -1;
  state->SEITENY = 3;
  state->X = 9;
  state->Y = 5;
  save();
  FileBytes expected;
  // The counts come first, in the order neurodes, arrows, remarks, items.
  expected.word(1).word(1).word(1).word(2);
  expected.byte(7).integer(-1).integer(300);
  expected.integer(-1).integer(300).integer(2).integer(0).byte(0);
  expected.integer(1).integer(2).line("HALLO");
  // SCHIRM was added after LAMPE but stands before it in the file. What follows an item's kind
  // byte depends on the kind: here a position, a text and an attribute, for LAMPE two angles.
  expected.line("SCHIRM").integer(5).integer(6).byte(2).word(79).word(24).line("TEXT").byte(0x1F);
  expected.line("LAMPE").integer(3).integer(4).byte(0).word(10).word(300);
  expected.trailer(true, "ANT", -1, 3, 9, 5);
  EXPECT_EQ(fileBytes("ANT.QRB"), expected.bytes);
  // Eight count bytes and the threshold come first, so x lies at 9 and 10 and y at 11 and 12.
  EXPECT_EQ(expected.bytes[9], 0x7F);  // -1
  EXPECT_EQ(expected.bytes[10], 0xFF);
  EXPECT_EQ(expected.bytes[11], 0x81);  // 300 + 32768
  EXPECT_EQ(expected.bytes[12], 0x2C);
  EXPECT_FALSE(state->VERAND);
}

TEST_F(CreatureFileTest, AnEmptyCreatureIsTheCountsAndTheTrailer) {
  save();
  FileBytes expected;
  expected.word(0).word(0).word(0).word(0).trailer(true, "ANT");
  EXPECT_EQ(fileBytes("ANT.QRB"), expected.bytes);
}

TEST_F(CreatureFileTest, LoadingAHandMadeFileOrdersTheListsAndRegroupsTheBytes) {
  FileBytes file;
  file.word(3).word(2).word(2).word(11);
  for (int i = 1; i <= 3; ++i) file.byte(static_cast<uint8_t>(i)).integer(static_cast<int16_t>(i)).integer(0);
  file.integer(1).integer(0).integer(2).integer(0).byte(1);
  file.integer(2).integer(0).integer(3).integer(0).byte(0);
  file.integer(0).integer(5).line("ABCDEFGHIJKLMNOPQRST");  // 20 characters, then CR LF
  // Together the two bytes are 0x800A, which is 32778 - 32768 = 10, the x of the second remark. A
  // reader that took this 10 for part of a line end would lose its place here.
  file.bytes.push_back(0x80);                                  // the next INT's first byte
  file.bytes.push_back(0x0A);                                  // a 10 inside a number
  file.integer(0).line("ZWEI");
  // Eight items, 7EINS down to 0EINS, are the bits of one byte. With 7ZWEI, TASTE and PORT they
  // make the 11 items announced in the counts.
  for (int bit = 7; bit >= 0; --bit) file.line(std::to_string(bit) + "EINS").integer(static_cast<int16_t>(bit)).integer(9).byte(7);
  file.line("7ZWEI").integer(0).integer(10).byte(5);
  file.line("TASTE").integer(1).integer(10).byte(9);
  file.line("PORT").integer(2).integer(10).byte(6).word(0x378);
  file.trailer(false, "PROGRAMMNAME", 4, 5, 1, 2);
  writeFile("PROGRAMM.QRB", file.bytes);
  loadNamed("programm");

  // Neurodes, arrows and remarks come out in reverse file order, whereas the items below keep
  // theirs.
  EXPECT_EQ(thresholds(), (std::vector<int16_t>{3, 2, 1}));
  EXPECT_EQ(state->EDITIERE.PFEILE->XANFANG, 2);
  EXPECT_EQ(state->EDITIERE.SCHRIFT->TEXT.str(), "ZWEI");
  EXPECT_EQ(state->EDITIERE.SCHRIFT->X, 0x000A - 0);
  EXPECT_EQ(state->EDITIERE.SCHRIFT->WEITER->TEXT.str(), "ABCDEFGHIJKLMNOPQRST");
  std::vector<std::string> names;
  for (IOZ item = state->EDITIERE.STAMM->SENSOREN; item != nullptr; item = item->WEITER) names.push_back(item->NAME.str());
  EXPECT_EQ(names.front(), "7EINS");
  EXPECT_EQ(names.back(), "PORT");
  IOZ first = state->EDITIERE.STAMM->SENSOREN;
  IOZ eighth = first;
  // Seven steps from 7EINS lead to 0EINS. Behind it follow 7ZWEI, TASTE and PORT, so three more
  // steps reach the port number.
  for (int i = 0; i < 7; ++i) eighth = eighth->WEITER;
  EXPECT_EQ(first->BYTEHAND, eighth->BYTEHAND);
  EXPECT_NE(eighth->BYTEHAND, eighth->WEITER->BYTEHAND);  // another byte, another record
  EXPECT_EQ(eighth->WEITER->WEITER->WEITER->NUMMER, 0x378);
  // One record for EINS and one for ZWEI; TASTE and PORT add none.
  int records = 0;
  for (BYTEZ b = state->BYTEHANDLE; b != nullptr; b = b->WEITER) ++records;
  EXPECT_EQ(records, 2);
  EXPECT_FALSE(state->EDITIERE.STAMM->QUORBART);
  EXPECT_EQ(state->PICKVA.QUORB.str(), "PROGRAMMNAME");
  EXPECT_EQ(state->EDITIERE.NAME.str(), "PROGRAMMNAME");
  EXPECT_EQ(state->SEITENX, 4);
  EXPECT_EQ(state->Y, 2);
  EXPECT_FALSE(state->VERAND);
}

TEST_F(CreatureFileTest, SaveAndLoadReverseTheNetworkListsAndASecondRoundRestoresThem) {
  for (int16_t i = 0; i < 3; ++i) addNeurode(i, 0, static_cast<uint8_t>(i + 1));
  addArrow(0, 0, 1, 0);
  addArrow(1, 0, 2, 0, false);
  addItem(ARTEN::MOTOR, "LINKS", 5, 5);
  addItem(ARTEN::DIODE, "AUGE", 6, 6);
  save();
  const auto first = fileBytes("ANT.QRB");
  loadNamed("ANT");
  EXPECT_EQ(thresholds(), (std::vector<int16_t>{3, 2, 1}));
  EXPECT_EQ(state->EDITIERE.STAMM->SENSOREN->NAME.str(), "AUGE");
  save();
  // This second load turns the neurodes and arrows round again, so the third save must give the
  // bytes of the first.
  loadNamed("ANT");
  save();
  EXPECT_EQ(fileBytes("ANT.QRB"), first);
  int species = 0;
  for (STAMMZ s = state->STAMM; s != nullptr; s = s->WEITER) ++species;
  EXPECT_EQ(species, 1);  // each load replaced the older version
}

TEST_F(CreatureFileTest, ALongNameIsSavedUnderItsFirstEightCharacters) {
  state->EDITIERE.NAME = "AMEISENBAR";
  // The name is held by the edited network and by its library species, so both are set.
  renameSpecies(*state, state->EDITIERE.STAMM, "AMEISENBAR");
  save();
  EXPECT_TRUE(fs::exists(directory / "AMEISENB.QRB"));
  loadNamed("AMEISENB");
  EXPECT_EQ(state->EDITIERE.NAME.str(), "AMEISENBAR");
}

TEST_F(CreatureFileTest, ANameFromAFileNeverLeadsOutOfTheCurrentDirectory) {
  FileBytes file;
  file.word(0).word(0).word(0).word(0).trailer(true, "../../x/y");
  writeFile("EVIL.QRB", file.bytes);
  loadNamed("EVIL");
  EXPECT_EQ(state->EDITIERE.NAME.str(), "../../x/y");
  // Changes the trailer, so that a rewritten file differs from the planted one and the check below
  // can tell that the save took place.
  state->SEITENX = 5;
  state->VERAND = true;
  save();
  EXPECT_NE(fileBytes("EVIL.QRB"), file.bytes);  // saved back into the file it came from
  std::vector<std::string> names;  // no file of another name beside it
  for (const auto& e : fs::directory_iterator(directory)) names.push_back(e.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"EVIL.QRB"});
  // Where the stored name would lead from the test directory: two levels up, then into x.
  EXPECT_FALSE(fs::exists(directory.parent_path().parent_path() / "x"));
}

TEST_F(CreatureFileTest, AFailedSaveShowsItsReasonAndLeavesTheCreatureUnsaved) {
  fs::create_directory(directory / "ANT.QRB");  // cannot be replaced by a file
  std::string box;
  // Queued before the save: once the box waits for a key its second row is read, then the x closes
  // it.
  host.idle(1).then([&] { box = row(2, 2, 60); }).type("x");
  EXPECT_FALSE(SAVEQUORB());
  EXPECT_EQ(box, "Die Datei ANT.QRB wurde nicht gesichert: Zugriff verweigert.");
  EXPECT_TRUE(fs::is_directory(directory / "ANT.QRB"));
  EXPECT_TRUE(state->VERAND);
  EXPECT_EQ(machine->runTime.error(), nullptr);
  host.type("y");
  EXPECT_EQ(machine->keyboard.readKey(), 'y');  // the key that closed the box is spent
}

TEST_F(CreatureFileTest, TheSaveWindowShowsOnlyAfterGraphicsMode) {
  save();  // KEINEGRAFIK false: nothing drawn, nothing saved on the window stack
  EXPECT_EQ(state->FENST, nullptr);
  state->KEINEGRAFIK = true;
  // Whatever the save draws must be taken back before it returns: the screen is as before and the
  // window stack empty again.
  const auto before = belowClock();
  save();
  EXPECT_EQ(belowClock(), before);
  EXPECT_EQ(state->FENST, nullptr);
}

TEST_F(CreatureFileTest, AMissingFileStartsANewCreatureWithTheKindDialog) {
  state->SEITENX = 7;
  std::string dialog;
  // The mark stands on Quorb at first; after x and Enter the new creature is a Programm.
  host.idle(1).then([&] { dialog = row(6, 20, 16) + "|" + row(7, 20, 16); }).type("x").key(key::ENTER);
  loadNamed("NEU");
  EXPECT_EQ(dialog, "║ Quorb     <  ║|║ Programm     ║");
  EXPECT_FALSE(state->EDITIERE.STAMM->QUORBART);
  EXPECT_EQ(state->EDITIERE.NAME.str(), "NEU");
  EXPECT_EQ(state->SEITENX, 7);
}

// Every prefix of a sound file, and random damage, loads as far as it is sound.
TEST_F(CreatureFileTest, DamagedFilesLoadAsFarAsTheyAreSound) {
  for (int16_t i = 0; i < 4; ++i) addNeurode(i, i, 9);
  addArrow(0, 0, 1, 1);
  addItem(ARTEN::BILD, "SCHIRM", 1, 2)->TEXT = "X";
  addItem(ARTEN::BYT, "0BYTE", 2, 2);
  addRemark(0, 0, "NOTIZ");
  save();
  const auto sound = fileBytes("ANT.QRB");
  // Runs from the empty file up to one byte short of the whole, so even a file lacking just its
  // last byte must be reported as not sound.
  for (std::size_t length = 0; length < sound.size(); ++length) {
    std::vector<uint8_t> prefix(sound.begin(), sound.begin() + static_cast<std::ptrdiff_t>(length));
    EXPECT_FALSE(readCreature(prefix).sound()) << length;
  }
  EXPECT_TRUE(readCreature(sound).sound());

  // The fixed seed gives the same damage on each run.
  std::mt19937 random(4711);
  for (int round = 0; round < 3000; ++round) {
    std::vector<uint8_t> damaged = sound;
    // One to six bytes are overwritten, and about a quarter of the rounds also cut the file,
    // possibly down to nothing.
    const int changes = 1 + static_cast<int>(random() % 6);
    for (int c = 0; c < changes; ++c) damaged[random() % damaged.size()] = static_cast<uint8_t>(random());
    if (random() % 4 == 0) damaged.resize(random() % damaged.size());
    // The outcome is left open, as damage may hit a byte whose new value is just as valid; the
    // call has to return.
    readCreature(damaged);
  }
  FileBytes strange;
  strange.word(0).word(0).word(0).word(2);
  strange.line("ODD").integer(0).integer(0).byte(12);         // no such kind: no data, not loaded
  // Must be found right behind the kind byte of ODD. Its first angle is brought into the circle:
  // 40000 - 111 * 360 = 40.
  strange.line("AUGE").integer(0).integer(0).byte(3).word(40000).word(5);
  strange.trailer(true, "ANT");
  const auto problem = readCreature(strange.bytes);
  // One skipped item makes the file unsound although the next one was loaded.
  EXPECT_FALSE(problem.sound());
  ASSERT_NE(state->EDITIERE.STAMM->SENSOREN, nullptr);
  EXPECT_EQ(state->EDITIERE.STAMM->SENSOREN->NAME.str(), "AUGE");
  EXPECT_EQ(state->EDITIERE.STAMM->SENSOREN->AWINKEL, 40000 % 360);
  EXPECT_EQ(state->EDITIERE.STAMM->SENSOREN->WEITER, nullptr);
}

TEST_F(CreatureFileTest, ADamagedFileIsReportedWhenLoaded) {
  FileBytes file;
  // Announces five neurodes but ends after the threshold of the first, so not one is complete and
  // the list stays empty.
  file.word(5).word(0).word(0).word(0).byte(1);
  writeFile("KAPUTT.QRB", file.bytes);
  std::string message;
  host.idle(1).then([&] { message = row(2, 2, 60); }).key(key::ESC);
  loadNamed("KAPUTT");
  EXPECT_NE(message.find("KAPUTT.QRB ist beschädigt"), std::string::npos) << message;
  host.type("y");
  EXPECT_EQ(machine->keyboard.readKey(), 'y');  // the key that closed the box is spent
  EXPECT_EQ(state->EDITIERE.NEURODEN, nullptr);
}

}  // namespace
}  // namespace quorb::test
