#!/bin/sh
# End-to-end runs of the shop and the menus, checked by check_shop.py.
#   run_shop_check.sh road|music|stageselect|bot|repair SLOWFIRE PYTHON OUTDIR
# Exit 77 (a skip) only when the windowed road cannot start because xvfb-run is missing.
set -u
mode=$1
slowfire=$2
python=$3
out=$4
here=$(dirname "$0")
check="$python $here/check_shop.py"
mkdir -p "$out"
data="$out/data-$mode"

# A save record at stage LEVEL holding GEMS, written before the run reads it.
record() {
    rm -rf "$1"
    mkdir -p "$1"
    printf '{"data": "{\\"level\\":%s,\\"cash\\":%s,\\"sound\\":true,\\"vibrate\\":true,\\"music\\":true,\\"equippedOutfit\\":\\"A001\\",\\"equippedWeapon\\":\\"WG001\\",\\"collectedSkin\\":[\\"A001\\",\\"WG001\\"],\\"latestLevel\\":%s}"}\n' \
        "$2" "$3" "$2" >"$1/prefs.json"
}

case "$mode" in
road)
    # In a window: menu, shop, every tab, buy an outfit and a gun (each equipped as bought),
    # back, play; the screenshot shows the character running the stage wearing them.
    if ! command -v xvfb-run >/dev/null 2>&1; then
        echo "xvfb-run is not installed; skipping the shop road"
        exit 77
    fi
    record "$data" 3 1000
    rm -f "$out/shop-road.json" "$out/shop-road.png"
    SDL_AUDIODRIVER=dummy xvfb-run -a -s "-screen 0 1080x1920x24" \
        "$slowfire" --input "$here/shop_road.jsonl" --frames 560 --data-dir "$data" --report "$out/shop-road.json" \
        --screenshot "$out/shop-road.png" || {
        echo "slowfire --input exited with status $?"
        exit 1
    }
    exec $check road "$out/shop-road.json" "$data" "$out/shop-road.png"
    ;;
music)
    # Settings, music off, confirm; then the game is started again on the same record.
    rm -rf "$data" "$out/music-1.json" "$out/music-2.json"
    "$slowfire" --headless --input "$here/settings_music_off.jsonl" --frames 330 --data-dir "$data" \
        --report "$out/music-1.json" >/dev/null || exit 1
    "$slowfire" --headless --frames 200 --data-dir "$data" --report "$out/music-2.json" >/dev/null || exit 1
    exec $check music "$out/music-1.json" "$out/music-2.json"
    ;;
stageselect)
    # At stage 7: page 2, a tap on the locked stage 12 and play start stage 7; back on page 1,
    # stage 3 and play start stage 3.
    record "$data" 7 20
    "$slowfire" --headless --input "$here/stage_select_locked.jsonl" --frames 420 --data-dir "$data" \
        --report "$out/select-locked.json" >/dev/null || exit 1
    $check selected "$out/select-locked.json" 7 || exit 1
    record "$data" 7 20
    "$slowfire" --headless --input "$here/stage_select_three.jsonl" --frames 420 --data-dir "$data" \
        --report "$out/select-three.json" >/dev/null || exit 1
    exec $check selected "$out/select-three.json" 3
    ;;
bot)
    # The shopping bot over the first stages of a new save.
    rm -rf "$data" "$out/bot-shop.json"
    "$slowfire" --headless --autoplay --autoplay-shop --stages 1-8 --seconds 1500 --data-dir "$data" \
        --report "$out/bot-shop.json" >/dev/null || exit 1
    exec $check bot "$out/bot-shop.json" "$here/../../../assets"
    ;;
repair)
    # A record whose outfit has no template and whose weapon slot holds an outfit: the game
    # starts with the defaults, plays, and its first save stores them.
    rm -rf "$data" "$out/repair.json"
    mkdir -p "$data"
    printf '{"data": "{\\"level\\":2,\\"cash\\":20,\\"equippedOutfit\\":\\"Z9\\",\\"equippedWeapon\\":\\"A002\\",\\"collectedSkin\\":[\\"A001\\"]}"}\n' \
        >"$data/prefs.json"
    "$slowfire" --headless --autoplay --stages 2-2 --seconds 300 --data-dir "$data" --report "$out/repair.json" \
        >/dev/null || exit 1
    exec $check repaired "$out/repair.json" "$data"
    ;;
*)
    echo "unknown mode $mode"
    exit 2
    ;;
esac
