/*
 * Checks how a seven-place holder groups, shifts, matches and closes up its items, with layouts
 * written and compared as text. Each test builds a layout through Bench, calls the operations
 * under test, and compares the result with the expected text, slots or moves. A trailing star
 * carries an item's flying flag both into and out of the text. The slots point to items that Bench
 * owns, so a Bench has to outlive the slots made from it.
 */
#include <gtest/gtest.h>

#include <deque>
#include <sstream>
#include <string>
#include <vector>

#include "src/gameplay/HolderSlots.h"

namespace {

struct FakeItem {
  std::string ID;
  bool IsAnimation = false;
};

using Slots = Game::HolderSlots<FakeItem>;

// Builds holders from text: one word per slot, "_" for an empty slot, a trailing "*" for an
// item that is still flying ("A A* B _ _ _ _").
class Bench {
 public:
  Slots Make(const std::string& layout) {
    Slots slots(7);
    std::istringstream in(layout);
    std::string word;
    int s = 0;
    std::vector<Slots::Move> ignored;
    std::vector<FakeItem*> placed(7, nullptr);
    while (in >> word) {
      if (word != "_") placed[static_cast<size_t>(s)] = Item(word);
      ++s;
    }
    // Place from the right so each item lands exactly in its slot.
    for (int i = 6; i >= 0; --i)
      if (placed[static_cast<size_t>(i)])
        slots.InsertAt(i, placed[static_cast<size_t>(i)], ignored);
    return slots;
  }
  // Each call makes a new item, so items with equal identifiers still differ by address. "B*" is
  // stored as identifier B with the flying flag set.
  FakeItem* Item(std::string word) {
    bool flying = !word.empty() && word.back() == '*';
    if (flying) word.pop_back();
    _items.push_back(FakeItem{word, flying});
    return &_items.back();
  }
  static std::string Show(const Slots& slots) {
    std::string out;
    for (int s = 0; s < slots.Count(); ++s) {
      if (s) out += ' ';
      FakeItem* item = slots.At(s);
      out += item ? item->ID + (item->IsAnimation ? "*" : "") : "_";
    }
    return out;
  }
  static void SettleAll(const Slots& slots) {
    for (FakeItem* item : slots.Items()) item->IsAnimation = false;
  }

