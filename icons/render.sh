#!/bin/sh
# Renders every icons/scalable/<name>.svg to icons/<size>x<size>/<name>.png at the sizes the
# program ships. The PNGs are committed, because Qt's SVG icon engine is not a dependency;
# run this after changing or adding an SVG and commit both.
#
# rsvg-convert is used when it is installed; otherwise librsvg and cairo are called directly
# through Python's ctypes, since many machines carry the libraries without the command.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
sizes="16 24 32 48"

render_with_ctypes() {
  python3 - "$@" <<'PY'
import ctypes, ctypes.util, sys

rsvg = ctypes.CDLL(ctypes.util.find_library("rsvg-2") or "librsvg-2.so.2")
cairo = ctypes.CDLL(ctypes.util.find_library("cairo") or "libcairo.so.2")
glib = ctypes.CDLL(ctypes.util.find_library("gobject-2.0") or "libgobject-2.0.so.0")


class Rect(ctypes.Structure):
    _fields_ = [("x", ctypes.c_double), ("y", ctypes.c_double), ("width", ctypes.c_double), ("height", ctypes.c_double)]


rsvg.rsvg_handle_new_from_file.restype = ctypes.c_void_p
rsvg.rsvg_handle_new_from_file.argtypes = [ctypes.c_char_p, ctypes.POINTER(ctypes.c_void_p)]
rsvg.rsvg_handle_render_document.restype = ctypes.c_int
rsvg.rsvg_handle_render_document.argtypes = [ctypes.c_void_p, ctypes.c_void_p, ctypes.POINTER(Rect), ctypes.POINTER(ctypes.c_void_p)]
cairo.cairo_image_surface_create.restype = ctypes.c_void_p
cairo.cairo_image_surface_create.argtypes = [ctypes.c_int, ctypes.c_int, ctypes.c_int]
cairo.cairo_create.restype = ctypes.c_void_p
cairo.cairo_create.argtypes = [ctypes.c_void_p]
cairo.cairo_surface_write_to_png.restype = ctypes.c_int
cairo.cairo_surface_write_to_png.argtypes = [ctypes.c_void_p, ctypes.c_char_p]
cairo.cairo_destroy.argtypes = [ctypes.c_void_p]
cairo.cairo_surface_destroy.argtypes = [ctypes.c_void_p]
glib.g_object_unref.argtypes = [ctypes.c_void_p]

CAIRO_FORMAT_ARGB32 = 0
svg, png, size = sys.argv[1], sys.argv[2], int(sys.argv[3])
error = ctypes.c_void_p()
handle = rsvg.rsvg_handle_new_from_file(svg.encode(), ctypes.byref(error))
if not handle:
    sys.exit("render.sh: cannot read " + svg)
surface = cairo.cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size)
cr = cairo.cairo_create(surface)
viewport = Rect(0, 0, size, size)
if not rsvg.rsvg_handle_render_document(handle, cr, ctypes.byref(viewport), ctypes.byref(error)):
    sys.exit("render.sh: cannot render " + svg)
status = cairo.cairo_surface_write_to_png(surface, png.encode())
cairo.cairo_destroy(cr)
cairo.cairo_surface_destroy(surface)
glib.g_object_unref(handle)
if status != 0:
    sys.exit("render.sh: cannot write " + png)
PY
}

render() {  # svg png size
  if command -v rsvg-convert >/dev/null 2>&1; then
    rsvg-convert -w "$3" -h "$3" -o "$2" "$1"
  else
    render_with_ctypes "$1" "$2" "$3"
  fi
}

for size in $sizes; do
  mkdir -p "$here/${size}x${size}"
done
for svg in "$here"/scalable/*.svg; do
  name=$(basename "$svg" .svg)
  for size in $sizes; do
    render "$svg" "$here/${size}x${size}/$name.png" "$size"
  done
done
# A PNG whose SVG is gone would otherwise stay in the program's resources.
for size in $sizes; do
  for png in "$here/${size}x${size}"/*.png; do
    [ -e "$png" ] || continue
    [ -e "$here/scalable/$(basename "$png" .png).svg" ] || rm -f "$png"
  done
done
