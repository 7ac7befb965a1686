#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/gfx/Sprite.h"

namespace engine {

// Finds sprites by the names templates use ("Sprites/coin"). Code and tests add sprites
// directly; the resource layer installs a loader for names not added yet, whose results
// are kept. Main thread only; lives for the whole process.
class SpriteCatalog {
 public:
  using Loader = std::function<std::shared_ptr<Sprite>(std::string_view name)>;

  static void Add(const std::string& name, std::shared_ptr<Sprite> sprite);
  static void SetLoader(Loader loader);
  // The sprite of that name, or null (with a log line naming it) when there is none.
  static std::shared_ptr<Sprite> Find(std::string_view name);
  static void Clear();

 private:
  static std::map<std::string, std::shared_ptr<Sprite>, std::less<>>& Sprites();
  static Loader& CurrentLoader();
};

}  // namespace engine
