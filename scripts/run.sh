#!/usr/bin/env bash
# Sets up what is missing, builds, and starts the program. Arguments go to the program
# (for example --port 5123).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$here/scripts/setup.sh"
cd "$here"
exec "$here/build/pellory" "$@"
