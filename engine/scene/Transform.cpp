/*
 * Computes world poses on demand by walking the parent pointers, and edits the tree those pointers
 * and the child lists form. No world value is cached, so a read costs one step per ancestor and
 * needs no invalidation when an ancestor moves. World setters convert into the parent's space,
 * store local values and take a new change stamp.
 */
#include "engine/scene/Transform.h"

#include <algorithm>

#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"

namespace engine {

Matrix4 Transform::LocalMatrix() const {
  Matrix4 t = glm::translate(Matrix4(1.0f), _localPosition);
  Matrix4 r = glm::mat4_cast(_localRotation);
  Matrix4 s = glm::scale(Matrix4(1.0f), _localScale);
  // Applies right to left: scale, rotate, then translate. With scale 2, no rotation and position
  // (5,0,0), the point (1,0,0) becomes (7,0,0).
  return t * r * s;
}

Matrix4 Transform::LocalToWorldMatrix() const {
  Matrix4 m = LocalMatrix();
  for (const Transform* p = _parent; p; p = p->_parent) m = p->LocalMatrix() * m;
  return m;
}

Matrix4 Transform::WorldToLocalMatrix() const {
  return glm::inverse(LocalToWorldMatrix());
}

Vector3 Transform::Position() const {
  if (!_parent) return _localPosition;
  return Vector3(_parent->LocalToWorldMatrix() * Vector4(_localPosition, 1.0f));
}

void Transform::SetPosition(const Vector3& worldPosition) {
  if (!_parent) {
    _localPosition = worldPosition;
    Touch();
    return;
  }
  _localPosition = Vector3(_parent->WorldToLocalMatrix() * Vector4(worldPosition, 1.0f));
  Touch();
}

Quaternion Transform::Rotation() const {
  Quaternion q = _localRotation;
  for (const Transform* p = _parent; p; p = p->_parent) q = p->_localRotation * q;
  return glm::normalize(q);
}

void Transform::SetRotation(const Quaternion& worldRotation) {
  if (!_parent) {
    SetLocalRotation(worldRotation);
    return;
  }
  // World rotation is parent times local, so the parent's inverse goes on the left.
  SetLocalRotation(glm::inverse(_parent->Rotation()) * worldRotation);
}

Vector3 Transform::LossyScale() const {
  Vector3 s = _localScale;
  for (const Transform* p = _parent; p; p = p->_parent) s *= p->_localScale;
  return s;
}

Vector3 Transform::TransformPoint(const Vector3& local) const {
  return Vector3(LocalToWorldMatrix() * Vector4(local, 1.0f));
}

Vector3 Transform::InverseTransformPoint(const Vector3& world) const {
  return Vector3(WorldToLocalMatrix() * Vector4(world, 1.0f));
}

void Transform::LookAt(const Vector3& worldTarget, const Vector3& up) {
  Vector3 d = worldTarget - Position();
  // A target at the object's own position gives no direction, so the rotation is kept.
  if (glm::length(d) < 1e-6f) return;
  SetRotation(math::LookRotation(d, up));
}

// Counts the transform itself as its own child; SetParent relies on this to refuse an object as
// its own parent.
bool Transform::IsChildOf(const Transform* ancestor) const {
  for (const Transform* p = this; p; p = p->_parent)
    if (p == ancestor) return true;
  return false;
}

Transform* Transform::Root() {
  Transform* t = this;
  while (t->_parent) t = t->_parent;
  return t;
}

bool Transform::SetParent(Transform* parent, bool worldPositionStays) {
  if (parent == _parent) return true;
  // A cycle would make every walk up the parents endless.
  if (parent && parent->IsChildOf(this)) return false;
  // Read before relinking, because these getters follow _parent.
  Vector3 pos = Position();
  Quaternion rot = Rotation();
  Vector3 scale = LossyScale();
  if (_parent) _parent->DetachChild(this);
  _parent = parent;
  Touch();
  if (parent) parent->_children.push_back(this);
  if (worldPositionStays) {
    SetPosition(pos);
    SetRotation(rot);
    Vector3 ps = parent ? parent->LossyScale() : Vector3(1);
    // World scale 6 under a parent scale of 2 gives local 3; a zero parent axis cannot be divided
    // out, so the world value is kept.
    auto safeDiv = [](float a, float b) { return b == 0.0f ? a : a / b; };
    _localScale = {safeDiv(scale.x, ps.x), safeDiv(scale.y, ps.y), safeDiv(scale.z, ps.z)};
    Touch();
  }
  // Comes after links and pose are settled, since it may run Awake, OnEnable or OnDisable hooks.
  _object.OnParentChanged();
  return true;
}

void Transform::DetachChild(Transform* child) {
  // Searched from the back: children are destroyed last first, so tearing down a parent
  // of many children finds each at once.
  auto it = std::find(_children.rbegin(), _children.rend(), child);
  // A reverse iterator's base() lies one past its element, hence the step before erasing.
  if (it != _children.rend()) _children.erase(std::next(it).base());
}

int Transform::SiblingIndex() const {
  if (!_parent) return _object.GetWorld().RootIndex(&_object);
  auto& c = _parent->_children;
  return static_cast<int>(std::find(c.begin(), c.end(), this) - c.begin());
}

// The index counts places after removal: moving A to 1 in A, B, C gives B, A, C. Roots are left
// alone.
void Transform::SetSiblingIndex(int index) {
  if (!_parent) return;
  auto& c = _parent->_children;
  std::erase(c, this);
  index = std::clamp(index, 0, static_cast<int>(c.size()));
  c.insert(c.begin() + index, this);
}

void Transform::SetAsLastSibling() {
  SetSiblingIndex(1 << 30);
}
void Transform::SetAsFirstSibling() {
  SetSiblingIndex(0);
}

Transform* Transform::Find(std::string_view path) const {
  const Transform* cur = this;
  while (!path.empty()) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    // Empty parts are skipped, so "a//b" finds the same as "a/b".
    if (part.empty()) continue;
    const Transform* next = nullptr;
    // Takes the first child of that name and never backtracks to a later namesake.
    for (Transform* c : cur->_children) {
      if (c->_object.Name() == part) {
        next = c;
        break;
      }
    }
    if (!next) return nullptr;
    cur = next;
  }
  return const_cast<Transform*>(cur);
}

}  // namespace engine
