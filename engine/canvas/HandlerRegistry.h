#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <variant>

#include "engine/core/Result.h"

namespace engine {

class Component;

// The value a UI event passes to a named handler: nothing (a click), a bool (a toggle),
// an int (a page) or a float (a slider). Handlers that take another kind get it converted.
using HandlerArg = std::variant<std::monostate, bool, int32_t, float>;
using Handler = std::function<void(const HandlerArg&)>;

// Names of the methods a component offers to UI events in templates ("onClick":
// "OnPlayClicked"). A component that owns handlers implements IHandlerTarget and lists
// them:   void Handlers(HandlerRegistry& r) override {
//           r.Add("OnPlayClicked", this, &HomeUI::OnPlayClicked);
//         }
class HandlerRegistry {
 public:
  void Add(std::string name, Handler handler) { _handlers[std::move(name)] = std::move(handler); }
  template <class T>
  void Add(std::string name, T* self, void (T::*method)()) {
    Add(std::move(name), [self, method](const HandlerArg&) { (self->*method)(); });
  }
  template <class T>
  void Add(std::string name, T* self, void (T::*method)(bool)) {
    Add(std::move(name), [self, method](const HandlerArg& a) { (self->*method)(ToBool(a)); });
  }
  template <class T>
  void Add(std::string name, T* self, void (T::*method)(int32_t)) {
    Add(std::move(name), [self, method](const HandlerArg& a) { (self->*method)(ToInt(a)); });
  }
  template <class T>
  void Add(std::string name, T* self, void (T::*method)(float)) {
    Add(std::move(name), [self, method](const HandlerArg& a) { (self->*method)(ToFloat(a)); });
  }

  const Handler* Find(std::string_view name) const;
  bool Empty() const { return _handlers.empty(); }

  static bool ToBool(const HandlerArg& a);
  static int32_t ToInt(const HandlerArg& a);
  static float ToFloat(const HandlerArg& a);

  // Finds the handler `name` for an event of `from`: walks from `from`'s object up to the
  // root and asks every IHandlerTarget component on the way, nearest first; the first
  // that knows the name wins. The handler checks that its owner is still alive before it
  // runs. An unknown name is an error naming the object, the field and the handler.
  static Result<Handler> Resolve(const Component& from, std::string_view field,
                                 std::string_view name);
  // Resolve() for a template field: an empty name binds nothing; an unknown one is logged
  // as an error once and binds nothing, so the event still runs its code listeners.
  static Handler BindOrLog(const Component& from, std::string_view field, std::string_view name);

 private:
  std::map<std::string, Handler, std::less<>> _handlers;
};

// A component whose methods UI events in templates may call by name.
class IHandlerTarget {
 public:
  virtual ~IHandlerTarget() = default;
  virtual void Handlers(HandlerRegistry& registry) = 0;
};

}  // namespace engine
