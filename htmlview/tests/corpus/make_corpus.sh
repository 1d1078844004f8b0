#!/usr/bin/env bash
# Writes pictures made by independent encoders (ImageMagick, gifsicle, netpbm,
# cjpeg; all Debian packages of scripts/install-deps.sh) from the two source
# pictures next to this script into the folder given. The decoder corpus test
# compares what our decoders make of them with Qt's readers.
#
#   make_corpus.sh OUTDIR
# Exits 77 when an encoder is missing (the test is then skipped).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
out=$1
# Written once: again only when this script or a source picture is newer.
stamp=$out/.written
if [ -f "$stamp" ] && [ "$stamp" -nt "$0" ] && [ "$stamp" -nt "$here/photo.ppm" ] && [ "$stamp" -nt "$here/drawing.ppm" ]; then
  exit 0
fi
rm -rf "$out"
mkdir -p "$out"
cd "$out"
export MAGICK_THREAD_LIMIT=1 OMP_NUM_THREADS=1
# The Debian tools by their full paths: other programs of the same name may
# come first in PATH.
im=/usr/bin/convert
gs=/usr/bin/gifsicle
for tool in "$im" "$gs" /usr/bin/pamtogif /usr/bin/ppmtobmp /usr/bin/cjpeg /usr/bin/pnmquant; do
  [ -x "$tool" ] || { echo "missing $tool"; exit 77; }
done
photo=$here/photo.ppm
drawing=$here/drawing.ppm

# ---- GIF ----
$im "$photo" gif:im_photo.gif
$im "$photo" -interlace GIF gif:im_photo_interlaced.gif
$im "$drawing" -transparent white gif:im_drawing_transparent.gif
for d in 0 1 2 3; do
  # a full first frame, then two sub-rectangles
  $im -delay 10 -dispose $d "$drawing" \
      \( "$photo" -crop 20x16+5+5 +repage -set page +8+6 \) \
      \( "$drawing" -crop 12x10+0+0 +repage -set page +20+12 -transparent white \) \
      -loop 0 gif:im_anim_dispose$d.gif
done
$im -delay 5 "$photo" \( "$drawing" -resize 64x48! \) -loop 2 gif:im_anim_local_tables.gif
/usr/bin/pamtogif < "$drawing" > pbm_drawing.gif 2>/dev/null
/usr/bin/pamtogif -interlace < "$drawing" > pbm_drawing_interlaced.gif 2>/dev/null
/usr/bin/pnmquant 16 "$photo" 2>/dev/null | /usr/bin/pamtogif > pbm_photo16.gif 2>/dev/null
/usr/bin/pamtogif -transparent=rgb:ff/ff/ff < "$drawing" > pbm_drawing_transparent.gif 2>/dev/null
$gs -O3 im_anim_dispose1.gif > gs_anim_O3.gif
$gs --interlace im_photo.gif > gs_photo_interlaced.gif
$gs --colors 16 im_photo.gif > gs_photo16.gif
$gs --disposal previous im_anim_dispose1.gif > gs_anim_previous.gif
$gs --disposal background -O2 im_anim_dispose0.gif > gs_anim_background.gif

# ---- BMP ----
$im "$drawing" -type palette -colors 2 bmp3:im_1bit.bmp
$im "$drawing" -type palette -colors 16 bmp3:im_4bit.bmp
$im "$photo" -type palette bmp3:im_8bit.bmp
$im "$photo" -type palette -compress RLE bmp3:im_8bit_rle.bmp
$im "$photo" -type truecolor bmp3:im_24bit.bmp
$im "$photo" -define bmp:subtype=RGB565 bmp:im_16bit_565.bmp
$im "$photo" -define bmp:subtype=RGB555 bmp:im_16bit_555.bmp
/usr/bin/ppmtobmp -bpp 24 "$photo" > pbm_24bit.bmp 2>/dev/null
/usr/bin/pnmquant 16 "$drawing" 2>/dev/null | /usr/bin/ppmtobmp -bpp 4 > pbm_4bit.bmp 2>/dev/null
/usr/bin/pnmquant 200 "$photo" 2>/dev/null | /usr/bin/ppmtobmp -bpp 8 -windows > pbm_8bit.bmp 2>/dev/null

# ---- JPEG ----
/usr/bin/cjpeg -quality 85 "$photo" > cj_baseline.jpg
/usr/bin/cjpeg -progressive "$photo" > cj_progressive.jpg
/usr/bin/cjpeg -grayscale "$photo" > cj_grey.jpg
/usr/bin/cjpeg -arithmetic "$photo" > cj_arithmetic.jpg
/usr/bin/cjpeg -sample 1x1 -quality 95 "$drawing" > cj_444.jpg
/usr/bin/cjpeg -optimize -restart 2 "$photo" > cj_restart.jpg
$im "$photo" -colorspace CMYK jpg:im_cmyk.jpg
$im "$photo" -interlace JPEG -quality 70 jpg:im_progressive.jpg
echo "corpus written: $(ls | wc -l) files"
touch "$stamp"
