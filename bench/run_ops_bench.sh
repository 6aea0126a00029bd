#!/bin/sh
# Pixel operations beside their anchors, ImageMagick and libvips, on the same 4000x3000 photo
# in the same run. Target for every row: ours >= the faster of the two anchors, in MP/s of input.
#
# Usage: bench/run_ops_bench.sh [PHOTO.jpg]
#   PHOTO           default: the 4000x3000 photo-like JPEG that bench/run_io_bench.sh makes
#                   (/tmp/pictaro-bench-4000x3000.jpg, made here when missing)
#   BENCH_REPS=N    rounds of anchor runs, medians taken (default 5; libvips runs four times a
#                   round, a command of more than 1.5 s only three times in all)
#   PICTARO_BUILD=D build folder holding bench/bench_ops_* (default build)
#
# How the anchors are measured: each tool runs single-threaded (MAGICK_THREAD_LIMIT=1,
# VIPS_CONCURRENCY=1) as a fresh process on the same uncompressed PPM copy of the photo. The
# operation's cost is the median CPU time (user + sys of that process) of load+operation+save
# minus the median of a plain load+save: ImageMagick `convert in.ppm [op] null:`, libvips
# `vips <op> in.ppm .pnm >/dev/null` against `vips copy in.ppm .pnm >/dev/null`. CPU time, not wall time, because
# Google Benchmark's rate counters are per CPU second too, and because a busy machine stretches
# wall time far more than CPU time. Runs are interleaved round by round so that a burst of load
# hits the baseline and the operations alike. ImageMagick's cheapest point operations are
# applied several times in one command and divided, so that they stand clear of the noise of a
# 0.4 s baseline. ImageMagick gets memory limits of a few GiB from a private policy file: the
# distribution's 256 MiB would push the rotated image's pixels out to a disk cache, which times
# the disk, not the rotation.
#
# Ours: every build/bench/bench_ops_* binary, names from --benchmark_list_tests, picked per row
# by the patterns in ROWS below (first pattern that matches wins), run with
# --benchmark_format=json; the "MP/s" counter is read. Rows without a benchmark show n/a.
set -eu
PHOTO=${1:-}
case "$PHOTO" in '' | /*) ;; *) PHOTO=$(pwd)/$PHOTO ;; esac
cd "$(dirname "$0")/.."
BUILD=${PICTARO_BUILD:-build}
REPS=${BENCH_REPS:-5}
WORK=/tmp/pictaro-ops-bench

for tool in convert identify python3; do
  command -v "$tool" >/dev/null 2>&1 || { echo "missing $tool (ImageMagick, python3)" >&2; exit 1; }
done
if ! command -v vips >/dev/null 2>&1; then
  echo "libvips' command-line tool is missing: installing libvips-tools ..."
  if [ "$(id -u)" != 0 ]; then
    echo "run as root, or: sudo apt-get install -y --no-install-recommends libvips-tools" >&2
    exit 1
  fi
  apt-get install -y --no-install-recommends libvips-tools >/dev/null ||
    { apt-get update >/dev/null && apt-get install -y --no-install-recommends libvips-tools >/dev/null; } ||
    { echo "could not install libvips-tools" >&2; exit 1; }
fi

[ -n "$PHOTO" ] || PHOTO=$(bench/make_photo.sh)
[ -f "$PHOTO" ] || { echo "no such photo: $PHOTO" >&2; exit 1; }

mkdir -p "$WORK"
# Both anchors read this PPM: decoding it is little more than a copy, which keeps the baseline
# small next to the operations, and libvips maps it straight into memory.
if [ ! -f "$WORK/in.ppm" ] || [ "$(cat "$WORK/source" 2>/dev/null)" != "$PHOTO" ] ||
  [ -n "$(find "$PHOTO" -newer "$WORK/in.ppm")" ]; then
  convert "$PHOTO" -strip -depth 8 "$WORK/in.ppm"
  echo "$PHOTO" >"$WORK/source"
fi
# A sharpening kernel, sum 1: libvips' matrix file (width height scale offset, then the rows).
printf '3 3 1 0\n0 -1 0\n-1 5 -1\n0 -1 0\n' >"$WORK/sharpen.mat"
mkdir -p "$WORK/magick"
cat >"$WORK/magick/policy.xml" <<'EOF'
<policymap>
  <policy domain="resource" name="memory" value="4GiB"/>
  <policy domain="resource" name="map" value="4GiB"/>
  <policy domain="resource" name="disk" value="8GiB"/>
  <policy domain="resource" name="area" value="1GP"/>
</policymap>
EOF
trap 'rm -f "$WORK/cmd.err"' EXIT

if [ ! -d "$BUILD" ]; then
  echo "note: no $BUILD/ folder, so the 'ours' column is n/a; build first (./run.sh, or" >&2
  echo "      cmake -S . -B $BUILD -G Ninja -DCMAKE_BUILD_TYPE=Release && cmake --build $BUILD)" >&2
elif ! ls "$BUILD"/bench/bench_ops_* >/dev/null 2>&1; then
  echo "note: no $BUILD/bench/bench_ops_* binaries yet, so the 'ours' column is n/a" >&2
fi

echo "photo: $PHOTO ($(identify -format '%wx%h' "$WORK/in.ppm")); $REPS rounds; load average: $(cut -d' ' -f1-3 /proc/loadavg)"
export PICTARO_BENCH_JPEG="$PHOTO"
python3 - "$WORK" "$REPS" "$BUILD" <<'PYEOF'
import glob, json, os, re, statistics, subprocess, sys

work, reps, build = sys.argv[1], int(sys.argv[2]), sys.argv[3]
benches = sorted(b for b in glob.glob(os.path.join(build, "bench", "bench_ops_*"))
                 if os.path.isfile(b) and os.access(b, os.X_OK))
# libvips writes its result to standard output, which goes to /dev/null: the PNM saver then costs
# next to nothing whatever the size of the result, so that a small result (resize) or a one-band
# one (gray) is not credited with the copying that the baseline's full-size output pays for.
ppm, out = os.path.join(work, "in.ppm"), ".pnm"

with open(ppm, "rb") as f:  # binary PPM header: P6 W H MAXVAL
    w, h = (int(t) for t in f.read(64).split()[1:3])
mpix = w * h / 1e6

# operation row: (patterns for our benchmark names, ImageMagick arguments and the number of
# operations they apply, libvips operation and arguments). Gamma alternates with its inverse so
# that repeated passes keep the values spread instead of piling them up at white.
ROWS = [
    ("rotate 90", [r"rotat\w*\D90(?!\d)"],
     (["-rotate", "90"], 1), ["rot", ppm, out, "d90"]),
    ("rotate 30, background", [r"rotat\w*\D30(?!\d).*bilin", r"rotat\w*\D30(?!\d)"],
     (["-background", "#336699", "-rotate", "30"], 1),
     ["rotate", ppm, out, "30", "--background", "51 102 153"]),
    ("resize 800x600 linear", [r"(resampl|resiz).*fastlinear", r"(resampl|resiz).*linear"],
     (["-filter", "Triangle", "-resize", "800x600!"], 1),
     ["reduce", ppm, out, str(w / 800), str(h / 600), "--kernel", "linear"]),
    ("gray", [r"converttogray", r"gr[ae]y"],
     (["-colorspace", "Gray"], 1), ["colourspace", ppm, out, "b-w"]),
    ("negative", [r"negativ", r"invert|negate"],
     (["-negate"] * 64, 64), ["invert", ppm, out]),
    ("brightness/contrast", [r"brightnesscontrast(?!saturation)", r"brightness"],
     (["-brightness-contrast", "10x20"] * 8, 8), ["linear", ppm, out, "1.2", "10", "--uchar"]),
    ("3x3 convolution", [r"applyfilter(?!\w*edge)", r"applyfilter", r"conv\w*3x3|3x3\w*conv", r"convol"],
     (["-morphology", "Convolve", "3x3: 0,-1,0,-1,5,-1,0,-1,0"], 1),
     ["conv", ppm, out, os.path.join(work, "sharpen.mat"), "--precision", "integer"]),
    ("gamma", [r"gamma"],
     (["-gamma", "2.2", "-gamma", "0.4545"] * 16, 32), ["gamma", ppm, out, "--exponent", "2.2"]),
]

env = dict(os.environ, MAGICK_THREAD_LIMIT="1", VIPS_CONCURRENCY="1",
           MAGICK_CONFIGURE_PATH=os.path.join(work, "magick"))


def cpu_seconds(cmd):
    """User + system CPU time of one run of cmd; exits with its message when it fails."""
    err_path = os.path.join(work, "cmd.err")
    with open(err_path, "wb") as err:
        p = subprocess.Popen(cmd, stdout=subprocess.DEVNULL, stderr=err, env=env)
        _, status, usage = os.wait4(p.pid, 0)
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit("failed: %s\n%s" % (" ".join(cmd), open(err_path, errors="replace").read().strip()))
    return usage.ru_utime + usage.ru_stime


def magick_cmd(args):
    return ["convert", ppm] + args + ["null:"]


# name -> (command, operation applications); the empty name is each tool's load+save baseline
anchors = {
    "im": {"": (magick_cmd([]), 1)},
    "vips": {"": (["vips", "copy", ppm, out], 1)},
}
for name, _, (im_args, times), vips_args in ROWS:
    anchors["im"][name] = (magick_cmd(im_args), times)
    anchors["vips"][name] = (["vips"] + vips_args, 1)

# A libvips run costs a fraction of an ImageMagick one, so it gets more of them to steady its
# median; a command of more than SLOW seconds stands well clear of the noise with a few runs.
RUNS_PER_ROUND = {"im": 1, "vips": 4}
SLOW, SLOW_RUNS = 1.5, 3
samples = {tool: {name: [] for name in cmds} for tool, cmds in anchors.items()}
for tool in anchors:
    cpu_seconds(anchors[tool][""][0])  # page cache and shared libraries warm
for r in range(reps):
    print("\ranchors: round %d of %d ..." % (r + 1, reps), end="", file=sys.stderr, flush=True)
    for tool, cmds in anchors.items():
        for _ in range(RUNS_PER_ROUND[tool]):
            for name, (cmd, _) in cmds.items():
                got = samples[tool][name]
                if len(got) < SLOW_RUNS or got[0] < SLOW:
                    got.append(cpu_seconds(cmd))
print("\r" + " " * 40 + "\r", end="", file=sys.stderr, flush=True)

anchor_mps, anchor_note = {}, {}
for tool, cmds in anchors.items():
    base = statistics.median(samples[tool][""])
    anchor_note[tool] = base
    for name, (_, times) in cmds.items():
        if name:
            op = (statistics.median(samples[tool][name]) - base) / times
            # Below a millisecond the figure is noise, not a speed.
            anchor_mps[tool, name] = mpix / op if op > 0.001 else None

# Ours: pick a benchmark per row among the names the binaries list.
ERE_METACHARS = set(".[]()*+?{}|^$\\")


def ere_escape(s):
    return "".join("\\" + c if c in ERE_METACHARS else c for c in s)


listed = []  # (binary, benchmark name)
for b in benches:
    try:
        names = subprocess.run([b, "--benchmark_list_tests"], capture_output=True, text=True,
                               check=True, timeout=60).stdout.split()
    except (subprocess.SubprocessError, OSError) as e:
        print("note: %s --benchmark_list_tests failed (%s); skipped" % (b, e), file=sys.stderr)
        continue
    listed += [(b, n) for n in names]

chosen = {}  # row -> (binary, name)
for name, patterns, _, _ in ROWS:
    for pat in patterns:
        hits = [(b, n) for b, n in listed if re.search(pat, n, re.IGNORECASE)]
        if hits:
            chosen[name] = hits[0]
            break

ours = {}
for b in benches:
    wanted = sorted({n for row, (bb, n) in chosen.items() if bb == b})
    if not wanted:
        continue
    flt = "^(" + "|".join(ere_escape(n) for n in wanted) + ")$"
    print("ours: %s (%d benchmarks) ..." % (os.path.basename(b), len(wanted)), file=sys.stderr, flush=True)
    try:
        res = subprocess.run([b, "--benchmark_filter=" + flt, "--benchmark_format=json"],
                             capture_output=True, text=True, check=True)
        results = json.loads(res.stdout)["benchmarks"]
    except (OSError, subprocess.CalledProcessError, ValueError, KeyError) as e:
        print("note: %s failed, its rows show n/a: %s" % (b, str(e).strip()[-300:]), file=sys.stderr)
        continue
    runs, medians = {}, {}  # the median aggregate, when repetitions made one, stands for them all
    for e in results:
        if e.get("error_occurred") or "MP/s" not in e:
            continue
        key = e.get("run_name", e["name"])
        if e.get("run_type") != "aggregate":
            runs.setdefault(key, []).append(e["MP/s"])
        elif e.get("aggregate_name") == "median":
            medians[key] = e["MP/s"]
    for row, (bb, n) in chosen.items():
        if bb != b:
            continue
        if n in medians:
            ours[row] = medians[n]
        elif n in runs:
            ours[row] = statistics.median(runs[n])
        else:
            print("note: %s gave no \"MP/s\" counter" % n, file=sys.stderr)


def fmt(v):
    return "n/a" if v is None else ("%.1f" % v if v < 100 else "%.0f" % v)


head = ("operation", "ours MP/s", "ImageMagick MP/s", "libvips MP/s", "ours / faster", "target met")
line = "%-24s %10s %17s %13s %14s %11s"
print()
print(line % head)
for name, _, _, _ in ROWS:
    o, im, vi = ours.get(name), anchor_mps.get(("im", name)), anchor_mps.get(("vips", name))
    best = max((v for v in (im, vi) if v is not None), default=None)
    ratio = o / best if o is not None and best else None
    met = "n/a" if ratio is None else ("yes" if ratio >= 1 else "no")
    print(line % (name, fmt(o), fmt(im), fmt(vi), "n/a" if ratio is None else "%.2f" % ratio, met))
print()
repeated = ", ".join("%s x%d" % (name, times) for name, _, (_, times), _ in ROWS if times > 1)
print("MP/s of input (%dx%d = %.1f MP) per CPU second, one thread. Anchors: median CPU time of"
      % (w, h, mpix))
print("load+operation+save minus that of load+save (ImageMagick %.0f ms, libvips %.0f ms), over %d"
      % (anchor_note["im"] * 1000, anchor_note["vips"] * 1000, reps))
print("round%s (libvips %d runs a round; commands over %.1f s at most %d runs); ImageMagick applies"
      % ("" if reps == 1 else "s", RUNS_PER_ROUND["vips"], SLOW, SLOW_RUNS))
print("%s in one command. n/a under an anchor: lost in the noise." % repeated)
for name, _, _, _ in ROWS:
    if name in chosen:
        b, n = chosen[name]
        print("  %-24s ours = %s %s" % (name, os.path.basename(b), n))
if not benches:
    print("  (no bench_ops_* binaries: ours n/a everywhere)")
PYEOF
