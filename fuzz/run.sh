#!/bin/sh
# Runs every fuzz target for SECONDS each (default 60): first over its regression inputs (each
# must pass), then fuzzing from the seed corpus (shipped content plus fuzz/seeds/). Exits
# non-zero on any crash, leak, time-out or failed check; a new finding is left in
# $WORK/findings/<target>/ to be moved into fuzz/regressions/<target>/ once fixed.
#   fuzz/run.sh [SECONDS] [BUILD_DIR]    (BUILD_DIR defaults to build-fuzz, the "fuzz" preset)
set -eu
seconds=${1:-60}
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
build=${2:-$root/build-fuzz}
work=${FUZZ_WORK:-$build/fuzz-work}
assets=$root/assets
mkdir -p "$work"

# Key table seeds: the "ds" strings of the shipped stage files, raw.
mkdir -p "$work/seeds-key_table"
for f in "$assets"/StreamingAssets/Map/default/*.txt; do
  python3 -c 'import json,sys; print(json.load(open(sys.argv[1])).get("ds",""), end="")' "$f" \
    > "$work/seeds-key_table/$(basename "$f")" 2>/dev/null || true
done

# Input script seeds: the end-to-end tests' scripts.
mkdir -p "$work/seeds-input_script"
cp "$root"/tests/platform/app/check/*.jsonl "$work/seeds-input_script/" 2>/dev/null || true

seeds_for() {
  case $1 in
    template) echo "$assets/Resources $assets/Scenes" ;;
    save_record) echo "$here/seeds/save_record" ;;
    stage_file) echo "$assets/StreamingAssets/Map" ;;
    key_table) echo "$here/seeds/key_table $work/seeds-key_table" ;;
    prefs) echo "$here/seeds/prefs" ;;
    scene) echo "$assets/Scenes" ;;
    animator) echo "$assets/Resources/Animators" ;;
    json_record) echo "$here/seeds/json_record" ;;
    http_response) echo "$here/seeds/http_response" ;;
    url_opener) echo "$here/seeds/url_opener" ;;
    input_script) echo "$here/seeds/input_script $work/seeds-input_script" ;;
    gltf) echo "$assets/Resources/Models $root/tests/data/models" ;;
    font) echo "$here/seeds/font $assets/Resources/Fonts" ;;
  esac
}

targets="template save_record stage_file key_table prefs scene animator json_record http_response url_opener input_script gltf font"

status=0
for target in $targets; do
  bin=$build/fuzz/fuzz_$target
  if [ ! -x "$bin" ]; then
    echo "fuzz: $bin not built (cmake --preset fuzz && cmake --build --preset fuzz)" >&2
    exit 2
  fi
  regressions=$(find "$here/regressions/$target" -type f ! -name '.*' 2>/dev/null || true)
  if [ -n "$regressions" ]; then
    # shellcheck disable=SC2086
    if ! "$bin" -rss_limit_mb=2048 $regressions > "$work/$target-regressions.log" 2>&1; then
      echo "fuzz: $target fails a regression input; see $work/$target-regressions.log" >&2
      status=1
      continue
    fi
  fi
  corpus=$work/corpus-$target
  findings=$work/findings/$target
  mkdir -p "$corpus" "$findings"
  echo "fuzz: $target for ${seconds}s"
  # The shipped fonts, among the font target's seeds, are 0.7 MB each.
  max_len=65536
  [ "$target" = font ] && max_len=1048576
  # shellcheck disable=SC2046
  if ! "$bin" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len="$max_len" \
      -dict="$here/json.dict" -artifact_prefix="$findings/" -print_final_stats=1 \
      "$corpus" $(seeds_for $target) > "$work/$target.log" 2>&1; then
    echo "fuzz: $target found something; see $work/$target.log and $findings/" >&2
    status=1
  fi
  tail -n 12 "$work/$target.log" | grep -E '^(stat::|#[0-9]+.*DONE)' || true
done
exit $status
