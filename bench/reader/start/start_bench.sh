#!/usr/bin/env bash
# Times what every reading pays before its work, in one hyperfine run: starting /usr/bin/true
# beside the reader's self-test (start, closure, probes, end), and djpeg beside the reader on a
# 640 x 480 JPEG, each writing its pixels to nothing.
#   start_bench.sh PATH-OF-corvellseal-reader [more hyperfine options]
set -euo pipefail
reader=$(realpath "${1:?usage: start_bench.sh READER [hyperfine options]}")
shift
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# A photo-like 640 x 480: smooth colour in three bands with fine grain, saved at quality 90.
for band in 1 2 3; do
  vips perlin "p$band.v" 640 480 --cell-size 53 --seed "$band"
done
vips bandjoin "p1.v p2.v p3.v" smooth.v
vips linear smooth.v spread.v 110 128
vips gaussnoise grain.v 640 480 --sigma 6 --mean 0
vips add spread.v grain.v grained.v
vips cast grained.v small.v uchar
vips copy small.v "small.jpg[Q=90,strip]"
printf 'abc' >input
size=$(stat -c %s small.jpg)

hyperfine --shell=none --warmup 100 --min-runs 1000 --output=null "$@" \
  --command-name "/usr/bin/true" "/usr/bin/true" \
  --command-name "reader, self-test" "$reader closed-off input 3" \
  --command-name "djpeg, 640 x 480 JPEG" "djpeg small.jpg" \
  --command-name "reader picture, 640 x 480 JPEG" "$reader picture small.jpg $size"
