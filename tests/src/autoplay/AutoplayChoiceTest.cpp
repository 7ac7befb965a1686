/*
 * Checks the bot's decisions on hand-made views, with no world and no flow behind them. View turns
 * two lists of identifiers into a PlayView, and the test rows adjust its boosters, countdown and
 * undo records. Each view goes through AutoplayChoice::Choose, and the returned action is compared
 * by kind and then by identifier or booster. A second table puts the numbers of a lost attempt
 * through ShouldRevive.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/autoplay/AutoplayChoice.h"

namespace {

using Game::AutoplayAction;
using Game::AutoplayChoice;
using Game::PlayView;
using Game::ResourceID;
using Kind = AutoplayAction::Kind;

// A view with `holder` in the slots (seven of them) and `seen` in sight, each object at a
// point of its own so that the choice shows which one it touches.
PlayView View(std::vector<std::string> holder, const std::vector<std::string>& seen) {
  PlayView v;
  // The size must be read before the next line moves the vector away; a moved-from holder may
  // report zero and leave all seven slots free.
  v.FreeSlots = 7 - static_cast<int>(holder.size());
  v.Holder = std::move(holder);
  float x = 10;
  for (const std::string& id : seen) {
    // Points run 10, 20, 30 along x at a fixed y of 100, so even two objects with the same
    // identifier differ in their point.
    v.Seen.push_back({id, {x, 100}});
    x += 10;
  }
  // Six more objects than are in sight lie on the board, so the row with nothing in sight is a
  // wait for covered objects and not a cleared board.
  v.BoardObjects = static_cast<int>(seen.size()) + 6;
  return v;
}

TEST(AutoplayChoiceTest, PicksByTheRulesOfACarefulPlayer) {
  struct Row {
    const char* name;
    PlayView view;
    Kind kind;
    std::string id;                         // for a pick
    ResourceID booster = ResourceID::None;  // for a booster
  };
  // Takes the view by value and returns the changed copy, so a booster given to one row never
  // shows up in another.
  auto with = [](PlayView v, ResourceID type, int stock) {
    v.Boosters[type] = stock;
    return v;
  };
  // Three B in sight make a whole group, so without the Time booster the answer is to pick B. The
  // two copies below each change one condition, the seconds left or the countdown itself, and
  // expect that pick.
  PlayView lowTime = with(View({"A"}, {"B", "B", "B"}), ResourceID::Time, 1);
  lowTime.HasCountdown = true;
  lowTime.TimeLeft = 5;
  PlayView plentyOfTime = lowTime;
  plentyOfTime.TimeLeft = 50;
  PlayView noClock = lowTime;
  noClock.HasCountdown = false;
  // Six held objects leave one free slot, and E would start a fifth identifier without completing
  // a group. The copy below differs only in having no undo records, so the pair shows that stock
  // alone does not justify an Undo.
  PlayView undoable = with(View({"A", "A", "B", "B", "C", "D"}, {"E"}), ResourceID::Undo, 1);
  undoable.UndoRecords = 2;
  PlayView nothingToUndo = undoable;
  nothingToUndo.UndoRecords = 0;

  const Row rows[] = {
      {"a group the holder started wins over a larger set in sight",
       View({"A", "A"}, {"B", "B", "B", "B", "A"}), Kind::Pick, "A"},
      {"the group furthest along in the holder first", View({"A", "B", "B"}, {"A", "A", "B"}),
       Kind::Pick, "B"},
      {"with nothing started, the identifier with most objects in sight",
       View({}, {"C", "C", "C", "D", "D", "D", "D"}), Kind::Pick, "D"},
      {"a started group out of sight gives way to a whole group in sight",
       View({"A"}, {"C", "C", "C", "B"}), Kind::Pick, "C"},
      {"no group in sight, room to spare: the identifier furthest along",
       View({"A"}, {"B", "A", "C"}), Kind::Pick, "A"},
      {"stuck with little room: the Hint completes a held group",
       with(View({"A", "A", "B", "B", "C"}, {"D", "E"}), ResourceID::Hint, 2), Kind::Booster, "",
       ResourceID::Hint},
      {"stuck one pick from full, no Hint: Undo takes a pick back", undoable, Kind::Booster, "",
       ResourceID::Undo},
      {"stuck with nothing to undo: the best pick there is", nothingToUndo, Kind::Pick, "E"},
      {"the Hint is kept when no group fits: the best pick there is",
       with(View({"A", "B", "C", "D", "E", "F"}, {"G", "A", "A"}), ResourceID::Hint, 1), Kind::Pick,
       "A"},
      {"the countdown nearly out: Time", lowTime, Kind::Booster, "", ResourceID::Time},
      {"plenty of time: no Time, a pick", plentyOfTime, Kind::Pick, "B"},
      {"no countdown: no Time", noClock, Kind::Pick, "B"},
      {"nothing in sight: wait", View({"A"}, {}), Kind::Wait, ""},
  };
  for (const Row& row : rows) {
    // Adds the row's name to a failure message. The fatal check on the kind ends the whole test,
    // so the rows after it are not tried.
    SCOPED_TRACE(row.name);
    const AutoplayAction a = AutoplayChoice::Choose(row.view);
    ASSERT_EQ(a.Type, row.kind);
    if (row.kind == Kind::Pick) {
      EXPECT_EQ(a.Id, row.id);
      // The point touched is one of that identifier's in sight.
      bool found = false;
      // Identifier and point must match on the same object. For the holder A, B, B with A, A, B in
      // sight the only valid answer is B at x 30.
      for (const auto& s : row.view.Seen) found |= s.Id == a.Id && s.Point == a.Point;
      EXPECT_TRUE(found);
    }
    if (row.kind == Kind::Booster) {
      EXPECT_EQ(a.Booster, row.booster);
    }
  }
}

TEST(AutoplayChoiceTest, RevivesWhenTheCoinsCoverThePrice) {
  struct Row {
    const char* name;
    int coins, price, revives, maxRevives;
    bool revive;
  };
  // Coins equal to the price are enough, one less is not, and the count of revives must still be
  // below the maximum however many coins there are.
  const Row rows[] = {
      {"coins cover the price", 900, 900, 0, 2, true},
      {"too few coins", 899, 900, 0, 2, false},
      {"revives used up", 5000, 900, 2, 2, false},
      {"a free revive", 0, 0, 0, 1, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(AutoplayChoice::ShouldRevive(row.coins, row.price, row.revives, row.maxRevives),
              row.revive);
  }
}

}  // namespace
