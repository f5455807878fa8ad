#!/usr/bin/env bash
# Builds Quaverly and runs it on its demo library. The program's folder,
# build/bin/, holds its data files: zo3dodaer.ini, IPList.txt, the logs, and
# the generated demo-library/ (made, with a settings file, on the first run).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh
build/bin/quaverly-demo build/bin/ "${PORT:-8080}"
exec build/bin/quaverly
