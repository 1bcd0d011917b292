#!/usr/bin/env bash
# Builds the Debian package from a build tree and checks it from outside: its contents,
# lintian's verdict, a render with the packaged renderer and the packaged plug-ins, and the
# packaged Python module imported, rendering and running a batch, unpacked into a temporary root
# (no root rights needed).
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
            ./usr/share/doc/farsound/copyright \
            ./usr/lib/python3/dist-packages/farsound/__init__.py ./usr/lib/python3/dist-packages/farsound/batch.py; do
    grep -qxF "$path" <<< "$contents" || { echo "missing from the package: $path"; exit 1; }
done
dpkg-deb -f "$deb" Depends | grep -q "libc6" || { echo "no Depends computed"; exit 1; }
grep -q '^\./usr/lib/python3/dist-packages/farsound/_farsound\.cpython-.*\.so$' <<< "$contents" \
    || { echo "missing from the package: the _farsound extension"; exit 1; }
dpkg-deb -f "$deb" Depends | grep -q "python3-numpy" || { echo "the package does not depend on python3-numpy"; exit 1; }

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

# The packaged module, not the build tree's: only the unpacked dist-packages on the path, run
# from a folder of its own.
site="$root/usr/lib/python3/dist-packages"
mkdir "$work/py"
(cd "$work/py" && PYTHONPATH="$site" PYTHONDONTWRITEBYTECODE=1 /usr/bin/python3 - "$site" <<'EOF'
import sys
import numpy as np
import farsound
assert farsound.__file__.startswith(sys.argv[1]), farsound.__file__
far = farsound.render(np.zeros((4800, 2), np.float32), 48000, distance="1km")
assert far.shape == (4800, 2)
EOF
) || { echo "the packaged module does not import or render"; exit 1; }
(cd "$work/py" && PYTHONPATH="$site" PYTHONDONTWRITEBYTECODE=1 /usr/bin/python3 -m farsound.batch "$work/in.wav" \
    --out-dir "$work/far" --distances 30m,1km --workers 1 --quiet 2>&1) \
    || { echo "the packaged batch failed"; exit 1; }
[ "$(soxi -s "$work/far/in@1km.wav" 2>/dev/null)" = 24000 ] || { echo "the packaged batch wrote no whole in@1km.wav"; exit 1; }
echo "imported, rendered and ran a batch with the packaged Python module"
