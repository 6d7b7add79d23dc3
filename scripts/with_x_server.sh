#!/usr/bin/env bash
# Runs a command on an X server of its own: a virtual screen (Xvfb) on a
# display number that the server picks itself, so that tests that each
# start one can run side by side without taking each other's numbers or
# events. Only a client that holds the server's random cookie may connect.
# The command's exit status is the script's.
#
#   bash scripts/with_x_server.sh COMMAND [ARG ...]
set -u
dir=$(mktemp -d)
server=""
trap '[ -n "$server" ] && kill "$server" 2>/dev/null && wait "$server" 2>/dev/null; rm -rf "$dir"' EXIT
trap 'exit 143' TERM
trap 'exit 130' INT

cookie=$(mcookie)
export XAUTHORITY=$dir/auth
# The server loads every cookie of the file at start, whatever display the
# entry names; the client looks for its own display's, added once known.
touch "$XAUTHORITY"
xauth -q -f "$XAUTHORITY" add :0 . "$cookie"
mkfifo "$dir/display"
Xvfb -displayfd 3 -auth "$XAUTHORITY" -nolisten tcp -screen 0 1280x1024x24 \
    3>"$dir/display" 2>"$dir/log" &
server=$!
# The server writes its display number once it takes connections.
if ! read -r -t 60 number <"$dir/display" || [ -z "$number" ]; then
    echo "with_x_server: the X server did not start" >&2
    cat "$dir/log" >&2
    exit 1
fi
xauth -q -f "$XAUTHORITY" add ":$number" . "$cookie"
DISPLAY=":$number" "$@"
exit $?
