#pragma once

#include <string>
#include <vector>

#include "src/util/IDebugCategory.h"

namespace Game {

// A debug category as registered: who answers and which keys it answers for.
struct DebugInfo {
  IDebugCategory* Category = nullptr;
  std::vector<std::string> Keys;
};

// The registry of debug categories. This build shows no debug view, so registering and
// removing keep nothing; callers may register freely.
class DebugView {
 public:
  static void RegisterDebugCategory(const std::string& name, IDebugCategory* category,
                                    const std::vector<std::string>& keys);
  static void RemoveDebugCategory(const std::string& name);
};

}  // namespace Game
