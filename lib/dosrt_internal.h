// DOSRT's internals: the pieces that only its own routines call, declared for its tests.
#pragma once

// sqsort's comparison: negative, 0 or positive as *m is below, equal to or above *n, both
// 16-bit ints.
int fcmp(const void* m, const void* n);
