#pragma once

// The web toolchain's library only has the pre-standard coroutine header; this
// is the one place that knows.
#if __has_include(<coroutine>)
#include <coroutine>
namespace Platform::coro {
using std::coroutine_handle;
using std::suspend_always;
using std::suspend_never;
}  // namespace Platform::coro
#else
#include <experimental/coroutine>
namespace Platform::coro {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace Platform::coro
#endif
