#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Sets up what the program needs, builds only the program, and starts it. Arguments go to the
# program (for example --port 5123).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

# A desktop program needs a desktop: say so plainly instead of building for minutes and then
# failing inside the toolkit.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    echo "Pellory is a desktop program and needs a graphical session, but none was found" >&2
    echo "(neither DISPLAY nor WAYLAND_DISPLAY is set). Start it from a terminal inside your" >&2
    echo "desktop, or over ssh with X forwarding (ssh -X)." >&2
    exit 1
fi

"$here/scripts/setup.sh" --run
cd "$here"
exec "$here/build/pellory" "$@"
