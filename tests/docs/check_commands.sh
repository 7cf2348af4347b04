#!/usr/bin/env bash
# Every command that README.md and docs/*.md show in a fenced block must work
# on a fresh clone: each script it runs exists and knows the options it is
# given, each CMake target, option and build tree it names exists, each
# program it runs from a build tree is one of the project's targets and knows
# its subcommands and options, each project path it names exists.
#
#   bash tests/docs/check_commands.sh [PROJECT_FOLDER]
#
# Links and pictures of those pages that point into the project must lead to
# a file too. Commands live in ```sh blocks (Windows commands in ```bat blocks); every
# fence names its language, so that no command escapes the check. Prints one
# line per fault, FILE:LINE: what is wrong: the command, and exits 1 if any.
set -uo pipefail

root=${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)}
cd "$root" || exit 2

# ---- what the project has ---------------------------------------------------

mapfile -t cmake_files < <(find . -path ./build -prune -o -path ./.git -prune -o \
  \( -name CMakeLists.txt -o -name '*.cmake' \) -print)
targets=" $(grep -hoE '(add_executable|add_library|add_custom_target|pixmoor_add_[a-z_]+)\( *[A-Za-z0-9_.-]+' "${cmake_files[@]}" |
  sed -E 's/.*\( *//' | sort -u | tr '\n' ' ') "
targets+="$(grep -hoE 'OUTPUT_NAME +[A-Za-z0-9_.-]+' "${cmake_files[@]}" | awk '{ print $2 }' | sort -u | tr '\n' ' ') "
options=" $(grep -hoE '(option\( *[A-Z0-9_]+|set\( *[A-Z0-9_]+ [^)]*CACHE)' "${cmake_files[@]}" |
  sed -E 's/^(option|set)\( *//; s/ .*//' | sort -u | tr '\n' ' ') "
# The trees are configure_tree's cases.
trees=" $(sed -nE 's/^ *([a-z0-9]+)\) options=.*/\1/p' scripts/common.sh 2>/dev/null | tr '\n' ' ') _deps "

faults=0
checked=0
where=""
command_text=""
fault() {
  echo "$where: $1: $command_text"
  faults=$((faults + 1))
}

is_target() { [[ $targets == *" $1 "* ]]; }

# A word the project's own files use outside the documentation.
used_in_project() {
  grep -rqw --exclude-dir=build --exclude-dir=.git --exclude='*.md' -- "$1" .
}

# build/TREE[/...]: a tree the scripts make; a program in it is a target.
check_build_path() {
  local path=${1%/} tree rest name
  tree=$(cut -d/ -f2 <<<"$path")
  if [[ $trees != *" $tree "* ]]; then fault "no build tree '$tree'"; return; fi
  rest=${path#build/"$tree"}
  [ -n "$rest" ] || return 0
  name=$(basename "$path")
  case $name in
    *.exe | *.dll | *.cpl) name=${name%.*} ;;
    *.*) return 0 ;;  # a file the build writes, not a program
  esac
  is_target "$name" || fault "no target makes '$(basename "$path")'"
}

# Any word that looks like a path into the project must lead somewhere.
check_path() {
  local word=$1 first
  [[ $word == */* ]] || return 0
  [[ $word == [A-Za-z]:* || $word == *\\* || $word == */ ]] && return 0
  first=${word%%/*}
  if [ "$first" = build ]; then check_build_path "$word"; return; fi
  [ -d "$first" ] && [ "$first" != . ] && [ "$first" != .. ] || return 0
  [ -e "$word" ] || fault "no file '$word'"
}

# An option or subcommand of a program: its sources must name it.
check_word_in() {  # WORD PLACE_TO_SEARCH QUOTED(1|0)
  local word=$1 place=$2 quoted=$3
  if [ "$quoted" = 1 ]; then
    grep -rqF -- "\"$word\"" "$place" && return 0
  else
    grep -rqE -- "(^|[^A-Za-z0-9_-])$word([^A-Za-z0-9_-]|$)" "$place" && return 0
  fi
  fault "'$word' is not one of $(basename "$place")'s"
}

# The folder whose CMakeLists.txt defines a target: its sources.
target_folder() {
  local file
  file=$(grep -lE "(add_executable|add_library|pixmoor_add_[a-z_]+)\( *$1[ )]" "${cmake_files[@]}" | head -1)
  [ -n "$file" ] && dirname "$file"
}

# NAME.dll[,ENTRY] (also .exe, .cpl) handed to a system program: one of our
# targets, and the entry one its sources name.
check_module() {
  local word=$1 name entry folder
  [[ $word =~ ^([A-Za-z0-9_.-]+)\.(exe|dll|cpl)(,([A-Za-z0-9_]+))?$ ]] || return 0
  name=${BASH_REMATCH[1]} entry=${BASH_REMATCH[4]}
  if ! is_target "$name"; then fault "no target makes '${word%%,*}'"; return; fi
  folder=$(target_folder "$name")
  [ -n "$entry" ] && [ -n "$folder" ] && { grep -rqw -- "$entry" "$folder" || fault "'$name' has no entry '$entry'"; }
}

# Arguments of a program: options, Windows switches and lower-case
# subcommands are checked against where the program lives; capitals are
# placeholders.
check_arguments() {  # PLACE QUOTED ARGS...
  local place=$1 quoted=$2 word
  shift 2
  for word in "$@"; do
    word=${word#[}; word=${word%]}
    check_path "$word"
    case $word in
      /[A-Za-z]*) grep -rqiw -- "${word#/}" "$place" || fault "'$word' is not one of $(basename "$place")'s switches" ;;
      -*=* | */* | *.*) ;;
      -[A-Za-z] | --[a-z]*) check_word_in "$word" "$place" "$quoted" ;;
      [a-z]*)
        if [ "$quoted" = 0 ]; then
          is_target "$word" || [[ $trees == *" $word "* ]] || check_word_in "$word" "$place" 0
        else
          check_word_in "$word" "$place" 1
        fi ;;
    esac
  done
}

