#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Result.h"

namespace engine {
class SceneObject;
}

namespace Game {

// One template of the object catalogue: its identifier and, in the running game, the
// scene object copies are made from (null where only identifiers are needed).
struct ObjectTemplate {
  std::string ID;
  engine::SceneObject* Object = nullptr;
};

// The ordered object catalogue: every object that can lie on the board, by catalogue
// index. Identifiers read "[group]NNN" ("[1]003"). Fixed for the whole run; the game flow
// owns it, the generator and the object factory read it.
class ObjectCatalogue {
 public:
  ObjectCatalogue() = default;
  explicit ObjectCatalogue(std::vector<ObjectTemplate> templates);
  // A catalogue of identifiers without scene objects (tools, tests, the generator).
  static ObjectCatalogue FromIds(const std::vector<std::string>& ids);
  // The identifiers of the model catalogue file (a JSON array of entries with "id"), in
  // file order. Text that is not such an array, or an entry without a text "id", is an
  // error naming `source` and the entry.
  static engine::Result<ObjectCatalogue> ParseIds(std::string_view text, std::string_view source);

  // "[" + group + "]" + the number with at least three digits.
  static std::string FormatID(std::string_view group, int number);
  // Whether `id` belongs to `groupId`: it contains the key enclosed in square brackets.
  static bool InGroup(std::string_view id, std::string_view groupId);

  // Number of templates.
  int GetTotalObject3D() const { return static_cast<int>(_templateObject3D.size()); }
  // Identifier at catalogue index `index`, 0 <= index < GetTotalObject3D().
  const std::string& GetTemplateIDByIndex(int index) const;
  // Every template of the group, in catalogue order; "1" never takes "[11]..." in.
  std::vector<const ObjectTemplate*> GetTemplateObject3Ds(std::string_view groupId) const;
  // The first template whose identifier equals `id`, or null.
  const ObjectTemplate* GetTemplateObject3D(std::string_view id) const;
  bool Contains(std::string_view id) const { return GetTemplateObject3D(id) != nullptr; }

  const std::vector<ObjectTemplate>& Templates() const { return _templateObject3D; }

 private:
  std::vector<ObjectTemplate> _templateObject3D;
};

}  // namespace Game
