#include "src/autoplay/AutoplayChoice.h"

#include <map>
#include <vector>

#include "src/core/C.h"

namespace Game {
namespace {

constexpr int kMatch = C::GameConfig::CountMatch;

// One identifier as the player weighs it: how many the holder has and where its objects
// in sight are, in the order the view lists them.
struct Candidate {
  std::string Id;
  int Held = 0;
  std::vector<engine::Vector2> Points;
  int Seen() const { return static_cast<int>(Points.size()); }
  // Members still missing from the holder's group.
  int Missing() const { return kMatch - Held % kMatch; }
};

std::vector<Candidate> Candidates(const PlayView& view) {
  std::map<std::string, int> held;
  for (const std::string& id : view.Holder) ++held[id];
  std::vector<Candidate> out;
  std::map<std::string, size_t> at;
  for (const SeenObject& s : view.Seen) {
    auto [it, added] = at.emplace(s.Id, out.size());
    if (added) {
      auto h = held.find(s.Id);
      out.push_back({s.Id, h == held.end() ? 0 : h->second, {}});
    }
    out[it->second].Points.push_back(s.Point);
  }
  return out;
}

AutoplayAction PickOf(const Candidate& c) {
  AutoplayAction a;
  a.Type = AutoplayAction::Kind::Pick;
  a.Id = c.Id;
  a.Point = c.Points.front();
  return a;
}

AutoplayAction BoosterOf(ResourceID type) {
  AutoplayAction a;
  a.Type = AutoplayAction::Kind::Booster;
  a.Booster = type;
  return a;
}

bool Has(const PlayView& view, ResourceID type) {
  auto it = view.Boosters.find(type);
  return it != view.Boosters.end() && it->second > 0;
}

// The Hint picks the group the holder holds most of when the rest fits in the free slots,
// or a whole group of the board when the holder is empty.
bool HintCompletes(const PlayView& view) {
  if (view.Holder.empty()) return view.FreeSlots >= kMatch && view.BoardObjects > 0;
  std::map<std::string, int> held;
  for (const std::string& id : view.Holder) ++held[id];
  for (const auto& [id, n] : held)
    if (kMatch - n % kMatch <= view.FreeSlots) return true;
  return false;
}

// The first of `all` that `better` prefers to every other (earlier wins ties), or null.
template <typename Better>
const Candidate* Best(const std::vector<const Candidate*>& all, Better better) {
  const Candidate* best = nullptr;
  for (const Candidate* c : all)
    if (!best || better(*c, *best)) best = c;
  return best;
}

}  // namespace

AutoplayAction AutoplayChoice::Choose(const PlayView& view) {
  const int left = view.BoardObjects + static_cast<int>(view.Holder.size());
  if (view.HasCountdown && view.TimeLeft < TimeBoosterBelow && left > 0 &&
      Has(view, ResourceID::Time))
    return BoosterOf(ResourceID::Time);

  const std::vector<Candidate> all = Candidates(view);
  std::vector<const Candidate*> started, whole, any;
  for (const Candidate& c : all) {
    any.push_back(&c);
    if (c.Held % kMatch == 0) {
      if (c.Seen() >= kMatch && view.FreeSlots >= kMatch) whole.push_back(&c);
    } else if (c.Seen() >= c.Missing() && view.FreeSlots >= c.Missing()) {
      started.push_back(&c);
    }
  }
  if (const Candidate* c = Best(started, [](const Candidate& a, const Candidate& b) {
        return a.Held != b.Held ? a.Held > b.Held : a.Seen() > b.Seen();
      }))
    return PickOf(*c);
  if (const Candidate* c =
          Best(whole, [](const Candidate& a, const Candidate& b) { return a.Seen() > b.Seen(); }))
    return PickOf(*c);

  auto furthest = [](const Candidate& a, const Candidate& b) {
    const int pa = a.Held % kMatch + a.Seen(), pb = b.Held % kMatch + b.Seen();
    return pa != pb ? pa > pb : a.Seen() > b.Seen();
  };
  // A pick that starts or grows a group, while the holder keeps room to spare after it.
  if (view.FreeSlots > SpareSlots)
    if (const Candidate* c = Best(any, furthest)) return PickOf(*c);

  if (Has(view, ResourceID::Hint) && HintCompletes(view)) return BoosterOf(ResourceID::Hint);
  if (view.FreeSlots <= 1 && view.UndoRecords > 0 && Has(view, ResourceID::Undo))
    return BoosterOf(ResourceID::Undo);
  if (const Candidate* c = Best(any, furthest)) return PickOf(*c);
  return {};
}

bool AutoplayChoice::ShouldRevive(int coins, int price, int revivesSoFar, int maxRevives) {
  return price >= 0 && coins >= price && revivesSoFar < maxRevives;
}

}  // namespace Game
