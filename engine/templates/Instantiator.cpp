#include "engine/templates/Instantiator.h"

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include <string>
#include <type_traits>
#include <unordered_map>
#include <variant>
#include <vector>

#include "engine/core/Assert.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/FieldVisitor.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "engine/templates/JsonFieldReader.h"
#include "engine/templates/Template.h"

namespace engine {
namespace {

// A component made for a template node, waiting for its fields.
struct PendingComponent {
  Component* Made;
  const TemplateComponent* Data;
  const TemplateNode* Node;
};

struct TemplateBuild {
  World& TargetWorld;
  const Template& Source;
  std::vector<PendingComponent> Components;
  std::vector<SceneObject*> ScopeRoots;
};

void ApplyNode(const TemplateNode& node, SceneObject& o) {
  o.SetTag(node.Tag);
  o.SetLayer(node.Layer);
  Transform& t = o.GetTransform();
  t.SetLocalPosition(node.Position);
  t.SetLocalRotation(node.Rotation);
  t.SetLocalScale(node.Scale);
  o.SetActive(node.Active);
}

std::string Where(const TemplateNode& node) {
  return node.Path == "." ? std::string("root object") : fmt::format("object '{}'", node.Path);
}

Status BuildNode(TemplateBuild& build, const TemplateNode& node, SceneObject& o) {
  ApplyNode(node, o);
  if (node.ScopeRoot >= 0) build.ScopeRoots[static_cast<size_t>(node.ScopeRoot)] = &o;
  for (const TemplateComponent& data : node.Components) {
    std::unique_ptr<Component> c = ComponentRegistry::Instance().Create(data.Type);
    if (!c)
      return Status::Fail(
          fmt::format("{}: {}: unknown component type '{}'", data.Source, Where(node), data.Type));
    Component* made = o.Attach(std::move(c));
    made->SetEnabled(data.Enabled);
    build.Components.push_back({made, &data, &node});
  }
  for (const TemplateNode& childNode : node.Children) {
    SceneObject* child = build.TargetWorld.CreateObject(childNode.Name, &o);
    if (Status s = BuildNode(build, childNode, *child); !s) return s;
  }
  return {};
}

// The value type a field reference points at: T for T*, the pointer(s) for component fields.
template <class Ref>
struct ValueOf {
  using Type = std::remove_pointer_t<Ref>;
};
template <>
struct ValueOf<ComponentField> {
  using Type = Component*;
};
template <>
struct ValueOf<ComponentListField> {
  using Type = std::vector<Component*>;
};

template <class Variant>
struct ValuesOf;
template <class... Refs>
struct ValuesOf<std::variant<Refs...>> {
  using Type = std::variant<typename ValueOf<Refs>::Type...>;
};

// One captured field value of a live component, in the order Fields() lists them; one
// alternative per kind of field, in FieldRef's order.
using CapturedValue = ValuesOf<FieldRef>::Type;

struct CapturedField {
  std::string Name;
  CapturedValue Value;
};

// The field a reference points at, for reading and writing alike.
template <class Ref>
auto& FieldOf(const Ref& ref) {
  if constexpr (std::is_same_v<Ref, ComponentField>)
    return *ref.Ref;
  else if constexpr (std::is_same_v<Ref, ComponentListField>)
    return *ref.Refs;
  else
    return *ref;
}

// Reads every field of a component into a list, leaving the component unchanged.
class FieldCapture : public FieldVisitor {
 public:
  std::vector<CapturedField> Fields;

  void Visit(std::string_view name, FieldRef field) override {
    std::visit(
        [&](const auto& ref) {
          using Value = typename ValueOf<std::decay_t<decltype(ref)>>::Type;
          Fields.push_back(
              {std::string(name), CapturedValue(std::in_place_type<Value>, FieldOf(ref))});
        },
        field);
  }
};

// Writes captured fields into a fresh copy of the same component type, pointing
// references into the copied tree where the original pointed into the original tree.
class FieldApply : public FieldVisitor {
 public:
  FieldApply(const std::vector<CapturedField>& fields,
             const std::unordered_map<const SceneObject*, SceneObject*>& objects,
             const std::unordered_map<const Component*, Component*>& components)
      : _fields(fields), _objects(objects), _components(components) {}

  void Visit(std::string_view name, FieldRef field) override {
    std::visit(
        [&](const auto& ref) {
          auto& out = FieldOf(ref);
          if (!Put(name, out)) return;
          using Value = std::decay_t<decltype(out)>;
          if constexpr (std::is_same_v<Value, SceneObject*> || std::is_same_v<Value, Component*>)
            out = Map(out);
          else if constexpr (std::is_same_v<Value, std::vector<SceneObject*>> ||
                             std::is_same_v<Value, std::vector<Component*>>)
            for (auto& r : out) r = Map(r);
        },
        field);
  }

