#pragma once

#include <deque>
#include <string>

#include "engine/scene/Component.h"
#include "engine/scene/SceneRef.h"
#include "sdk/notifications/INotificationDisplay.h"

namespace engine {
class SceneObject;
class Text;
class World;
}  // namespace engine

namespace Game {

// The window's toast for local notices: a small dark panel across the top of the screen
// with the notice's title and text, shown for kShowSeconds (real time, so a paused game
// still counts down) when the notifications stand-in hands it a notice that fell due.
// Notices that come while one is shown wait their turn, in order.
//
// It draws on a screen-space canvas of its own above every screen (kSortingOrder), on a
// persistent root object "NoticeToast" (Create). Main thread; the stand-in calls Show from
// Deliver, which the game calls each frame. The stand-in must be told to stop (SetDisplay
// null) before the object dies.
class NoticeToast : public engine::Component, public sdk::INotificationDisplay {
  VELMOTH_COMPONENT(NoticeToast)

 public:
  static constexpr float kShowSeconds = 4.0f;
  static constexpr int kSortingOrder = 1000;

  // Makes the root object "NoticeToast" with the canvas, the panel (hidden) and the toast.
  static NoticeToast* Create(engine::World& world);

  void Show(const sdk::PostedNotification& notice) override;
  void Update() override;

  // What is on screen now; empty while nothing is shown.
  bool IsShowing() const;
  std::string ShownTitle() const;
  std::string ShownText() const;
  size_t Waiting() const { return _waiting.size(); }

 private:
  struct Notice {
    std::string Title;
    std::string Text;
  };

  void Build();
  void Present(const Notice& notice);

  std::deque<Notice> _waiting;
  float _timeLeft = 0;
  engine::SceneRef<engine::SceneObject> _panel;
  engine::SceneRef<engine::Text> _title;
  engine::SceneRef<engine::Text> _text;
};

}  // namespace Game
