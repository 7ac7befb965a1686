#pragma once

#include <algorithm>
#include <type_traits>
#include <vector>

#include "engine/core/Assert.h"
#include "engine/core/Log.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "engine/templates/Instantiator.h"

namespace Game {

// A pool of scene objects copied from one template. T is engine::SceneObject or a
// component type; an element is a T* whose scene object is switched active on Get and
// inactive on Store. Stored elements come back oldest first; when none is stored, Get
// copies the template (engine::Instantiator) under the template's own parent.
//
// Whoever owns the pool (the object factory, an effect or sound manager) keeps it for as
// long as its elements may come back; the pool does not own the scene objects, which live
// in their world. Main thread only.
template <class T>
class ObjectPool {
 public:
  // `element` is the template; null leaves a pool that can only hand back what is stored.
  explicit ObjectPool(T* element) : _sample(element) {
    if (element) _sampleEntry = {element, &ObjectOf(*element).GetWorld(), ObjectOf(*element).Id()};
  }

  // The oldest stored element, made active; else a new active copy of the template. Null,
  // with a log line, when nothing is stored and there is no template to copy.
  T* Get() {
    while (!_poolElements.empty()) {
      const Entry entry = _poolElements.front();
      _poolElements.erase(_poolElements.begin());
      // An element destroyed while stored (its parent went with a scene) is dropped.
      if (!IsAlive(entry)) continue;
      ObjectOf(*entry.Element).SetActive(true);
      return entry.Element;
    }
    if (_sample == nullptr || !IsAlive(_sampleEntry)) {
      engine::Log::Error("ObjectPool: nothing stored and no template to copy");
      return nullptr;
    }
    engine::SceneObject& sample = ObjectOf(*_sample);
    engine::SceneObject* copy =
        engine::Instantiator::Instantiate(sample, sample.GetTransform().Parent());
    copy->SetActive(true);
    if constexpr (std::is_same_v<T, engine::SceneObject>) {
      return copy;
    } else {
      T* element = copy->GetComponent<T>();
      VELMOTH_ASSERT(element != nullptr, "a pool template's copy lacks the pooled component");
      return element;
    }
  }

  // Makes the element's scene object inactive and keeps it, newest last. An element that
  // is already stored is left as it is: nothing is ever handed out twice.
  void Store(T* element) {
    VELMOTH_ASSERT(element != nullptr, "ObjectPool::Store of null");
    const bool stored = std::any_of(_poolElements.begin(), _poolElements.end(),
                                    [&](const Entry& e) { return e.Element == element; });
    if (stored) return;
    engine::SceneObject& object = ObjectOf(*element);
    object.SetActive(false);
    _poolElements.push_back({element, &object.GetWorld(), object.Id()});
  }

  T* Sample() const { return _sample; }
  // Number of stored elements.
  size_t Count() const { return _poolElements.size(); }

 private:
  struct Entry {
    T* Element;
    engine::World* World;
    engine::ObjectId Id;
  };

  static engine::SceneObject& ObjectOf(T& element) {
    if constexpr (std::is_same_v<T, engine::SceneObject>)
      return element;
    else
      return element.Object();
  }
  static bool IsAlive(const Entry& entry) {
    engine::SceneObject* object = entry.World->FindById(entry.Id);
    return object != nullptr && !object->IsDestroyed();
  }

  T* _sample;
  Entry _sampleEntry{};
  std::vector<Entry> _poolElements;
};

}  // namespace Game
