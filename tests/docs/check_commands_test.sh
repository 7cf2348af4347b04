#!/usr/bin/env bash
# The command check on a small made-up project: each command of the table is
# reported when it names something the project lacks and passes when it
# names what the project has.
#
#   bash tests/docs/check_commands_test.sh CHECK_COMMANDS_SCRIPT
set -uo pipefail

check=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
tmp=$work/project
mkdir -p "$tmp/scripts" "$tmp/tool" "$tmp/cmake" "$tmp/docs"
printf '    native) options=(-DX=1) ;;\n    win64) options=(-DY=1) ;;\n' >"$tmp/scripts/common.sh"
printf 'case $1 in --fast) ;; esac\n' >"$tmp/scripts/run.sh"
printf 'option(DEMO_FAST "fast" OFF)\nadd_subdirectory(tool)\n' >"$tmp/CMakeLists.txt"
printf 'add_executable(tool main.cpp)\n' >"$tmp/tool/CMakeLists.txt"
printf 'if (a == "thumb" || a == "--size" || a == "-o") return std::getenv("DEMO_LEVEL");\n' >"$tmp/tool/main.cpp"
printf 'if (Switch(arg, L"/quiet")) return Start();\n' >>"$tmp/tool/main.cpp"
: >"$tmp/cmake/chain.cmake"

# verdict|language|command
cases='
good|sh|bash scripts/run.sh --fast   # a comment
good|sh|bash scripts/run.sh native
bad|sh|bash scripts/gone.sh
bad|sh|bash scripts/run.sh --slow
good|sh|cmake --build build/native --target tool
bad|sh|cmake --build build/native --target toll
bad|sh|cmake --build build/nightly
good|sh|cmake -S . -B build/win64 -DDEMO_FAST=ON -DCMAKE_TOOLCHAIN_FILE=cmake/chain.cmake
bad|sh|cmake -S . -B build/native -DDEMO_SLOW=ON
bad|sh|cmake -S . -B build/native -DCMAKE_TOOLCHAIN_FILE=cmake/gone.cmake
good|sh|build/native/tool/tool thumb FILE --size N -o OUT.png
bad|sh|build/native/tool/tool thumbs FILE
bad|sh|build/native/tool/tool thumb --width N
bad|sh|build/native/tool/gone
good|sh|DEMO_LEVEL=2 tool thumb [--size N]
bad|sh|DEMO_NOTHING=2 tool thumb
bad|sh|frobnicate --all
good|sh|cmake --build build/native && (cd build/native && ctest --output-on-failure)
bad|sh|cmake --build build/native && build/native/tool/toll
good|bat|tool.exe "C:\Program Files\Some Folder"
bad|bat|tool2.exe "C:\Program Files\Some Folder"
good|bat|tool.exe /quiet
bad|bat|tool.exe /loud
good|bat|rundll32.exe tool.dll,Start FOLDER
bad|bat|rundll32.exe toll.dll,Start FOLDER
bad|bat|rundll32.exe tool.dll,Stop FOLDER
good|bat|regsvr32 /u tool.cpl
'

failed=0
fail() { echo "FAIL: $*"; failed=1; }

# All cases in one document, one fence each; then the good ones alone.
write_doc() {  # FILE VERDICTS...
  local file=$1 verdict language command n=0
  shift
  : >"$file"
  while IFS='|' read -r verdict language command; do
    [ -n "$verdict" ] || continue
    [[ " $* " == *" $verdict "* ]] || continue
    printf '```%s\n' "$language" >>"$file"
    n=$(wc -l <"$file")
    printf '%s\n```\n\n' "$command" >>"$file"
    echo "$((n + 1)) $verdict $command"
  done <<<"$cases"
}

write_doc "$tmp/README.md" good bad >"$work/lines"
printf '```\nbash scripts/run.sh\n```\n\nText, then:\n\n    bash scripts/run.sh --fast\n' >"$tmp/docs/more.md"
printf '[here](more.md#top), [gone](gone.md), <img src="images/gone.png">, [web](https://example.org/x)\n' >>"$tmp/docs/more.md"
output=$(bash "$check" "$tmp")
rc=$?
[ "$rc" -eq 1 ] || fail "exit $rc with faults planted (expected 1)"
while read -r line verdict command; do
  if grep -q "^README.md:$line: " <<<"$output"; then
    [ "$verdict" = bad ] || fail "reported a good command: $command"
  else
    [ "$verdict" = good ] || fail "missed a bad command: $command"
  fi
done <"$work/lines"
grep -q '^docs/more.md:1: a fence without a language' <<<"$output" || fail "missed a fence without a language"
grep -q '^docs/more.md:7: a command outside a fenced block' <<<"$output" || fail "missed a command outside a fence"
[ "$(grep -c '^docs/more.md:8: no file for the link' <<<"$output")" -eq 2 ] || fail "did not report exactly the two broken links"

rm "$tmp/docs/more.md"
write_doc "$tmp/README.md" good >/dev/null
output=$(bash "$check" "$tmp")
rc=$?
[ "$rc" -eq 0 ] || fail "exit $rc on good commands alone: $output"

if [ "$failed" -ne 0 ]; then
  echo "--- the check said:"
  echo "$output"
  exit 1
fi
echo "check_commands_test: every planted fault reported, every good command passed"
