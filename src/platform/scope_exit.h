#pragma once
// Runs an action when the scope ends, however it ends: by return, by exception or at its
// closing brace. For clean-up steps that must not be skipped (a button enabled again).
#include <utility>

namespace platform {

template <class Action>
class [[nodiscard]] ScopeExit {
 public:
  explicit ScopeExit(Action action) : action_(std::move(action)) {}
  ~ScopeExit() { action_(); }
  ScopeExit(const ScopeExit&) = delete;
  ScopeExit& operator=(const ScopeExit&) = delete;

 private:
  Action action_;
};

}  // namespace platform
