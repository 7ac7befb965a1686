#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/scene/Component.h"

namespace engine {

// Makes components by type name, for templates. Each module registers its component types
// in a function of its own (for example RegisterPhysicsComponents()) that the program and
// the tests call at start-up; registering twice is harmless.
class ComponentRegistry {
 public:
  using Factory = std::function<std::unique_ptr<Component>()>;

  static ComponentRegistry& Instance();

  template <class T>
  void Register() {
    Register(std::string(T::StaticTypeName()), [] { return std::make_unique<T>(); });
  }
  void Register(std::string typeName, Factory factory);
  bool Has(std::string_view typeName) const;
  // A new component of that type, or null when the name is not registered.
  std::unique_ptr<Component> Create(std::string_view typeName) const;

 private:
  std::map<std::string, Factory, std::less<>> _factories;
};

}  // namespace engine
