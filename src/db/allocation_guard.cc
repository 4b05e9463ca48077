#include "db/allocation_guard.h"

#include <sqlite3.h>

#include <algorithm>
#include <limits>

namespace didedudu {
namespace {

constexpr std::size_t kNoCap = std::numeric_limits<std::size_t>::max();

// SQLite is built without mutexes and used by one thread at a time (the
// start-up, then only the query worker, whose start orders the handover),
// so plain globals do; a guard's late flag, which the deadline's watcher
// thread raises, is an atomic of its own.
sqlite3_mem_methods system_methods;  // SQLite's own allocator
bool install_tried = false;
bool installed = false;
std::size_t heap_bytes = 0;  // what SQLite holds, by xSize
std::size_t armed_cap = kNoCap;
const AllocationGuard* armed_guard = nullptr;  // the innermost
bool refused_late = false;

// Whether `more` bytes may be taken now: a comparison and a flag load per
// armed guard (they rarely nest), no clock read.
bool mayTake(std::size_t more) {
  if (armed_cap != kNoCap && heap_bytes + more > armed_cap) return false;
  if (armed_guard != nullptr && armed_guard->late()) {
    refused_late = true;
    return false;
  }
  return true;
}

std::size_t sizeOf(void* block) {
  return block == nullptr
             ? 0
             : static_cast<std::size_t>(system_methods.xSize(block));
}

void* guardedMalloc(int bytes) {
  if (!mayTake(static_cast<std::size_t>(bytes))) return nullptr;
  void* block = system_methods.xMalloc(bytes);
  heap_bytes += sizeOf(block);
  return block;
}

void guardedFree(void* block) {
  heap_bytes -= sizeOf(block);
  system_methods.xFree(block);
}

void* guardedRealloc(void* block, int bytes) {
  const std::size_t old_size = sizeOf(block);
  const std::size_t wanted = static_cast<std::size_t>(bytes);
  // Shrinking always succeeds; growing is taken from the budget.
  if (wanted > old_size && !mayTake(wanted - old_size)) return nullptr;
  void* moved = system_methods.xRealloc(block, bytes);
  if (moved != nullptr) heap_bytes = heap_bytes - old_size + sizeOf(moved);
  return moved;
}

bool wrapAllocator() {
  // Both calls fail once SQLite has initialised.
  if (sqlite3_config(SQLITE_CONFIG_GETMALLOC, &system_methods) != SQLITE_OK)
    return false;
  sqlite3_mem_methods wrapped = system_methods;
  wrapped.xMalloc = guardedMalloc;
  wrapped.xFree = guardedFree;
  wrapped.xRealloc = guardedRealloc;
  return sqlite3_config(SQLITE_CONFIG_MALLOC, &wrapped) == SQLITE_OK;
}

}  // namespace

bool installAllocationGuard() {
  if (!install_tried) {
    install_tried = true;
    installed = wrapAllocator();
  }
  return installed;
}

std::size_t sqliteHeapBytes() { return heap_bytes; }

AllocationGuard::AllocationGuard(const std::atomic<bool>* late,
                                 std::size_t budget)
    : late_(late),
      outer_(armed_guard),
      saved_cap_(armed_cap),
      saved_late_(refused_late) {
  armed_guard = this;
  if (installed) {
    const std::size_t cap =
        budget > kNoCap - heap_bytes ? kNoCap : heap_bytes + budget;
    armed_cap = std::min(armed_cap, cap);
  }
  refused_late = false;
}

AllocationGuard::~AllocationGuard() {
  armed_guard = outer_;
  armed_cap = saved_cap_;
  refused_late = saved_late_ || refused_late;
}

bool AllocationGuard::refusedLate() const { return refused_late; }

bool AllocationGuard::late() const {
  for (const AllocationGuard* guard = this; guard != nullptr;
       guard = guard->outer_) {
    if (guard->late_ != nullptr &&
        guard->late_->load(std::memory_order_relaxed))
      return true;
  }
  return false;
}

}  // namespace didedudu
