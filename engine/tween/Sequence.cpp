/*
 * Forwards the building calls of a sequence handle to the SequenceTween behind it. Each call locks
 * the handle first and does nothing once the sequence is gone, and each returns the handle so that
 * calls can be chained. Tweens and nested sequences all go through Add, while intervals and
 * callbacks go straight to the SequenceTween.
 */
#include "engine/tween/Sequence.h"

#include "engine/core/Log.h"
#include "engine/tween/SequenceTween.h"

namespace engine {
namespace {
// Passed to Add as a plain int, since the header does not declare this type.
enum How { kAppend, kJoin, kInsert };
}  // namespace

Sequence::Sequence(const std::shared_ptr<SequenceTween>& sequence)
    : TweenHandleBase<Sequence>(sequence) {}

std::shared_ptr<SequenceTween> Sequence::Locked() const {
  // The cast is unchecked and relies on the constructor accepting only a SequenceTween. An empty
  // handle gives null.
  return std::static_pointer_cast<SequenceTween>(_tween.lock());
}

Sequence& Sequence::Add(const std::shared_ptr<TweenBase>& tween, int how, float at) {
  auto s = Locked();
  if (!s) return *this;
  if (!tween) {
    Log::Error("Sequence: the tween to add has already ended");
    return *this;
  }
  // The SequenceTween logs its own refusals; their false result is dropped so that the chain
  // carries on. Only an insertion uses `at`.
  switch (how) {
    case kAppend:
      s->Append(tween);
      break;
    case kJoin:
      s->Join(tween);
      break;
    default:
      s->Insert(at, tween);
      break;
  }
  return *this;
}

Sequence& Sequence::Append(const TweenHandle& tween) {
  return Add(tween.Lock(), kAppend, 0);
}
Sequence& Sequence::Append(const Sequence& sequence) {
  return Add(sequence.Lock(), kAppend, 0);
}
Sequence& Sequence::Join(const TweenHandle& tween) {
  return Add(tween.Lock(), kJoin, 0);
}
Sequence& Sequence::Join(const Sequence& sequence) {
  return Add(sequence.Lock(), kJoin, 0);
}
Sequence& Sequence::Insert(float seconds, const TweenHandle& tween) {
  return Add(tween.Lock(), kInsert, seconds);
}
Sequence& Sequence::Insert(float seconds, const Sequence& sequence) {
  return Add(sequence.Lock(), kInsert, seconds);
}

Sequence& Sequence::AppendInterval(float seconds) {
  if (auto s = Locked()) s->AppendInterval(seconds);
  return *this;
}

Sequence& Sequence::PrependInterval(float seconds) {
  if (auto s = Locked()) s->PrependInterval(seconds);
  return *this;
}

Sequence& Sequence::AppendCallback(std::function<void()> callback) {
  if (auto s = Locked()) s->AppendCallback(std::move(callback));
  return *this;
}

Sequence& Sequence::InsertCallback(float seconds, std::function<void()> callback) {
  if (auto s = Locked()) s->InsertCallback(seconds, std::move(callback));
  return *this;
}

}  // namespace engine
