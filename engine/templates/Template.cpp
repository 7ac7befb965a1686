/*
 * Builds a node tree from template text. Parse checks the nesting depth, parses the JSON, lets
 * Parser::ParseNode walk it recursively, and assigns every node's path once the tree is whole. A
 * nested template is fetched through the resolver and copied into the tree, with its scope numbers
 * shifted so that they don't collide with those already in use. The first problem ends the parse
 * with a message that names the file, the object's path and the cause, and no partial template is
 * returned.
 */
#include "engine/templates/Template.h"

#include <fmt/format.h>

#include "engine/core/JsonLimits.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Layers.h"
#include "engine/templates/JsonValues.h"

namespace engine {
namespace {

std::string Where(const std::string& path) {
  return path == "." ? std::string("root object") : fmt::format("object '{}'", path);
}

// Children of the root get their bare name, so Icon under Panel is "Panel/Icon" and not
// "./Panel/Icon".
std::string ChildPath(const std::string& parentPath, const std::string& name) {
  return parentPath == "." ? name : parentPath + "/" + name;
}

// Moves a copied nested tree's scope numbers past those already used. With an offset of 3, scopes
// 0 and 1 become 3 and 4; a ScopeRoot of -1 marks a node that opens no scope and must stay -1.
void RenumberScopes(TemplateNode& node, int offset) {
  if (node.ScopeRoot >= 0) node.ScopeRoot += offset;
  for (auto& c : node.Components) c.Scope += offset;
  for (auto& child : node.Children) RenumberScopes(child, offset);
}

// Where and why a text fails to parse as JSON, in nlohmann's words ("line 3, column 7: ...").
class SyntaxErrorFinder : public nlohmann::detail::json_sax_acceptor<nlohmann::json> {
 public:
  // Hides the base class's handler, as sax_parse calls it through the concrete type. Returning
  // false stops the parse, so the first error is the one kept.
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& ex) {
    Message = ex.what();
    return false;
  }
  std::string Message;
};

// Called once the main parse has failed, because that one gives no reason; the text is scanned a
// second time just to get the message.
std::string JsonSyntaxError(std::string_view text) {
  SyntaxErrorFinder finder;
  nlohmann::json::sax_parse(text, &finder, nlohmann::json::input_format_t::json, true);
  std::string m = finder.Message;
  // Drop the "[json.exception.parse_error.101] parse error at " prefix.
  if (size_t at = m.find("parse error at "); at != std::string::npos) m = m.substr(at + 15);
  return m.empty() ? std::string("not valid JSON") : m;
}

// Runs over the finished tree, because a nested template's nodes arrive with paths from their own
// root. A nested root with path "." placed as Left becomes "Left", and its child Box becomes
// "Left/Box".
void AssignPaths(TemplateNode& node, const std::string& path) {
  node.Path = path;
  for (auto& child : node.Children) AssignPaths(child, ChildPath(path, child.Name));
}

// Reads one template file into a node tree; the first problem found ends the parse.
class Parser {
 public:
  Parser(std::string file, const TemplateResolver& resolver)
      : _file(std::move(file)), _resolver(resolver) {}

