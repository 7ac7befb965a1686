#pragma once

#include <functional>
#include <vector>

#include "engine/canvas/HandlerRegistry.h"
#include "engine/scene/Component.h"
#include "src/core/C.h"

namespace engine {
class Animator;
class CanvasGroup;
}  // namespace engine

namespace Velmoth::Common::UI {

class IActiveUIListener;
class IRefreshUIListener;

// Base of every screen: a component on the screen's root object that the screen manager
// (UIManager) drives through UIActive, UIStart, UIDeactive, UIRefresh, Back and UIRemoved.
// It keeps the active and started flags and the layer, and fans each change out to its
// listeners. A screen is inactive and not started when it is made; after UIRemoved it holds
// no listeners and both flags are false, and it may be shown and started again.
//
// Closing: Close() (or CloseWith) plays the animator state "Hide" and makes the screen
// ignore touches at once; the end of that clip calls OnClosed(), which at the end of the
// frame releases the screen through the manager (destroying it) and then runs the action
// of the button that closed it. A closing screen accepts no second close, so a double tap
// runs one action only. Main thread only.
class UIController : public engine::Component, public engine::IHandlerTarget {
  VELMOTH_COMPONENT(UIController)
 public:
  ~UIController() override;

  int UILayer() const { return _uiLayer; }
  bool IsActive() const { return _isActive; }
  bool IsStarted() const { return _isStarted; }

  // Appends the listener; an active screen calls its OnActiveUI at once.
  void RegisterActiveListener(IActiveUIListener* listener);
  void UnregisterActiveListener(IActiveUIListener* listener);
  void RegisterRefreshListener(IRefreshUIListener* listener);
  void UnregisterRefreshListener(IRefreshUIListener* listener);

  // Life-cycle calls of the screen manager.
  void UIActive(int layer);
  void UIStart();
  void UIDeactive();
  // Once per frame while the screen is in its layer's visible set.
  void UIRefresh();
  void Back();
  void UIRemoved();

  void Awake() override;
  // Offers "OnClosed" to the template's animator; screens that add handlers call this too.
  void Handlers(engine::HandlerRegistry& registry) override;

  // Starts closing: plays "Hide" (or closes at once, with a warning, when the screen has no
  // animator with that state) and stops the screen taking touches. Returns false and does
  // nothing when the screen is already closing. A screen that must stop work of its own
  // when it closes (pending timed steps) overrides it and calls this base; CloseWith goes
  // through the override too.
  virtual bool Close();
  // Close(), remembering the button and the action to run once the screen is released.
  // False (and the action dropped) when the screen is already closing.
  bool CloseWith(Game::C::BtnType button, std::function<void()> action);
  bool IsClosing() const { return _closing; }
  Game::C::BtnType ClosedBy() const { return _closedBy; }

  // Called by the end of the "Hide" clip: at the end of this frame the screen is released
  // with destroy and the closing button's action runs. Repeated calls do nothing.
  virtual void OnClosed();

 protected:
  virtual void OnUIStart() {}
  virtual void OnUIActive() {}
  virtual void OnUIDeactive() {}
  virtual void OnUIRefresh() {}
  virtual void OnBack() {}
  virtual void OnUIRemoved() {}

  engine::Animator* GetAnimator() const { return _animator; }

 private:
  int _uiLayer = 0;
  bool _isActive = false;
  bool _isStarted = false;
  std::vector<IActiveUIListener*> _activeListeners;
  std::vector<IRefreshUIListener*> _refreshListeners;

  engine::Animator* _animator = nullptr;
  bool _closing = false;
  bool _closedCalled = false;
  Game::C::BtnType _closedBy = Game::C::BtnType::None;
  std::function<void()> _closeAction;
};

}  // namespace Velmoth::Common::UI
