/*
 * Routes the global operator new forms through take, which charges a shared byte budget before
 * calling malloc. An allocation_limit object only sets that budget and switches the charging on
 * and off. The deletes go straight to free and credit nothing back.
 */
#include "support/allocation_limit.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <thread>

namespace {

std::atomic<bool> limited{false};
std::atomic<std::int64_t> bytes_left{0};
std::atomic<std::thread::id> free_thread;

// Takes `size` bytes off the limit; false when fewer are left.
bool within_limit(std::size_t size) {
  const auto wanted = static_cast<std::int64_t>(size);
  std::int64_t left = bytes_left.load();
  // A failed exchange reloads left, so the budget is tested again against its current value.
  do {
    // A refusal takes nothing: with 100 left, 150 fails, yet 60 then succeeds and leaves 40.
    if (left < wanted) return false;
  } while (!bytes_left.compare_exchange_weak(left, left - wanted));
  return true;
}

void* take(std::size_t size) {
  if (limited.load(std::memory_order_acquire) && std::this_thread::get_id() != free_thread &&
      !within_limit(size)) {
    return nullptr;
  }
  // malloc(0) may return null, which take_or_throw would report as exhaustion.
  return std::malloc(size == 0 ? 1 : size);
}

void* take_or_throw(std::size_t size) {
  void* memory = take(size);
  if (memory == nullptr) throw std::bad_alloc();
  return memory;
}

}  // namespace

namespace testing_support {

allocation_limit::allocation_limit(std::size_t bytes, bool this_thread_too) {
  // A default id matches no running thread, so none is exempt.
  free_thread = this_thread_too ? std::thread::id() : std::this_thread::get_id();
  bytes_left = static_cast<std::int64_t>(bytes);
  // Stored last, with release: a thread that reads true in take also sees the exemption and budget
  // set above.
  limited.store(true, std::memory_order_release);
}

allocation_limit::~allocation_limit() { limited.store(false, std::memory_order_release); }

}  // namespace testing_support

// Every form a program may call, so that each block is freed as it was taken.
void* operator new(std::size_t size) { return take_or_throw(size); }
void* operator new[](std::size_t size) { return take_or_throw(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return take(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return take(size); }
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete(void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete[](void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