  // Fills `node` from one object entry and recurses into its children. `depth` is 0 for the file's
  // root, `index` is the place among siblings, used to name a child that has no usable name, and
  // `scope` is passed down unchanged, so the components this file declares share one scope. On
  // failure `node` may be half filled, and Parse drops the whole template.
  Status ParseNode(const nlohmann::json& j, TemplateNode& node, const std::string& parentPath,
                   int scope, int depth, size_t index = 0) {
    bool isRoot = depth == 0;
    if (!j.is_object())
      return Fail(isRoot ? "." : ChildPath(parentPath, fmt::format("#{}", index)),
                  fmt::format("expected an object, got {}", JsonValues::Describe(j)));
    if (depth > 64) return Fail(parentPath, "objects are nested more than 64 deep");

    // The name comes first: every later message names the object by its path.
    std::string name;
    if (auto it = j.find("name"); it != j.end()) {
      if (!it->is_string())
        return Fail(isRoot ? "." : ChildPath(parentPath, fmt::format("#{}", index)),
                    fmt::format("'name' must be a string, got {}", JsonValues::Describe(*it)));
      name = it->get<std::string>();
      // '/' separates names in paths, so a name holding one would read as two levels.
      if (name.find('/') != std::string::npos)
        return Fail(isRoot ? "." : ChildPath(parentPath, fmt::format("#{}", index)),
                    fmt::format("name '{}' must not contain '/'", name));
    }
    // An unnamed child is named by its place until it turns out to have a name.
    std::string path = isRoot         ? "."
                       : name.empty() ? ChildPath(parentPath, fmt::format("#{}", index))
                                      : ChildPath(parentPath, name);

    // Misspelt keys are refused instead of ignored: "childs" ends the parse here.
    for (auto& [key, value] : j.items()) {
      if (key != "name" && key != "active" && key != "layer" && key != "tag" &&
          key != "transform" && key != "components" && key != "children" && key != "template")
        return Fail(path, fmt::format("unknown key '{}'", key));
    }

    if (auto it = j.find("template"); it != j.end()) {
      if (!it->is_string())
        return Fail(path, fmt::format("'template' must be a resource path string, got {}",
                                      JsonValues::Describe(*it)));
      const std::string& nestedPath = it->get_ref<const std::string&>();
      if (!_resolver)
        return Fail(path, fmt::format("nested template '{}' cannot be loaded here", nestedPath));
      auto nested = _resolver(nestedPath);
      if (!nested)
        return Fail(path,
                    fmt::format("nested template '{}': {}", nestedPath, nested.ErrorMessage()));
      const Template& t = **nested;
      // The nested tree is copied, as templates are shared and constant. It goes in before the
      // keys below are read, so these override its values, while components and children are
      // appended to its own.
      node = t.Root();
      // Renumbering must come before this file's components are added, since those keep the
      // unshifted scope. With _scopeCount at 1 and a nested template of 2 scopes, its scopes
      // become 1 and 2 and the next free number is 3.
      RenumberScopes(node, _scopeCount);
      _scopeCount += t.ScopeCount();
      if (!j.contains("name")) name = node.Name;
    } else if (!j.contains("name")) {
      if (!isRoot) return Fail(path, "a child object needs a 'name'");
      name = DefaultRootName();
    }
    node.Name = name;
    // The name may have come from the nested template just now, so the "#index" placeholder is
    // replaced for later messages.
    if (!isRoot && !name.empty()) path = ChildPath(parentPath, name);
    if (isRoot) node.ScopeRoot = 0;

    if (auto it = j.find("active"); it != j.end()) {
      if (!it->is_boolean())
        return Fail(path,
                    fmt::format("'active' must be a boolean, got {}", JsonValues::Describe(*it)));
      node.Active = it->get<bool>();
    }
    if (auto it = j.find("layer"); it != j.end()) {
      // A number must be a JSON integer, so 3.0 is refused. An unsigned value too large for
      // int64_t turns negative in the conversion and fails the lower bound.
      if (it->is_string()) {
        int layer = Layers::NameToLayer(it->get<std::string>());
        if (layer < 0) return Fail(path, fmt::format("unknown layer '{}'", it->get<std::string>()));
        node.Layer = layer;
      } else if (it->is_number_integer() && it->get<int64_t>() >= 0 && it->get<int64_t>() < 32) {
        node.Layer = static_cast<int>(it->get<int64_t>());
      } else {
        return Fail(path, fmt::format("'layer' must be a layer name or a number 0..31, got {}",
                                      JsonValues::Describe(*it)));
      }
    }
    if (auto it = j.find("tag"); it != j.end()) {
      if (!it->is_string())
        return Fail(path, fmt::format("'tag' must be a string, got {}", JsonValues::Describe(*it)));
      node.Tag = it->get<std::string>();
    }
    if (auto it = j.find("transform"); it != j.end()) {
      if (Status s = ParseTransform(*it, node, path); !s) return s;
    }
    if (auto it = j.find("components"); it != j.end()) {
      if (!it->is_array())
        return Fail(
            path, fmt::format("'components' must be an array, got {}", JsonValues::Describe(*it)));
      for (size_t i = 0; i < it->size(); ++i) {
        TemplateComponent component;
        if (Status s = ParseComponent((*it)[i], component, path, i); !s) return s;
        component.Scope = scope;
        node.Components.push_back(std::move(component));
      }
    }
    if (auto it = j.find("children"); it != j.end()) {
      if (!it->is_array())
        return Fail(path,
                    fmt::format("'children' must be an array, got {}", JsonValues::Describe(*it)));
      for (size_t i = 0; i < it->size(); ++i) {
        TemplateNode child;
        if (Status s = ParseNode((*it)[i], child, path, scope, depth + 1, i); !s) return s;
        node.Children.push_back(std::move(child));
      }
    }
    return {};
  }

  int ScopeCount() const { return _scopeCount; }

 private:
  Status Fail(const std::string& path, const std::string& what) const {
    return Status::Fail(fmt::format("{}: {}: {}", _file, Where(path), what));
  }

  // "UI/Common/Panel" gives "Panel"; a path without a slash is used whole.
  std::string DefaultRootName() const {
    size_t slash = _file.rfind('/');
    return slash == std::string::npos ? _file : _file.substr(slash + 1);
  }

