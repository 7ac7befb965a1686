#pragma once

#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace engine {

// What went wrong with a recoverable operation: one line naming the file, key or call.
struct Error {
  std::string Message;
};

// A value or an error. Callers test it before use; an error carries no half-built value.
template <class T>
class [[nodiscard]] Result {
 public:
  Result(T value) : _data(std::move(value)) {}
  Result(Error error) : _data(std::move(error)) {}

  static Result Fail(std::string message) { return Result(Error{std::move(message)}); }

  bool Ok() const { return std::holds_alternative<T>(_data); }
  explicit operator bool() const { return Ok(); }

  T& Value() & { return std::get<T>(_data); }
  const T& Value() const& { return std::get<T>(_data); }
  T&& Value() && { return std::get<T>(std::move(_data)); }
  T* operator->() { return &Value(); }
  const T* operator->() const { return &Value(); }
  T& operator*() & { return Value(); }
  const T& operator*() const& { return Value(); }

  const std::string& ErrorMessage() const {
    static const std::string none;
    return Ok() ? none : std::get<Error>(_data).Message;
  }

 private:
  std::variant<T, Error> _data;
};

// A success or an error, for operations without a value.
class [[nodiscard]] Status {
 public:
  Status() = default;
  Status(Error error) : _error(std::move(error.Message)) {}
  static Status Fail(std::string message) { return Status(Error{std::move(message)}); }

  bool Ok() const { return !_error.has_value(); }
  explicit operator bool() const { return Ok(); }
  const std::string& ErrorMessage() const {
    static const std::string none;
    return _error ? *_error : none;
  }

 private:
  std::optional<std::string> _error;
};

}  // namespace engine
