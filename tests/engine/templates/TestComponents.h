/*
 * Supplies the components that the template tests load, copy and dump. Each one derives from a
 * base that notes its life-cycle hooks in a shared journal, and describes its fields to a visitor
 * by JSON key. RegisterTestComponents has to run before a template names one of them, since types
 * are looked up by name in the registry.
 */
#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/FieldVisitor.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/SceneRef.h"

namespace templates_test {

// Every hook of the test components lands here as "<Type>.<Hook>@<object name>".
inline std::vector<std::string>& Journal() {
  // A static inside an inline function is one object for the whole program, so all source files
  // that include this header share the same journal.
  static std::vector<std::string> journal;
  return journal;
}

// Notes each life-cycle hook in the journal.
class Noted : public engine::Component {
 public:
  void Awake() override { Note("Awake"); }
  void OnEnable() override { Note("OnEnable"); }
  void Start() override { Note("Start"); }
  void Update() override { Note("Update"); }
  void OnDisable() override { Note("OnDisable"); }
  void OnDestroy() override { Note("OnDestroy"); }

 private:
  void Note(const char* hook) {
    // The object's name is read when the hook runs, so an entry also shows that the name was set
    // before Awake.
    Journal().push_back(std::string(TypeName()) + "." + hook + "@" + Object().Name());
  }
};

class Button : public Noted {
  VELMOTH_COMPONENT(Button)
 public:
  // Inside this class the name Label means this string and hides the component class Label.
  std::string Label;
  // Points at an object owned by the world; the component does not own it.
  engine::SceneObject* Target = nullptr;
  // The strings are the keys used in template files. A key in a file that is not declared here is
  // reported as an unknown field.
  void Fields(engine::FieldVisitor& v) override {
    v.Field("label", Label);
    v.Ref("target", Target);
  }
};

class Label : public Noted {
  VELMOTH_COMPONENT(Label)
 public:
  std::string Text;
  void Fields(engine::FieldVisitor& v) override { v.Field("text", Text); }
};

// The values have a gap, and files store the number: "kind": 2 loads as Run.
enum class Mode : int32_t { Idle = 0, Run = 2 };

// One field of every kind a component can declare.
class Mover : public Noted {
  VELMOTH_COMPONENT(Mover)
 public:
  bool Flag = false;
  int32_t Count = 0;
  int64_t Big = 0;
  float Speed = 0;
  double Precise = 0;
  std::string Name;
  engine::Vector2 Size{0, 0};
  engine::Vector3 Offset{0, 0, 0};
  engine::Vector4 Box{0, 0, 0, 0};
  engine::Quaternion Turn{1, 0, 0, 0};
  engine::Color Tint;
  std::vector<int32_t> Ids;
  std::vector<float> Weights;
  std::vector<std::string> Tags;
  // Free-form JSON of any shape, so its depth is set by the file and not by the component.
  nlohmann::json Extra;
  Mode Kind = Mode::Idle;
  engine::SceneObject* Target = nullptr;
  std::vector<engine::SceneObject*> Stops;
  Button* Press = nullptr;
  std::vector<Label*> Labels;

  // A member that is not visited here is neither loaded nor dumped, so a new field needs a line
  // here and a value in the tests' shared template.
  void Fields(engine::FieldVisitor& v) override {
    v.Field("flag", Flag);
    v.Field("count", Count);
    v.Field("big", Big);
    v.Field("speed", Speed);
    v.Field("precise", Precise);
    v.Field("name", Name);
    v.Field("size", Size);
    v.Field("offset", Offset);
    v.Field("box", Box);
    v.Field("turn", Turn);
    v.Field("tint", Tint);
    v.Field("ids", Ids);
    v.Field("weights", Weights);
    v.Field("tags", Tags);
    v.Field("extra", Extra);
    v.Enum("kind", Kind);
    v.Ref("target", Target);
    v.Ref("stops", Stops);
    v.Ref("press", Press);
    v.Ref("labels", Labels);
  }
};

// References held as SceneRef: loaded, copied and dumped like pointer references.
class Follower : public Noted {
  VELMOTH_COMPONENT(Follower)
 public:
  engine::SceneRef<engine::SceneObject> Leader;
  engine::SceneRef<Label> Caption;
  void Fields(engine::FieldVisitor& v) override {
    v.Ref("leader", Leader);
    v.Ref("caption", Caption);
  }
};

inline void RegisterTestComponents() {
  // The registry is a single shared instance, so these types stay known after the test that
  // registered them.
  auto& r = engine::ComponentRegistry::Instance();
  r.Register<Button>();
  r.Register<Label>();
  r.Register<Mover>();
  r.Register<Follower>();
}

}  // namespace templates_test
