#pragma once

#include <string>

namespace Game {

// Something that can describe its state for a debug view, one value per key.
class IDebugCategory {
 public:
  virtual ~IDebugCategory() = default;
  virtual std::string DebugValueForKey(const std::string& key) = 0;
};

}  // namespace Game