  Status ParseTransform(const nlohmann::json& j, TemplateNode& node, const std::string& path) {
    if (!j.is_object())
      return Fail(path,
                  fmt::format("'transform' must be an object, got {}", JsonValues::Describe(j)));
    // Keys left out keep what the node already holds: the defaults, or the values of a nested
    // template.
    for (auto& [key, value] : j.items()) {
      if (key == "position" || key == "scale") {
        auto v = JsonValues::ReadVector3(value);
        if (!v)
          return Fail(path, fmt::format("transform '{}' must be an array of 3 numbers, got {}", key,
                                        JsonValues::Describe(value)));
        (key == "position" ? node.Position : node.Scale) = *v;
      } else if (key == "rotation") {
        auto v = JsonValues::ReadVector3(value);
        if (!v)
          return Fail(path,
                      fmt::format("transform 'rotation' must be 3 Euler angles in degrees, got {}",
                                  JsonValues::Describe(value)));
        node.Rotation = math::Euler(*v);
      } else if (key == "quaternion") {
        auto v = JsonValues::ReadVector4(value);
        if (!v)
          return Fail(path, fmt::format("transform 'quaternion' must be [x, y, z, w], got {}",
                                        JsonValues::Describe(value)));
        Quaternion q(v->w, v->x, v->y, v->z);
        // Tested before normalising, which divides by the length. Longer or shorter quaternions
        // are scaled to length 1, so [0, 0, 0, 2] becomes the identity.
        if (glm::length(q) < 1e-6f) return Fail(path, "transform 'quaternion' has zero length");
        node.Rotation = glm::normalize(q);
      } else {
        return Fail(path, fmt::format("unknown transform key '{}'", key));
      }
    }
    // Both keys set node.Rotation, so without this check the one visited last would win silently.
    if (j.contains("rotation") && j.contains("quaternion"))
      return Fail(path, "transform has both 'rotation' and 'quaternion'");
    return {};
  }

  Status ParseComponent(const nlohmann::json& j, TemplateComponent& out, const std::string& path,
                        size_t index) {
    if (!j.is_object())
      return Fail(path, fmt::format("component #{} must be an object, got {}", index,
                                    JsonValues::Describe(j)));
    auto type = j.find("type");
    if (type == j.end() || !type->is_string())
      return Fail(path, fmt::format("component #{} needs a 'type' string", index));
    out.Type = type->get<std::string>();
    if (!ComponentRegistry::Instance().Has(out.Type))
      return Fail(path, fmt::format("unknown component type '{}'", out.Type));
    if (auto it = j.find("enabled"); it != j.end()) {
      if (!it->is_boolean())
        return Fail(path, fmt::format("component {}: 'enabled' must be a boolean, got {}", out.Type,
                                      JsonValues::Describe(*it)));
      out.Enabled = it->get<bool>();
    }
    // The two keys left out are the ones JsonFieldReader reserves. The rest is kept as raw JSON,
    // with no check against the type's fields at this point.
    out.Fields = nlohmann::json::object();
    for (auto& [key, value] : j.items())
      if (key != "type" && key != "enabled") out.Fields[key] = value;
    // Stays with the component when its tree is copied into another template, so a later error can
    // still name the declaring file.
    out.Source = _file;
    return {};
  }

  std::string _file;
  // Held by reference, so the parser must not outlive the resolver; Parse keeps the parser as a
  // local.
  const TemplateResolver& _resolver;
  // The next free scope number; it starts at 1 because 0 belongs to this file's own content.
  int _scopeCount = 1;
};

}  // namespace

Result<std::shared_ptr<const Template>> Template::Parse(std::string_view text,
                                                        std::string resourcePath,
                                                        const TemplateResolver& resolver) {
  // Depth is measured on the raw text, before a JSON tree is built from it.
  if (size_t depth = JsonNestingDepth(text); depth > MaxJsonDepth)
    return Error{fmt::format("{}: values are nested {} deep, more than the {} allowed",
                             resourcePath, depth, MaxJsonDepth)};
  // With exceptions switched off, bad text comes back as a discarded value.
  auto json = nlohmann::json::parse(text, nullptr, false);
  if (json.is_discarded())
    return Error{fmt::format("{}: malformed JSON: {}", resourcePath, JsonSyntaxError(text))};
  auto t = std::make_shared<Template>();
  Parser parser(resourcePath, resolver);
  if (Status s = parser.ParseNode(json, t->_root, ".", 0, 0); !s) return Error{s.ErrorMessage()};
  t->_resourcePath = std::move(resourcePath);
  t->_scopeCount = parser.ScopeCount();
  AssignPaths(t->_root, ".");
  return std::shared_ptr<const Template>(std::move(t));
}

}  // namespace engine
