#!/usr/bin/env bash
# Checks that every include between folders points down the program's layers:
# a source under src/<folder>/ or tests/<folder>/ includes only headers of its
# own folder and of the folders below it. Prints each include that points up
# and fails if there is one.
set -euo pipefail
cd "$(dirname "$0")/.."

# The layers, bottom first; a folder may include any folder before it.
LAYERS=(foundation platform gfx ui shell packages lights assets engine airports scenery aircraft editor)

rank() {
    local i
    for i in "${!LAYERS[@]}"; do
        if [ "${LAYERS[$i]}" = "$1" ]; then echo "$i"; return; fi
    done
    echo -1
}

bad=0
for top in src tests; do
    for dir in "$top"/*/; do
        folder=$(basename "$dir")
        own=$(rank "$folder")
        # Shared test helpers and folders outside the layers are not checked.
        [ "$own" -ge 0 ] || continue
        while IFS= read -r hit; do
            file=${hit%%:*}
            rest=${hit#*:}
            line=${rest%%:*}
            target=$(sed -E 's/^[^"]*"([a-z_0-9]+)\/.*/\1/' <<<"${rest#*:}")
            r=$(rank "$target")
            if [ "$r" -lt 0 ]; then
                echo "$file:$line: includes \"$target/...\", a folder outside the layers"
                bad=1
            elif [ "$r" -gt "$own" ]; then
                echo "$file:$line: $folder includes $target, a layer above it"
                bad=1
            fi
        done < <(grep -rnE '^\s*#\s*include\s+"[a-z_0-9]+/' "$dir" --include='*.h' --include='*.cpp' || true)
    done
done

if [ "$bad" -ne 0 ]; then
    echo "Includes must point down: ${LAYERS[*]}"
    exit 1
fi
echo "Every include points down the layers: ${LAYERS[*]}"
