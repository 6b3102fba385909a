#pragma once

namespace frettle_bench {

// Run as `frettle_bench --cold-read-worries FILE`: reads the stored worry list in FILE into a
// new list once, in this fresh process, and prints how long that took. Returns the exit code.
int coldReadWorries(const char* path);

}  // namespace frettle_bench
