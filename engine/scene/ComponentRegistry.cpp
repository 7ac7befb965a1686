/*
 * Maps type names to factories in one process-wide table, built on the first call of Instance.
 */
#include "engine/scene/ComponentRegistry.h"

namespace engine {

ComponentRegistry& ComponentRegistry::Instance() {
  static ComponentRegistry registry;
  return registry;
}

void ComponentRegistry::Register(std::string typeName, Factory factory) {
  // Registering a name again replaces its factory.
  _factories[std::move(typeName)] = std::move(factory);
}

bool ComponentRegistry::Has(std::string_view typeName) const {
  // The map's transparent comparator lets a string_view be looked up without building a string.
  return _factories.find(typeName) != _factories.end();
}

std::unique_ptr<Component> ComponentRegistry::Create(std::string_view typeName) const {
  auto it = _factories.find(typeName);
  if (it == _factories.end()) return nullptr;
  return it->second();
}

}  // namespace engine
