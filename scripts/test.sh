#!/bin/sh
# Builds Kelvarro with AddressSanitizer and UndefinedBehaviorSanitizer and
# runs every test, the fuzz targets included (each for a bounded time).
# The long end-to-end runs (whole races, network races) play the games of a
# Release build beside it, in $BUILD/play; a race of each game and a network
# race play the sanitized ones. The benchmarks are built there too, as they
# are measured. Arguments go to ctest (-R NAME, say).
# KELV_JOBS=n limits the compilers and the tests run at once (the default:
# one for each processor).
set -e
cd "$(dirname "$0")/.."
./scripts/deps.sh
BUILD=${KELV_TEST_BUILD:-build-test}
JOBS=${KELV_JOBS:-$(nproc)}
export CMAKE_BUILD_PARALLEL_LEVEL="$JOBS"
cmake -S . -B "$BUILD/play" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DKELV_TESTS=OFF -DKELV_BENCH=ON > /dev/null
PLAY=$(cd "$BUILD/play" && pwd -P)
# Line tables are all that the sanitizers' reports need: full debugging
# information would add a good part to the build's time.
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -gline-tables-only -DNDEBUG" \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -gline-tables-only -DNDEBUG" \
  -DKELV_SANITIZE=ON -DKELV_FUZZ=ON -DKELV_BENCH=OFF -DKELV_PLAY_DIR="$PLAY"
cmake --build "$BUILD/play"
cmake --build "$BUILD"
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
export LSAN_OPTIONS="suppressions=$(pwd)/tests/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
cd "$BUILD"
# The end-to-end runs limit themselves (by their scripts' frames and the
# race clock); the default limit only ends a test that hangs.
ctest --output-on-failure -j"$JOBS" --timeout 3600 "$@"
