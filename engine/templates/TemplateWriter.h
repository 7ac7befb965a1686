#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace engine {

class SceneObject;

// Dumps a live object tree as template JSON (engine/templates/README.md), for debugging
// and round trips: loading the dump gives the same objects, transforms and fields. What
// the format cannot express (a reference that leaves the tree or that no path names) is
// written as null and described in `warnings` when given.
class TemplateWriter {
 public:
  static nlohmann::json Dump(const SceneObject& root, std::vector<std::string>* warnings = nullptr);
};

}  // namespace engine
