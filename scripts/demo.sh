#!/usr/bin/env bash
# Set-up, build and the main job: bash scripts/demo.sh
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
bash scripts/build.sh

echo "Built: $(pwd)/build/Farsound_artefacts/Release/VST3/Farsound.vst3"
