// FunctionRef: a non-owning reference to a callable, for the callbacks of
// the tree walks and rewrites.
//
// A walk calls its callback once per node, for a million formulas in a
// structural edit, so the callback costs one indirect call and nothing is
// allocated. The callable may keep state (collectors append to lists, rules
// count what they replaced); it is called as a non-const lvalue. The
// callable must outlive the FunctionRef: pass a lambda straight to the walk.
#pragma once

#include <memory>
#include <type_traits>
#include <utility>

namespace tavix {

template <class Signature>
class FunctionRef;

template <class R, class... Args>
class FunctionRef<R(Args...)> {
public:
  template <class F>
    requires(!std::is_same_v<std::remove_cvref_t<F>, FunctionRef> && std::is_invocable_r_v<R, F&, Args...>)
  FunctionRef(F&& f) noexcept  // NOLINT: implicit on purpose, like std::function
      : obj_(const_cast<void*>(static_cast<const void*>(std::addressof(f)))),
        call_([](void* obj, Args... args) -> R {
          return (*static_cast<std::remove_reference_t<F>*>(obj))(std::forward<Args>(args)...);
        }) {}

  R operator()(Args... args) const { return call_(obj_, std::forward<Args>(args)...); }

private:
  void* obj_;
  R (*call_)(void*, Args...);
};

}  // namespace tavix
