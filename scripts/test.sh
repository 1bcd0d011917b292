#!/usr/bin/env bash
# Set-up, build and the whole test suite: bash scripts/test.sh
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
bash scripts/build.sh
ctest --test-dir build --output-on-failure --timeout 900 --parallel "$(nproc)"
