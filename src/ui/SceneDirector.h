#pragma once

#include <functional>
#include <memory>

#include "engine/routine/Routine.h"
#include "engine/scene/Component.h"

namespace engine {
class Camera;
class Image;
class SceneObject;
}  // namespace engine

namespace Velmoth::Common {

class TransitionDelegate;

// Runs full-screen transitions drawn above everything while content is swapped underneath.
// Effects are scene objects under the director on the "ScreenOverlay" layer carrying a
// ScreenOverlayQuad; the overlay camera (a child object made when none is set) is active
// only while a transition runs.
//
// Life cycle: one per game, on an object of the first scene that survives scene loads;
// Awake registers the instance and sets up the overlay camera. A transition is made per
// use, kept alive by its routine on the director and dropped when that routine ends.
class SceneDirector : public engine::Component {
  VELMOTH_COMPONENT(SceneDirector)
 public:
  ~SceneDirector() override;
  // The registered director, else the first one found among the current world's objects.
  static SceneDirector* Instance();
  // The render layer named "ScreenOverlay"; -1 (and an error line) when there is none.
  static int OverlayLayer();
  // Asks for a picture of the screen as this frame is drawn (3D scene and UI, not the
  // overlay); `done` runs after the frame's render, on the main thread.
  static void GetScreenshotTexture(std::function<void(std::shared_ptr<engine::Image>)> done);

  void Fields(engine::FieldVisitor& v) override;
  void Awake() override;

  engine::SceneObject* OverlayCamera() const { return _overlayCamera; }
  // Stores the transition and starts running it; a transition already running goes on.
  void Transition(std::shared_ptr<TransitionDelegate> transition);
  bool IsRunningTransition() const { return _transition != nullptr; }

 private:
  engine::Routine Run(std::shared_ptr<TransitionDelegate> transition);

  engine::SceneObject* _overlayCamera = nullptr;
  std::shared_ptr<TransitionDelegate> _transition;
  int _running = 0;
};

}  // namespace Velmoth::Common
