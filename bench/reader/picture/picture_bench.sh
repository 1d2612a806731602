#!/usr/bin/env bash
# Times the reader's picture mode against the peer commands on four pictures made here (see
# make_pictures.sh), in one hyperfine run per picture, on all cores and pinned to two: djpeg
# decoding to nothing (the floor for a JPEG), the vips command doing the same pipeline (turn
# upright, match into sRGB, lay on white, 8-bit RGB out) and its first step alone, and
# ImageMagick's convert. Then the reader's peak memory for each, and with --limit for the
# largest pictures it takes.
#   picture_bench.sh PATH-OF-corvellseal-reader [--limit] [more hyperfine options]
set -euo pipefail
reader=$(realpath "${1:?usage: picture_bench.sh READER [--limit] [hyperfine options]}")
shift
limit=
if [ "${1:-}" = --limit ]; then
  limit=--limit
  shift
fi
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$here/make_pictures.sh" "$work" $limit
cd "$work"
convert=/usr/bin/convert

# The vips command's pipeline, one operation a step through its own uncompressed format.
vips_pipeline() {
  local in=$1
  echo "vips autorot $in up.v && vips icc_transform up.v srgb.v srgb --embedded && \
vips flatten srgb.v flat.v --background 255 && vips cast flat.v out.raw uchar"
}

peak() {
  python3 - "$reader" "$@" <<'PY'
import os, subprocess, sys
reader, pictures = sys.argv[1], sys.argv[2:]
for picture in pictures:
    size = os.path.getsize(picture)
    for pin in ([], ["taskset", "-c", "0,1"]):
        child = subprocess.Popen(pin + [reader, "picture", picture, str(size)], stdout=subprocess.PIPE)
        out = 0
        while chunk := child.stdout.read(1 << 20):
            out += len(chunk)
        _, status, usage = os.wait4(child.pid, 0)
        rss = usage.ru_maxrss * 1024
        print(f"{picture}{', 2 cores' if pin else ''}: peak {rss / 2**20:.0f} MiB, input {size / 2**20:.0f} MiB,"
              f" output {out / 2**20:.0f} MiB, (peak - input) / output {(rss - size) / max(out, 1):.2f}"
              f" (status {os.waitstatus_to_exitcode(status)})")
PY
}

for picture in photo.jpg drawing.png scan.tif small.jpg; do
  size=$(stat -c %s "$picture")
  imagemagick="$convert $picture -auto-orient -profile sRGB.icc -background white -flatten -depth 8 rgb:- >/dev/null"
  vips=$(vips_pipeline "$picture")
  autorot="vips autorot $picture up.v"
  floor=()
  floor2=()
  case $picture in
  *.jpg)
    floor=(--command-name "djpeg" "djpeg $picture")
    floor2=(--command-name "djpeg, 2 cores" "taskset -c 0,1 djpeg $picture")
    ;;
  esac
  echo "== $picture ($size bytes)"
  hyperfine --warmup 2 --min-runs 10 --output=null "$@" \
    --command-name "reader picture" "$reader picture $picture $size" \
    "${floor[@]}" \
    --command-name "vips autorot alone" "$autorot" \
    --command-name "vips pipeline" "$vips" \
    --command-name "imagemagick" "$imagemagick" \
    --command-name "reader picture, 2 cores" "taskset -c 0,1 $reader picture $picture $size" \
    "${floor2[@]}" \
    --command-name "vips autorot alone, 2 cores" "taskset -c 0,1 $autorot" \
    --command-name "vips pipeline, 2 cores" "taskset -c 0,1 sh -c '$vips'" \
    --command-name "imagemagick, 2 cores" "taskset -c 0,1 sh -c '$imagemagick'"
done
peak photo.jpg drawing.png scan.tif small.jpg
if [ -n "$limit" ]; then
  peak limit.png limit.jpg limit.tif
fi
