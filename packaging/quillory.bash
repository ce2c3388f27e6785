# bash completion for quillory. The options come from its own --help and the
# tests, sizes and kernels from its --list, so they are those of the program
# being completed on this machine; thread counts go up to this machine's.

# _quillory_words TOOL: every option name and value list, one "KEY WORD" a line.
_quillory_words() {
  local tool=$1
  {
    "$tool" --help 2>/dev/null |
      sed -nE 's/^ +(-[A-Za-z]), (--[a-z][a-z-]*).*/option \1\noption \2/p; s/^ +(--[a-z][a-z-]*).*/option \1/p'
    "$tool" --help 2>/dev/null | grep -oE -- '--test [a-z]+' | sed 's/^--test /test /'
    "$tool" --list 2>/dev/null | awk '
      /^[A-Z]/ { section = $0; next }
      section ~ /\(--test\)/ { print "test " ($1 ~ /^[0-9]+$/ ? $2 : $1) }
      section ~ /^Sizes/ && $1 ~ /^[0-9]+$/ { print "size " $1 }
      section ~ /^Kernels/ && $1 !~ /:$/ && $0 !~ /^  Not / { print "kernel " $1 }'
    "$tool" --list 2>/dev/null | grep -oE -- '--test [a-z]+' | sed 's/^--test /test /'
  } | grep -vE ' (NAME|LIST|WHERE|KIND|SIZE|N)$' | sort -u
}

# _quillory_pick KEY: the words of KEY in $words.
_quillory_pick() { awk -v k="$1" '$1 == k { print $2 }' <<<"$words"; }

_quillory() {
  local cur=${COMP_WORDS[COMP_CWORD]} prev=
  [ "$COMP_CWORD" -gt 0 ] && prev=${COMP_WORDS[COMP_CWORD-1]}
  local tool=${COMP_WORDS[0]} words values head=
  command -v -- "$tool" >/dev/null 2>&1 || tool=quillory
  words=$(_quillory_words "$tool")

  case $prev in
    --test) values=$(_quillory_pick test) ;;
    --size) values=$(_quillory_pick size) ;;
    --kernel) values=$(_quillory_pick kernel) ;;
    --threads) values="$(seq 1 "$(nproc 2>/dev/null || echo 1)") all" ;;
    --pin) values="cores none" ;;
    --pages) values="small huge" ;;
    --format) values="text json csv" ;;
    --plot) COMPREPLY=($(compgen -f -- "$cur")); return ;;
    --cycles | --sweep | --caches) COMPREPLY=(); return ;;
    *) COMPREPLY=($(compgen -W "$(_quillory_pick option)" -- "$cur")); return ;;
  esac
  # Sweeps take comma lists of tests, thread counts and pages: complete the last.
  if [[ $prev == --test || $prev == --threads || $prev == --pages ]] && [[ $cur == *,* ]]; then
    head=${cur%,*},
    cur=${cur##*,}
  fi
  COMPREPLY=($(compgen -P "$head" -W "$values" -- "$cur"))
}
complete -F _quillory quillory
