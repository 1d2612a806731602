#!/usr/bin/env bash
# Checking with the engine against b2sum over the same bytes, in the same run: b2sum only reads
# and digests the files, which is the floor for a check. Two cases: a folder of 1,000 small
# sealed files, and one sealed file of 1 GB. The engine's answers stream out as they are known.
#
#   bench/engine/check.sh <path of corvellseal> [hyperfine options...]
set -euo pipefail
engine=$(realpath "${1:?give the path of corvellseal}")
shift
work=$(mktemp -d "${TMPDIR:-/tmp}/corvellseal-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
export HOME=$work/home XDG_DATA_HOME=$work/data
mkdir -p "$HOME" "$work/small" "$work/sealed" "$work/big"

# The practice company is a company of this computer's own, so every seal here is confirmed and
# each check does all of its work: digest, signature, approval.
"$engine" window practice >/dev/null

echo "Making 1,000 files of 4 KiB and one of 1 GB, and sealing them..." >&2
head -c $((1000 * 4096)) /dev/urandom | split -b 4096 -a 4 -d - "$work/small/f"
"$engine" window seal --made-for Bench --made-by Bench -- "$work"/small/f* >/dev/null
mv "$work"/small/*.sealed "$work/sealed/"
head -c $((1 << 30)) /dev/urandom >"$work/big/one.bin"
"$engine" window seal --made-for Bench --made-by Bench -- "$work/big/one.bin" >/dev/null
rm "$work/big/one.bin"
test "$(ls "$work/sealed" | wc -l)" -eq 1000

# Both sides run through the shell, so both pay for it alike. The third command stops reading
# after the files line and the first answer, which shows how soon answers stream out.
hyperfine --warmup 3 --runs 20 "$@" \
  --command-name "corvellseal check, 1,000 small files" "'$engine' window check -- '$work/sealed' >/dev/null" \
  --command-name "b2sum, the same 1,000 files" "b2sum '$work'/sealed/* >/dev/null" \
  --command-name "corvellseal check, 1,000 small files, until the first answer" \
  "'$engine' window check -- '$work/sealed' | head -n 2 >/dev/null"
hyperfine --warmup 2 --runs 10 "$@" \
  --command-name "corvellseal check, one 1 GB file" "'$engine' window check -- '$work/big/one.sealed.bin' >/dev/null" \
  --command-name "b2sum, the same 1 GB file" "b2sum '$work/big/one.sealed.bin' >/dev/null"
