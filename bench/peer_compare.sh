#!/usr/bin/env bash
# Runs the peer workload on this engine and on the peer engine (Godot 3, Debian's
# godot3-server) alternately, RUNS rounds, and prints the median of each figure per engine.
# Every run of ours must pass its count checks; Godot's counts are checked by its summary.
#
#   bench/peer_compare.sh                      # builds build/bench/bench_peer_workload
#   BUILD=/tmp/build-x RUNS=7 bench/peer_compare.sh
#   EXTRA=/path/to/other/bench_peer_workload bench/peer_compare.sh   # a third column, e.g. an older build
#   GODOT_PHYSICS=GodotPhysics bench/peer_compare.sh   # the peer on its own physics
#   PEER=none bench/peer_compare.sh            # ours only
set -euo pipefail

HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
ROOT="$(dirname "$HERE")"
BUILD="${BUILD:-$ROOT/build}"
RUNS="${RUNS:-5}"
PEER="${PEER:-godot}"
PEER_DIR="${PEER_DIR:-$ROOT/../shared/peer-bench}"
EXTRA="${EXTRA:-}"

if [ ! -f "$BUILD/build.ninja" ]; then
  cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
ninja -C "$BUILD" -j"${JOBS:-4}" bench_peer_workload >/dev/null
OURS="$BUILD/bench/bench_peer_workload"

OUT="$(mktemp -d)"
trap 'rm -rf "$OUT"' EXIT
if [ "$PEER" = godot ]; then
  command -v godot3-server >/dev/null || { echo "godot3-server is missing: apt-get install -y godot3-server"; exit 1; }
  cp -r "$PEER_DIR/godot" "$OUT/godot"
  rm -f "$OUT/godot/override.cfg"
  # GODOT_PHYSICS=GodotPhysics picks Godot's own 3D physics instead of its Bullet.
  if [ -n "${GODOT_PHYSICS:-}" ]; then
    printf '[physics]\n3d/physics_engine="%s"\n' "$GODOT_PHYSICS" >"$OUT/godot/override.cfg"
  fi
  mkdir -p "$HOME/.local/share/godot" "$HOME/.config/godot" "$HOME/.cache/godot"
fi

run_ours() {  # binary, label, round
  local log="$OUT/$2_$3.log"
  if ! /usr/bin/time -v -o "$OUT/$2_$3.time" "$1" >"$log" 2>&1; then
    echo "$2 run $3 failed its checks:"; grep -E "MISMATCH|FAIL" "$log"; exit 1
  fi
  sed -n 's/^BENCH_JSON //p' "$log" >"$OUT/$2_$3.json"
}

run_godot() {  # round
  local log="$OUT/godot_$1.log"
  LANG=en_US.UTF-8 /usr/bin/time -v -o "$OUT/godot_$1.time" \
    godot3-server --path "$OUT/godot" -s res://bench.gd --fixed-fps 50 >"$log" 2>&1
  sed -n 's/^BENCH_JSON //p' "$log" >"$OUT/godot_$1.json"
}

labels=(ours)
[ -n "$EXTRA" ] && labels+=(extra)
[ "$PEER" = godot ] && labels+=(godot)
for i in $(seq 1 "$RUNS"); do
  run_ours "$OURS" ours "$i"
  [ -n "$EXTRA" ] && run_ours "$EXTRA" extra "$i"
  [ "$PEER" = godot ] && run_godot "$i"
  echo "round $i done"
done

python3 - "$OUT" "$RUNS" "${labels[@]}" <<'PY'
import json, re, statistics, sys
out, runs, labels = sys.argv[1], int(sys.argv[2]), sys.argv[3:]
def rss_mb(path):
    m = re.search(r"Maximum resident set size \(kbytes\): (\d+)", open(path).read())
    return int(m.group(1)) / 1024 if m else float("nan")
keys = {"mean": ("mean_us", "step_mean_us"), "p50": ("p50_us", "step_p50_us"), "p99": ("p99_us", "step_p99_us"),
        "wall": ("wall_ms", "wall_ms"), "script": ("script_mean_us", "script_mean_us")}
print(f"{'engine':8} {'mean us':>9} {'p50 us':>8} {'p99 us':>8} {'3000 steps ms':>14} {'script us':>10} {'peak RSS MB':>12}")
for label in labels:
    rows = [json.load(open(f"{out}/{label}_{i}.json")) for i in range(1, runs + 1)]
    k = 1 if label == "godot" else 0
    med = {name: statistics.median(r[pair[k]] for r in rows) for name, pair in keys.items()}
    rss = statistics.median(rss_mb(f"{out}/{label}_{i}.time") for i in range(1, runs + 1))
    print(f"{label:8} {med['mean']:9.1f} {med['p50']:8.1f} {med['p99']:8.1f} {med['wall']:14.1f} {med['script']:10.1f} {rss:12.1f}")
    counts = ["trigger_enter", "trigger_exit", "bullets_spawned", "bullets_removed", "bullets_live", "bullets_hit_enemy",
              "ray_down_hits", "ray_fwd_hits", "overlap_queries", "overlap_ground", "overlap_enemy"]
    print("         counts: " + ", ".join(f"{c} {rows[0][c]}" for c in counts))
PY
