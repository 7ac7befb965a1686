#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/models/ModelCatalogue.h"

namespace engine {
class World;
class SceneObject;
class MeshRenderer;
class Button;
class Text;
struct ConvexHull;
struct Mesh;
}  // namespace engine

namespace Game {

// The scene the program shows until the game is in, laid out as the play screen lays out a
// level: the gameplay camera (its template, looking straight down, 7.2 units across), a
// light, a walled box filling the play area between the top bar and the holder bar, triples
// of catalogue objects at the board's size (BoardObjectTemplates::ModelScale) dropped into
// it under physics, one of them outlined, a top panel with a caption and a nine-sliced button
// whose tap drops one more triple, and the holder bar's seven slots at the bottom.
//
// Models come from assets/Objects/catalogue.json through Resources; when the catalogue
// cannot be read, the scene logs why and falls back to a few built-in shapes. Sprites come
// from assets/Sprites/ (borders from sprites.json), else from drawn stand-ins.
//
// Life cycle: made by the program (or a test) on the main thread after the world, built
// once with Build(); it must outlive the world's frames that can tap the button, because
// the button's listener calls back into it. Nothing in it ticks: physics moves the objects.
class DemoScene {
 public:
  // The play area as fractions of the screen's height: the top bar above it, the holder bar
  // below it.
  static constexpr float TopBar = 0.15f;
  static constexpr float HolderBar = 0.25f;
  // Half the world height the gameplay camera shows on a 9:16 screen (its orthographic size).
  static constexpr float ViewHalfHeight = 6.4f;
  // Inner half sizes of the box (walls stand just outside) and its centre along Z: the box
  // fills the play area, less a margin at the sides; the walls' visible height.
  static constexpr float HalfWidth = 3.3f;                                       // along X
  static constexpr float HalfDepth = ViewHalfHeight * (1 - TopBar - HolderBar);  // along Z
  static constexpr float CentreZ = ViewHalfHeight * (HolderBar - TopBar);
  static constexpr float WallHeight = 1.5f;  // above the floor at y = 0
  // Highlight as the board shows a touched object.
  static constexpr const char* OutlineColorHex = "B9E560";
  static constexpr float OutlineWidth = 2;

  struct Settings {
    int Kinds = 20;  // distinct identifiers, at least one
    int Copies = 3;  // objects of each identifier, at least one
    bool Canvas = true;
  };

  explicit DemoScene(engine::World& world);
  ~DemoScene();
  DemoScene(const DemoScene&) = delete;
  DemoScene& operator=(const DemoScene&) = delete;

  // Builds camera, light, box, objects and (when asked) the canvas into the world. Once.
  void Build(const Settings& settings);
  void Build() { Build(Settings{}); }

  // Drops `Copies` objects of the next identifier into the box from above, spread apart.
  void DropGroup();

  // Every dropped object, named "Object<N>", in the order they were made.
  const std::vector<engine::SceneObject*>& Objects() const { return _objects; }
  engine::MeshRenderer* Highlighted() const { return _highlighted; }
  engine::Button* DropButton() const { return _button; }
  engine::Text* Caption() const { return _caption; }
  // The identifier an object was made from ("" for an object this scene did not make).
  std::string IdOf(const engine::SceneObject* object) const;
  // Whether the catalogue was used (false: the built-in shapes).
  bool UsesCatalogue() const { return _catalogue.has_value(); }
  // Whether a point lies within the walls (x and z inside the inner faces, y above the floor
  // and below the top of the invisible wall extension), allowing `slack` units.
  static bool InsideBox(engine::Vector3 p, float slack = 0);

 private:
  struct Kind {
    std::string Id;
    std::shared_ptr<const engine::Mesh> Shape;
    std::shared_ptr<const engine::Mesh> ShadowShape;  // coarse caster; null: Shape casts
    std::shared_ptr<const engine::ConvexHull> Hull;
    float Gloss = 0;
  };
  void LoadKinds(int count);
  void BuildCamera();
  void BuildBox();
  void BuildCanvas();
  engine::SceneObject* Spawn(const Kind& kind, engine::Vector3 position);
  void UpdateCaption();

  engine::World& _world;
  std::optional<engine::ModelCatalogue> _catalogue;
  std::vector<Kind> _kinds;
  std::vector<engine::SceneObject*> _objects;
  std::vector<size_t> _kindOfObject;  // parallel to _objects
  size_t _nextKind = 0;
  int _copies = 3;
  engine::MeshRenderer* _highlighted = nullptr;
  engine::Button* _button = nullptr;
  engine::Text* _caption = nullptr;
  bool _built = false;
};

}  // namespace Game