check_cmake() {
  local word value
  while [ $# -gt 0 ]; do
    word=$1; shift
    case $word in
      --target) for value in "$@"; do [[ $value == -* ]] && break; is_target "$value" || fault "no target '$value'"; shift; done ;;
      -D*)
        word=${word#-D}; value=${word#*=}; word=${word%%=*}; word=${word%%:*}
        if [[ $word == CMAKE_* ]]; then check_path "$value"
        elif [[ $options != *" $word "* ]]; then fault "no CMake option '$word'"
        fi ;;
      -S | -B | --build) [ $# -gt 0 ] && { check_path "$1"; [ "$1" = . ] || [ -e "$1" ] || [[ $1 == build/* ]] || fault "no folder '$1'"; shift; } ;;
      *) check_path "$word" ;;
    esac
  done
}

# One simple command: VAR=VALUE... PROGRAM ARGS...
check_simple() {
  local -a words
  read -ra words <<<"$1"
  while [ ${#words[@]} -gt 0 ] && [[ ${words[0]} == [A-Z]*=* ]]; do
    local var=${words[0]%%=*}
    used_in_project "$var" || fault "nothing reads '$var'"
    words=("${words[@]:1}")
  done
  [ ${#words[@]} -gt 0 ] || return 0
  local program=${words[0]} stem folder
  local -a args=("${words[@]:1}")
  checked=$((checked + 1))
  case $program in
    bash | sh)
      if [ ${#args[@]} -eq 0 ] || [ ! -f "${args[0]}" ]; then fault "no script '${args[0]:-}'"; return; fi
      check_arguments "${args[0]}" 0 "${args[@]:1}" ;;
    cmake) check_cmake "${args[@]}" ;;
    ctest) ;;  # labels and options of ctest itself
    cd) check_path "${args[0]:-}" ;;
    wine | xvfb-run | regsvr32 | regsvr32.exe | rundll32 | rundll32.exe | start)
      for stem in "${args[@]}"; do check_path "$stem"; check_module "$stem"; done ;;
    *)
      check_path "$program"
      stem=$(basename "$program"); stem=${stem%.exe}
      if ! is_target "$stem"; then fault "'$program' is no script, target or command of the project"; return; fi
      folder=$(target_folder "$stem")
      [ -n "$folder" ] && check_arguments "$folder" 1 "${args[@]}" ;;
  esac
}

# A command line: comments off, quoted words kept whole, split at && || ; |.
check_line() {
  local line=$1 part
  line=$(sed -E 's/(^|[[:space:]])#.*$//' <<<"$line")
  while [[ $line =~ \"([^\"]*)\" ]]; do
    part=${BASH_REMATCH[1]// /_}
    line=${line/"${BASH_REMATCH[0]}"/$part}
  done
  line=${line//(/ }; line=${line//)/ }
  while IFS= read -r part; do
    [[ $part =~ [^[:space:]] ]] && check_simple "$part"
  done < <(sed -E 's/&&|\|\||;|\|/\n/g' <<<"$line")
}

# ---- the fenced blocks ------------------------------------------------------

shopt -s nullglob
for doc in README.md docs/*.md; do
  # FILE:LINE<TAB>LANGUAGE<TAB>TEXT for each command line, continuations joined;
  # a fence without a language, or a command indented outside a fence, is a fault.
  while IFS=$'\t' read -r where language command_text; do
    case $language in
      sh | bat) check_line "$command_text" ;;
      !nolang) command_text='```'; fault "a fence without a language" ;;
      !indented) fault "a command outside a fenced block" ;;
    esac
  done < <(awk -v doc="$doc" '
    /^ ? ? ?```/ {
      if (!open) { open = 1; lang = $0; sub(/^ *```/, "", lang); sub(/[ \t].*/, "", lang)
                   if (lang == "") printf "%s:%d\t!nolang\t\n", doc, NR }
      else open = 0
      next
    }
    open && lang != "" {
      line = $0
      if (held != "") { line = held " " line; held = "" } else start = NR
      if (line ~ /\\$/) { sub(/\\$/, "", line); held = line; next }
      printf "%s:%d\t%s\t%s\n", doc, start, lang, line
      next
    }
    !open && /^(    |\t)+(bash|cmake|ctest|build\/|pixmoor |wine )/ { printf "%s:%d\t!indented\t%s\n", doc, NR, $0 }
  ' "$doc")
done

# Links and pictures into the project, relative to the page.
for doc in README.md docs/*.md; do
  while IFS=$'\t' read -r where target; do
    command_text=$target
    target=${target%%#*}
    [ -n "$target" ] && [ ! -e "$(dirname "$doc")/$target" ] && fault "no file for the link"
  done < <(awk -v doc="$doc" '
    /^ ? ? ?```/ { open = !open; next }
    open { next }
    {
      line = $0
      while (match(line, /\]\([^)]+\)|src="[^"]+"/)) {
        link = substr(line, RSTART, RLENGTH); line = substr(line, RSTART + RLENGTH)
        sub(/^\]\(|^src="/, "", link); sub(/[)"]$/, "", link)
        if (link !~ /^[a-z]+:/) printf "%s:%d\t%s\n", doc, NR, link
      }
    }' "$doc")
done

if [ "$checked" -eq 0 ]; then
  echo "check_commands: no fenced command found in README.md or docs/"
  exit 1
fi
if [ "$faults" -ne 0 ]; then
  echo "check_commands: $faults fault(s) in $checked commands"
  exit 1
fi
echo "check_commands: $checked commands name what the project has"
