#!/bin/sh
# Runs the scanner fuzz target for a bounded time from the seed templates.
# Exit code 77 (skipped) when the target could not be built here.
fuzzer="$1"
seeds="$2"
if [ ! -x "$fuzzer" ]; then
  echo "fuzz target not built (no clang++ with libFuzzer): skipped"
  exit 77
fi
corpus="$(pwd)/corpus"
rm -rf "$corpus"
mkdir -p "$corpus"
exec "$fuzzer" -runs=200000 -max_total_time=45 -timeout=10 -rss_limit_mb=2048 -max_len=8192 \
  "$corpus" "$seeds"
