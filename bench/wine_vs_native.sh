#!/bin/bash
# The Windows tool under Wine beside the native one, kernel by kernel, in
# turns (native, Wine, native, Wine ...) so that a neighbour's burst hits
# both alike. Prints each side's median bytes a second and Wine / native.
#   bench/wine_vs_native.sh [size] [rounds] [kernel ...]
# Wine hands out 4 KiB pages only, while the native tool asks Linux for huge
# pages; SMALL_PAGES=1 runs the native side without them, page for page.
# Needs both builds: cmake --build --preset native; cmake --build --preset win32.
set -euo pipefail
cd "$(dirname "$0")/.."

size=${1:-100}
rounds=${2:-3}
shift $(($# < 2 ? $# : 2))
kernels=("$@")
[ ${#kernels[@]} -gt 0 ] || kernels=(words libc sse2-prefetch avx2-prefetch stream)

native=build/native/console/quillory
windows=build/win32/console/quillory-cli.exe
for tool in "$native" "$windows"; do
  [ -x "$tool" ] || [ -f "$tool" ] || { echo "missing $tool: build both presets first" >&2; exit 2; }
done

small=()
if [ -n "${SMALL_PAGES:-}" ]; then
  # PR_SET_THP_DISABLE (41) holds across exec.
  small=(python3 -c 'import ctypes, os, sys
ctypes.CDLL(None).prctl(41, 1, 0, 0, 0)
os.execv(sys.argv[1], sys.argv[1:])')
fi

. scripts/wine-session.sh
wine_session_start

# One run's bytes a second, the median of its cycles (csv column 6).
rate() {
  "$@" --size "$size" --cycles 3 --format csv 2>/dev/null | tr -d '\r' |
    awk -F, 'NR > 1 { print $6 }' | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'
}

median() { tr ' ' '\n' | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

printf '%-14s %-5s %14s %14s %7s\n' kernel test native wine ratio
for kernel in "${kernels[@]}"; do
  for test in fill copy; do
    ours=() theirs=()
    for _ in $(seq "$rounds"); do
      ours+=("$(rate "${small[@]}" "$native" --test "$test" --kernel "$kernel")")
      theirs+=("$(rate wine "$windows" --test "$test" --kernel "$kernel")")
    done
    a=$(echo "${ours[*]}" | median)
    b=$(echo "${theirs[*]}" | median)
    printf '%-14s %-5s %14s %14s %7s\n' "$kernel" "$test" "$a" "$b" \
      "$(awk -v a="$a" -v b="$b" 'BEGIN { if (a > 0) printf "%.3f", b / a; else print "-" }')"
  done
done
