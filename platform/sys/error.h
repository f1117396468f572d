// Error values: a message plus the identity of the error value it wraps, so callers can ask
// Is(err, ErrSomething) after the message has been decorated.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace tolvane {

class Error {
 public:
  // A new error value with its own identity.
  explicit Error(std::string text);
  // An error with the given text that wraps `wrapped` (and everything `wrapped` wraps).
  Error(std::string text, const Error& wrapped);

  const std::string& Text() const { return text_; }
  // True when this error is `target` or wraps it, at any depth.
  bool Is(const Error& target) const;

 private:
  struct Identity {};
  std::string text_;
  std::shared_ptr<const Identity> id_;
  std::shared_ptr<const Error> wrapped_;
};

inline bool Is(const Error& err, const Error& target) {
  return err.Is(target);
}
inline bool Is(const std::optional<Error>& err, const Error& target) {
  return err.has_value() && err->Is(target);
}

// A value or an error.
template <class T>
class Result {
 public:
  Result(T value) : v_(std::move(value)) {}      // NOLINT(google-explicit-constructor)
  Result(Error error) : v_(std::move(error)) {}  // NOLINT(google-explicit-constructor)

  bool ok() const { return v_.index() == 0; }
  explicit operator bool() const { return ok(); }
  T& value() { return std::get<0>(v_); }
  const T& value() const { return std::get<0>(v_); }
  T& operator*() { return value(); }
  const T& operator*() const { return value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  const Error& error() const { return std::get<1>(v_); }

 private:
  std::variant<T, Error> v_;
};

}  // namespace tolvane
