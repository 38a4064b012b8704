// World files: statements, refusals with their line, species read beside the world, writing back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "model/mutation_fields.h"
#include "model/text.h"
#include "platform/cp437.h"
#include "simulation/species_files.h"
#include "simulation/world_file.h"
#include "species/species_library.h"
#include "support/simulation_fixture.h"

namespace quorb {
namespace {

namespace fs = std::filesystem;

// Puts species and world files into the test's directory and loads them through the same entry
// point each time. A load replaces the world that stands, but the species library outlives it.
class WorldFileTest : public test::SimulationFixture {
 protected:
  void writeSpecies(const std::string& file, test::Net net) { writeFile(file, test::creatureFileOf(net)); }
  // The bytes go out as they are, so a test can put control characters or a byte order mark into
  // the file.
  void writeWorld(const std::string& text) { writeFile("WELT.WLT", std::vector<uint8_t>(text.begin(), text.end())); }
  sim::WorldMade load() { return sim::loadWorldFile(*world, "WELT.WLT"); }
  // Messages come in code page 437 and are converted, so that they compare with the UTF-8 literals
  // of this file, umlauts and ≤ included.
  std::string problem(const std::string& text) {
    writeWorld(text);
    return utf8FromCp437(load().problem.message());
  }
};

// The name has to fit the file it is saved in: a file that holds a species of another name is
// refused.
test::Net walker(const std::string& name) {
  test::Net net = test::vehicle(true, true);
  net.name = name;
  return net;
}

// A walker that also reads a key, the input byte ZAHL and port 888.
test::Net reader(const std::string& name) {
  // A world may only feed a key, byte or port that one of its species reads, so worlds with such
  // lines need this net instead of the plain walker.
  test::Net net = walker(name);
  net.items.push_back({ARTEN::TASTE, "0TASTE", 20, 0});
  // The world file addresses this input as ZAHL, without the leading character of the item's name.
  net.items.push_back({ARTEN::BYT, "0ZAHL", 20, 1});
  net.items.push_back({ARTEN::POR, "0PORT", 20, 2, 0, 0, 888});
  return net;
}

TEST_F(WorldFileTest, MakesTheWorldItDescribes) {
  writeSpecies("AMEISE.QRB", reader("AMEISE"));
  writeWorld("# eine Welt\n"
             "grenzen 0 0 1500 800\n"
             "zufall 42\n"
             "wert ENERGIEVERLOREN 2\n"
             "lampe 1000 500\n"
             "lampe 100 100 90 180 250   # nach oben links, Kraft 250\n"
             "quorb ameise 700 400 0 20000\n"
             "quorb AMEISE 710 400\n"
             "port 888 10 1\n");
  const sim::WorldMade made = load();
  ASSERT_TRUE(made.problem.none()) << made.problem.message();
  EXPECT_EQ(state->MUTATIONVAR.GRENZERECHTS, 1500);
  EXPECT_EQ(state->MUTATIONVAR.GRENZEUNTEN, 800);
  EXPECT_EQ(state->MUTATIONVAR.ENERGIEVERLOREN, 2);
  EXPECT_EQ(world->seedValue(), 42u);
  ASSERT_EQ(countList(state->LICHT.UNBEWEGT), 2);
  // The later lamp heads the list, so the 250 of the second line comes first. The lamp without a
  // power got the default of 1000.
  EXPECT_EQ(world->powerOf(state->LICHT.UNBEWEGT), 250);
  EXPECT_EQ(world->powerOf(state->LICHT.UNBEWEGT->WEITER), 1000);
  ASSERT_EQ(world->creatureCount(), 2u);
  EXPECT_EQ(world->creature(0).record->ENERGIE, 20000);
  EXPECT_EQ(world->creature(1).record->ENERGIE, 20000);  // ABWANNTEILEN div 2
  EXPECT_EQ(countList(state->STAMM), 1);                 // read once for both
  EXPECT_EQ(made.speciesRead.size(), 1u);
  // The port line is due at tick 10, so ten ticks are just enough for the value 1 to arrive.
  run(10);
  EXPECT_EQ(world->ports()[888], 1);
}

// The species read for a world stay in the library and are found there by name when it is loaded
// again; a refused world takes the species it read back out.
TEST_F(WorldFileTest, AWorldLoadedAgainFindsItsSpeciesInTheLibrary) {
  writeSpecies("AMEISE.QRB", walker("AMEISE"));
  writeSpecies("KAEFER.QRB", walker("KAEFER"));
  writeSpecies("SPINNE.QRB", walker("SPINNE"));
  writeWorld("quorb ameise 10 10\nquorb KAEFER 20 20\nquorb Ameise 30 30\n");
  // The loop variable hides the member function of the same name, hence this->load() below.
  for (int load = 0; load < 2; ++load) {
    SCOPED_TRACE(load);
    // Removes the creatures but not the species, so the second round has to find both by name.
    world->clear();
    ASSERT_TRUE(this->load().problem.none());
    ASSERT_EQ(world->creatureCount(), 3u);
    EXPECT_EQ(countList(state->STAMM), 2);  // read once, then found
    EXPECT_EQ(world->creature(2).species->species, librarySpecies(*state, NAMEN("AMEISE")));
    EXPECT_EQ(world->creature(1).species->species, librarySpecies(*state, NAMEN("kaefer")));
    EXPECT_TRUE(test::libraryIndexInStep(*state));
  }
  world->clear();
  EXPECT_EQ(problem("quorb spinne 10 10\nquorb NIEMAND 20 20\n").substr(0, 8), "Zeile 2:");
  EXPECT_EQ(librarySpecies(*state, NAMEN("SPINNE")), nullptr);
  // AMEISE and KAEFER were in the library before the refused load and are not taken out with
  // SPINNE.
  EXPECT_EQ(countList(state->STAMM), 2);
  EXPECT_TRUE(test::libraryIndexInStep(*state));
}

TEST_F(WorldFileTest, ASpeciesOfTheLibraryIsUsedAsItIs) {
  // No KAEFER.QRB is written, so the load can succeed only with the species already in the
  // library.
  STAMMZ own = species(walker("KAEFER"));
  writeWorld("quorb KAEFER 10 10\n");
  ASSERT_TRUE(load().problem.none());
  EXPECT_EQ(world->creature(0).species->species, own);
}

TEST_F(WorldFileTest, LoadingASpeciesLeavesTheEditedCreatureAlone) {
  writeSpecies("AMEISE.QRB", walker("AMEISE"));
  // Makes a second species the edited one; the pointers taken next are compared after the load,
  // during which AMEISE is read from its file.
  species(test::vehicle(false, false));
  const NEURODZ neurodes = state->EDITIERE.NEURODEN;
  const STAMMZ edited = state->EDITIERE.STAMM;
  // A name and a flag set by hand, so that a load which reset or replaced them would be noticed.
  state->PICKVA.QUORB = "GEHEMMTP";
  state->VERAND = true;
  writeWorld("quorb AMEISE 10 10\n");
  ASSERT_TRUE(load().problem.none());
  EXPECT_EQ(state->EDITIERE.NEURODEN, neurodes);
  EXPECT_EQ(state->EDITIERE.STAMM, edited);
  EXPECT_EQ(state->PICKVA.QUORB, "GEHEMMTP");
  EXPECT_TRUE(state->VERAND);
}

struct BadLine {
  const char* name;
  const char* text;
  const char* message;
};

// GoogleTest finds this by the argument's type, so it must stay in the namespace of BadLine.
// Failures then show the case's name instead of raw bytes.
void PrintTo(const BadLine& c, std::ostream* os) { *os << c.name; }

class BadWorlds : public WorldFileTest, public ::testing::WithParamInterface<BadLine> {};

TEST_P(BadWorlds, AreRefusedWithLineAndReasonAndNothingRuns) {
  writeSpecies("AMEISE.QRB", walker("AMEISE"));
  // Three bytes, too few for a species, for the case of a damaged file.
  writeFile("KAPUTT.QRB", {0, 5, 0});
  // Saved under one name but holding AMEISE, for the case where file and species disagree.
  writeSpecies("ANDERS.QRB", walker("AMEISE"));
  const MUTATIONSTYP before = state->MUTATIONVAR;
  // The lamp and the creature in front are valid, so the checks below show that good lines before
  // the bad one leave no trace either: no creature, no lamp, no species.
  EXPECT_EQ(problem(std::string("lampe 5 5\nquorb AMEISE 1 1\n") + GetParam().text), GetParam().message);
  EXPECT_EQ(world->creatureCount(), 0u);
  EXPECT_EQ(state->LICHT.UNBEWEGT, nullptr);
  EXPECT_EQ(state->STAMM, nullptr);
  EXPECT_EQ(state->MUTATIONVAR.ENERGIEVERLOREN, before.ENERGIEVERLOREN);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, BadWorlds,
    ::testing::Values(
        BadLine{"UnknownStatement", "wert ENERGIEVERLOREN 5\nfliege 1 2", "Zeile 4: unbekannte Anweisung fliege"},
        BadLine{"NotANumber", "lampe 1 zwei", "Zeile 3: y: keine Zahl: zwei"},
        BadLine{"MissingNumber", "taste 5", "Zeile 3: der Tastencode fehlt"},
        BadLine{"TooMany", "lampe 1 2 3 4 5 6", "Zeile 3: zu viele Angaben ab 6"},
        BadLine{"NegativePower", "lampe 1 2 3 4 -5", "Zeile 3: Kraft -5 liegt nicht in 0..2147483647"},
        BadLine{"HeadingOutOfRange", "quorb AMEISE 1 1 360", "Zeile 3: die Richtung 360 liegt nicht in 0..359"},
        BadLine{"CoordinateOutOfRange", "lampe 40000 1", "Zeile 3: x 40000 liegt nicht in -32768..32767"},
        BadLine{"BoundsTheWrongWay", "grenzen 10 0 5 100", "Zeile 3: links muss ≤ rechts und oben ≤ unten sein"},
        BadLine{"UnknownField", "wert FLUEGEL 3", "Zeile 3: kein Feld der Mutationswerte: FLUEGEL"},
        BadLine{"FieldOutOfRange", "wert VERANDHAUFIG 256", "Zeile 3: VERANDHAUFIG: 256 liegt nicht in 0..255"},
        BadLine{"SwitchOutOfRange", "wert PROTOKOLL 2", "Zeile 3: PROTOKOLL: 2 liegt nicht in 0..1"},
        BadLine{"BoundsTheWrongWayByAValue", "wert GRENZELINKS 3000\nlampe 1 1",
                "Zeile 3: links muss ≤ rechts und oben ≤ unten sein"},
        BadLine{"BoundsTheWrongWayByValues", "wert GRENZEOBEN 500\nwert GRENZEUNTEN 400",
                "Zeile 4: links muss ≤ rechts und oben ≤ unten sein"},
        BadLine{"SeedBeyondItsRange", "zufall 18446744073709551616",
                "Zeile 3: der Startwert 18446744073709551616 liegt nicht in 0..18446744073709551615"},
        BadLine{"LongWordsAreCut", "lampe 1 zwei-drei-vier-fuenf-sechs-sieben-acht-neun-zehn",
                "Zeile 3: y: keine Zahl: zwei-drei-vier-fuenf-sechs-sieben-acht-n..."},
        BadLine{"ControlCharactersAreShown", "lampe 1 2\x01\x1b[2J", "Zeile 3: y: keine Zahl: 2\\x01\\x1B[2J"},
        BadLine{"KeyAtTickZero", "taste 0 65", "Zeile 3: der Takt 0 liegt nicht in 1..4294967295"},
        BadLine{"MissingSpeciesFile", "quorb SPINNE 1 1", "Zeile 3: die Artdatei SPINNE.QRB fehlt"},
        BadLine{"DamagedSpeciesFile", "quorb KAPUTT 1 1",
                "Zeile 3: die Artdatei KAPUTT.QRB ist beschädigt: die Datei endet zu früh"},
        BadLine{"OutsideTheWorld", "grenzen 0 0 100 100\nquorb AMEISE 101 50",
                "Zeile 4: Die Stelle 101,50 liegt außerhalb der Welt"},
        BadLine{"ByteNoSpeciesHas", "byte ZAHL 5 1", "Zeile 3: keine Art der Welt hat das Eingabebyte ZAHL"},
        BadLine{"PortNoSpeciesReads", "port 889 5 1", "Zeile 3: keine Art der Welt liest den Port 889"},
        BadLine{"KeyNoSpeciesReads", "taste 5 65", "Zeile 3: keine Art der Welt liest Tasten"},
        BadLine{"FileOfAnotherSpecies", "quorb ANDERS 1 1",
                "Zeile 3: die Artdatei ANDERS.QRB hält die Art AMEISE, nicht ANDERS"},
        BadLine{"QuoteNotClosed", "quorb \"MY BUG 1 1", "Zeile 3: das Anführungszeichen wird nicht geschlossen"},
        BadLine{"AgeOutOfRange", "quorb AMEISE 1 1 0 500 -1", "Zeile 3: das Alter: keine Zahl: -1"},
        BadLine{"DivisionsOfTheDead", "quorb AMEISE 1 1 0 500 10 4", "Zeile 3: die Teilungen 4 liegt nicht in 0..3"},
        BadLine{"RatingOutOfRange", "bewertung AMEISE 65536", "Zeile 3: die Bewertung 65536 liegt nicht in 0..65535"},
        BadLine{"RatingOfASpeciesNotPlaced", "bewertung KAEFER 5", "Zeile 3: die Welt setzt keine Quorbs der Art KAEFER"},
        BadLine{"MutantsNameWithABlank", "wert EVQRBNAME \"EV Q\"",
                "Zeile 3: EVQRBNAME: ein Name ohne Leerzeichen darin (Namen gelten bis zum ersten Leerzeichen)"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WorldFileTest, AWorldIsWrittenBackAsItStands) {
  writeSpecies("AMEISE.QRB", reader("AMEISE"));
  writeWorld("zufall 9\nwert ABWANNTEILEN 30000\nlampe 1000 500 10 20 300\nlampe 5 6\nquorb AMEISE 700 400 90 777\n"
             "taste 3 65\nbyte ZAHL 20 7\n");
  ASSERT_TRUE(load().problem.none());
  // Times are written relative to now: the key of tick 3 is spent and drops out, and the byte due
  // at tick 20 is 20 - 5 = 15 ticks away. The energy goes from 777 to 807, a net gain of 6 in each
  // of the 5 ticks. The second lamp is written with its defaults filled in.
  run(5);
  const std::string text = sim::worldFileText(*world);
  // 5 ticks of light and of age; TIMER goes on.
  EXPECT_EQ(text,
            "grenzen 0 0 2000 1000\nzufall 9\nwert TIMER 5\nwert ABWANNTEILEN 30000\nlampe 1000 500 10 20 300\n"
            "lampe 5 6 0 359 1000\nquorb AMEISE 700 400 90 807 5 0\nbewertung AMEISE 1\nbyte ZAHL 15 7\n");
  // Parses the result once more, so that the writer cannot drift from what the reader accepts.
  sim::WorldDescription again;
  EXPECT_TRUE(sim::parseWorld(text, again).none());
}

// A world read back from its text goes on as the world it was written from: the upkeep of age grows
// as it would have, and a creature that divided KINDERZAHL - 1 times dies with its next division.
TEST_F(WorldFileTest, AWorldReadBackAgesAndDividesAsTheOneWritten) {
  writeSpecies("AMEISE.QRB", walker("AMEISE"));
  writeWorld("wert EVOLUTIONSART 1\nquorb AMEISE 700 400 0 20000\n");
  ASSERT_TRUE(load().problem.none());
  // The loss is 1,000 for ticks 1,000 to 1,999 and 2 * 501 = 1,002 for ticks 2,000 to 2,500, so
  // 20,000 falls to 17,998.
  run(2500);
  const std::string written = sim::worldFileText(*world);
  // 2,500 ticks of age: a unit a tick from tick 1,000, two from tick 2,000.
  EXPECT_NE(written.find("\nquorb AMEISE 700 400 0 17998 2500 0\n"), std::string::npos) << written;
  // Ten more ticks at two units each take 17,998 to 17,978. The world read back must reach the
  // same figure, which it can do only if the age was written too.
  run(10);
  // Placing it again counts a birth: all but the BEWERTUNG line stays the same.
  const auto creatures = [](const std::string& text) { return text.substr(0, text.find("bewertung")); };
  // Cuts the text before the rating line, which the second placing changes.
  const std::string goneOn = creatures(sim::worldFileText(*world));
  EXPECT_NE(goneOn.find("\nquorb AMEISE 700 400 0 17978 2510 0\n"), std::string::npos) << goneOn;
  writeWorld(written);
  ASSERT_TRUE(load().problem.none());
  run(10);
  EXPECT_EQ(creatures(sim::worldFileText(*world)), goneOn);

  // Energy 5,000 is above the 1,000 needed to divide, so the division comes in the first tick. The
  // 10 is the age and the 3 the divisions already made.
  writeWorld("wert EVOLUTIONSART 1\nwert ABWANNTEILEN 1000\nquorb AMEISE 700 400 0 5000 10 3\n");
  ASSERT_TRUE(load().problem.none());
  run(1);
  ASSERT_EQ(world->creatureCount(), 1u);  // the child; its parent died with its last division
  // The parent had number 1, so the survivor is the new creature and not the one placed.
  EXPECT_EQ(world->creature(0).record->QUORBNUMMER, 2);
  EXPECT_EQ(world->ageOf(world->creature(0)), 0u);
}

TEST_F(WorldFileTest, ManyLampsAreWrittenBackInTheOrderOfTheFile) {
  // The lamps differ in x, y and power, so any swap shows in the text. Their list is built head
  // first, and the writer has to turn it round to give the order of the file.
  std::string lamps;
  for (int i = 1; i <= 40; ++i)
    lamps += "lampe " + std::to_string(i) + ' ' + std::to_string(1000 - i) + " 10 20 " + std::to_string(i) + '\n';
  // The seed is set because the written text contains it; the comparison is exact.
  writeWorld("zufall 9\n" + lamps);
  ASSERT_TRUE(load().problem.none());
  EXPECT_EQ(sim::worldFileText(*world), "grenzen 0 0 2000 1000\nzufall 9\n" + lamps);
}

TEST_F(WorldFileTest, TheWholeRangeOfSeedsAByteOrderMarkAndAFileTooLargeOrUnreadable) {
  writeWorld("\xEF\xBB\xBFzufall 18446744073709551615\n");
  // The load in the message runs only if the assertion fails, since GoogleTest evaluates the
  // streamed part only then.
  ASSERT_TRUE(load().problem.none()) << load().problem.message();
  EXPECT_EQ(world->seedValue(), UINT64_MAX);
  writeWorld("zufall 0\n");
  // One byte over the limit: 64 * 1,048,576 + 1 = 67,108,865. Size alone must cause the refusal,
  // as the line at the start of the file is valid.
  fs::resize_file(directory / "WELT.WLT", (std::size_t{64} << 20) + 1);
  EXPECT_EQ(utf8FromCp437(load().problem.message()), "die Datei ist zu groß (mehr als 67108864 Bytes)");
  // The file has to go before a directory can take its name. A directory exists but cannot be read
  // as a file, which gives a different message from the one for size.
  fs::remove(directory / "WELT.WLT");
  fs::create_directory(directory / "WELT.WLT");
  EXPECT_EQ(utf8FromCp437(load().problem.message()), "die Datei ist nicht lesbar: Zugriff verweigert");
}

TEST_F(WorldFileTest, InputsOfTickZeroAreWrittenBackBeforeTheFirstTick) {
  writeSpecies("AMEISE.QRB", reader("AMEISE"));
  // Unlike keys, which start at tick 1, bytes and ports may be due at tick 0. Before the first
  // tick such inputs are still waiting and must not get lost in writing.
  writeWorld("quorb AMEISE 700 400\nbyte ZAHL 0 7\nport 888 0 1\nport 888 2 3\n");
  ASSERT_TRUE(load().problem.none());
  const std::string text = sim::worldFileText(*world);
  EXPECT_NE(text.find("byte ZAHL 0 7\nport 888 0 1\nport 888 2 3\n"), std::string::npos) << text;
  run(1);
  EXPECT_EQ(world->ports()[888], 1);
  const std::string later = sim::worldFileText(*world);
  // The text from the first "port" to the end is compared, so this also shows that the input of
  // tick 0 is gone. The one due at tick 2 is now 1 tick away.
  EXPECT_EQ(later.substr(later.find("port")), "port 888 1 3\n");
}

// A name typed in a dialog ends in a blank; the world file's name has none and may differ in case.
TEST_F(WorldFileTest, NamesMatchWithoutTrailingBlanksAndCase) {
  test::Net typed = reader("VEHIKEL ");
  STAMMZ own = species(typed);
  writeWorld("quorb vehikel 10 10\nquorb VEHIKEL 20 20\nbyte zahl 1 9\n");
  ASSERT_TRUE(load().problem.none()) << load().problem.message();
  // Both spellings lead to the species typed with the blank; a second entry would mean that a name
  // was compared literally.
  EXPECT_EQ(countList(state->STAMM), 1);
  EXPECT_EQ(world->creature(1).species->species, own);
  const std::string text = sim::worldFileText(*world);
  EXPECT_NE(text.find("quorb VEHIKEL 10 10 "), std::string::npos) << text;
  // The creature line takes the library's spelling without the blank, whereas the byte line keeps
  // the lower case of the world file.
  EXPECT_NE(text.find("byte zahl 1 9"), std::string::npos) << text;
}

TEST_F(WorldFileTest, ANameWithABlankIsWrittenQuotedAndReadsBack) {
  species(walker("MY BUG "));
  writeWorld("quorb \"MY BUG\" 10 10 0 500\n");
  ASSERT_TRUE(load().problem.none()) << load().problem.message();
  const std::string text = sim::worldFileText(*world);
  // At age 0 without divisions the line ends after the energy; these two figures are added once
  // the creature has aged.
  EXPECT_NE(text.find("quorb \"MY BUG\" 10 10 0 500\n"), std::string::npos) << text;
  writeWorld(text);
  ASSERT_TRUE(load().problem.none()) << load().problem.message();
  ASSERT_EQ(world->creatureCount(), 1u);
  // The quoted name finds the species typed as "MY BUG " again, with its trailing blank left out
  // of account.
  EXPECT_EQ(countList(state->STAMM), 1);
}

// The mutants' name is a name too: quoted when it holds a quote or a #, and read back whole; the old
// unquoted form of a single word still reads. (A blank inside is refused: see the bad lines.)
TEST_F(WorldFileTest, TheMutantsNameIsWrittenSoThatItReadsBack) {
  // An unquoted # would begin a comment and cut the name to EV. A quote inside a quoted name is
  // written twice, so EV"Q becomes "EV""Q".
  const struct {
    const char* name;
    const char* written;
  } cases[] = {{"EV#Q", "wert EVQRBNAME \"EV#Q\"\n"},
               {"EV\"Q", "wert EVQRBNAME \"EV\"\"Q\"\n"},
               {"MUT", "wert EVQRBNAME MUT\n"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Puts the values back to their start, so that nothing from the case before gets into the
    // text.
    setMutationStartValues(state->MUTATIONVAR);
    state->MUTATIONVAR.EVQRBNAME = c.name;
    const std::string text = sim::worldFileText(*world);
    EXPECT_NE(text.find(c.written), std::string::npos) << text;
    writeWorld(text);
    // Another name in between, so that a load that skipped the field could not pass by chance.
    state->MUTATIONVAR.EVQRBNAME = "ANDERS";
    const sim::WorldMade made = load();
    EXPECT_TRUE(made.problem.none()) << made.problem.message() << "\n" << text;
    EXPECT_EQ(state->MUTATIONVAR.EVQRBNAME.str(), c.name);
  }
}

// A world refused at a later line counts none of its placings as births; a world made again from
// its text (F5 entered again, the world put back after a refused file) counts none for the species
// the library had, and counts those it read from their files.
TEST_F(WorldFileTest, OnlyAWorldMadeCountsItsPlacingsAsBirths) {
  STAMMZ own = species(walker("AMEISE"));
  writeSpecies("KAEFER.QRB", walker("KAEFER"));
  // The first two placings are valid and the third lies at x = 101, beyond the right bound of 100.
  writeWorld("grenzen 0 0 100 100\nquorb AMEISE 10 10\nquorb AMEISE 20 20\nquorb AMEISE 101 50\n");
  EXPECT_EQ(utf8FromCp437(load().problem.message()), "Zeile 4: Die Stelle 101,50 liegt außerhalb der Welt");
  // Still 0 although two creatures could be placed before the bad line: births count once the
  // whole world is made.
  EXPECT_EQ(own->BEWERTUNG, 0);
  writeWorld("quorb AMEISE 10 10\nquorb AMEISE 20 20\nquorb KAEFER 30 30\n");
  ASSERT_TRUE(load().problem.none());
  EXPECT_EQ(own->BEWERTUNG, 2);
  EXPECT_EQ(librarySpecies(*state, "KAEFER")->BEWERTUNG, 1);
  const std::string text = sim::worldFileText(*world);
  world->clear();
  // The creatures are cleared first because they refer to their species. Dropping KAEFER forces it
  // to be read from its file again, while AMEISE stays in the library.
  dropSpecies(*state, librarySpecies(*state, "KAEFER"), world->networks());
  sim::WorldDescription again;
  ASSERT_TRUE(sim::parseWorld(text, again).none());
  // The last argument marks a world made again. Two more AMEISE are placed, yet own stays at 2;
  // KAEFER is fresh from its file, so its placing counts and gives 1.
  const sim::WorldMade made = sim::makeWorld(*world, again, sim::speciesFilesIn(world->files(), ""), true);
  ASSERT_TRUE(made.problem.none()) << made.problem.message();
  EXPECT_EQ(world->creatureCount(), 3u);
  EXPECT_EQ(own->BEWERTUNG, 2);
  EXPECT_EQ(librarySpecies(*state, "KAEFER")->BEWERTUNG, 1);
}

// ---- The examples of world lines in the help text and the README ----

std::string sourceFile(const std::string& name) {
  // If the file cannot be opened, the result is an empty string and not an error; the test below
  // then fails because it finds no keywords.
  std::ifstream in(std::string(QUORB_SOURCE_DIR) + "/" + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// A last line without a newline is kept, and a final newline adds no empty line.
std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The nine statements, each followed by a blank and its values. A keyword quoted alone, such as
// lampe, does not match and is not taken for an example.
const std::regex STATEMENT("^(grenzen|zufall|wert|lampe|quorb|bewertung|taste|byte|port) .*");

// The help page of world files shows its examples indented by two blanks, several on a line three
// blanks apart.
std::vector<std::string> helpExamples() {
  std::vector<std::string> examples;
  bool onPage = false;
  for (const std::string& line : linesOf(sourceFile("data/quorb-hilfe.txt"))) {
    // Each page header sets the flag anew, so the page ends at the next header without a check of
    // its own.
    if (line.starts_with("@seite ")) onPage = line.ends_with(" weltdatei");
    if (!onPage || !line.starts_with("  ")) continue;
    // Static because the token iterator keeps a pointer to the regex, which has to outlive it.
    static const std::regex apart(" {3,}");
    // Index -1 yields the text between the gaps instead of the gaps: "lampe 1 2   taste 5 65"
    // gives "lampe 1 2" and "taste 5 65". Starting two characters in skips the indentation, which
    // would otherwise stay on the first piece.
    for (std::sregex_token_iterator piece(line.begin() + 2, line.end(), apart, -1), end; piece != end; ++piece)
      examples.push_back(*piece);
  }
  return examples;
}

// The README's block of world lines, and every statement it quotes in backticks.
std::vector<std::string> readmeExamples() {
  std::vector<std::string> examples;
  const std::vector<std::string> lines = linesOf(sourceFile("README.md"));
  // The block is found by the sentence that introduces it. If that wording changes, at reaches the
  // end and the block adds no examples.
  auto at = std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.find("A world file holds") != std::string::npos; });
  if (at != lines.end()) ++at;
  while (at != lines.end() && at->empty()) ++at;
  // The first line not indented by four blanks ends the block, an empty one included.
  for (; at != lines.end() && at->starts_with("    "); ++at) examples.push_back(at->substr(4));
  static const std::regex quoted("`([^`]*)`");
  for (const std::string& line : lines)
    for (std::sregex_iterator m(line.begin(), line.end(), quoted), end; m != end; ++m)
      if (std::regex_match((*m)[1].str(), STATEMENT)) examples.push_back((*m)[1]);
  return examples;
}

TEST(DocumentedWorldLines, EveryExampleReads) {
  // std::pair deduces const char* for both labels, so the two entries have the same type and fit
  // into one list.
  for (const auto& [file, examples] : {std::pair{"help", helpExamples()}, std::pair{"README", readmeExamples()}}) {
    std::set<std::string> keywords;
    for (const std::string& example : examples) {
      SCOPED_TRACE(std::string(file) + ": " + example);
      EXPECT_TRUE(std::regex_match(example, STATEMENT));
      keywords.insert(example.substr(0, example.find(' ')));
      // A fresh description for each example. The parser gets the text alone and no world, so
      // species named in an example need not exist.
      sim::WorldDescription read;
      const sim::WorldProblem problem = sim::parseWorld(example, read);
      EXPECT_TRUE(problem.none()) << utf8FromCp437(problem.message());
    }
    // Every kind of statement is shown, so that none is left unchecked.
    EXPECT_EQ(keywords.size(), 9u) << file;
  }
}

TEST(NameRule, PlainQuotedAndCompared) {
  EXPECT_EQ(plainName("VEHIKEL  "), "VEHIKEL");
  EXPECT_EQ(plainName("   "), "");
  EXPECT_TRUE(sameName("vehikel ", "VEHIKEL"));
  EXPECT_FALSE(sameName("MY BUG", "MY XYZ"));  // GLEICH would take both for "MY "
  // Quotes are added only where a blank inside or a quote calls for them; the trailing blank is
  // dropped first, so "AMEISE " stays bare.
  EXPECT_EQ(quotedName("MY BUG "), "\"MY BUG\"");
  EXPECT_EQ(quotedName("A\"B"), "\"A\"\"B\"");
  EXPECT_EQ(quotedName("AMEISE "), "AMEISE");
  EXPECT_EQ(csvField(NAMEN("VEHIKEL ")), "VEHIKEL");
}

}  // namespace
}  // namespace quorb
