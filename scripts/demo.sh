#!/usr/bin/env bash
# Set-up, build and the main job: renders a demo sound at a ladder of distances through the
# built plug-in, a source receding from 10 m to 2 km, a pass-by with travel time (Doppler), and
# a picture of the plug-in window.
#   bash scripts/demo.sh [OUTPUT_DIR]      (default: out/demo)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/common.sh

bash scripts/setup.sh
# Only what the demo runs: the VST3 plug-in and the renderer, which loads it and also draws the
# window (--snapshot). The tests, benchmarks and the LV2 bundle are left to scripts/build.sh.
configure_tree build -DCMAKE_BUILD_TYPE=Release
cmake --build build --parallel "$(nproc)" --target Farsound_VST3 farsound-render

out="${1:-out/demo}"
mkdir -p "$out"
render=build/tools/farsound-render

# The source: four noise bursts (claps) and a bright sawtooth chord, 4 s of stereo at 48 kHz.
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
sox -n -r 48000 -c 1 "$tmp/burst.wav" synth 0.08 whitenoise fade 0 0.08 0.07 pad 0 0.42
sox "$tmp/burst.wav" "$tmp/bursts.wav" repeat 3
sox -n -r 48000 -c 1 "$tmp/chord.wav" synth 2 sawtooth 220 sawtooth 277 sawtooth 330 sawtooth 440 fade 0.02 2 0.3 vol 0.25
sox "$tmp/bursts.wav" "$tmp/chord.wav" -c 2 "$out/source.wav" vol 0.7

# A pass-by: an engine-like drone (a low sawtooth and pink noise), 8 s.
sox -n -r 48000 -c 2 "$tmp/engine.wav" synth 8 sawtooth 92 pinknoise vol 0.35 fade 0.3 8 0.3

start=$(date +%s%N)
# A ladder of distances in one call: source@30m.wav, source@300m.wav, source@3km.wav.
"$render" "$out/source.wav" --out-dir "$out" --distances 30m,300m,3km --overwrite
"$render" "$out/source.wav" "$out/receding-10m-to-2km.wav" --distance 10m --distance-to 2km \
    --snapshot "$out/plugin-window.png"
# Passing at 90 km/h, 15 m away at the middle: it arrives late and its pitch glides down.
"$render" "$tmp/engine.wav" "$out/pass-by.wav" --pass-by 90km/h,15m --travel-time
end=$(date +%s%N)

echo
echo "Demo written to $(cd "$out" && pwd) in $(( (end - start) / 1000000 )) ms:"
ls -1 "$out" | sed 's/^/  /'
