#pragma once

#include <atomic>
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

class SceneObject;

// Position, rotation and scale of a scene object relative to its parent, and the tree of
// objects. Every SceneObject has exactly one; it lives and dies with its object. World
// values are computed from the parent chain on demand.
class Transform {
 public:
  explicit Transform(SceneObject& owner) : _object(owner) {}
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  SceneObject& Object() const { return _object; }

  const Vector3& LocalPosition() const { return _localPosition; }
  void SetLocalPosition(const Vector3& p) {
    _localPosition = p;
    Touch();
  }
  const Quaternion& LocalRotation() const { return _localRotation; }
  void SetLocalRotation(const Quaternion& q) {
    _localRotation = glm::normalize(q);
    Touch();
  }
  const Vector3& LocalScale() const { return _localScale; }
  void SetLocalScale(const Vector3& s) {
    _localScale = s;
    Touch();
  }
  Vector3 LocalEulerAngles() const { return math::ToEuler(_localRotation); }
  void SetLocalEulerAngles(const Vector3& degrees) {
    _localRotation = math::Euler(degrees);
    Touch();
  }

  Vector3 Position() const;
  void SetPosition(const Vector3& worldPosition);
  Quaternion Rotation() const;
  void SetRotation(const Quaternion& worldRotation);
  Vector3 EulerAngles() const { return math::ToEuler(Rotation()); }
  void SetEulerAngles(const Vector3& degrees) { SetRotation(math::Euler(degrees)); }
  // Approximate world scale (exact without rotated non-uniform parents).
  Vector3 LossyScale() const;

  Vector3 Forward() const { return Rotation() * math::Forward; }
  Vector3 Up() const { return Rotation() * math::Up; }
  Vector3 Right() const { return Rotation() * math::Right; }

  Matrix4 LocalMatrix() const;
  Matrix4 LocalToWorldMatrix() const;
  Matrix4 WorldToLocalMatrix() const;
  Vector3 TransformPoint(const Vector3& local) const;
  Vector3 InverseTransformPoint(const Vector3& world) const;
  Vector3 TransformDirection(const Vector3& local) const { return Rotation() * local; }
  void Translate(const Vector3& worldDelta) { SetPosition(Position() + worldDelta); }
  void Rotate(const Vector3& eulerDegrees) {
    SetLocalRotation(_localRotation * math::Euler(eulerDegrees));
  }
  void LookAt(const Vector3& worldTarget, const Vector3& up = math::Up);

  // Hierarchy. SetParent keeps the world position, rotation and scale unless told not to;
  // a null parent makes the object a root. A parent that is this object or one of its
  // descendants is refused (returns false).
  Transform* Parent() const { return _parent; }
  bool SetParent(Transform* parent, bool worldPositionStays = true);
  size_t ChildCount() const { return _children.size(); }
  Transform* GetChild(size_t index) const {
    return index < _children.size() ? _children[index] : nullptr;
  }
  const std::vector<Transform*>& Children() const { return _children; }
  int SiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsLastSibling();
  void SetAsFirstSibling();
  bool IsChildOf(const Transform* ancestor) const;
  Transform* Root();
  // Finds a descendant by a '/'-separated path of names ("Panel/Button"); null when none.
  Transform* Find(std::string_view path) const;

  // When this transform's world pose, scale or place in the tree last changed: the latest
  // stamp of it and its ancestors up to (not including) `above`, or up to the root. Every
  // change of a local value or of a parent takes a new stamp from one process-wide clock
  // that only counts up, so a stamp no later than one seen before means nothing on that
  // chain changed since (what lets the physics skip bodies that stayed where they were).
  uint64_t ChangeStamp(const Transform* above = nullptr) const {
    uint64_t stamp = 0;
    for (const Transform* t = this; t && t != above; t = t->_parent)
      stamp = t->_stamp > stamp ? t->_stamp : stamp;
    return stamp;
  }

 private:
  friend class SceneObject;
  friend class World;
  void DetachChild(Transform* child);
  void Touch() { _stamp = s_clock.fetch_add(1, std::memory_order_relaxed) + 1; }

  static inline std::atomic<uint64_t> s_clock{0};

  SceneObject& _object;
  Vector3 _localPosition{0, 0, 0};
  Quaternion _localRotation{1, 0, 0, 0};
  Vector3 _localScale{1, 1, 1};
  Transform* _parent = nullptr;
  std::vector<Transform*> _children;
  uint64_t _stamp = s_clock.fetch_add(1, std::memory_order_relaxed) + 1;
};

}  // namespace engine
