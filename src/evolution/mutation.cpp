#include "evolution/mutation.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "compiler/arrow_index.h"
#include "model/kinds.h"
#include "model/network.h"
#include "model/text.h"
#include "platform/cp437.h"
#include "platform/machine.h"

namespace quorb {

namespace {

constexpr int LIST_LIMIT = 65535;    // records of one list, as the creature file counts them
constexpr uint16_t INPUT_LIMIT = 255;  // inputs of one kind on a neurode, as its record counts them
constexpr int ARROW_TRIES = 16;                // draws for a new arrow between cells not yet joined
constexpr uint32_t FED_ACTOR_ODDS = 4;         // an actor that has an arrow is drawn one time in so many
constexpr uint8_t NEW_THRESHOLD = 1;        // a new neurode passes on its one input

uint64_t connectionKey(Cell from, Cell to) { return uint64_t{from} << 32 | to; }

// The cells of the network with what stands on them, and the cells an arrow may start or end on.
class NetworkPicture {
 public:
  struct CellContent {
    NEURODZ neurode = nullptr;
    IOZ item = nullptr;
    uint16_t excitingInputs = 0, inhibitingInputs = 0;  // inputs of a neurode
    bool fed = false;        // an arrow ends here
  };

  explicit NetworkPicture(const EDITTYP& network) {
    for (NEURODZ n = network.NEURODEN; n != nullptr; n = n->WEITER) cells_[cellOf(n->X, n->Y)].neurode = n;
    for (IOZ i = network.STAMM->SENSOREN; i != nullptr; i = i->WEITER) cells_[cellOf(i->X, i->Y)].item = i;
    for (SCHRIFTP s = network.SCHRIFT; s != nullptr; s = s->WEITER) cells_[cellOf(s->X, s->Y)];
    for (PFEILZ p = network.PFEILE; p != nullptr; p = p->WEITER) {
      const Cell from = cellOf(p->XANFANG, p->YANFANG), to = cellOf(p->XENDE, p->YENDE);
      cells_[from];
      CellContent& end = cells_[to];
      end.fed = true;
      ++(p->ANREGEND ? end.excitingInputs : end.inhibitingInputs);
      joined_.insert(connectionKey(from, to));
    }
  }

  bool occupied(int x, int y) const { return cells_.count(cellOf(static_cast<int16_t>(x), static_cast<int16_t>(y))) != 0; }
  bool joined(Cell from, Cell to) const { return joined_.count(connectionKey(from, to)) != 0; }
  const CellContent* at(int16_t x, int16_t y) const {
    const auto found = cells_.find(cellOf(x, y));
    return found == cells_.end() ? nullptr : &found->second;
  }

  // A neurode takes one more input of the kind while it has fewer than 255.
  static bool hasRoom(const CellContent& cell, bool exciting) {
    return (exciting ? cell.excitingInputs : cell.inhibitingInputs) < INPUT_LIMIT;
  }

