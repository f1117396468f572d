// One registry per kind of content record, keyed by name, in first-registration order.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/model/widget.h"
#include "platform/sys/system.h"

namespace tolvane {

namespace detail {
template <class T>
concept HasTypeLabel = requires {
  T::TypeLabel();
};

template <class T>
std::string typeName() {
  if constexpr (HasTypeLabel<T>) {
    return T::TypeLabel();
  } else {
    return "entity";
  }
}

// Plain records are stored as copies; widgets as shared references so their state persists.
template <class T>
struct stored {
  using type = T;
  static const std::string name(const T& v) { return v.GetName(); }
};
template <>
struct stored<Widget> {
  using type = WidgetPtr;
  static const std::string name(const WidgetPtr& v) { return v ? v->GetName() : std::string(); }
};
}  // namespace detail

// Content errors (an empty or duplicate name, a fatal lookup of an unknown one) are programming
// errors of the game: they go through Fatal, which writes one dated line with the message and
// exits with status 1. Nothing catches them; tests check them with death tests.
template <class T>
class Manager {
 public:
  using value_type = typename detail::stored<T>::type;

  void Register(value_type v) {
    std::string name = detail::stored<T>::name(v);
    if (name.empty()) Fatal("tolvane: Register: empty Name on " + detail::typeName<T>());
    if (items.count(name)) {
      Fatal("tolvane: Register: duplicate " + detail::typeName<T>() + " name: " + name);
    }
    items.emplace(name, std::move(v));
    order.push_back(std::move(name));
    ++generation;
  }

  void Set(value_type v) {
    std::string name = detail::stored<T>::name(v);
    auto it = items.find(name);
    if (it != items.end()) {
      it->second = std::move(v);
      ++revisions[name];
      ++generation;
      return;
    }
    Register(std::move(v));
  }

  // How often Set has replaced the record: what was built from it is stale once this moves on.
  uint64_t Revision(const std::string& name) const {
    auto it = revisions.find(name);
    return it == revisions.end() ? 0 : it->second;
  }

  // Moves on with every Register and Set: a view of the whole registry is stale once it does.
  uint64_t Generation() const { return generation; }

  // The record and true, or a default record and false.
  std::pair<value_type, bool> Get(const std::string& name) const {
    auto it = items.find(name);
    if (it == items.end()) return {value_type{}, false};
    return {it->second, true};
  }

  // Borrowed access without a copy; nullptr when missing.
  const value_type* Find(const std::string& name) const {
    auto it = items.find(name);
    return it == items.end() ? nullptr : &it->second;
  }

  value_type MustGet(const std::string& name) const { return MustRef(name); }

  // Like MustGet without the copy.
  const value_type& MustRef(const std::string& name) const {
    auto it = items.find(name);
    if (it == items.end()) Fatal("tolvane: MustGet: unknown name: " + name);
    return it->second;
  }

  bool Has(const std::string& name) const { return items.count(name) != 0; }
  int Len() const { return static_cast<int>(items.size()); }
  std::vector<std::string> Names() const { return order; }

  std::vector<value_type> All() const {
    std::vector<value_type> out;
    out.reserve(order.size());
    for (const auto& n : order) out.push_back(items.at(n));
    return out;
  }

  void Each(const std::function<void(const value_type&)>& fn) const {
    for (const auto& n : order) fn(items.at(n));
  }

  std::unordered_map<std::string, value_type> items;
  std::vector<std::string> order;
  std::unordered_map<std::string, uint64_t> revisions;

  // One view derived from the whole registry, kept by whoever builds it (for widgets, their
  // drawing order) with the generation it was built at.
  mutable std::shared_ptr<const void> view;
  mutable uint64_t viewGeneration = 0;

 private:
  uint64_t generation = 1;
};

template <class T>
std::shared_ptr<Manager<T>> NewManager() {
  return std::make_shared<Manager<T>>();
}

}  // namespace tolvane
