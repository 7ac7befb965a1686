/*
 * Hands out sprites by name from a shared map, and asks the installed loader for names the map
 * lacks. Sprites the loader returns go into the map, so later calls with that name skip the loader
 * until Clear.
 */
#include "engine/canvas/SpriteCatalog.h"

#include "engine/core/Log.h"

namespace engine {

std::map<std::string, std::shared_ptr<Sprite>, std::less<>>& SpriteCatalog::Sprites() {
  static std::map<std::string, std::shared_ptr<Sprite>, std::less<>> sprites;
  return sprites;
}

SpriteCatalog::Loader& SpriteCatalog::CurrentLoader() {
  static Loader loader;
  return loader;
}

void SpriteCatalog::Add(const std::string& name, std::shared_ptr<Sprite> sprite) {
  Sprites()[name] = std::move(sprite);
}

void SpriteCatalog::SetLoader(Loader loader) {
  CurrentLoader() = std::move(loader);
}

std::shared_ptr<Sprite> SpriteCatalog::Find(std::string_view name) {
  if (name.empty()) return nullptr;
  auto& sprites = Sprites();
  if (auto it = sprites.find(name); it != sprites.end()) return it->second;
  std::shared_ptr<Sprite> sprite;
  if (CurrentLoader()) sprite = CurrentLoader()(name);
  // A miss is not stored, so the loader is asked again next time.
  if (!sprite) {
    Log::Warning("SpriteCatalog: no sprite named '{}'", name);
    return nullptr;
  }
  sprites.emplace(std::string(name), sprite);
  return sprite;
}

void SpriteCatalog::Clear() {
  Sprites().clear();
  // The loader goes too; SetLoader must be called again before missing names can load.
  CurrentLoader() = nullptr;
}

}  // namespace engine
