#!/bin/sh
# Makes the benchmarks' 4000x3000 photo-like JPEG (quality 90, 4:2:0, camera EXIF and a 160x120
# EXIF thumbnail, as the shared corpus has) once, and prints its path.
# Needs ImageMagick and exiftool (libimage-exiftool-perl).
set -eu
PHOTO=/tmp/pictaro-bench-4000x3000.jpg
if [ ! -f "$PHOTO" ]; then
  command -v exiftool >/dev/null 2>&1 || { echo "missing exiftool (libimage-exiftool-perl)" >&2; exit 1; }
  echo "making $PHOTO ..." >&2
  convert -seed 7 -size 1000x750 plasma:fractal -blur 0x2 -resize 4000x3000! \
    \( -size 4000x3000 xc:gray50 -attenuate 0.5 +noise Gaussian -colorspace Gray \) -compose Overlay -composite \
    -sampling-factor 2x2 -quality 90 -interlace none -strip "$PHOTO.tmp.jpg"
  convert "$PHOTO.tmp.jpg" -thumbnail 160x120! -quality 75 -strip /tmp/pictaro-bench-thumb.jpg
  exiftool -q -overwrite_original -Make=PictaroBench -Model=SynthCam-12MP -Orientation=1 -n \
    "-ThumbnailImage<=/tmp/pictaro-bench-thumb.jpg" "$PHOTO.tmp.jpg"
  mv "$PHOTO.tmp.jpg" "$PHOTO"
fi
echo "$PHOTO"
