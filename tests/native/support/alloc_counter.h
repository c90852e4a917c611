// Allocation counting for the native tests (see alloc_counter.cpp).
#pragma once

#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
#define GATE_ALLOC_COUNTING 0
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer) || __has_feature(address_sanitizer)
#define GATE_ALLOC_COUNTING 0
#endif
#endif
#ifndef GATE_ALLOC_COUNTING
#define GATE_ALLOC_COUNTING 1
#endif

// Counts every allocation from start to stop, on any thread.
void allocCountStart();
long allocCountStop();
