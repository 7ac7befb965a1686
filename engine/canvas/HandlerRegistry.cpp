/*
 * Turns a handler name from a template into something callable. Resolve() climbs from the event's
 * object to the root, lets the handler owners it meets list their methods in a temporary registry,
 * and wraps the first match in a check that its owner is alive. BindOrLog() is the forgiving form,
 * for fields that may be blank or misspelt. The conversions let a bound method accept whichever
 * kind of value the event sends.
 */
#include "engine/canvas/HandlerRegistry.h"

#include <fmt/format.h>

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/SceneRef.h"
#include "engine/scene/World.h"

namespace engine {
namespace {

std::string PathOf(const SceneObject& object) {
  std::string path = object.Name();
  for (const Transform* t = object.GetTransform().Parent(); t; t = t->Parent())
    path = t->Object().Name() + "/" + path;
  return path;
}

}  // namespace

const Handler* HandlerRegistry::Find(std::string_view name) const {
  auto it = _handlers.find(name);
  return it == _handlers.end() ? nullptr : &it->second;
}

bool HandlerRegistry::ToBool(const HandlerArg& a) {
  if (auto* b = std::get_if<bool>(&a)) return *b;
  if (auto* i = std::get_if<int32_t>(&a)) return *i != 0;
  if (auto* f = std::get_if<float>(&a)) return *f != 0;
  return false;
}

// Fractions are cut toward zero, so 2.9 gives 2 and -2.9 gives -2; an argument holding no value
// gives 0.
int32_t HandlerRegistry::ToInt(const HandlerArg& a) {
  if (auto* b = std::get_if<bool>(&a)) return *b ? 1 : 0;
  if (auto* i = std::get_if<int32_t>(&a)) return *i;
  if (auto* f = std::get_if<float>(&a)) return static_cast<int32_t>(*f);
  return 0;
}

float HandlerRegistry::ToFloat(const HandlerArg& a) {
  if (auto* b = std::get_if<bool>(&a)) return *b ? 1.0f : 0.0f;
  if (auto* i = std::get_if<int32_t>(&a)) return static_cast<float>(*i);
  if (auto* f = std::get_if<float>(&a)) return *f;
  return 0;
}

Result<Handler> HandlerRegistry::Resolve(const Component& from, std::string_view field,
                                         std::string_view name) {
  const SceneObject& start = from.Object();
  std::vector<std::string> owners;
  for (const Transform* t = &start.GetTransform(); t; t = t->Parent()) {
    for (const auto& c : t->Object().Components()) {
      auto* target = dynamic_cast<IHandlerTarget*>(c.get());
      if (!target || c->IsDestroyed()) continue;
      // Filled anew for this component, so a match is known to belong to it, and the wrapper below
      // tests the right owner.
      HandlerRegistry registry;
      target->Handlers(registry);
      const Handler* found = registry.Find(name);
      if (!found) {
        owners.push_back(std::string(c->TypeName()));
        continue;
      }
      // A bound handler may be called after its owner is gone (a clip's end event of a
      // screen destroyed meanwhile): it then does nothing.
      SceneRef<Component> owner(c.get());
      // Copied because the found pointer leads into the local registry, which is gone once this
      // returns.
      Handler handler = *found;
      return Handler([owner, handler](const HandlerArg& arg) {
        if (owner.IsAlive()) handler(arg);
      });
    }
  }
  // The message tells two mistakes apart: no owner above the object at all, or owners that were
  // asked and lack the name.
  std::string searched;
  for (const auto& o : owners) searched += (searched.empty() ? "" : ", ") + o;
  return Error{fmt::format("{} on '{}': field '{}' names handler '{}', which {}", from.TypeName(),
                           PathOf(start), field, name,
                           owners.empty() ? std::string("has no handler owner above it")
                                          : "none of its owners (" + searched + ") offers")};
}

Handler HandlerRegistry::BindOrLog(const Component& from, std::string_view field,
                                   std::string_view name) {
  if (name.empty()) return {};
  auto result = Resolve(from, field, name);
  if (!result) {
    Log::Error("{}", result.ErrorMessage());
    return {};
  }
  return std::move(result).Value();
}

}  // namespace engine
