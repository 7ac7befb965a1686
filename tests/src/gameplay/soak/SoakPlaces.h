#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/physics/RigidBody.h"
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
// The board's list, the holder's slots and the factory's pools are read as they are. The
// two places in between are not shown by the controller, so they are derived: an object out
// of the factory, under the controller, neither listed nor held, is Thrown when it is a board
// object again (a dynamic body: the throw reset it) and Collecting when it is still a holder
// object (kinematic: the collection took it out of its slot as it was). Once the controller
// names its thrown objects itself, ThrownWaiting is the one place to ask it instead.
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
    const engine::Transform* parent = &controller.Object().GetTransform();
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
        if (p.Places.empty() && p.Object->Object().ActiveInHierarchy() &&
            p.Object->GetTransform().Parent() == parent)
          p.Places.push_back(ThrownWaiting(*p.Object) ? Place::Thrown : Place::Collecting);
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
  // Whether an object out of the factory, under the controller, neither listed nor held,
  // waits to be listed after a throw (else a collection is shrinking it).
  static bool ThrownWaiting(const Game::GObject& obj) {
    const engine::RigidBody* body = obj.Body();
    return body && !body->IsKinematic();
  }

  std::map<Game::GObject*, int> _listed;
  std::map<Game::GObject*, std::vector<int>> _held;
  std::vector<PlacedObject> _objects;
};

}  // namespace gameplay_test
