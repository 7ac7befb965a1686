/*
 * Keeps the object templates in a vector whose order is the catalogue index, and builds, parses
 * and matches their identifiers. ParseIds checks the JSON and passes the identifiers on to
 * FromIds. The lookups scan the vector and return pointers or references into it, valid only while
 * its elements live.
 */
#include "src/objects/ObjectCatalogue.h"

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "engine/core/Assert.h"

namespace Game {

ObjectCatalogue::ObjectCatalogue(std::vector<ObjectTemplate> templates)
    : _templateObject3D(std::move(templates)) {}

ObjectCatalogue ObjectCatalogue::FromIds(const std::vector<std::string>& ids) {
  std::vector<ObjectTemplate> templates;
  templates.reserve(ids.size());
  for (const auto& id : ids) templates.push_back({id, nullptr});
  return ObjectCatalogue(std::move(templates));
}

engine::Result<ObjectCatalogue> ObjectCatalogue::ParseIds(std::string_view text,
                                                          std::string_view source) {
  using R = engine::Result<ObjectCatalogue>;
  // The false argument turns exceptions off, so malformed text comes back as a discarded value.
  const auto json = nlohmann::json::parse(text, nullptr, false);
  if (json.is_discarded()) return R::Fail(fmt::format("{}: catalogue is not valid JSON", source));
  if (!json.is_array()) return R::Fail(fmt::format("{}: catalogue is not a JSON array", source));
  std::vector<std::string> ids;
  for (size_t i = 0; i < json.size(); ++i) {
    const auto& entry = json[i];
    // The order matters: contains must hold before the const operator[] may be used with that key.
    // The index in the message counts from zero.
    if (!entry.is_object() || !entry.contains("id") || !entry["id"].is_string())
      return R::Fail(fmt::format("{}: entry {} has no text \"id\"", source, i));
    ids.push_back(entry["id"].get<std::string>());
  }
  return FromIds(ids);
}

std::string ObjectCatalogue::FormatID(std::string_view group, int number) {
  // The width is a minimum: group "1" with 7 gives "[1]007", with 1234 "[1]1234".
  return fmt::format("[{}]{:03}", group, number);
}

bool ObjectCatalogue::InGroup(std::string_view id, std::string_view groupId) {
  // The key may stand anywhere in the identifier, not only at its start.
  const std::string key = fmt::format("[{}]", groupId);
  return id.find(key) != std::string_view::npos;
}

const std::string& ObjectCatalogue::GetTemplateIDByIndex(int index) const {
  VELMOTH_ASSERT(index >= 0 && index < GetTotalObject3D(), "catalogue index out of range");
  return _templateObject3D[static_cast<size_t>(index)].ID;
}

std::vector<const ObjectTemplate*> ObjectCatalogue::GetTemplateObject3Ds(
    std::string_view groupId) const {
  std::vector<const ObjectTemplate*> out;
  for (const auto& t : _templateObject3D)
    if (InGroup(t.ID, groupId)) out.push_back(&t);
  return out;
}

const ObjectTemplate* ObjectCatalogue::GetTemplateObject3D(std::string_view id) const {
  // With duplicate identifiers the first wins; later ones are reached only by index or group.
  for (const auto& t : _templateObject3D)
    if (t.ID == id) return &t;
  return nullptr;
}

}  // namespace Game
