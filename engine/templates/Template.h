#pragma once

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Result.h"

namespace engine {

class Template;

// One component of a template object: its registered type name, enabled flag and the
// remaining keys of its JSON entry (the component's fields, set at instantiation).
struct TemplateComponent {
  std::string Type;
  bool Enabled = true;
  nlohmann::json Fields = nlohmann::json::object();
  // Resource path of the file that declared it, for error messages.
  std::string Source;
  // Reference paths in the fields are relative to the root of this scope (see Scope below).
  int Scope = 0;
};

// One object of a template tree with its local transform, components and children.
struct TemplateNode {
  std::string Name;
  bool Active = true;
  int Layer = 0;
  std::string Tag = "Untagged";
  Vector3 Position{0, 0, 0};
  Quaternion Rotation{1, 0, 0, 0};
  Vector3 Scale{1, 1, 1};
  std::vector<TemplateComponent> Components;
  std::vector<TemplateNode> Children;
  // '/'-path from the template root, "." for the root; used in error messages.
  std::string Path;
  // The scope this node is the root of, or -1. Scope 0 is the template root; every nested
  // template placed in the tree opens a scope of its own, so its references keep meaning
  // what they meant in its own file.
  int ScopeRoot = -1;
};

// Finds a nested template by resource path while a template is parsed.
using TemplateResolver =
    std::function<Result<std::shared_ptr<const Template>>(std::string_view resourcePath)>;

// A parsed, structurally validated object template (see engine/templates/README.md for the
// format). Immutable once parsed and shared by everyone who instantiates it. Field values
// are checked against the components' declared fields when the template is instantiated.
class Template {
 public:
  // Parses template JSON. `resourcePath` names the template in errors; `resolver` loads
  // nested templates ("template": "UI/Common/Panel") and may be empty when none are used.
  // Component type names must be registered with the ComponentRegistry before parsing.
  static Result<std::shared_ptr<const Template>> Parse(std::string_view text,
                                                       std::string resourcePath,
                                                       const TemplateResolver& resolver = {});

  const std::string& ResourcePath() const { return _resourcePath; }
  const TemplateNode& Root() const { return _root; }
  int ScopeCount() const { return _scopeCount; }

 private:
  std::string _resourcePath;
  TemplateNode _root;
  int _scopeCount = 1;
};

}  // namespace engine
