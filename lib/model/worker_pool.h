// SPDX-License-Identifier: Apache-2.0
// A small pool of worker threads shared by every caller in the process. A
// caller hands it a loop of independent items; the caller's own thread and
// idle workers take items one at a time until none is left, and the call
// returns when every item is done. Any number of threads may call at once
// (each loop keeps its own items). Workers start when a loop wants them;
// idle ones sleep on a condition variable, use no processor time, and end
// after two seconds without work, so that a program at rest keeps none.
// Loops nest: an item may hand the pool a loop of its own, and the threads
// that the outermost call asked for are shared by it and every loop under it
// (a thread that finds no item of its own loop left helps a nested one).
#pragma once

// One item of a loop: item i of the caller's context.
using pool_item_fn = void (*)(void* context, int i);

// The threads a loop uses by default: as many processors as the process may
// run on (its CPU affinity), at most 8 (the calling thread included).
int default_pool_threads();

// Runs item(context, i) for i = 0..count-1 on at most `threads` threads, the
// calling one included (0: default_pool_threads(); 1: the calling thread
// alone, in order). Called from an item of another loop, the threads it uses
// count against that outermost call's. The items must not depend on each
// other; their order is not fixed when threads > 1.
void run_on_pool(int count, int threads, pool_item_fn item, void* context);