 private:
  // A deque, since adding at its end leaves earlier elements in place. Pointers already held by
  // slots stay valid when a test asks for more items; a growing vector could move them.
  std::deque<FakeItem> _items;
};

// The rows cover the choice of slot and the direction of the shift. With "A B _ _ _ D E" and a new
// D, the place after the group is slot 6, where E has nothing free behind it, so the old D moves
// from 5 to 4 and the new one takes 5. A new A pushes B only into the gap at 2.
TEST(HolderSlotsTest, InsertionKeepsEqualIdentifiersTogether) {
  struct Row {
    const char* name;
    const char* before;
    const char* id;
    int slot;
    const char* after;
  };
  const Row rows[] = {
      {"after the last equal item", "A A B C _ _ _", "B", 3, "A A B B* C _ _"},
      {"equal items shift the rest right", "A A B _ _ _ _", "A", 2, "A A A* B _ _ _"},
      {"new identifier appended", "A B _ _ _ _ _", "C", 2, "A B C* _ _ _ _"},
      {"into an empty holder", "_ _ _ _ _ _ _", "A", 0, "A* _ _ _ _ _ _"},
      {"last free slot", "A B C D E F _", "A", 1, "A A* B C D E F"},
      {"new identifier fills the first gap", "A B _ _ _ D E", "F", 2, "A B F* _ _ D E"},
      {"gap: shift only up to the gap", "A B _ _ _ D E", "A", 1, "A A* B _ _ D E"},
      {"gap: no room behind, shift left", "A B _ _ _ D E", "D", 5, "A B _ _ D D* E"},
      {"gap: equal in last slot", "A B _ _ _ D E", "E", 6, "A B _ _ D E E*"},
      {"gap behind the group", "A A _ B _ _ _", "A", 2, "A A A* B _ _ _"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Bench bench;
    Slots slots = bench.Make(row.before);
    std::vector<Slots::Move> moved;
    FakeItem* item = bench.Item(std::string(row.id) + "*");
    auto slot = slots.Insert(item, moved);
    ASSERT_TRUE(slot.has_value());
    EXPECT_EQ(*slot, row.slot);
    EXPECT_EQ(Bench::Show(slots), row.after);
    EXPECT_EQ(slots.Occupied(), bench.Make(row.before).Occupied() + 1) << "an item was lost";
    for (const auto& move : moved) EXPECT_EQ(slots.At(move.Slot), move.Item);
  }
}

// C moves from 3 to 4 and is listed; the new B, which takes slot 3, is not.
TEST(HolderSlotsTest, InsertionReportsEveryShiftedItem) {
  Bench bench;
  Slots slots = bench.Make("A A B C _ _ _");
  FakeItem* c = slots.At(3);
  std::vector<Slots::Move> moved;
  slots.Insert(bench.Item("B"), moved);
  ASSERT_EQ(moved.size(), 1u);
  EXPECT_EQ(moved[0].Item, c);
  EXPECT_EQ(moved[0].Slot, 4);
}

// A refusal gives no slot and changes neither the layout nor the move list. Being held is judged
// by the object, not its identifier: the A already in slot 0 is refused although five slots are
// free.
TEST(HolderSlotsTest, InsertionRefusesOnlyWhenFullOrAlreadyHeld) {
  Bench bench;
  Slots full = bench.Make("A B C D E F G");
  std::vector<Slots::Move> moved;
  EXPECT_FALSE(full.CanAdd());
  EXPECT_FALSE(full.Insert(bench.Item("A"), moved).has_value());
  EXPECT_FALSE(full.Insert(bench.Item("H"), moved).has_value());
  EXPECT_EQ(Bench::Show(full), "A B C D E F G");
  EXPECT_TRUE(moved.empty());

  Slots some = bench.Make("A B _ _ _ _ _");
  FakeItem* a = some.At(0);
  EXPECT_FALSE(some.Insert(a, moved).has_value());
  EXPECT_EQ(Bench::Show(some), "A B _ _ _ _ _");
}

// A collected group leaves gaps until they are closed; picks made meanwhile must neither
// overwrite an item nor be refused while slots are free.
TEST(HolderSlotsTest, PicksDuringACollectionNeverLoseItems) {
  Bench bench;
  Slots slots = bench.Make("A B C C D E _");
  FakeItem* e = slots.At(5);
  std::vector<Slots::Move> moved;
  ASSERT_EQ(slots.Insert(bench.Item("C"), moved), 4);
  EXPECT_EQ(Bench::Show(slots), "A B C C C D E");
  std::vector<int> indexs;
  auto taken = slots.TakeGroup(*slots.At(4), indexs);
  EXPECT_EQ(taken.size(), 3u);
  EXPECT_EQ(Bench::Show(slots), "A B _ _ _ D E");

  // D gives "A B _ _ D D E", then A gives "A A B _ D D E". E has no room behind it, so D D E shift
  // left into the last gap, giving "A A B D D E E" and leaving Pack nothing to close.
  for (const char* id : {"D", "A", "E"}) {
    SCOPED_TRACE(id);
    EXPECT_TRUE(slots.Insert(bench.Item(id), moved).has_value());
    EXPECT_TRUE(slots.Contains(e)) << "E was overwritten";
  }
  EXPECT_TRUE(slots.IsFull());
  EXPECT_FALSE(slots.Insert(bench.Item("F"), moved).has_value());
  slots.Pack();
  Bench::SettleAll(slots);
  EXPECT_EQ(Bench::Show(slots), "A A B D D E E");
}

// A match needs three landed items of one identifier. In "A B B B* C C C" only two B have settled,
// but the C group is enough.
TEST(HolderSlotsTest, MatchCountsOnlySettledItems) {
  struct Row {
    const char* name;
    const char* layout;
    bool canMatch;
  };
  const Row rows[] = {
      {"three settled", "A A A B _ _ _", true},
      {"last member still flying", "A A A* B _ _ _", false},
      {"a flying item shifted into place", "A A* A B _ _ _", false},
      {"two of each", "A A B B _ _ _", false},
      {"settled group of another identifier", "A B B B* C C C", true},
      {"empty", "_ _ _ _ _ _ _", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Bench bench;
    Slots slots = bench.Make(row.layout);
    EXPECT_EQ(slots.CanMatch(), row.canMatch);
  }
}

// The arriving item's group is tried first, and another complete group is the fallback. With four
// settled X and the arrival in slot 3, slots 0, 1 and 3 are emptied and slot 2 stays, so the
// arrival leaves with its group. The emptied slots remain as gaps.
TEST(HolderSlotsTest, TakesExactlyOneSettledGroup) {
  struct Row {
    const char* name;
    const char* layout;
    int target;  // slot of the item that has just arrived
    std::vector<int> indexs;
    const char* after;
  };
  const Row rows[] = {
      {"middle group", "A B B B C _ _", 2, {1, 2, 3}, "A _ _ _ C _ _"},
      {"four of one identifier, one flying", "X X X X* _ _ _", 2, {0, 1, 2}, "_ _ _ X* _ _ _"},
      {"four settled: the arriving one is kept in", "X X X X _ _ _", 3, {0, 1, 3}, "_ _ X _ _ _ _"},
      {"target group incomplete: the complete one", "A A B B B _ _", 1, {2, 3, 4}, "A A _ _ _ _ _"},
      {"nothing complete", "A A B _ _ _ _", 1, {}, "A A B _ _ _ _"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Bench bench;
    Slots slots = bench.Make(row.layout);
    // Starts with a stray value to show that TakeGroup drops old contents even when it takes
    // nothing.
    std::vector<int> indexs{99};
    FakeItem* target = slots.At(row.target);
    auto taken = slots.TakeGroup(*target, indexs);
    EXPECT_EQ(indexs, row.indexs);
    ASSERT_EQ(taken.size(), row.indexs.size());
    for (FakeItem* item : taken) {
      EXPECT_FALSE(item->IsAnimation);
      EXPECT_FALSE(slots.Contains(item));
    }
    EXPECT_EQ(Bench::Show(slots), row.after);
  }
}

// Pack reports a placement for each held item, even A, which stays in slot 0, whereas insertion
// lists only the items it shifted. C goes from 4 to 1.
TEST(HolderSlotsTest, PackClosesGapsInOrder) {
  Bench bench;
  Slots slots = bench.Make("A B B B C _ _");
  FakeItem* c = slots.At(4);
  std::vector<int> indexs;
  slots.TakeGroup(*slots.At(2), indexs);
  auto placed = slots.Pack();
  EXPECT_EQ(Bench::Show(slots), "A C _ _ _ _ _");
  ASSERT_EQ(placed.size(), 2u);
  EXPECT_EQ(placed[0].Slot, 0);
  EXPECT_EQ(placed[1].Item, c);
  EXPECT_EQ(placed[1].Slot, 1);
}

// The largest settled group wins and ties go to the leftmost, but only if the free slots can bring
// it to three. A single needs two free slots and a pair needs one, so "A B C D F F _" hints F,
// while a full holder hints nothing even with a pair.
TEST(HolderSlotsTest, HintIdentifier) {
  struct Row {
    const char* name;
    const char* layout;
    const char* hint;
  };
  const Row rows[] = {
      {"largest group", "A A B C _ _ _", "A"},
      {"tie goes to the leftmost", "A B _ _ _ _ _", "A"},
      {"tie among three", "C B A _ _ _ _", "C"},
      {"one free slot drops singles", "A B C D F F _", "F"},
      {"full holder", "A B C D E F F", ""},
      {"one free slot, no pair", "A B C D E F _", ""},
      {"flying items do not count", "A A* B _ _ _ _", "A"},
      {"only flying items", "A* A* _ _ _ _ _", ""},
      {"empty holder", "_ _ _ _ _ _ _", ""},
      {"two free slots keep singles", "A B C D E _ _", "A"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Bench bench;
    EXPECT_EQ(bench.Make(row.layout).HintID(), row.hint);
  }
}

// C closes up from slot 2 to 1. Removing B a second time gives no slot and reports no moves.
TEST(HolderSlotsTest, RemoveClosesUpBehind) {
  Bench bench;
  Slots slots = bench.Make("A B C _ _ _ _");
  FakeItem* b = slots.At(1);
  FakeItem* c = slots.At(2);
  std::vector<Slots::Move> moved;
  EXPECT_EQ(slots.Remove(b, moved), 1);
  EXPECT_EQ(Bench::Show(slots), "A C _ _ _ _ _");
  ASSERT_EQ(moved.size(), 1u);
  EXPECT_EQ(moved[0].Item, c);
  EXPECT_EQ(moved[0].Slot, 1);

  moved.clear();
  EXPECT_FALSE(slots.Remove(b, moved).has_value()) << "removed twice";
  EXPECT_EQ(Bench::Show(slots), "A C _ _ _ _ _");
  EXPECT_TRUE(moved.empty());
}

// InsertAt aims for the given slot regardless of identifiers, and the returned slot can differ
// from it. With "_ A B C D E F" and index 6 nothing is free to the right, so A to E each move one
// left and X lands in 5, keeping F last.
TEST(HolderSlotsTest, RevertShiftsWithoutOverwriting) {
  struct Row {
    const char* name;
    const char* before;
    int index;
    int slot;
    const char* after;
  };
  const Row rows[] = {
      {"into the middle", "A B C _ _ _ _", 1, 1, "A X* B C _ _ _"},
      {"into an empty slot", "A B _ _ _ _ _", 2, 2, "A B X* _ _ _ _"},
      {"one free slot", "A B C D E F _", 0, 0, "X* A B C D E F"},
      {"no room behind: shifts left", "_ A B C D E F", 6, 5, "A B C D E X* F"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Bench bench;
    Slots slots = bench.Make(row.before);
    std::vector<Slots::Move> moved;
    auto slot = slots.InsertAt(row.index, bench.Item("X*"), moved);
    ASSERT_TRUE(slot.has_value());
    EXPECT_EQ(*slot, row.slot);
    EXPECT_EQ(Bench::Show(slots), row.after);
  }
  Bench bench;
  Slots full = bench.Make("A B C D E F G");
  std::vector<Slots::Move> moved;
  EXPECT_FALSE(full.InsertAt(3, bench.Item("X"), moved).has_value());
  EXPECT_EQ(Bench::Show(full), "A B C D E F G");
}

// Unlike CanMatch, this counts flying items: the A in slot 1 is still moving, yet slots 0 to 2
// form a group and its rightmost item is returned. Two pairs give null.
TEST(HolderSlotsTest, LatestMatchCountsOccupiedSlots) {
  Bench bench;
  Slots slots = bench.Make("A A* A B B _ _");
  ASSERT_NE(slots.LatestMatch(), nullptr);
  EXPECT_EQ(slots.LatestMatch(), slots.At(2));
  EXPECT_EQ(bench.Make("A A B B _ _ _").LatestMatch(), nullptr);
}

}  // namespace
