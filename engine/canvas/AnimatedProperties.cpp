/*
 * Maps a component type and property name to a setter that writes animated floats into a scene
 * object. The table fills itself with the built-in entries the first time Find or Register reaches
 * it, and Register then adds to it. Built-in setters look their target up on each call, so the
 * table holds no pointers to scene objects and one entry serves them all.
 */
#include "engine/canvas/AnimatedProperties.h"

#include <algorithm>
#include <map>

#include "engine/canvas/CanvasGroup.h"
#include "engine/canvas/Graphic.h"
#include "engine/canvas/RectTransform.h"
#include "engine/canvas/UiImage.h"
#include "engine/scene/SceneObject.h"

namespace engine {
namespace {

using Key = std::pair<std::string, std::string>;
using Table = std::map<Key, AnimatedProperties::Setter, std::less<>>;

// Registers "name" (all components) and "name.x" ... for a vector property.
template <int N, class Get>
void AddVector(Table& t, const std::string& type, const std::string& name, Get get) {
  // Writes only as many parts as there are values: one value for a two-part property changes x and
  // keeps y. An object without the component is left alone.
  t[{type, name}] = [get](SceneObject& o, const float* v, int count) {
    if (auto* p = get(o))
      for (int i = 0; i < std::min(N, count); ++i) (*p)[i] = v[i];
  };
  static const char* kSuffix[] = {".x", ".y", ".z", ".w"};
  for (int i = 0; i < N; ++i)
    t[{type, name + kSuffix[i]}] = [get, i](SceneObject& o, const float* v, int count) {
      // The suffix picks the part, and the value always comes from the first float.
      if (auto* p = get(o); p && count > 0) (*p)[i] = v[0];
    };
}

// Transform properties go through their setters.
template <class Get, class Set>
void AddTransformVector(Table& t, const std::string& name, Get get, Set set) {
  // The current value is read first so that parts without a new value survive: two floats replace
  // x and y and keep z.
  t[{"Transform", name}] = [get, set](SceneObject& o, const float* v, int count) {
    Vector3 value = get(o.GetTransform());
    // A single 2 sets (2, 2, 2), unlike the vector properties above, where it would change x
    // alone.
    if (count == 1) value = Vector3(v[0]);  // one value: uniform
    for (int i = 0; i < std::min(3, count); ++i) value[i] = v[i];
    set(o.GetTransform(), value);
  };
  static const char* kSuffix[] = {".x", ".y", ".z"};
  for (int i = 0; i < 3; ++i)
    t[{"Transform", name + kSuffix[i]}] = [get, set, i](SceneObject& o, const float* v, int count) {
      if (count < 1) return;
      Vector3 value = get(o.GetTransform());
      value[i] = v[0];
      set(o.GetTransform(), value);
    };
}

// The type is just the key under which the entry is found. Whatever the name, the setter edits the
// object's Graphic, going through SetColor instead of writing the field.
void AddColor(Table& t, const std::string& type) {
  t[{type, "color"}] = [](SceneObject& o, const float* v, int count) {
    auto* g = o.GetComponent<Graphic>();
    if (!g) return;
    Color c = g->GetColor();
    float* parts[4] = {&c.r, &c.g, &c.b, &c.a};
    for (int i = 0; i < std::min(4, count); ++i) *parts[i] = v[i];
    g->SetColor(c);
  };
  // Fades without touching red, green and blue, which are read back from the current colour.
  t[{type, "color.a"}] = [](SceneObject& o, const float* v, int count) {
    auto* g = o.GetComponent<Graphic>();
    if (!g || count < 1) return;
    Color c = g->GetColor();
    c.a = v[0];
    g->SetColor(c);
  };
}

Table& Properties() {
  static Table table = [] {
    Table t;
    auto rect = [](auto member) {
      // Turns a member pointer into a lookup that yields the field's address, or null when the
      // object has no RectTransform; AddVector's setters test for that null.
      return [member](SceneObject& o) -> Vector2* {
        auto* rt = o.GetComponent<RectTransform>();
        return rt ? &(rt->*member) : nullptr;
      };
    };
    AddVector<2>(t, "RectTransform", "anchoredPosition", rect(&RectTransform::AnchoredPosition));
    AddVector<2>(t, "RectTransform", "sizeDelta", rect(&RectTransform::SizeDelta));
    AddVector<2>(t, "RectTransform", "anchorMin", rect(&RectTransform::AnchorMin));
    AddVector<2>(t, "RectTransform", "anchorMax", rect(&RectTransform::AnchorMax));
    AddVector<2>(t, "RectTransform", "pivot", rect(&RectTransform::Pivot));
    AddTransformVector(
        t, "localScale", [](Transform& tr) { return tr.LocalScale(); },
        [](Transform& tr, Vector3 v) { tr.SetLocalScale(v); });
    AddTransformVector(
        t, "localPosition", [](Transform& tr) { return tr.LocalPosition(); },
        [](Transform& tr, Vector3 v) { tr.SetLocalPosition(v); });
    AddTransformVector(
        t, "localEulerAngles", [](Transform& tr) { return tr.LocalEulerAngles(); },
        [](Transform& tr, Vector3 v) { tr.SetLocalEulerAngles(v); });
    t[{"CanvasGroup", "alpha"}] = [](SceneObject& o, const float* v, int count) {
      if (auto* g = o.GetComponent<CanvasGroup>(); g && count > 0) g->Alpha = v[0];
    };
    for (const char* type : {"Graphic", "UiImage", "Text", "EmptyGraphic"}) AddColor(t, type);
    t[{"UiImage", "fillAmount"}] = [](SceneObject& o, const float* v, int count) {
      if (auto* i = o.GetComponent<UiImage>(); i && count > 0) i->SetFillAmount(v[0]);
    };
    t[{"SceneObject", "active"}] = [](SceneObject& o, const float* v, int count) {
      if (count < 1) return;
      // Animated values are floats, so a blend between off and on switches at the midpoint: 0.49
      // is inactive, 0.5 active.
      bool active = v[0] >= 0.5f;
      // An animation may write the same state many times, so SetActive is called only on a change.
      if (o.ActiveSelf() != active) o.SetActive(active);
    };
    return t;
  }();
  return table;
}

}  // namespace

// A pair that is already present gets the new setter, built-in entries included.
void AnimatedProperties::Register(std::string componentType, std::string property, Setter setter) {
  Properties()[{std::move(componentType), std::move(property)}] = std::move(setter);
}

const AnimatedProperties::Setter* AnimatedProperties::Find(std::string_view componentType,
                                                           std::string_view property) {
  auto& table = Properties();
  auto it = table.find(Key{std::string(componentType), std::string(property)});
  // Map entries stay where they are when others are added, so the pointer remains valid after
  // later registrations. Registering the same pair again changes the setter it points to.
  return it == table.end() ? nullptr : &it->second;
}

}  // namespace engine
