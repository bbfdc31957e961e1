#!/usr/bin/env bash
# Runs one fuzzer for a bounded time: first over its seeds and the inputs of earlier crashes
# (fuzz/regressions/NAME), then on new inputs. New inputs go to a work folder, never into the
# committed seeds; a crash leaves its input in WORK/NAME/ and fails the run.
#   run_fuzzer.sh FUZZER NAME SECONDS FUZZ_DIR WORK
set -euo pipefail
fuzzer=$1 name=$2 seconds=$3 fuzz_dir=$4 work=$5

corpus=$work/$name/corpus
mkdir -p "$corpus"
dirs=("$corpus" "$fuzz_dir/corpus/$name")
[ -d "$fuzz_dir/regressions/$name" ] && dirs+=("$fuzz_dir/regressions/$name")
dict=()
[ -f "$fuzz_dir/dict/$name.dict" ] && dict=(-dict="$fuzz_dir/dict/$name.dict")

exec "$fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
  -artifact_prefix="$work/$name/" "${dict[@]}" "${dirs[@]}"
