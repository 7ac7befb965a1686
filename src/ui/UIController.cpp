/*
 * Takes a screen through activation, start, refresh, deactivation and removal, telling its own
 * hooks and the registered listeners at each stage. Closing runs beside this: Close plays the
 * "Hide" state or goes straight on to OnClosed, which schedules the release for the end of the
 * frame and hands over the close action. The flags _closing and _closedCalled keep one close from
 * starting or finishing twice.
 */
#include "src/ui/UIController.h"

#include <algorithm>

#include "engine/canvas/Animator.h"
#include "engine/canvas/CanvasGroup.h"
#include "engine/core/Log.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/SceneRef.h"
#include "engine/scene/World.h"
#include "src/ui/IActiveUIListener.h"
#include "src/ui/IRefreshUIListener.h"
#include "src/ui/UIManager.h"

namespace Velmoth::Common::UI {

namespace {

// Owned by the screen manager, not the screen: the screen dies inside it.
engine::Routine ReleaseAtEndOfFrame(engine::World* world, engine::SceneRef<UIController> ref,
                                    std::function<void()> action) {
  // The wait lets the screen's own calls, such as OnClosed, return before the screen is released.
  co_await engine::EndOfFrame();
  if (UIController* screen = ref.Get()) {
    if (UIManager* manager = UIManager::Instance())
      manager->ReleaseUI(screen, true);
    else
      world->Destroy(&screen->Object());
  }
  // Runs after the release, and also when the screen was already gone.
  if (action) action();
}

}  // namespace

UIController::~UIController() = default;

void UIController::RegisterActiveListener(IActiveUIListener* listener) {
  if (!listener) return;
  _activeListeners.push_back(listener);
  // A listener that joins an active screen is told at once, as it has missed the pass in UIActive;
  // a missed OnStartUI is not repeated.
  if (_isActive) listener->OnActiveUI(this);
}

void UIController::UnregisterActiveListener(IActiveUIListener* listener) {
  // Removes every entry of this listener, so one call undoes repeated registrations.
  std::erase(_activeListeners, listener);
}

void UIController::RegisterRefreshListener(IRefreshUIListener* listener) {
  if (listener) _refreshListeners.push_back(listener);
}

void UIController::UnregisterRefreshListener(IRefreshUIListener* listener) {
  std::erase(_refreshListeners, listener);
}

// Listeners may unregister themselves while being called, so each pass walks a copy.
void UIController::UIActive(int layer) {
  _uiLayer = layer;
  OnUIActive();
  // Set after the hook: a listener registered inside OnUIActive is then called once, by the pass
  // below, and not also by RegisterActiveListener.
  _isActive = true;
  auto listeners = _activeListeners;
  for (auto* l : listeners) l->OnActiveUI(this);
}

void UIController::UIStart() {
  OnUIStart();
  _isStarted = true;
  auto listeners = _activeListeners;
  // Runs in reverse order of registration, unlike activation: with A and then B registered,
  // OnActiveUI goes A, B and OnStartUI goes B, A.
  for (auto it = listeners.rbegin(); it != listeners.rend(); ++it) (*it)->OnStartUI(this);
}

void UIController::UIDeactive() {
  // Cleared before the hook, so a listener registered during OnUIDeactive is not told that the
  // screen is active.
  _isActive = false;
  OnUIDeactive();
  auto listeners = _activeListeners;
  for (auto it = listeners.rbegin(); it != listeners.rend(); ++it) (*it)->OnDeactiveUI(this);
}

void UIController::UIRefresh() {
  OnUIRefresh();
  auto listeners = _refreshListeners;
  for (auto it = listeners.rbegin(); it != listeners.rend(); ++it) (*it)->OnRefreshUI(this);
}

void UIController::Back() {
  OnBack();
}

void UIController::UIRemoved() {
  auto listeners = _activeListeners;
  for (auto it = listeners.rbegin(); it != listeners.rend(); ++it) (*it)->OnRemoveUI(this);
  // Cleared after the last notice, so a screen that is shown again starts without its old
  // listeners and they have to register anew.
  _activeListeners.clear();
  _refreshListeners.clear();
  OnUIRemoved();
  _isActive = false;
  _isStarted = false;
  // A screen released without being destroyed can be shown and closed again.
  if (_closing) {
    _closing = false;
    if (auto* group = GetComponent<engine::CanvasGroup>()) group->Interactable = true;
  }
}

void UIController::Awake() {
  _animator = GetComponent<engine::Animator>();
}

void UIController::Handlers(engine::HandlerRegistry& registry) {
  // Makes OnClosed callable by this name, so the string is part of the contract with whatever
  // triggers it.
  registry.Add("OnClosed", this, &UIController::OnClosed);
}

bool UIController::Close() {
  if (_closing) return false;
  _closing = true;
  // Arms OnClosed for this close; a screen that is reused still has the flag set from the last
  // one.
  _closedCalled = false;
  // Still blocks touches (nothing behind it is hit) but its controls ignore them.
  auto* group = GetComponent<engine::CanvasGroup>();
  if (!group) group = Object().AddComponent<engine::CanvasGroup>();
  group->Interactable = false;
  if (_animator && _animator->HasState("Hide")) {
    _animator->Play("Hide");
  } else {
    engine::Log::Warning("{}: screen has no animator state \"Hide\"; closing at once",
                         Object().Name());
    // Even without an animation the screen outlives this call, since the release waits for the end
    // of the frame.
    OnClosed();
  }
  return true;
}

bool UIController::CloseWith(Game::C::BtnType button, std::function<void()> action) {
  // Checked before the assignments, so a second press during a close does not replace the first
  // button and action.
  if (_closing) return false;
  _closedBy = button;
  _closeAction = std::move(action);
  return Close();
}

void UIController::OnClosed() {
  if (_closedCalled) return;
  _closedCalled = true;
  // The routine carries the action because the screen may be destroyed by the time it runs.
  auto action = std::move(_closeAction);
  _closeAction = nullptr;
  engine::World& world = GetWorld();
  // Without a manager the world runs the routine with no owner; the screen itself must not own it,
  // as it dies inside.
  if (UIManager* manager = UIManager::Instance())
    manager->StartRoutine(ReleaseAtEndOfFrame(&world, this, std::move(action)));
  else
    world.Routines().Start(nullptr, ReleaseAtEndOfFrame(&world, this, std::move(action)));
}

}  // namespace Velmoth::Common::UI
