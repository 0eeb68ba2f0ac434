// A limit on the memory operator new gives, to see what a program does when
// memory runs out. The program that links allocation_limit.cpp has its
// global operator new and delete replaced (by malloc and free, where no
// limit holds), so only test programs that need it link it.
#ifndef TESTS_SUPPORT_ALLOCATION_LIMIT_H_
#define TESTS_SUPPORT_ALLOCATION_LIMIT_H_

#include <cstddef>

namespace testing_support {

// While it lives, operator new gives the threads other than the one that
// made it `bytes` in all (counted as asked, never given back), then throws
// std::bad_alloc. The thread that made it allocates freely, so that a test
// can look on while the threads it drives run out, unless `this_thread_too`.
// One at a time.
class allocation_limit {
 public:
  explicit allocation_limit(std::size_t bytes, bool this_thread_too = false);
  ~allocation_limit();
  allocation_limit(const allocation_limit&) = delete;
  allocation_limit& operator=(const allocation_limit&) = delete;
};

}  // namespace testing_support

#endif  // TESTS_SUPPORT_ALLOCATION_LIMIT_H_
