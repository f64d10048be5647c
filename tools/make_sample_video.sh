#!/bin/sh
# Makes the sample videos the video player's tests and the cross-promotion panel play, from
# ffmpeg's generated sources only (colour bars with a white box sliding along the bottom, one
# step per frame): 3 s at 15 frames per second, 320x180, as H.264 in MP4 and VP9 in WebM.
# The files are committed; only this script needs the ffmpeg command (Debian: ffmpeg).
#   tools/make_sample_video.sh [OUTDIR]     (default: tests/data/video)
set -eu
out=${1:-"$(dirname "$0")/../tests/data/video"}
mkdir -p "$out"
sources="-f lavfi -i smptebars=size=320x180:rate=15:duration=3 -f lavfi -i color=c=white:size=40x30:rate=15"
scene="[0][1]overlay=x='mod(n*8\,280)':y=146:shortest=1,format=yuv420p"
# -bitexact and no metadata keep the output the same from run to run.
ffmpeg -hide_banner -loglevel error -y $sources -filter_complex "$scene" \
  -c:v libx264 -preset veryslow -crf 30 -g 15 -bitexact -map_metadata -1 -movflags +faststart \
  "$out/sample.mp4"
ffmpeg -hide_banner -loglevel error -y $sources -filter_complex "$scene" \
  -c:v libvpx-vp9 -b:v 0 -crf 40 -g 15 -row-mt 0 -threads 1 -bitexact -map_metadata -1 \
  "$out/sample.webm"
ls -l "$out/sample.mp4" "$out/sample.webm"
