#!/usr/bin/env bash
# Times the reader's pdf mode against the peer commands that together make the same outputs
# (both renderings, the text with its lines, a full pass over every content stream), in one
# hyperfine run per document, on all cores and pinned to two, beside one thread of MuPDF that
# draws and reads each page once (the reference for two cores); then the reader's peak memory.
#   pdf_bench.sh PATH-OF-corvellseal-reader PATH-OF-reader_pdf_reference [more hyperfine options]
set -euo pipefail
reader=${1:?usage: pdf_bench.sh READER REFERENCE [hyperfine options]}
reference=${2:?usage: pdf_bench.sh READER REFERENCE [hyperfine options]}
shift 2
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 "$here/make_pdfs.py" "$work"

for name in text pictures; do
  pdf=$work/$name.pdf
  size=$(stat -c %s "$pdf")
  out=$work/out-$name
  mkdir -p "$out"
  peers="mutool draw -q -c gray -w 96 -h 128 -o $out/coarse%d.pgm $pdf 2>/dev/null;
    mutool draw -q -c gray -w 384 -h 512 -o $out/fine%d.pgm $pdf 1-20 2>/dev/null;
    mutool draw -q -F stext.json -o $out/text.json $pdf 2>/dev/null;
    qpdf --normalize-content=y $pdf $out/normal.pdf"
  echo "== $name.pdf ($size bytes)"
  hyperfine --warmup 2 --min-runs 10 "$@" \
    --command-name "reader pdf" "$reader pdf $pdf $size" \
    --command-name "peer commands" "$peers" \
    --command-name "reader pdf, 2 cores" "taskset -c 0,1 $reader pdf $pdf $size" \
    --command-name "peer commands, 2 cores" "taskset -c 0,1 sh -c '$peers'" \
    --command-name "one-thread reference" "taskset -c 2 $reference $pdf"
  python3 - "$reader" "$pdf" "$size" <<'PY'
import os, subprocess, sys
reader, pdf, size = sys.argv[1:]
for pin in ([], ["taskset", "-c", "0,1"]):
    child = subprocess.Popen(pin + [reader, "pdf", pdf, size], stdout=subprocess.DEVNULL)
    _, status, usage = os.wait4(child.pid, 0)
    child.returncode = os.waitstatus_to_exitcode(status)
    print(f"reader peak memory{', 2 cores' if pin else ''}: {usage.ru_maxrss / 1024:.0f} MiB"
          f" (status {child.returncode})")
PY
done
