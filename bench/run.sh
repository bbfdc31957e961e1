#!/usr/bin/env bash
# Runs every benchmark executable of a build folder; each prints its own results and ratios,
# and one line per comparison in a fixed form (bench/support/bench_result.h):
#   bench-result|<name>|<ours>|<peer>|<ratio>|<our threads>|<peer threads>
# They run in a scratch folder inside the build folder, where they may leave their data. The
# collected lines end the output as one table, which is also written to out/bench.md.
set -uo pipefail
build=$(cd "${1:-build/bench}" && pwd)
root=$(cd "$(dirname "$0")/.." && pwd)
work="$build/bench-work"
mkdir -p "$work" "$root/out"
results="$work/results.txt"
: >"$results"
status=0
for exe in "$build"/bench/bench_*; do
  [ -x "$exe" ] || continue
  name=$(basename "$exe")
  echo "== $name"
  log="$work/$name.log"
  (cd "$work" && "$exe") 2>&1 | tee "$log"
  [ "${PIPESTATUS[0]}" -eq 0 ] || { echo "!! $name failed"; status=1; }
  if grep -q '^bench-result|' "$log"; then
    grep '^bench-result|' "$log" | sed "s/^bench-result|/$name|/" >>"$results"
  else
    echo "$name|(no comparison with a peer; see its output)|-|-|-|-|-" >>"$results"
  fi
done

{
  echo "| bench | comparison | ours | peer | ratio (our speed / peer's) | our threads | peer threads |"
  echo "| --- | --- | --- | --- | --- | --- | --- |"
  while IFS='|' read -r exe what ours peer ratio ot pt; do
    echo "| $exe | $what | $ours | $peer | $ratio | $ot | $pt |"
  done <"$results"
} >"$root/out/bench.md"
echo
echo "== summary (also in out/bench.md)"
cat "$root/out/bench.md"
exit $status
