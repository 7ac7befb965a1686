#pragma once

#include <algorithm>
#include <type_traits>
#include <vector>

#include "engine/core/Assert.h"
#include "engine/core/Log.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/SceneRef.h"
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
  explicit ObjectPool(T* element) : _sample(element) {}

  // The oldest stored element, made active; else a new active copy of the template. Null,
  // with a log line, when nothing is stored and there is no template to copy.
  T* Get() {
    while (!_poolElements.empty()) {
      const engine::SceneRef<T> entry = _poolElements.front();
      _poolElements.erase(_poolElements.begin());
      // An element destroyed while stored (its parent went with a scene) is dropped.
      T* element = entry.Get();
      if (!element) continue;
      ObjectOf(*element).SetActive(true);
      return element;
    }
    T* sampleElement = _sample.Get();
    if (sampleElement == nullptr) {
      engine::Log::Error("ObjectPool: nothing stored and no template to copy");
      return nullptr;
    }
    engine::SceneObject& sample = ObjectOf(*sampleElement);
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
                                    [&](const engine::SceneRef<T>& e) { return e.Names(element); });
    if (stored) return;
    ObjectOf(*element).SetActive(false);
    _poolElements.push_back(element);
  }

  // The template, or null when there is none or it was destroyed.
  T* Sample() const { return _sample.Get(); }
  // Number of stored elements.
  size_t Count() const { return _poolElements.size(); }

 private:
  static engine::SceneObject& ObjectOf(T& element) {
    if constexpr (std::is_same_v<T, engine::SceneObject>)
      return element;
    else
      return element.Object();
  }

  engine::SceneRef<T> _sample;
  std::vector<engine::SceneRef<T>> _poolElements;
};

}  // namespace Game
