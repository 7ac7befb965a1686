/*
 * Moves Content by dragging, gliding and springing, and reports its position as it changes. The
 * drag calls place the content straight from the finger, while Update measures the drag's velocity
 * and, once the finger is up, spends it on the glide or the spring. Both paths use CalculateOffset
 * to find how far the content is past an end, which works on bounds taken in the space of
 * Content's parent. Update ends by storing the position for the next velocity measurement and
 * raising the change event.
 */
#include "engine/canvas/ScrollRect.h"

#include <algorithm>
#include <cmath>

#include "engine/canvas/RectTransform.h"
#include "engine/scene/FieldVisitor.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"

namespace engine {
namespace {

// How far content dragged `overStretch` past an end actually moves: less and less the
// further it goes, never more than the view size.
float RubberDelta(float overStretch, float viewSize) {
  // A view without size would divide by zero below.
  if (viewSize <= 0) return 0;
  float moved = (1 - 1 / (std::fabs(overStretch) * 0.55f / viewSize + 1)) * viewSize;
  return overStretch < 0 ? -moved : moved;
}

// A critically damped spring from `current` towards `target` that takes about
// `smoothTime` seconds; `velocity` carries over between calls.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
  // The floor keeps omega finite when Elasticity is 0; the spring then arrives almost at once.
  smoothTime = std::max(smoothTime, 1e-4f);
  float omega = 2 / smoothTime;
  float x = omega * dt;
  // A cheap approximation of exp(-x) that stays between 0 and 1 for positive x, so a long frame
  // cannot make the spring unstable.
  float decay = 1 / (1 + x + 0.48f * x * x + 0.235f * x * x * x);
  float change = current - target;
  float temp = (velocity + omega * change) * dt;
  velocity = (velocity - omega * temp) * decay;
  float out = target + (change + temp) * decay;
  // Never past the target.
  if ((target - current > 0) == (out > target)) {
    out = target;
    velocity = 0;
  }
  return out;
}

}  // namespace

void ScrollRect::Fields(FieldVisitor& v) {
  v.Ref("content", Content);
  v.Ref("viewport", Viewport);
  v.Field("horizontal", Horizontal);
  v.Field("vertical", Vertical);
  v.Enum("movementType", Movement);
  v.Field("elasticity", Elasticity);
  v.Field("inertia", Inertia);
  v.Field("decelerationRate", DecelerationRate);
}

RectTransform* ScrollRect::ViewRect() const {
  return Viewport ? Viewport : GetComponent<RectTransform>();
}

bool ScrollRect::Bounds(UiRect& view, UiRect& content) const {
  RectTransform* viewRect = ViewRect();
  if (!Content || !viewRect) return false;
  // Both rectangles go into the parent's space because AnchoredPosition is in those units, so
  // differences between the bounds can be added to it directly.
  const Transform* space = Content->GetTransform().Parent();
  auto bounds = [space](RectTransform& rt) {
    Vector3 corners[4];
    rt.GetWorldCorners(corners);
    // The seeds lie far outside normal coordinates, so the first corner replaces both.
    Vector2 mn(1e30f), mx(-1e30f);
    for (const Vector3& c : corners) {
      Vector3 p = space ? space->InverseTransformPoint(c) : c;
      mn = glm::min(mn, Vector2(p));
      mx = glm::max(mx, Vector2(p));
    }
    return UiRect::MinMax(mn, mx);
  };
  view = bounds(*viewRect);
  content = bounds(*Content);
  return std::isfinite(view.Width) && std::isfinite(content.Width);
}

Vector2 ScrollRect::CalculateOffset(Vector2 delta) const {
  Vector2 offset{0, 0};
  UiRect view, content;
  if (Movement == MovementType::Unrestricted || !Bounds(view, content)) return offset;
  const bool axes[2] = {Horizontal, Vertical};
  for (int i = 0; i < 2; ++i) {
    if (!axes[i]) continue;
    float viewMin = view.Min()[i], viewMax = view.Max()[i];
    float contentMin = content.Min()[i] + delta[i], contentMax = content.Max()[i] + delta[i];
    // Content smaller than the view is treated as view-sized around its pivot, so it rests
    // at the side the pivot names.
    float excess = (viewMax - viewMin) - (contentMax - contentMin);
    // For a view from 0 to 100, content from 60 to 100 with pivot 1 has an excess of 60 and counts
    // as 0 to 100, so its offset is 0 and it rests at the top.
    if (excess > 0) {
      contentMin -= excess * Content->Pivot[i];
      contentMax += excess * (1 - Content->Pivot[i]);
    }
    // Content is at least view-sized by now, so it cannot fall short at both ends. A view from 0
    // to 100 with content from 20 to 220 gives an offset of -20.
    if (contentMin > viewMin)
      offset[i] = viewMin - contentMin;
    else if (contentMax < viewMax)
      offset[i] = viewMax - contentMax;
  }
  return offset;
}

bool ScrollRect::PointerLocal(Vector2 screen, Vector2& local) const {
  // Content's own space would move along with the drag, so the finger is measured in its parent's.
  RectTransform* space = Content ? Content->ParentRect() : nullptr;
  return space && space->ScreenPointToLocal(screen, local);
}

void ScrollRect::SetContentPosition(Vector2 position) {
  if (!Horizontal) position.x = Content->AnchoredPosition.x;
  if (!Vertical) position.y = Content->AnchoredPosition.y;
  Content->AnchoredPosition = position;
}

void ScrollRect::ReportIfMoved() {
  if (!Content) return;
  Vector2 now = Content->AnchoredPosition;
  // The first call only records the position, so starting up raises no event.
  if (_reported && now == _reportedPosition) return;
  bool first = !_reported;
  _reported = true;
  _reportedPosition = now;
  if (!first) OnValueChanged.Invoke(NormalizedPosition());
}

