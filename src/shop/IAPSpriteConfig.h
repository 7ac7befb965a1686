#pragma once

#include <string>

namespace Game {

// The images of one shop entry, found by the entry's BundleID: sprite names of its panel,
// icon and label.
struct IAPSpriteConfig {
  std::string ID;
  std::string Panel;
  std::string Icon;
  std::string Tag;
};

}  // namespace Game
