/*
 * Turns one template into the running first scene and hands back pointers to the pieces the game
 * flow needs. The template comes in under an inactive holder, its children are lifted to the top
 * of the world, and the pieces are then looked up among the world's roots. The result only points
 * at objects; the world owns them.
 */
#include "src/flow/FirstScene.h"

#include <fmt/format.h>

#include <vector>

#include "engine/camera/Camera.h"
#include "engine/resources/Resources.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "src/audio/SoundManager.h"
#include "src/ui/SceneDirector.h"
#include "src/ui/UIManager.h"

namespace Game {

namespace {

// Looks at components on the roots themselves, not on their children, so each piece must sit on a
// root object.
template <class T>
T* FindOnRoots(engine::World& world) {
  for (engine::SceneObject* root : world.Roots())
    if (T* found = root->GetComponent<T>(); found && !root->IsDestroyed()) return found;
  return nullptr;
}

}  // namespace

engine::Result<FirstScene> FirstScene::Load(engine::World& world, std::string_view templatePath) {
  using R = engine::Result<FirstScene>;
  auto made = engine::Resources::InstantiateTemplate(templatePath, nullptr, &world);
  if (!made) return R::Fail(made.ErrorMessage());
  engine::SceneObject* holder = *made;
  if (holder->ActiveSelf()) {
    world.DestroyImmediate(holder);
    return R::Fail(fmt::format(
        "{}: the root must be inactive (\"active\": false): its children are the scene's "
        "root objects and wake only once they stand at the top",
        templatePath));
  }
  // Copied first: moving a child out changes the holder's list.
  std::vector<engine::Transform*> children = holder->GetTransform().Children();
  // Null makes the child a root. The holder is destroyed only after the last move, since children
  // still under it would go with it.
  for (engine::Transform* child : children) child->SetParent(nullptr, true);
  world.DestroyImmediate(holder);

  FirstScene scene;
  scene.Manager = FindOnRoots<Velmoth::Common::UI::UIManager>(world);
  scene.Director = FindOnRoots<Velmoth::Common::SceneDirector>(world);
  scene.Sound = FindOnRoots<SoundManager>(world);
  for (engine::SceneObject* root : world.Roots())
    if (root->Name() == GameplayCameraName && !root->IsDestroyed())
      scene.GameplayCamera = root->GetComponent<engine::Camera>();
  // The tests run in order, so with several pieces absent the message names just the first; null
  // means all four were found.
  const char* missing = !scene.Manager    ? "the screen manager (UIManager)"
                        : !scene.Director ? "the scene director (SceneDirector)"
                        : !scene.Sound    ? "the sound manager (SoundManager)"
                        : !scene.GameplayCamera
                            ? "the gameplay camera (a root 'GameplayCamera' with a Camera)"
                            : nullptr;
  if (missing) return R::Fail(fmt::format("{}: the scene has no {}", templatePath, missing));
  return scene;
}

}  // namespace Game