Vector2 ScrollRect::NormalizedPosition() {
  Vector2 out{0, 0};
  UiRect view, content;
  if (!Bounds(view, content)) return out;
  for (int i = 0; i < 2; ++i) {
    float range = content.Size()[i] - view.Size()[i];
    // A view from 0 to 100 over content from -50 to 250 has a range of 200 and reads 50 / 200 =
    // 0.25.
    if (range > 0) out[i] = (view.Min()[i] - content.Min()[i]) / range;
  }
  return out;
}

void ScrollRect::SetNormalizedPosition(Vector2 position) {
  UiRect view, content;
  if (!Bounds(view, content)) return;
  Vector2 target = Content->AnchoredPosition;
  for (int i = 0; i < 2; ++i) {
    float range = content.Size()[i] - view.Size()[i];
    if (range <= 0) continue;
    float value = position[i];
    if (Movement != MovementType::Unrestricted) value = std::clamp(value, 0.0f, 1.0f);
    // The inverse of NormalizedPosition(): in a view from 0 to 100 with content from -50 to 250, a
    // value of 0.5 wants the content's minimum at -100, so the target moves by -50.
    target[i] += (view.Min()[i] - value * range) - content.Min()[i];
  }
  _velocity = {0, 0};
  Content->AnchoredPosition = target;
  // Keeps a jump made during a drag from being measured as finger speed in the next Update.
  _previousPosition = target;
  ReportIfMoved();
}

void ScrollRect::OnBeginDrag(const PointerEventData& e) {
  // A second finger cannot take over a running drag.
  if (!Content || _dragging) return;
  // Measured from the press, so the content stays under the finger from the first touch.
  if (!PointerLocal(e.PressPosition, _pointerStart)) return;
  _dragging = true;
  _fingerId = e.FingerId;
  _contentStart = Content->AnchoredPosition;
  _velocity = {0, 0};
  OnDrag(e);
}

void ScrollRect::OnDrag(const PointerEventData& e) {
  if (!_dragging || e.FingerId != _fingerId || !Content) return;
  Vector2 local;
  if (!PointerLocal(e.Position, local)) return;
  // Worked out from the start of the drag rather than added up per event, so rounding and
  // rubber-banding do not accumulate.
  Vector2 position = _contentStart + (local - _pointerStart);
  Vector2 offset = CalculateOffset(position - Content->AnchoredPosition);
  // Puts the content back at its end. Elastic then returns part of the overshoot: in a view of
  // 100, going 100 past gives an offset of -100 and a RubberDelta of about -35.5, so the content
  // sits 35.5 past the end.
  position += offset;
  if (Movement == MovementType::Elastic) {
    UiRect view, content;
    Bounds(view, content);
    // Past an end the content follows the finger at a rubber-band rate.
    for (int i = 0; i < 2; ++i)
      if (offset[i] != 0) position[i] -= RubberDelta(offset[i], view.Size()[i]);
  }
  SetContentPosition(position);
}

void ScrollRect::OnEndDrag(const PointerEventData& e) {
  if (!_dragging || e.FingerId != _fingerId) return;
  _dragging = false;
}

void ScrollRect::Update() {
  if (!Content) return;
  // Unscaled time: lists still scroll while the game is paused.
  float dt = GetWorld().GetTime().UnscaledDeltaTime;
  // The velocity measurement below divides by dt.
  if (dt <= 0) return;
  if (!_dragging) {
    Vector2 offset = CalculateOffset({0, 0});
    if (offset != Vector2(0) || _velocity != Vector2(0)) {
      Vector2 position = Content->AnchoredPosition;
      const bool axes[2] = {Horizontal, Vertical};
      for (int i = 0; i < 2; ++i) {
        if (!axes[i]) {
          _velocity[i] = 0;
        } else if (Movement == MovementType::Elastic && offset[i] != 0) {
          // The spring starts with the glide's speed, so content flung past an end carries on a
          // little before it turns back.
          float speed = _velocity[i];
          float home = position[i] + offset[i];
          position[i] = SmoothDamp(position[i], home, speed, Elasticity, dt);
          // The spring never quite arrives; close enough is home.
          if (std::fabs(home - position[i]) < 0.01f) position[i] = home;
          if (std::fabs(speed) < 1) speed = 0;
          _velocity[i] = speed;
        } else if (Inertia) {
          // Raising the rate to dt makes the slowdown independent of frame rate: at 0.135, half a
          // second leaves about 0.37 of the speed.
          _velocity[i] *= std::pow(std::clamp(DecelerationRate, 0.0f, 1.0f), dt);
          // Decay alone would never reach zero, so speeds below one unit per second stop.
          if (std::fabs(_velocity[i]) < 1) _velocity[i] = 0;
          position[i] += _velocity[i] * dt;
        } else {
          _velocity[i] = 0;
        }
      }
      // Must run before SetContentPosition, because the delta is taken from where the content
      // still is.
      if (Movement == MovementType::Clamped)
        position += CalculateOffset(position - Content->AnchoredPosition);
      SetContentPosition(position);
    }
  }
  if (_dragging && Inertia && _hasPrevious) {
    Vector2 measured = (Content->AnchoredPosition - _previousPosition) / dt;
    // Blends in a share of the new speed, 0.2 for a frame of 0.02 seconds, which smooths jitter. A
    // finger held still lets the velocity fade, so letting go then starts little or no glide.
    _velocity = glm::mix(_velocity, measured, std::min(dt * 10, 1.0f));
  }
  _previousPosition = Content->AnchoredPosition;
  _hasPrevious = true;
  ReportIfMoved();
}

}  // namespace engine
