#!/usr/bin/env bash
# Times the reader in one hyperfine run, beside starting /usr/bin/true:
#   - "no such mode" on the real reader and on the same start-up with a closure that does
#     nothing: both open the file, read it and end with status 2, so they differ by the closure;
#   - the whole self-test, from the reader's start to its last probe.
#   closure_bench.sh PATH-OF-corvellseal-reader PATH-OF-reader_unclosed [more hyperfine options]
set -euo pipefail
reader=${1:?usage: closure_bench.sh READER UNCLOSED-READER [hyperfine options]}
unclosed=${2:?usage: closure_bench.sh READER UNCLOSED-READER [hyperfine options]}
shift 2
input=$(mktemp)
trap 'rm -f "$input" "$input.written"' EXIT
printf '%%PDF-1.7\n' >"$input"

hyperfine --shell=none --warmup 200 --min-runs 3000 --ignore-failure "$@" \
  --command-name "/usr/bin/true" "/usr/bin/true" \
  --command-name "reader without closure, no such mode" "$unclosed none $input 9" \
  --command-name "reader, no such mode" "$reader none $input 9" \
  --command-name "reader, self-test" "$reader closed-off $input 9"
