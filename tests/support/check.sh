# shellcheck shell=bash
# Sourced by the Wine test scripts that compare registry contents:
#
#   check DESCRIPTION ACTUAL EXPECTED   counts a pass, or prints the
#                                       difference and counts a failure
#   $passed $failed                     the counts so far

passed=0 failed=0

check() {
  if [ "$2" == "$3" ]; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "FAIL: $1"
    diff <(echo "$3") <(echo "$2") | sed 's/^/    /'
  fi
}
