#!/usr/bin/env bash
# Checking a folder of 10,000 small unsealed PDFs once something has been sealed, so that the
# engine reads each to recognise copies of sealed ones, against running the reader over the same
# files on all cores, in the same run: the reader's work is the floor for such a check.
#
#   bench/engine/unsealed.sh <path of corvellseal> [hyperfine options...]
set -euo pipefail
engine=$(realpath "${1:?give the path of corvellseal}")
shift
reader=$(dirname "$engine")/corvellseal-reader
here=$(dirname "$(realpath "$0")")
work=$(mktemp -d "${TMPDIR:-/tmp}/corvellseal-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
export HOME=$work/home XDG_DATA_HOME=$work/data
mkdir -p "$HOME" "$work/pdfs" "$work/sealed"

"$engine" window practice >/dev/null
echo "Making 10,000 small PDFs and sealing one other..." >&2
python3 "$here/make_pdfs.py" "$work/pdfs" 10000
python3 "$here/make_pdfs.py" "$work/sealed" 1
"$engine" window seal --made-for Bench --made-by Bench -- "$work/sealed/lease-00000.pdf" >/dev/null
size=$(stat -c %s "$work/pdfs/lease-00000.pdf")

hyperfine --warmup 1 --runs 3 "$@" \
  --command-name "corvellseal check, 10,000 unsealed PDFs" "'$engine' window check -- '$work/pdfs' >/dev/null" \
  --command-name "corvellseal-reader over the same files, $(nproc) at a time" \
  "find '$work/pdfs' -name '*.pdf' -print0 | xargs -0 -P $(nproc) -I{} '$reader' pdf {} $size >/dev/null"
