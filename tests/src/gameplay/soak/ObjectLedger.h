#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "engine/scene/SceneObject.h"
#include "engine/scene/SceneRef.h"
#include "engine/scene/Transform.h"
#include "src/gameplay/GObject.h"
#include "src/objects/IObjectFactory.h"

namespace gameplay_test {

// The object factory the soak hands to the play controller: the real factory underneath,
// with a ledger of every board object it ever handed out, whether the factory holds it now
// (stored in a pool) and in which attempt it was last handed out. With it the soak knows
// every object of an attempt without asking the code under test. `attempt` is set by the
// soak when an attempt's load step begins. Main thread only.
class ObjectLedger : public Game::IObjectFactory {
 public:
  struct Entry {
    engine::SceneRef<Game::GObject> Object;
    std::string ID;
    // The factory holds it (given back and not handed out since).
    bool Pooled = false;
    // The attempt it was last handed out in.
    int Attempt = 0;
  };

  explicit ObjectLedger(Game::IObjectFactory& inner) : _inner(inner) {}

  std::string GetTemplateIDByIndex(int id) const override {
    return _inner.GetTemplateIDByIndex(id);
  }
  engine::Transform* GetObject3D(std::string_view id) override {
    engine::Transform* t = _inner.GetObject3D(id);
    if (!t) return nullptr;
    auto* obj = t->Object().GetComponent<Game::GObject>();
    if (!obj) return t;
    Entry& entry = _entries[t->Object().Id()];
    entry.Object = obj;
    entry.ID = obj->ID;
    entry.Pooled = false;
    entry.Attempt = attempt;
    ++gets;
    return t;
  }
  void StoreObject3D(engine::Transform* obj) override {
    if (obj) {
      auto it = _entries.find(obj->Object().Id());
      if (it == _entries.end())
        ++unknownStores;
      else if (!it->second.Pooled && onStore)
        onStore(it->second);
    }
    _inner.StoreObject3D(obj);
    if (obj)
      if (auto it = _entries.find(obj->Object().Id()); it != _entries.end())
        it->second.Pooled = true;
  }
  engine::SceneObject* CreateObject3D(std::string_view id) override {
    return _inner.CreateObject3D(id);
  }

  const std::map<engine::ObjectId, Entry>& Entries() const { return _entries; }
  const Entry* Find(engine::ObjectId id) const {
    auto it = _entries.find(id);
    return it == _entries.end() ? nullptr : &it->second;
  }

  // The attempt objects handed out now belong to.
  int attempt = 0;
  // Objects handed out, and objects given back that this ledger never handed out.
  long gets = 0;
  long unknownStores = 0;
  // Told of every object given back while it was out, before the factory takes it.
  std::function<void(const Entry&)> onStore;

 private:
  Game::IObjectFactory& _inner;
  std::map<engine::ObjectId, Entry> _entries;
};

}  // namespace gameplay_test
