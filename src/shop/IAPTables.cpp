/*
 * Turns the text of a shop table into IAPData entries and confines bad data to the entry that
 * holds it. Load fetches the text and hands it to Parse, which checks the table as a whole and
 * then gives its elements to ReadEntry one by one. Failures come back as Result values whose
 * messages Parse logs, and the entries that remain keep their table order.
 */
#include "src/shop/IAPTables.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <string>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/core/EnumNames.h"
#include "engine/core/JsonLimits.h"
#include "engine/core/Log.h"
#include "engine/resources/Resources.h"

namespace Game {

using json = nlohmann::json;

namespace {

// An enumeration value written as its number or its member name; the error says why not.
template <class E>
engine::Result<E> ReadEnum(const json& v, std::string_view key) {
  const auto names = EnumNames(E{});
  // Stays empty for an unknown name, a number no member has, or another JSON type such as a float
  // or null.
  std::optional<int32_t> value;
  if (v.is_string()) {
    value = engine::EnumValueOf(names, v.get<std::string>());
  } else if (v.is_number_integer()) {
    const int64_t n = v.get<int64_t>();
    // Compared as 64 bits before narrowing: 4294967297 would otherwise wrap to 1 and could pass
    // for a member.
    if (std::any_of(names.begin(), names.end(), [&](const auto& e) { return e.Value == n; }))
      value = static_cast<int32_t>(n);
  }
  if (!value)
    return engine::Result<E>::Fail(
        fmt::format("{} {} is not one of {}", key, v.dump(), engine::EnumNameList(names)));
  return static_cast<E>(*value);
}

// A missing optional key reads as empty text, but a key present with another type, null included,
// is an error. The contains check comes first because operator[] on a const json needs an existing
// key.
engine::Result<std::string> ReadText(const json& o, const char* key, bool required) {
  if (!o.contains(key)) {
    if (required) return engine::Result<std::string>::Fail(fmt::format("has no {}", key));
    return std::string();
  }
  if (!o[key].is_string())
    return engine::Result<std::string>::Fail(fmt::format("{} is not a text", key));
  return o[key].get<std::string>();
}

// Stops at the first problem. Each message completes a sentence that Parse begins with the table,
// index and name, as in: entry 2 ("Pack") has no TypePurchase; left out.
engine::Result<IAPData> ReadEntry(const json& o) {
  using R = engine::Result<IAPData>;
  if (!o.is_object()) return R::Fail("is not an object");
  IAPData d;
  if (o.contains("Order")) {
    if (!o["Order"].is_number_integer()) return R::Fail("Order is not a whole number");
    // An order out of range is pinned, not refused: 3000000000 becomes 2147483647.
    d.Order =
        static_cast<int32_t>(std::clamp<int64_t>(o["Order"].get<int64_t>(), INT32_MIN, INT32_MAX));
  }
  for (auto [key, field] : {std::pair{"Name", &d.Name}, std::pair{"BundleID", &d.BundleID},
                            std::pair{"Price", &d.Price}, std::pair{"Tag", &d.Tag},
                            std::pair{"ExpireDate", &d.ExpireDate}}) {
    auto text = ReadText(o, key, false);
    if (!text) return R::Fail(text.ErrorMessage());
    *field = *text;
  }
  if (!o.contains("TypePurchase")) return R::Fail("has no TypePurchase");
  auto purchase = ReadEnum<PurchaseType>(o["TypePurchase"], "TypePurchase");
  if (!purchase) return R::Fail(purchase.ErrorMessage());
  d.TypePurchase = *purchase;
  if (o.contains("TypeBundle")) {
    auto bundle = ReadEnum<BunbleType>(o["TypeBundle"], "TypeBundle");
    if (!bundle) return R::Fail(bundle.ErrorMessage());
    d.TypeBundle = *bundle;
  }
  if (!o.contains("ResourceIDs") || !o["ResourceIDs"].is_array())
    return R::Fail("ResourceIDs is not an array");
  if (!o.contains("Values") || !o["Values"].is_array()) return R::Fail("Values is not an array");
  const json& ids = o["ResourceIDs"];
  const json& values = o["Values"];
  if (ids.size() != values.size())
    return R::Fail(fmt::format("has {} ResourceIDs but {} Values", ids.size(), values.size()));
  for (size_t i = 0; i < ids.size(); ++i) {
    auto id = ReadEnum<ResourceID>(ids[i], "resource");
    if (!id) return R::Fail(id.ErrorMessage());
    if (std::find(d.ResourceIDs.begin(), d.ResourceIDs.end(), *id) != d.ResourceIDs.end())
      return R::Fail(fmt::format("names the resource {} twice", ToString(*id)));
    // The range is tested on the 64-bit value, so the narrowing below cannot change it: 2147483648
    // is refused, 0 is allowed.
    if (!values[i].is_number_integer() || values[i].get<int64_t>() < 0 ||
        values[i].get<int64_t>() > std::numeric_limits<int32_t>::max())
      return R::Fail(fmt::format("value {} is not a whole number from 0 to {}", values[i].dump(),
                                 std::numeric_limits<int32_t>::max()));
    d.ResourceIDs.push_back(*id);
    d.Values.push_back(values[i].get<int32_t>());
  }
  // Other purchase types may leave BundleID empty; a store entry is registered and found by it.
  if (d.TypePurchase == PurchaseType::USD && d.BundleID.empty())
    return R::Fail("is sold in the store but has no BundleID");
  return d;
}

}  // namespace

std::vector<IAPData> IAPTables::Parse(std::string_view table, std::string_view text) {
  std::vector<IAPData> entries;
  if (engine::JsonNestingDepth(text) > engine::MaxJsonDepth) {
    engine::Log::Error("[IAPManager] {} nests too deeply; the table is empty", table);
    return entries;
  }
  // With exceptions off, malformed or empty text yields a discarded value, which the next check
  // reports.
  const json root = json::parse(text, nullptr, false);
  if (root.is_discarded() || !root.is_array()) {
    engine::Log::Error("[IAPManager] {} is not a JSON array; the table is empty", table);
    return entries;
  }
  for (size_t i = 0; i < root.size(); ++i) {
    auto entry = ReadEntry(root[i]);
    if (!entry) {
      const json& o = root[i];
      // The entry may have failed for being no object or for a Name of the wrong type, so both are
      // tested again before the name is read.
      const std::string name = o.is_object() && o.contains("Name") && o["Name"].is_string()
                                   ? o["Name"].get<std::string>()
                                   : std::string();
      engine::Log::Error("[IAPManager] {} entry {} (\"{}\") {}; left out", table, i, name,
                         entry.ErrorMessage());
      continue;
    }
    entries.push_back(std::move(*entry));
  }
  return entries;
}

// The path doubles as the table name in Parse's messages. A failed load, an unusable table and a
// table without entries all return an empty vector; only the log tells them apart.
std::vector<IAPData> IAPTables::Load(std::string_view resourcePath, const Reader& reader) {
  auto text = reader ? reader(resourcePath) : engine::Resources::LoadText(resourcePath);
  if (!text) {
    engine::Log::Error("[IAPManager] {} could not be loaded ({}); the table is empty", resourcePath,
                       text.ErrorMessage());
    return {};
  }
  return Parse(resourcePath, *text);
}

}  // namespace Game
