#!/usr/bin/env bash
# The project's test command: installs what is missing, then configures, builds
# and tests each tree, and ends with one summary line per tree.
#
#   bash scripts/test.sh              all trees
#   bash scripts/test.sh native win64 only these trees
#
# Trees: native (g++), asan (clang, ASan+UBSan), win32 (mingw-w64 for i686:
# the 32-bit DLL and its COM tests under Wine's WoW64 side), win64
# (mingw-w64, tests under Wine), fuzz (clang, libFuzzer: replays and short
# runs of every fuzz target). win32 comes before win64, whose setup folder
# and tests take the 32-bit DLL from it.
# PIXMOOR_JOBS overrides the build parallelism (default min(nproc, 8));
# PIXMOOR_TEST_JOBS how many Wine tests run at once (default the same).
set -uo pipefail

# shellcheck source=scripts/common.sh
. "$(dirname "${BASH_SOURCE[0]}")/common.sh"
root=$pixmoor_root
cd "$root" || exit 1

declare -a summary=()
failed=0

log() { echo "== test.sh: $*"; }

record() {  # record TREE STATUS DETAIL
  summary+=("$(printf 'test.sh: %-7s %s  %s' "$1" "$2" "$3")")
  case $2 in PASS|SKIP) ;; *) failed=1 ;; esac
}

# Counts from ctest's closing line ("100% tests passed, 0 tests failed out of 3").
ctest_counts() {
  grep -Eo '[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$1" | tail -1
}

# build_tree TREE DIR [CTEST_ARGS]   (default: -j $jobs)
# Configures, builds and runs ctest in DIR; records the outcome for TREE.
build_tree() {
  local tree=$1 dir=$2 ctest_args=${3:--j $jobs}
  local out="$dir/test-output.log"
  mkdir -p "$dir"
  log "$tree: configure ($dir)"
  if ! configure_tree "$tree" "$dir"; then
    record "$tree" FAIL "configure failed"; return 1
  fi
  log "$tree: build (-j$jobs)"
  if ! cmake --build "$dir" -j "$jobs"; then
    record "$tree" FAIL "build failed"; return 1
  fi
  log "$tree: ctest"
  # shellcheck disable=SC2086
  (cd "$dir" && ctest --output-on-failure $ctest_args) 2>&1 | tee "$out"
  local rc=${PIPESTATUS[0]}
  local counts
  counts=$(ctest_counts "$out")
  if grep -q 'No tests were found' "$out"; then
    record "$tree" FAIL "no tests found"; return 1
  fi
  if [ "$rc" -ne 0 ]; then
    record "$tree" FAIL "${counts:-ctest exited $rc}"; return 1
  fi
  record "$tree" PASS "${counts:-ctest passed}"
}

run_native() {
  build_tree native build/native
}

run_asan() {
  # Any finding aborts the test program, so ctest sees it fail.
  export ASAN_OPTIONS=${ASAN_OPTIONS:-halt_on_error=1:abort_on_error=1:detect_leaks=$leaks:strict_string_checks=1:detect_stack_use_after_return=1:check_initialization_order=1}
  export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:abort_on_error=1:print_stacktrace=1}
  build_tree asan build/asan
}

# LeakSanitizer needs to stop the process's threads (ptrace); some sandboxes
# forbid that, and then every program would fail at exit.
probe_leak_detection() {
  local tmp
  tmp=$(mktemp -d)
  printf 'int main(){return 0;}\n' >"$tmp/p.c"
  leaks=0
  if clang -fsanitize=address "$tmp/p.c" -o "$tmp/p" 2>/dev/null &&
     ASAN_OPTIONS=detect_leaks=1 "$tmp/p" >/dev/null 2>&1; then
    leaks=1
  else
    log "asan: LeakSanitizer does not work here; leak detection is off"
  fi
  rm -rf "$tmp"
}

# run_wine_tree TREE DIR: a Windows tree whose tests run under Wine. Each
# test copies the tree's template prefix (its first test makes it) and runs
# with a wineserver and, where it shows windows, an X display of its own, so
# ctest runs them side by side.
run_wine_tree() {
  local tree=$1 dir=$2
  build_tree "$tree" "$dir" "-j $test_jobs"
  local rc=$?
  # Show how the test programs were run (the emulator names Wine and its loader).
  if [ -f "$dir/Testing/Temporary/LastTest.log" ]; then
    grep -h '^wine-run:' "$dir/Testing/Temporary/LastTest.log" | sed 's/, prefix .*//' | sort | uniq
  fi
  return $rc
}

run_win64() { run_wine_tree win64 build/win64; }
run_win32() { run_wine_tree win32 build/win32; }

# clang with libFuzzer; ctest runs just the tests labelled "fuzz".
run_fuzz() {
  build_tree fuzz build/fuzz "-j $jobs -L fuzz"
}

trees=("$@")
[ ${#trees[@]} -eq 0 ] && trees=(native asan win32 win64 fuzz)

log "setup"
if ! bash scripts/setup.sh; then
  echo "test.sh: setup FAIL"
  exit 1
fi

leaks=0
for t in "${trees[@]}"; do
  case $t in
    native) run_native ;;
    asan) probe_leak_detection; run_asan ;;
    win64) run_win64 ;;
    win32) run_win32 ;;
    fuzz) run_fuzz ;;
    *) echo "test.sh: unknown tree '$t' (native, asan, win32, win64, fuzz)" >&2; exit 2 ;;
  esac
done

echo
echo "== test.sh summary"
for line in "${summary[@]}"; do echo "$line"; done
if [ "$failed" -ne 0 ]; then
  echo "test.sh: FAILED"
  exit 1
fi
echo "test.sh: all trees passed"
