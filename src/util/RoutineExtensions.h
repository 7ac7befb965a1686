#pragma once

#include <exception>
#include <memory>
#include <utility>

#include "engine/routine/Routine.h"
#include "engine/routine/RoutineOwner.h"

namespace Velmoth::Util {

// Runs a routine that produces a value (a `BasicRoutine<T>` that ends with co_return) and
// keeps what it produced, or the exception that ended it, for the caller to read later.
class RoutineExtensions {
 public:
  // The outcome of one routine started with StartRoutineWithResult.
  template <class T>
  class Routine {
   public:
    T returnVal{};
    std::exception_ptr e;
    // The wrapper routine, running on the owner; done once the inner routine has ended.
    engine::RoutineHandle routineHandle;

    // The produced value; rethrows the exception that ended the routine, if one did. A
    // routine that ended without a value (or has not ended yet) gives T's default.
    const T& Value() const {
      if (e) std::rethrow_exception(e);
      return returnVal;
    }
  };

  // Starts `routine` on `owner` (running it up to its first wait) and returns its outcome
  // holder at once; the holder fills in when the routine ends. Stopping the owner's routines
  // ends both without a value.
  template <class T>
  static std::shared_ptr<Routine<T>> StartRoutineWithResult(engine::RoutineOwner& owner,
                                                            engine::BasicRoutine<T> routine) {
    auto result = std::make_shared<Routine<T>>();
    result->routineHandle = owner.StartRoutine(Wrapper<T>(result, &owner, std::move(routine)));
    return result;
  }

 private:
  template <class T>
  static engine::Routine Wrapper(std::shared_ptr<Routine<T>> result, engine::RoutineOwner* owner,
                                 engine::BasicRoutine<T> inner) {
    // Started from here so that the inner routine shares the wrapper's owner; the wrapper
    // waits whatever it waits by waiting for it to end.
    engine::RoutineHandle handle = owner->StartRoutine(std::move(inner));
    co_await handle;
    if (handle.Exception()) {
      result->e = handle.Exception();
    } else if (const T* value = handle.template Result<T>()) {
      result->returnVal = *value;
    }
  }
};

}  // namespace Velmoth::Util
