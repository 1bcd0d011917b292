#!/usr/bin/env bash
# Builds the Debian package from a build tree and checks it from outside: its contents,
# lintian's verdict, and a render with the packaged renderer and the packaged plug-ins,
# unpacked into a temporary root (no root rights needed).
#   bash tests/package-check.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/pkg" >/dev/null 2>&1
deb=$(ls "$work"/pkg/farsound_*_*.deb)
echo "package: $(basename "$deb") ($(du -k "$deb" | cut -f1) KiB)"

contents=$(dpkg-deb -c "$deb" | awk '{ print $6 }')
for path in ./usr/lib/vst3/Farsound.vst3/Contents/x86_64-linux/Farsound.so \
            ./usr/lib/lv2/Farsound.lv2/manifest.ttl ./usr/lib/lv2/Farsound.lv2/libFarsound.so \
            ./usr/bin/farsound-render ./usr/share/man/man1/farsound-render.1.gz \
            ./usr/share/doc/farsound/copyright; do
    grep -qxF "$path" <<< "$contents" || { echo "missing from the package: $path"; exit 1; }
done
dpkg-deb -f "$deb" Depends | grep -q "libc6" || { echo "no Depends computed"; exit 1; }

lintian_out=$(lintian "$deb" 2>&1 || true)
if grep -q "^E: " <<< "$lintian_out"; then
    echo "lintian reports errors:"; echo "$lintian_out"; exit 1
fi
echo "lintian: no errors, $(grep -c '^W: ' <<< "$lintian_out" || true) warnings"

root="$work/root"
dpkg-deb -x "$deb" "$root"
sox -n -r 48000 -c 2 "$work/in.wav" synth 0.5 whitenoise vol 0.5
for plugin in "$root/usr/lib/vst3/Farsound.vst3" "$root/usr/lib/lv2/Farsound.lv2"; do
    "$root/usr/bin/farsound-render" "$work/in.wav" "$work/out.wav" --plugin "$plugin" --distance 1km --quiet
    [ "$(soxi -s "$work/out.wav" 2>/dev/null)" = 24000 ] || { echo "the packaged render through $plugin is incomplete"; exit 1; }
    rm "$work/out.wav"
done
echo "rendered through the packaged VST3 and LV2"
