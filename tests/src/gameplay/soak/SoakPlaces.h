#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "src/gameplay/GBoard.h"
#include "src/gameplay/GHolder.h"
#include "src/gameplay/GObject.h"
#include "src/gameplay/GameplayController.h"
#include "tests/src/gameplay/soak/ObjectLedger.h"

namespace gameplay_test {

// Where a board object is after a frame. Every object the factory ever handed out is in
// exactly one of these:
// - Pool: the factory holds it;
// - Board: listed on the board;
// - Holder: in a holder slot, settled; Flying: in a slot, still on its way there;
// - Collecting: taken out of the holder by a collection, shrinking back to the factory;
// - Thrown: thrown out of the holder (a revive, an undo) and not listed on the board yet.
enum class Place { Pool, Board, Holder, Flying, Collecting, Thrown };

inline const char* ToString(Place p) {
  switch (p) {
    case Place::Pool:
      return "pool";
    case Place::Board:
      return "board";
    case Place::Holder:
      return "holder";
    case Place::Flying:
      return "flying";
    case Place::Collecting:
      return "collecting";
    case Place::Thrown:
      return "thrown";
  }
  return "?";
}

// One frame's view of every object of the ledger: the places it is in (more than one, or
// none, is a fault) and the slot it holds.
struct PlacedObject {
  const ObjectLedger::Entry* Entry = nullptr;
  Game::GObject* Object = nullptr;
  std::vector<Place> Places;
  int Slot = -1;
  int Listings = 0;  // times the board lists it
  int Slots = 0;     // slots holding it
};

// The one notion of places the soak checks against.
//
// The board's list, the holder's slots and the factory's pools are read as they are; the
// two places in between are the controller's own lists: objects thrown out of the holder
// waiting to be listed, and objects a collection is shrinking away.
class SoakPlaces {
 public:
  SoakPlaces(const Game::GameplayController& controller, const ObjectLedger& ledger) {
    if (Game::GBoard* board = controller.Board())
      for (Game::GObject* o : board->Objects()) ++_listed[o];
    if (Game::GHolder* holder = controller.Holder()) {
      const auto& slots = holder->ItemInHolders();
      for (int s = 0; s < slots.Count(); ++s)
        if (Game::GObject* o = slots.At(s)) _held[o].push_back(s);
    }
    for (Game::GObject* o : controller.ThrownObjects()) _thrown.insert(o);
    for (Game::GObject* o : controller.CollectingObjects()) _collecting.insert(o);
    for (const auto& [id, entry] : ledger.Entries()) {
      PlacedObject p;
      p.Entry = &entry;
      p.Object = entry.Object.Get();
      if (entry.Pooled) p.Places.push_back(Place::Pool);
      if (p.Object) {
        auto l = _listed.find(p.Object);
        p.Listings = l == _listed.end() ? 0 : l->second;
        if (p.Listings > 0) p.Places.push_back(Place::Board);
        auto h = _held.find(p.Object);
        if (h != _held.end()) {
          p.Slots = static_cast<int>(h->second.size());
          p.Slot = h->second.front();
          p.Places.push_back(p.Object->IsAnimation ? Place::Flying : Place::Holder);
        }
        if (_thrown.count(p.Object)) p.Places.push_back(Place::Thrown);
        if (_collecting.count(p.Object)) p.Places.push_back(Place::Collecting);
      }
      _objects.push_back(p);
    }
  }

  const std::vector<PlacedObject>& Objects() const { return _objects; }
  // Objects listed or held that the ledger never handed out.
  std::vector<Game::GObject*> Strangers(const ObjectLedger& ledger) const {
    std::vector<Game::GObject*> out;
    for (const auto& [o, n] : _listed)
      if (!ledger.Find(o->Object().Id())) out.push_back(o);
    for (const auto& [o, s] : _held)
      if (!ledger.Find(o->Object().Id())) out.push_back(o);
    return out;
  }

 private:
  std::map<Game::GObject*, int> _listed;
  std::set<Game::GObject*> _thrown;
  std::set<Game::GObject*> _collecting;
  std::map<Game::GObject*, std::vector<int>> _held;
  std::vector<PlacedObject> _objects;
};

}  // namespace gameplay_test
