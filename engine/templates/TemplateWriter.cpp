/*
 * Dumps a live object tree as JSON with the keys that Template::Parse reads. DumpNode writes one
 * object and calls itself for the children, passing over destroyed components and child objects.
 * Reference paths start from the dumped root throughout, and nested templates are not restored:
 * their objects are written out in full.
 */
#include "engine/templates/TemplateWriter.h"

#include <fmt/format.h>

#include "engine/scene/Component.h"
#include "engine/scene/Layers.h"
#include "engine/scene/SceneObject.h"
#include "engine/templates/JsonFieldWriter.h"
#include "engine/templates/JsonValues.h"

namespace engine {
namespace {

nlohmann::json DumpNode(const SceneObject& root, const SceneObject& o,
                        std::vector<std::string>* warnings) {
  nlohmann::json j = nlohmann::json::object();
  j["name"] = o.Name();
  j["active"] = o.ActiveSelf();
  std::string_view layer = Layers::LayerToName(o.Layer());
  // A layer without a name goes out as its number; ParseNode takes either form.
  if (layer.empty())
    j["layer"] = o.Layer();
  else
    j["layer"] = std::string(layer);
  j["tag"] = o.Tag();
  const Transform& t = o.GetTransform();
  // Writing the quaternion avoids a conversion to Euler angles and back.
  j["transform"] = {{"position", JsonValues::Write(t.LocalPosition())},
                    {"quaternion", JsonValues::Write(t.LocalRotation())},
                    {"scale", JsonValues::Write(t.LocalScale())}};
  auto components = nlohmann::json::array();
  // PathOf gives nothing for, say, the second of two siblings with one name; the bare name then
  // serves, as this text only labels warnings.
  std::string where = JsonFieldWriter::PathOf(root, o).value_or(o.Name());
  for (const auto& c : o.Components()) {
    if (c->IsDestroyed()) continue;
    nlohmann::json entry = {{"type", std::string(c->TypeName())}, {"enabled", c->Enabled()}};
    // The writer adds the fields to `entry` by reference, beside the two keys set above. Each
    // component has its own writer, so the warnings must be copied out before it goes out of
    // scope.
    JsonFieldWriter writer(entry, root,
                           fmt::format("object '{}', component {}", where, c->TypeName()));
    c->Fields(writer);
    if (warnings)
      warnings->insert(warnings->end(), writer.Warnings().begin(), writer.Warnings().end());
    components.push_back(std::move(entry));
  }
  j["components"] = std::move(components);
  auto children = nlohmann::json::array();
  for (const Transform* child : t.Children())
    if (!child->Object().IsDestroyed())
      children.push_back(DumpNode(root, child->Object(), warnings));
  j["children"] = std::move(children);
  return j;
}

}  // namespace

nlohmann::json TemplateWriter::Dump(const SceneObject& root, std::vector<std::string>* warnings) {
  return DumpNode(root, root, warnings);
}

}  // namespace engine
