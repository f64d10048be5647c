#!/bin/sh
# End-to-end runs of the slowfire executable, checked by app_output_check.
#   run_app_check.sh headless|screenshot|autoplay|lost|allstages|miss|broken|road|badinput SLOWFIRE CHECKER OUTDIR
# Exit 77 (a skip) only when the screenshot run cannot start because xvfb-run is missing.
set -u
mode=$1
slowfire=$2
checker=$3
out=$4
mkdir -p "$out"
data="$out/data-$mode"
case "$mode" in
headless)
    rm -f "$out/report.json"
    "$slowfire" --headless --frames 300 --data-dir "$data" --report "$out/report.json" || {
        echo "slowfire exited with status $?"
        exit 1
    }
    exec "$checker" report "$out/report.json" 300
    ;;
autoplay)
    # The bot plays stages 1 and 2 twice from a new save; both runs must win both stages alike.
    for run in 1 2; do
        rm -rf "$data-$run" "$out/autoplay-$run.json"
        "$slowfire" --headless --autoplay --stages 1-2 --seconds 600 --data-dir "$data-$run" \
            --report "$out/autoplay-$run.json" >/dev/null || {
            echo "slowfire --autoplay exited with status $?"
            exit 1
        }
    done
    exec "$checker" stages "$out/autoplay-1.json" "$out/autoplay-2.json" 1 2
    ;;
lost)
    # Never shooting, the bot loses stage after stage; each loss must leave the next stage with
    # a standing character that loses again to enemy fire, not one that slides to a win.
    rm -rf "$data" "$out/lost.json"
    "$slowfire" --headless --autoplay --autoplay-never-tap --stages 1-20 --seconds 1800 --data-dir "$data" \
        --report "$out/lost.json" >/dev/null || {
        echo "slowfire --autoplay --autoplay-never-tap exited with status $?"
        exit 1
    }
    exec "$checker" lost "$out/lost.json" 1 20
    ;;
allstages)
    # The default bot wins every shipped stage, each within 30 to 90 s of game time.
    rm -rf "$data" "$out/allstages.json"
    "$slowfire" --headless --autoplay --stages 1-20 --seconds 3000 --data-dir "$data" \
        --report "$out/allstages.json" >/dev/null || {
        echo "slowfire --autoplay --stages 1-20 exited with status $?"
        exit 1
    }
    exec "$checker" wins "$out/allstages.json" 1 20 30 90
    ;;
miss)
    # --bot-miss 1 sends every shot off the enemy; a seeded miss rate plays the same twice.
    rm -rf "$data" "$data-a" "$data-b" "$out/miss-all.json" "$out/miss-a.json" "$out/miss-b.json"
    "$slowfire" --headless --autoplay --stages 1-1 --bot-miss 1 --seed 3 --seconds 600 --data-dir "$data" \
        --report "$out/miss-all.json" >/dev/null || {
        echo "slowfire --bot-miss 1 exited with status $?"
        exit 1
    }
    for run in a b; do
        "$slowfire" --headless --autoplay --stages 11-15 --bot-reaction 400 --bot-miss 0.3 --seed 11 --seconds 1800 \
            --data-dir "$data-$run" --report "$out/miss-$run.json" >/dev/null || {
            echo "slowfire --bot-miss 0.3 exited with status $?"
            exit 1
        }
    done
    exec "$checker" missed "$out/miss-all.json" "$out/miss-a.json" "$out/miss-b.json"
    ;;
broken)
    # A stage file that does not parse: the bot records ERROR for it and goes on; the stages
    # around it are played as usual, and the run exits with status 3.
    rm -rf "$data" "$out/broken.json" "$out/broken-assets"
    cp -r "$(dirname "$0")/../../../../assets" "$out/broken-assets"
    printf '{"l": "cut", "objs": [' > "$out/broken-assets/StreamingAssets/Map/default/2.txt"
    "$slowfire" --headless --autoplay --stages 1-3 --seconds 900 --assets "$out/broken-assets" --data-dir "$data" \
        --report "$out/broken.json" >/dev/null
    status=$?
    if [ "$status" -ne 3 ]; then
        echo "slowfire --autoplay over a broken stage exited with status $status, not 3"
        exit 1
    fi
    exec "$checker" results "$out/broken.json" WIN ERROR WIN
    ;;
screenshot)
    if ! command -v xvfb-run >/dev/null 2>&1; then
        echo "xvfb-run is not installed; skipping the screenshot test"
        exit 77
    fi
    rm -f "$out/screenshot.png"
    SDL_AUDIODRIVER=dummy xvfb-run -a -s "-screen 0 1080x1920x24" \
        "$slowfire" --frames 150 --data-dir "$data" --screenshot "$out/screenshot.png" || {
        echo "slowfire under xvfb-run exited with status $?"
        exit 1
    }
    exec "$checker" png "$out/screenshot.png" 540 960
    ;;
road)
    # A player's road through the screens, driven by a timed input file in a window: play, pause
    # and resume, pause and leave, then the back key to the leave dialog twice, no, then yes,
    # which ends the game cleanly.
    if ! command -v xvfb-run >/dev/null 2>&1; then
        echo "xvfb-run is not installed; skipping the road test"
        exit 77
    fi
    rm -rf "$data" "$out/road.json"
    SDL_AUDIODRIVER=dummy xvfb-run -a -s "-screen 0 1080x1920x24" \
        "$slowfire" --input "$(dirname "$0")/road.jsonl" --frames 1500 --data-dir "$data" --report "$out/road.json" || {
        echo "slowfire --input exited with status $?"
        exit 1
    }
    exec "$checker" states "$out/road.json" LOADING MAINMENU GAMEPLAY PAUSE GAMEPLAY PAUSE MAINMENU LEAVECONFIRM \
        MAINMENU LEAVECONFIRM
    ;;
badinput)
    # A bad line refuses the input file by its line number, and the game does not start.
    rm -rf "$data" "$out/bad.json"
    "$slowfire" --headless --input "$(dirname "$0")/bad_input.jsonl" --data-dir "$data" --report "$out/bad.json" \
        >"$out/bad.out" 2>&1
    status=$?
    if [ "$status" -ne 2 ]; then
        echo "expected exit status 2, got $status"
        exit 1
    fi
    grep -q "bad_input.jsonl:2:" "$out/bad.out" || {
        echo "the refusal does not name line 2:"
        cat "$out/bad.out"
        exit 1
    }
    if [ -e "$out/bad.json" ] || [ -e "$data" ]; then
        echo "the refused run still wrote a report or a save"
        exit 1
    fi
    exit 0
    ;;
*)
    echo "unknown mode $mode"
    exit 2
    ;;
esac
