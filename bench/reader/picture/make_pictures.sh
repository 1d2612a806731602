#!/usr/bin/env bash
# Makes the benchmark's pictures in the given folder with the vips command: a photo-like
# pattern of smooth colour and fine grain, saved as
#   photo.jpg    6000 x 4000 JPEG with Exif orientation 6
#   drawing.png  4000 x 3000 PNG with an alpha channel that fades from opaque to clear
#   scan.tif     4000 x 3000 TIFF of 16 bits a sample with a Display P3 profile
#   small.jpg    640 x 480 JPEG
#   sRGB.icc     the sRGB profile, for ImageMagick's command
# and, with --limit, the largest pictures the reader takes (60000 x 2000) as PNG, JPEG and TIFF.
set -euo pipefail
out=${1:?usage: make_pictures.sh FOLDER [--limit]}
limit=${2:-}
cd "$out"

# A pattern of the given size in three bands of 8 bits.
pattern() {
  local name=$1 width=$2 height=$3
  for band in 1 2 3; do
    vips perlin "p$band.v" "$width" "$height" --cell-size $((width / 12)) --seed "$band"
  done
  vips bandjoin "p1.v p2.v p3.v" smooth.v
  vips gaussnoise grain.v "$width" "$height" --sigma 6 --mean 0
  # Perlin values lie in -1..1: spread them over the 8-bit range, grain added.
  vips linear smooth.v spread.v 110 128
  vips add spread.v grain.v grained.v
  vips cast grained.v "$name" uchar
  rm -f p1.v p2.v p3.v smooth.v grain.v spread.v grained.v
}

# A copy of a JPEG with an Exif block holding only the orientation tag, right after its start.
with_orientation() {
  python3 - "$1" "$2" "$3" <<'PY'
import struct, sys
source, target, tag = sys.argv[1], sys.argv[2], int(sys.argv[3])
jpeg = open(source, "rb").read()
tiff = b"MM\x00\x2a" + struct.pack(">I", 8) + struct.pack(">H", 1)
tiff += struct.pack(">HHIHH", 0x0112, 3, 1, tag, 0) + struct.pack(">I", 0)
body = b"Exif\x00\x00" + tiff
open(target, "wb").write(jpeg[:2] + b"\xff\xe1" + struct.pack(">H", 2 + len(body)) + body + jpeg[2:])
PY
}

pattern photo.v 6000 4000
vips copy photo.v plain.jpg[Q=90,strip]
with_orientation plain.jpg photo.jpg 6
rm -f plain.jpg photo.v

pattern drawing.v 4000 3000
vips xyz ramp.v 4000 3000
vips extract_band ramp.v x.v 0
vips linear x.v rise.v 0.06375 0 --uchar
vips invert rise.v fade.v
vips bandjoin "drawing.v fade.v" drawing4.v
vips copy drawing4.v drawing.png[compression=6,strip]
rm -f ramp.v x.v rise.v fade.v drawing4.v

# The 8-bit pattern widened to 16 bits and matched into Display P3, whose profile the file carries.
vips linear drawing.v deep.v 257 0
vips cast deep.v deep16.v ushort
vips copy deep16.v rgb16.v --interpretation rgb16
vips icc_transform rgb16.v scan.tif p3 --input-profile srgb --depth 16
rm -f drawing.v deep.v deep16.v rgb16.v

pattern small.v 640 480
vips copy small.v small.jpg[Q=90,strip]
rm -f small.v

vips black one.v 1 1 --bands 3
vips icc_transform one.v one.png srgb --input-profile srgb
convert one.png sRGB.icc
rm -f one.v one.png

if [ "$limit" = --limit ]; then
  pattern limit.v 60000 2000
  vips copy limit.v limit.png[compression=6]
  vips copy limit.v limit.jpg[Q=90]
  vips copy limit.v limit.tif[compression=lzw]
  rm -f limit.v
fi
