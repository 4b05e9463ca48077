// Clang's thread-safety attributes, as macros that other compilers read as
// nothing; a build with -Wthread-safety checks them (scripts/test.d).
#ifndef DIDEDUDU_UTIL_THREAD_ANNOTATIONS_H_
#define DIDEDUDU_UTIL_THREAD_ANNOTATIONS_H_

#if defined(__clang__)
// The extra parentheses complete Clang's syntax: GUARDED_BY(mutex_) becomes
// __attribute__((guarded_by(mutex_))).
#define DIDEDUDU_THREAD_ATTRIBUTE(x) __attribute__((x))
#else
#define DIDEDUDU_THREAD_ATTRIBUTE(x)
#endif

#define CAPABILITY(x) DIDEDUDU_THREAD_ATTRIBUTE(capability(x))
#define SCOPED_CAPABILITY DIDEDUDU_THREAD_ATTRIBUTE(scoped_lockable)
#define GUARDED_BY(x) DIDEDUDU_THREAD_ATTRIBUTE(guarded_by(x))
// Guards what the pointer points to; the pointer itself needs GUARDED_BY.
#define PT_GUARDED_BY(x) DIDEDUDU_THREAD_ATTRIBUTE(pt_guarded_by(x))
// The caller must already hold the locks; the function neither takes nor releases them.
#define REQUIRES(...) \
  DIDEDUDU_THREAD_ATTRIBUTE(requires_capability(__VA_ARGS__))
// The caller must not hold these locks, typically because the function takes them itself.
#define EXCLUDES(...) DIDEDUDU_THREAD_ATTRIBUTE(locks_excluded(__VA_ARGS__))
#define ACQUIRE(...) DIDEDUDU_THREAD_ATTRIBUTE(acquire_capability(__VA_ARGS__))
#define RELEASE(...) DIDEDUDU_THREAD_ATTRIBUTE(release_capability(__VA_ARGS__))
#define NO_THREAD_SAFETY_ANALYSIS \
  DIDEDUDU_THREAD_ATTRIBUTE(no_thread_safety_analysis)

#endif  // DIDEDUDU_UTIL_THREAD_ANNOTATIONS_H_
