#!/usr/bin/env bash
# Checks that every include between folders points down the program's layers:
# a source under src/<folder>/ or tests/<folder>/ includes only headers of its
# own folder and of the folders below it. Prints each include that points up
# and fails if there is one. The includes of all files are read in one pass.
set -euo pipefail
cd "$(dirname "$0")/.."

# The layers, bottom first; a folder may include any folder before it.
LAYERS=(foundation platform gfx ui shell packages lights assets engine airports scenery aircraft editor)

# Shared test helpers and folders outside the layers are not checked.
dirs=()
for top in src tests; do
    for layer in "${LAYERS[@]}"; do
        if [ -d "$top/$layer" ]; then dirs+=("$top/$layer/"); fi
    done
done

[ ${#dirs[@]} -gt 0 ] || { echo "no layer folders found" >&2; exit 2; }

# Each include between folders as "FILE:LINE:TEXT", FILE being TOP/FOLDER/...
# (grep's exit code 1, no include at all, is no failure).
bad=0
{ grep -rnE '^\s*#\s*include\s+"[a-z_0-9]+/' --include='*.h' --include='*.cpp' "${dirs[@]}" ||
      [ $? -eq 1 ]; } |
    awk -v layers="${LAYERS[*]}" '
        BEGIN { n = split(layers, names, " "); for (i = 1; i <= n; i++) rank[names[i]] = i - 1 }
        {
            file = $0; sub(/:.*/, "", file)
            rest = substr($0, length(file) + 2)
            line = rest; sub(/:.*/, "", line)
            text = substr(rest, length(line) + 2)
            split(file, parts, "/"); folder = parts[2]
            match(text, /"[a-z_0-9]+\//)
            target = substr(text, RSTART + 1, RLENGTH - 2)
            if (!(target in rank)) {
                printf "%s:%s: includes \"%s/...\", a folder outside the layers\n", file, line, target
                bad = 1
            } else if (rank[target] > rank[folder]) {
                printf "%s:%s: %s includes %s, a layer above it\n", file, line, folder, target
                bad = 1
            }
        }
        END { exit bad }' || bad=1

if [ "$bad" -ne 0 ]; then
    echo "Includes must point down: ${LAYERS[*]}"
    exit 1
fi
echo "Every include points down the layers: ${LAYERS[*]}"
