// <coroutine> for both tool chains. The browser edition's libc++ (14) has the
// C++20 coroutine library only as <experimental/coroutine>; its names are
// brought into std here, so the engine writes std::coroutine_handle on both.
// coroutine_traits stays where the compiler looks for it (std::experimental):
// clang refuses a program that mixes the two namespaces for that one name.
#pragma once

#if __has_include(<coroutine>)
#include <coroutine>
#else
#include <experimental/coroutine>
namespace std {
using std::experimental::coroutine_handle;
using std::experimental::noop_coroutine;
using std::experimental::noop_coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace std
#endif