 private:
  std::unordered_map<Cell, CellContent> cells_;
  std::unordered_set<uint64_t> joined_;
};

struct Place {
  int16_t x, y;
};

// Cells that may start an arrow: neurodes, then sensors, in list order.
std::vector<Place> arrowSources(const EDITTYP& network, const ItemFilter& eligible) {
  std::vector<Place> list;
  for (NEURODZ n = network.NEURODEN; n != nullptr; n = n->WEITER) list.push_back({n->X, n->Y});
  for (IOZ i = network.STAMM->SENSOREN; i != nullptr; i = i->WEITER)
    if (isSensor(i->ART) && (!eligible || eligible(*i))) list.push_back({i->X, i->Y});
  return list;
}

// Cells that may take an arrow of the kind: neurodes with room for it, and every actor (an actor reads
// one arrow, so a new arrow into it takes the place of the old).
std::vector<Place> arrowTargets(const EDITTYP& network, const NetworkPicture& picture, bool exciting,
                                const ItemFilter& eligible) {
  std::vector<Place> list;
  for (NEURODZ n = network.NEURODEN; n != nullptr; n = n->WEITER)
    if (NetworkPicture::hasRoom(*picture.at(n->X, n->Y), exciting)) list.push_back({n->X, n->Y});
  for (IOZ i = network.STAMM->SENSOREN; i != nullptr; i = i->WEITER)
    if (isActor(i->ART) && (!eligible || eligible(*i))) list.push_back({i->X, i->Y});
  return list;
}

template <class T>
const T& pick(const std::vector<T>& list, RandomSource& random) {
  return list[random.below(static_cast<uint32_t>(list.size()))];
}

bool coinFlip(RandomSource& random) { return random.below(2) == 0; }

// A cell on which nothing stands and no arrow ends, as close to the given one as there is, within
// the editor's grid: the nearest ring of cells around it that has one, a random cell of that ring.
// Each ring passed is full, so the rings searched are no larger than the network.
std::optional<Place> freeCellNear(const NetworkPicture& picture, Place centre, RandomSource& random) {
  for (int r = 1; r <= GRID_LIMIT; ++r) {
    std::vector<Place> freeCells;
    for (int dy = -r; dy <= r; ++dy) {
      const int step = dy == -r || dy == r ? 1 : 2 * r;  // the top and bottom rows whole, else the two ends
      for (int dx = -r; dx <= r; dx += step) {
        const int x = centre.x + dx, y = centre.y + dy;
        if (x < 0 || y < 0 || x > GRID_LIMIT || y > GRID_LIMIT || picture.occupied(x, y)) continue;
        freeCells.push_back({static_cast<int16_t>(x), static_cast<int16_t>(y)});
      }
    }
    if (!freeCells.empty()) return pick(freeCells, random);
  }
  return std::nullopt;
}

// The editor puts a new arrow at the head of the list.
void linkArrow(EDITTYP& network, Place from, Place to, bool exciting) {
  pushFront(network.PFEILE, newArrow(from.x, from.y, to.x, to.y, exciting));
}

// ... and a new neurode at the end of its list.
void placeNeurode(EDITTYP& network, Place at, uint8_t threshold) {
  endOfList(network.NEURODEN) = newNeurode(at.x, at.y, threshold);
}

int countOfKind(const IOZ list, ARTEN kind) {
  int count = 0;
  for (IOZ i = list; i != nullptr; i = i->WEITER) count += i->ART == kind;
  return count;
}

// A new lamp or diode at the head of the species' list, with a field of 45° steps.
void placeLight(EDITTYP& network, ARTEN kind, Place at, RandomSource& random) {
  STAMMZ species = network.STAMM;
  const int number = countOfKind(species->SENSOREN, kind) + 1;
  IOZ i = allocate<IOTEXT>();
  i->NAME = (kind == ARTEN::LICH ? "LAMPE" : "DIODE") + std::to_string(number);
  i->X = at.x;
  i->Y = at.y;
  i->ART = kind;
  i->AWINKEL = static_cast<int16_t>(45 * random.below(8));
  i->EWINKEL = ABSWINKEL(static_cast<int16_t>(i->AWINKEL + 45 * (1 + random.below(7))));
  pushFront(species->SENSOREN, i);
}

bool fitsInList(int present, int fresh) { return present + fresh <= LIST_LIMIT; }

// The changes.

// A threshold above the count of a neurode's exciting inputs acts as that count + 1 does (the neurode
// never fires), so a move up stops there: thresholds stay where a later move or input tells. From
// there, or from the edge of 0..255, the threshold moves down instead.
bool changeThreshold(EDITTYP& network, const MUTATIONSTYP& m, RandomSource& random) {
  std::vector<NEURODZ> neurodes;
  for (NEURODZ n = network.NEURODEN; n != nullptr; n = n->WEITER) neurodes.push_back(n);
  if (neurodes.empty() || m.NEURODENVERANDWERT == 0) return false;
  NEURODZ n = pick(neurodes, random);
  const int step = 1 + static_cast<int>(random.below(m.NEURODENVERANDWERT));
  const int direction = coinFlip(random) ? 1 : -1;
  int excitingInputs = 0;
  for (PFEILZ p = network.PFEILE; p != nullptr; p = p->WEITER)
    excitingInputs += p->ANREGEND && p->XENDE == n->X && p->YENDE == n->Y;
  const int silent = std::min(excitingInputs + 1, 255);
  const int old = n->SCHWELLWERT;
  int fresh = old + direction * step;
  if (fresh < 0) fresh = old + step;
  if (fresh > old && fresh > silent) fresh = std::max(silent, old);
  if (fresh == old) fresh = std::max(0, old - step);
  n->SCHWELLWERT = static_cast<uint8_t>(fresh);
  return true;
}

// Takes the arrow out of the list that `link` points into.
void unlinkArrow(PFEILZ* link) {
  PFEILZ gone = *link;
  *link = gone->WEITER;
  release(gone);
}

// Takes out every arrow that ends on the cell.
void unlinkArrowsInto(EDITTYP& network, Place to) {
  for (PFEILZ* link = &network.PFEILE; *link != nullptr;) {
    if ((*link)->XENDE == to.x && (*link)->YENDE == to.y) {
      unlinkArrow(link);
    } else {
      link = &(*link)->WEITER;
    }
  }
}

// A new arrow into a neurode, or into an actor in place of the actor's old one.
void feed(EDITTYP& network, const NetworkPicture& picture, Place from, Place to, bool exciting) {
  if (picture.at(to.x, to.y)->neurode == nullptr) unlinkArrowsInto(network, to);
  linkArrow(network, from, to, exciting);
}

// An arrow chosen at random goes one time in four, and always when it ends on an actor (for which its
// kind means nothing); otherwise it switches between exciting and inhibiting, unless its neurode has
// 255 inputs of the other kind already, when it goes too.
bool changeArrow(EDITTYP& network, RandomSource& random) {
  std::vector<PFEILZ*> links;
  for (PFEILZ* link = &network.PFEILE; *link != nullptr; link = &(*link)->WEITER) links.push_back(link);
  if (links.empty()) return false;
  PFEILZ* link = pick(links, random);
  const bool oneInFour = random.below(4) == 0;
  const NetworkPicture picture(network);
  const NetworkPicture::CellContent* end = picture.at((*link)->XENDE, (*link)->YENDE);
  if (oneInFour || end->neurode == nullptr || !NetworkPicture::hasRoom(*end, !(*link)->ANREGEND)) {
    unlinkArrow(link);
  } else {
    (*link)->ANREGEND = !(*link)->ANREGEND;
  }
  return true;
}

// The cells a new arrow may join and its kind; none when no source or no target is left.
struct ArrowChoice {
  std::vector<Place> from, to;
  bool exciting = true;
};

std::optional<ArrowChoice> chooseArrow(const EDITTYP& network, const NetworkPicture& picture, RandomSource& random,
                                       const ItemFilter& eligible) {
  ArrowChoice choice;
  choice.from = arrowSources(network, eligible);
  if (choice.from.empty()) return std::nullopt;
  choice.exciting = coinFlip(random);
  choice.to = arrowTargets(network, picture, choice.exciting, eligible);
  if (choice.to.empty()) return std::nullopt;
  return choice;
}

// A cell that a new arrow may join: not its own start (a neurode that feeds itself only holds itself
// on) and not joined from there yet.
bool joinable(const NetworkPicture& picture, Place from, Place to) {
  return (from.x != to.x || from.y != to.y) && !picture.joined(cellOf(from.x, from.y), cellOf(to.x, to.y));
}

// An actor that has an arrow (whose arrow the new one takes the place of, undoing what led to it) is
// taken a quarter as often as the other targets.
uint32_t targetWeight(const NetworkPicture& picture, Place to, bool otherTargets) {
  const NetworkPicture::CellContent* end = picture.at(to.x, to.y);
  return end->neurode != nullptr || !end->fed || !otherTargets ? FED_ACTOR_ODDS : 1;
}

struct Join {
  Place from, to;
};

// A few draws of a source and a target, each kept with the odds of its target.
std::optional<Join> drawnJoin(const NetworkPicture& picture, const std::vector<Place>& from, const std::vector<Place>& to,
                              RandomSource& random) {
  for (int attempt = 0; attempt < ARROW_TRIES; ++attempt) {
    const Place a = pick(from, random), b = pick(to, random);
    if (!joinable(picture, a, b)) continue;
    if (targetWeight(picture, b, to.size() > 1) == FED_ACTOR_ODDS || random.below(FED_ACTOR_ODDS) == 0) return Join{a, b};
  }
  return std::nullopt;
}

// A draw of large odds from small ones: a uniform 32-bit draw, or for odds beyond it three 16-bit ones
// (whose slight bias needs a network of billions of possible arrows).
uint64_t drawBelow(RandomSource& random, uint64_t n) {
  if (n <= UINT32_MAX) return random.below(static_cast<uint32_t>(n));
  uint64_t r = 0;
  for (int i = 0; i < 3; ++i) r = r << 16 | random.below(1u << 16);
  return r % n;
}

// When the draws missed: a pick among every pair that may be joined, with the odds the draws give
// (a target by its odds times the sources that may join it, then one of those sources), in time
// linear in the network.
std::optional<Join> anyJoin(const EDITTYP& network, const NetworkPicture& picture, const std::vector<Place>& from,
                            const std::vector<Place>& to, RandomSource& random) {
  std::unordered_set<Cell> sources;
  for (const Place a : from) sources.insert(cellOf(a.x, a.y));
  std::unordered_map<Cell, uint64_t> taken;  // per target, the sources that may not join it
  for (const Place b : to) taken[cellOf(b.x, b.y)] = sources.count(cellOf(b.x, b.y));
  std::unordered_set<uint64_t> counted;
  for (PFEILZ p = network.PFEILE; p != nullptr; p = p->WEITER) {
    const Cell start = cellOf(p->XANFANG, p->YANFANG), end = cellOf(p->XENDE, p->YENDE);
    const auto target = taken.find(end);
    if (start != end && target != taken.end() && sources.count(start) != 0 && counted.insert(connectionKey(start, end)).second)
      ++target->second;
  }
  std::vector<uint64_t> odds;
  uint64_t sum = 0;
  for (const Place b : to) {
    sum += (from.size() - taken[cellOf(b.x, b.y)]) * targetWeight(picture, b, to.size() > 1);
    odds.push_back(sum);
  }
  if (sum == 0) return std::nullopt;
  const Place b = to[static_cast<std::size_t>(std::upper_bound(odds.begin(), odds.end(), drawBelow(random, sum)) - odds.begin())];
  uint64_t which = random.below(static_cast<uint32_t>(from.size() - taken[cellOf(b.x, b.y)]));
  for (const Place a : from)
    if (joinable(picture, a, b) && which-- == 0) return Join{a, b};
  return std::nullopt;
}

// A new arrow of a kind chosen at random, or of the other kind when no arrow of the first can be made.
bool newArrow(EDITTYP& network, RandomSource& random, const ItemFilter& eligible) {
  if (!fitsInList(countList(network.PFEILE), 1)) return false;
  const NetworkPicture picture(network);
  const std::vector<Place> from = arrowSources(network, eligible);
  if (from.empty()) return false;
  const bool exciting = coinFlip(random);
  for (const bool kind : {exciting, !exciting}) {
    const std::vector<Place> to = arrowTargets(network, picture, kind, eligible);
    if (to.empty()) continue;
    std::optional<Join> join = kind == exciting ? drawnJoin(picture, from, to, random) : std::nullopt;
    if (!join) join = anyJoin(network, picture, from, to, random);
    if (!join) continue;
    feed(network, picture, join->from, join->to, kind);
    return true;
  }
  return false;
}

// A neurode of threshold 1 on a free cell beside the start of an arrow chosen at random, which now
// ends on it as an exciting arrow; from the neurode an arrow of the old one's kind leads on to where
// it ended, so that the signal goes the old way one tick later.
bool splitArrow(EDITTYP& network, const NetworkPicture& picture, RandomSource& random) {
  std::vector<PFEILZ> arrows;
  for (PFEILZ p = network.PFEILE; p != nullptr; p = p->WEITER) arrows.push_back(p);
  PFEILZ p = pick(arrows, random);
  const std::optional<Place> fresh = freeCellNear(picture, {p->XANFANG, p->YANFANG}, random);
  if (!fresh) return false;
  placeNeurode(network, *fresh, NEW_THRESHOLD);
  const Place end{p->XENDE, p->YENDE};
  const bool exciting = p->ANREGEND;
  p->XENDE = fresh->x;
  p->YENDE = fresh->y;
  p->ANREGEND = true;
  linkArrow(network, *fresh, end, exciting);
  return true;
}

// In a network without arrows: a new neurode beside a neurode or sensor, an exciting arrow in from
// it, an arrow of either kind out to a neurode or actor.
bool newNeurode(EDITTYP& network, RandomSource& random, const ItemFilter& eligible) {
  if (!fitsInList(countList(network.NEURODEN), 1) || !fitsInList(countList(network.PFEILE), 2)) return false;
  const NetworkPicture picture(network);
  if (network.PFEILE != nullptr) return splitArrow(network, picture, random);
  const std::optional<ArrowChoice> choice = chooseArrow(network, picture, random, eligible);
  if (!choice) return false;
  const Place a = pick(choice->from, random), b = pick(choice->to, random);
  const std::optional<Place> fresh = freeCellNear(picture, a, random);
  if (!fresh) return false;
  placeNeurode(network, *fresh, NEW_THRESHOLD);
  linkArrow(network, a, *fresh, true);
  linkArrow(network, *fresh, b, choice->exciting);
  return true;
}

bool turnField(EDITTYP& network, ARTEN kind, RandomSource& random) {
  if (!network.STAMM->QUORBART) return false;
  std::vector<IOZ> items;
  for (IOZ i = network.STAMM->SENSOREN; i != nullptr; i = i->WEITER)
    if (i->ART == kind) items.push_back(i);
  if (items.empty()) return false;
  IOZ i = pick(items, random);
  const auto turn = static_cast<int16_t>(45 * (1 + random.below(7)));
  i->AWINKEL = ABSWINKEL(static_cast<int16_t>(ABSWINKEL(i->AWINKEL) + turn));
  i->EWINKEL = ABSWINKEL(static_cast<int16_t>(ABSWINKEL(i->EWINKEL) + turn));
  return true;
}

// A lamp fed from a neurode or sensor, on a free cell beside it.
bool newLamp(EDITTYP& network, RandomSource& random, const ItemFilter& eligible) {
  STAMMZ species = network.STAMM;
  if (!species->QUORBART || countOfKind(species->SENSOREN, ARTEN::LICH) >= LICHTER) return false;
  if (!fitsInList(countList(species->SENSOREN), 1) || !fitsInList(countList(network.PFEILE), 1)) return false;
  const NetworkPicture picture(network);
  const std::vector<Place> from = arrowSources(network, eligible);
  if (from.empty()) return false;
  const Place a = pick(from, random);
  const std::optional<Place> fresh = freeCellNear(picture, a, random);
  if (!fresh) return false;
  placeLight(network, ARTEN::LICH, *fresh, random);
  linkArrow(network, a, *fresh, true);
  return true;
}

// A diode feeding a neurode or actor, on a free cell beside it.
bool newDiode(EDITTYP& network, RandomSource& random, const ItemFilter& eligible) {
  STAMMZ species = network.STAMM;
  if (!species->QUORBART) return false;
  if (!fitsInList(countList(species->SENSOREN), 1) || !fitsInList(countList(network.PFEILE), 1)) return false;
  const NetworkPicture picture(network);
  const bool exciting = coinFlip(random);
  const std::vector<Place> to = arrowTargets(network, picture, exciting, eligible);
  if (to.empty()) return false;
  const Place b = pick(to, random);
  const std::optional<Place> fresh = freeCellNear(picture, b, random);
  if (!fresh) return false;
  placeLight(network, ARTEN::DIODE, *fresh, random);
  feed(network, picture, *fresh, b, exciting);
  return true;
}

}  // namespace

std::array<uint8_t, MUTATION_KINDS> weights(const MUTATIONSTYP& m) {
  return {m.NEURODENWERT, m.PFEILART, m.NEUPFEIL, m.NEUNEUROD, m.ANDERELICHT, m.ANDERESENSOR, m.NEULICHT, m.NEUSENSOR};
}

bool applyMutation(EDITTYP& network, MutationKind kind, const MUTATIONSTYP& m, RandomSource& random,
                   const ItemFilter& eligible) {
  switch (kind) {
    case MutationKind::NEURODENWERT: return changeThreshold(network, m, random);
    case MutationKind::PFEILART: return changeArrow(network, random);
    case MutationKind::NEUPFEIL: return newArrow(network, random, eligible);
    case MutationKind::NEUNEUROD: return newNeurode(network, random, eligible);
    case MutationKind::ANDERELICHT: return turnField(network, ARTEN::LICH, random);
    case MutationKind::ANDERESENSOR: return turnField(network, ARTEN::DIODE, random);
    case MutationKind::NEULICHT: return newLamp(network, random, eligible);
    case MutationKind::NEUSENSOR: return newDiode(network, random, eligible);
  }
  return false;
}

int mutateNetwork(EDITTYP& network, const MUTATIONSTYP& m, RandomSource& random, const ItemFilter& eligible) {
  int made = 0;
  for (int n = 0; n < m.VERANDZAHL; ++n) {
    std::array<uint8_t, MUTATION_KINDS> open = weights(m);
    for (;;) {
      uint32_t sum = 0;
      for (const uint8_t g : open) sum += g;
      if (sum == 0) break;
      uint32_t choice = random.below(sum);
      int kind = 0;
      while (choice >= open[static_cast<std::size_t>(kind)]) choice -= open[static_cast<std::size_t>(kind++)];
      if (applyMutation(network, static_cast<MutationKind>(kind), m, random, eligible)) {
        ++made;
        break;
      }
      open[static_cast<std::size_t>(kind)] = 0;
    }
  }
  return made;
}

void pruneNetwork(EDITTYP& network, const ItemFilter& matters) {
  std::unordered_set<Cell> dead;  // cells whose arrows go: items that do not matter, dead neurodes
  std::vector<Cell> open;         // actors that matter, then every cell found to lead to one
  for (IOZ i = network.STAMM->SENSOREN; i != nullptr; i = i->WEITER) {
    if (!matters(*i)) dead.insert(cellOf(i->X, i->Y));
    else if (isActor(i->ART)) open.push_back(cellOf(i->X, i->Y));
  }
  std::unordered_map<Cell, std::vector<Cell>> feeders;
  for (PFEILZ p = network.PFEILE; p != nullptr; p = p->WEITER)
    feeders[cellOf(p->XENDE, p->YENDE)].push_back(cellOf(p->XANFANG, p->YANFANG));
  std::unordered_set<Cell> live(open.begin(), open.end());
  while (!open.empty()) {
    const Cell c = open.back();
    open.pop_back();
    for (const Cell from : feeders[c])
      if (dead.count(from) == 0 && live.insert(from).second) open.push_back(from);
  }
  for (NEURODZ* link = &network.NEURODEN; *link != nullptr;) {
    if (live.count(cellOf((*link)->X, (*link)->Y)) != 0) {
      link = &(*link)->WEITER;
      continue;
    }
    dead.insert(cellOf((*link)->X, (*link)->Y));
    NEURODZ gone = *link;
    *link = gone->WEITER;
    release(gone);
  }
  for (PFEILZ* link = &network.PFEILE; *link != nullptr;) {
    const PFEILZ p = *link;
    if (dead.count(cellOf(p->XANFANG, p->YANFANG)) != 0 || dead.count(cellOf(p->XENDE, p->YENDE)) != 0) {
      unlinkArrow(link);
    } else {
      link = &p->WEITER;
    }
  }
}

namespace {

using Element = std::array<int, 5>;  // a neurode {0, x, y, threshold, 0} or an arrow {1 + kind, ends}

std::vector<Element> elementsOf(const EDITTYP& network) {
  std::vector<Element> list;
  for (NEURODZ n = network.NEURODEN; n != nullptr; n = n->WEITER) list.push_back({0, n->X, n->Y, n->SCHWELLWERT, 0});
  for (PFEILZ p = network.PFEILE; p != nullptr; p = p->WEITER)
    list.push_back({1 + p->ANREGEND, p->XANFANG, p->YANFANG, p->XENDE, p->YENDE});
  std::sort(list.begin(), list.end());
  return list;
}

}  // namespace

bool sameNeurodesAndArrows(const EDITTYP& a, const EDITTYP& b) { return elementsOf(a) == elementsOf(b); }

bool hasLoop(const EDITTYP& network) {
  std::unordered_map<Cell, std::vector<Cell>> next;
  for (PFEILZ p = network.PFEILE; p != nullptr; p = p->WEITER)
    next[cellOf(p->XANFANG, p->YANFANG)].push_back(cellOf(p->XENDE, p->YENDE));
  enum class Mark : uint8_t { OPEN, DONE };
  std::unordered_map<Cell, Mark> marks;
  for (const auto& [start, ends] : next) {
    if (marks.count(start) != 0) continue;
    std::vector<std::pair<Cell, std::size_t>> path{{start, 0}};  // a cell and its next arrow to follow
    marks[start] = Mark::OPEN;
    while (!path.empty()) {
      auto& [cell, arrow] = path.back();
      const auto found = next.find(cell);
      if (found == next.end() || arrow == found->second.size()) {
        marks[cell] = Mark::DONE;
        path.pop_back();
        continue;
      }
      const Cell end = found->second[arrow++];
      const auto mark = marks.find(end);
      if (mark != marks.end() && mark->second == Mark::OPEN) return true;
      if (mark == marks.end()) {
        marks[end] = Mark::OPEN;
        path.emplace_back(end, 0);
      }
    }
  }
  return false;
}

std::string networkProblem(const EDITTYP& network) {
  if (network.STAMM == nullptr) return "das Netz hat keine Art";
  const IOZ items = network.STAMM->SENSOREN;
  if (countList(network.NEURODEN) > LIST_LIMIT || countList(network.PFEILE) > LIST_LIMIT ||
      countList(network.SCHRIFT) > LIST_LIMIT || countList(items) > LIST_LIMIT)
    return "mehr als 65535 Elemente einer Art";
  std::unordered_map<Cell, int> elementsAt;
  const auto inGrid = [](int x, int y) { return x >= 0 && y >= 0 && x <= GRID_LIMIT && y <= GRID_LIMIT; };
  for (NEURODZ n = network.NEURODEN; n != nullptr; n = n->WEITER) {
    if (!inGrid(n->X, n->Y)) return std::string("eine Neurode außerhalb des Gitters"_cp);
    ++elementsAt[cellOf(n->X, n->Y)];
  }
  for (IOZ i = items; i != nullptr; i = i->WEITER) {
    if (!inGrid(i->X, i->Y)) return std::string("ein Sensor oder Aktor außerhalb des Gitters"_cp);
    if ((i->ART == ARTEN::LICH || i->ART == ARTEN::DIODE) &&
        (i->AWINKEL < 0 || i->AWINKEL > 359 || i->EWINKEL < 0 || i->EWINKEL > 359))
      return std::string("ein Winkel außerhalb von 0 bis 359"_cp);
    ++elementsAt[cellOf(i->X, i->Y)];
  }
  for (const auto& [cell, count] : elementsAt)
    if (count > 1) return "zwei Elemente auf einem Feld";
  const NetworkPicture picture(network);
  for (PFEILZ p = network.PFEILE; p != nullptr; p = p->WEITER) {
    const NetworkPicture::CellContent* from = picture.at(p->XANFANG, p->YANFANG);
    const NetworkPicture::CellContent* to = picture.at(p->XENDE, p->YENDE);
    if (from->neurode == nullptr && (from->item == nullptr || !isSensor(from->item->ART)))
      return "ein Pfeil, der nicht an einer Neurode oder einem Sensor beginnt";
    if (to->neurode == nullptr && (to->item == nullptr || !isActor(to->item->ART)))
      return "ein Pfeil, der nicht an einer Neurode oder einem Aktor endet";
    if (to->neurode != nullptr && (to->excitingInputs > INPUT_LIMIT || to->inhibitingInputs > INPUT_LIMIT))
      return std::string("eine Neurode mit mehr als 255 Eingängen einer Art"_cp);
  }
  return "";
}

}  // namespace quorb
