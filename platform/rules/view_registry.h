// The views of one kind that a host made, by id: pictures, text fields.
#pragma once

#include <map>
#include <string>
#include <utility>

#include "platform/error.h"
#include "platform/widget_host.h"

namespace velumo {

/// Hands out view ids: one counter per host, so that no two views of any
/// kind share an id. The first id is 1.
class ViewIds {
 public:
  /// A new id.
  ViewId next() { return ViewId{next_++}; }

 private:
  int next_ = 1;
};

template <typename T>
class ViewRegistry {
 public:
  /// `kind` names a view of this kind in errors ("picture view").
  explicit ViewRegistry(std::string kind) : kind_(std::move(kind)) {}

  /// Keeps `view` under `id`; returns it.
  T& add(ViewId id, T view) { return views_.insert_or_assign(id, std::move(view)).first->second; }

  /// The view named `id`. Throws velumo::Error(`action`, "there is no such
  /// <kind>") when there is none.
  T& at(ViewId id, const std::string& action) {
    auto found = views_.find(id);
    if (found == views_.end()) throw Error(action, "there is no such " + kind_);
    return found->second;
  }

  /// Every view, in the order of their ids (which is the order they were made).
  auto begin() { return views_.begin(); }
  auto end() { return views_.end(); }
  auto begin() const { return views_.begin(); }
  auto end() const { return views_.end(); }

 private:
  std::string kind_;
  std::map<ViewId, T> views_;
};

}  // namespace velumo
