#!/bin/sh
# Makes the sample videos the video player's tests and the cross-promotion panel play, from
# ffmpeg's generated sources only (colour bars with a white box sliding along the bottom, one
# step per frame): 3 s at 15 frames per second, 320x180, as H.264 in MP4 and VP9 in WebM;
# and the tiny pictures below.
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

# Tiny pictures, each one solid colour, whose rows are narrower than the scaler's vector
# blocks (regressions: the scaler once wrote past the end of such pictures): 5 frames at
# 5 frames per second, H.264 in MP4 at the widths that broke, and VP9 in WebM at odd sizes
# (4:4:4, as 4:2:0 rounds them up to even ones).
tiny() {  # SIZE PIXEL-FORMAT CODEC-OPTIONS FILE
  ffmpeg -hide_banner -loglevel error -y -f lavfi -i "color=c=0xC02040:size=$1:rate=5:duration=1,format=$2" \
    $3 -bitexact -map_metadata -1 "$out/$4"
}
for s in 2 4 6 10 14 30; do
  tiny "${s}x${s}" yuv420p "-c:v libx264 -preset veryslow -g 5" "tiny-${s}x${s}.mp4"
done
for s in 3x3 7x5; do
  tiny "$s" yuv444p "-c:v libvpx-vp9 -b:v 0 -crf 40 -row-mt 0 -threads 1" "tiny-$s.webm"
done
ls -l "$out"/tiny-*
