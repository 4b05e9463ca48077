// Limits on what SQLite may allocate while it compiles and runs player SQL,
// enforced in its memory allocator.
//
// A deadline: SQLite checks its progress handler only while a statement
// steps; compiling one never does, and compiling can take exponential time:
// every reference to a common table expression copies it, and flattening
// nested subqueries copies their expressions, so a few hundred bytes of
// player SQL can keep sqlite3_prepare busy for minutes. All that copying
// allocates, so refusing memory once the deadline has passed ends it: the
// statement fails with SQLITE_NOMEM, which SQLite recovers from cleanly.
// The allocator reads no clock: it reads a flag that a DeadlineWatch raises
// when the deadline passes.
//
// A budget: the same copying, a sort or a temporary table can take tens of
// megabytes before any deadline; the budget caps what SQLite's heap may grow
// by while the player's statement runs.
#ifndef DIDEDUDU_DB_ALLOCATION_GUARD_H_
#define DIDEDUDU_DB_ALLOCATION_GUARD_H_

#include <atomic>
#include <cstddef>

namespace didedudu {

// Wraps SQLite's allocator so that an AllocationGuard can refuse memory.
// Called by EquipmentDatabase before each open; must run before SQLite
// initialises (before the first sqlite3_open); runs once, later calls
// return the first result. False when SQLite had already initialised: then
// no guard is enforced. Not thread safe: the first call comes from the
// thread that opens the first database, before any other thread uses
// SQLite.
bool installAllocationGuard();

// The bytes SQLite holds on its heap now (0 when the guard is not
// installed). Read on the thread that uses SQLite.
std::size_t sqliteHeapBytes();

// While it lives, SQLite's allocations fail once `*late` is set (`late` is
// borrowed, may be null, and must outlive the guard), or when they would
// take its heap more than `budget` bytes above what it held when the guard
// was made. Scopes nest: an inner guard never loosens the outer one. Used
// from the one thread that uses SQLite; another may set `*late`.
class AllocationGuard {
 public:
  AllocationGuard(const std::atomic<bool>* late, std::size_t budget);
  ~AllocationGuard();
  AllocationGuard(const AllocationGuard&) = delete;
  AllocationGuard& operator=(const AllocationGuard&) = delete;

  // Whether an allocation was refused for the deadline while this guard was
  // armed (one over the budget shows as SQLite's "out of memory").
  bool refusedLate() const;

  // Whether the flag of this guard, or of one it nests in, is set: the
  // allocator refuses memory then.
  bool late() const;

 private:
  const std::atomic<bool>* late_;
  const AllocationGuard* outer_;  // the guard armed before this one
  std::size_t saved_cap_;
  bool saved_late_;
};

}  // namespace didedudu

#endif  // DIDEDUDU_DB_ALLOCATION_GUARD_H_
