// The learning example of examples/: the program UND learns AND from its table UND.LRN with the
// start values of the learning, as the F10 learning screen runs it.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "editor/translation_progress.h"
#include "model/creature_file.h"
#include "model/mutation_fields.h"
#include "simulation/learning_run.h"
#include "support/simulation_fixture.h"

namespace quorb {
namespace {

std::string exampleFile(const std::string& name) {
  std::ifstream in(std::string(QUORB_SOURCE_DIR) + "/examples/" + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

class ExamplesTest : public test::SimulationFixture {};

TEST_F(ExamplesTest, TheProgramUndLearnsAndFromItsTable) {
  const std::string file = exampleFile("UND.QRB");
  ASSERT_FALSE(file.empty());
  state->PICKVA.QUORB = "UND";
  ASSERT_TRUE(readCreature(std::vector<uint8_t>(file.begin(), file.end())).sound());
  UBERSETZE();
  STAMMZ species = state->EDITIERE.STAMM;
  const TableReading table = readLrn(exampleFile("UND.LRN"), *species);
  ASSERT_EQ(table.problem, "");
  setMutationStartValues(state->MUTATIONVAR);
  world->seed(1);
  sim::LearningRun run(*world, species, table.table);
  ASSERT_EQ(run.problem(), "");
  EXPECT_EQ(run.accuracy(), 3u);  // A alone: right but for the row 1, 0
  run.runToEnd();
  EXPECT_TRUE(run.allRight()) << run.passes() << " passes";
}

}  // namespace
}  // namespace quorb