 private:
  // Same type, same Fields(): the values come in the same order. The name is checked
  // anyway so a Fields() that lists fields conditionally still lands each value right.
  template <class T>
  bool Put(std::string_view name, T& out) {
    const CapturedField* f = nullptr;
    if (_next < _fields.size() && _fields[_next].Name == name) {
      f = &_fields[_next++];
    } else {
      for (const auto& candidate : _fields)
        if (candidate.Name == name) f = &candidate;
    }
    if (!f) return false;
    const T* v = std::get_if<T>(&f->Value);
    if (!v) return false;
    out = *v;
    return true;
  }
  SceneObject* Map(SceneObject* o) const {
    auto it = _objects.find(o);
    return it == _objects.end() ? o : it->second;
  }
  Component* Map(Component* c) const {
    auto it = _components.find(c);
    return it == _components.end() ? c : it->second;
  }

  const std::vector<CapturedField>& _fields;
  const std::unordered_map<const SceneObject*, SceneObject*>& _objects;
  const std::unordered_map<const Component*, Component*>& _components;
  size_t _next = 0;
};

struct CopyBuild {
  World& TargetWorld;
  std::unordered_map<const SceneObject*, SceneObject*> Objects;
  std::unordered_map<const Component*, Component*> Components;
  std::vector<std::pair<Component*, Component*>> Pairs;
};

void CopyNode(CopyBuild& build, const SceneObject& from, SceneObject& to) {
  build.Objects[&from] = &to;
  to.SetTag(from.Tag());
  to.SetLayer(from.Layer());
  const Transform& ft = from.GetTransform();
  Transform& tt = to.GetTransform();
  tt.SetLocalPosition(ft.LocalPosition());
  tt.SetLocalRotation(ft.LocalRotation());
  tt.SetLocalScale(ft.LocalScale());
  to.SetActive(from.ActiveSelf());
  for (const auto& c : from.Components()) {
    if (c->IsDestroyed()) continue;
    std::unique_ptr<Component> made = ComponentRegistry::Instance().Create(c->TypeName());
    VELMOTH_ASSERT(made != nullptr,
                   "Instantiate: a component type on the original is not "
                   "registered with the ComponentRegistry");
    Component* copy = to.Attach(std::move(made));
    copy->SetEnabled(c->Enabled());
    build.Components[c.get()] = copy;
    build.Pairs.emplace_back(c.get(), copy);
  }
  for (Transform* child : ft.Children()) {
    const SceneObject& fromChild = child->Object();
    if (fromChild.IsDestroyed()) continue;
    SceneObject* toChild = build.TargetWorld.CreateObject(fromChild.Name(), &to);
    CopyNode(build, fromChild, *toChild);
  }
}

}  // namespace

Result<SceneObject*> Instantiator::Instantiate(const Template& t, Transform* parent, World* world) {
  if (parent) world = &parent->Object().GetWorld();
  if (!world) world = World::Current();
  VELMOTH_ASSERT(world != nullptr, "Instantiate needs a world");

  TemplateBuild build{
      *world, t, {}, std::vector<SceneObject*>(static_cast<size_t>(t.ScopeCount()))};
  SceneObject* root = world->CreateObject(t.Root().Name);
  world->BeginConstruction(root);
  Status status = BuildNode(build, t.Root(), *root);
  // Fields come after the whole tree exists, so references can find any object in it.
  for (size_t i = 0; status && i < build.Components.size(); ++i) {
    const PendingComponent& p = build.Components[i];
    SceneObject* scope = build.ScopeRoots[static_cast<size_t>(p.Data->Scope)];
    JsonFieldReader reader(
        p.Data->Fields, scope,
        fmt::format("{}: {}, component {}", p.Data->Source, Where(*p.Node), p.Data->Type));
    p.Made->Fields(reader);
    status = reader.Finish();
  }
  if (!status) {
    // Nothing of it was ever awake or enabled, so no hook runs while it goes.
    world->DestroyImmediate(root);
    return Error{status.ErrorMessage()};
  }
  if (parent) root->GetTransform().SetParent(parent, false);
  world->EndConstruction(root);
  return root;
}

SceneObject* Instantiator::Instantiate(const SceneObject& original, Transform* parent) {
  World& world = original.GetWorld();
  VELMOTH_ASSERT(!parent || &parent->Object().GetWorld() == &world,
                 "Instantiate: the parent is in another world than the original");
  CopyBuild build{world, {}, {}, {}};
  SceneObject* root = world.CreateObject(original.Name());
  world.BeginConstruction(root);
  CopyNode(build, original, *root);
  // One capture list serves every component in turn, so its storage is allocated once.
  FieldCapture capture;
  for (auto& [from, to] : build.Pairs) {
    capture.Fields.clear();
    from->Fields(capture);
    FieldApply apply(capture.Fields, build.Objects, build.Components);
    to->Fields(apply);
    to->CopyShared(*from);
  }
  if (parent) root->GetTransform().SetParent(parent, false);
  world.EndConstruction(root);
  return root;
}

}  // namespace engine
