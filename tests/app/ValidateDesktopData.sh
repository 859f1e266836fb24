#!/usr/bin/env bash
# Installs the build into a temporary folder and checks what the desktop reads from it: the
# AppStream data and the desktop entry pass their validators, the AppStream data finds the
# entry it launches, and the entry's icon is installed under its name.
# Usage: ValidateDesktopData.sh CMAKE BUILD_DIR DESKTOP_ID
set -euo pipefail

cmake=$1
build=$2
id=$3
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT

"$cmake" --install "$build" --prefix "$root/usr" >/dev/null
share=$root/usr/share
entry=$share/applications/$id.desktop

appstreamcli validate --no-net "$share/metainfo/$id.metainfo.xml"
# The whole tree: the component's launchable must be an installed entry.
appstreamcli validate-tree --no-net "$root"
desktop-file-validate "$entry"

icon=$(sed -n 's/^Icon=//p' "$entry")
if [ "$icon" != "$id" ]; then
  echo "the entry's icon is \"$icon\", not \"$id\"" >&2
  exit 1
fi
for file in scalable/apps/$id.svg 48x48/apps/$id.png 256x256/apps/$id.png; do
  if [ ! -f "$share/icons/hicolor/$file" ]; then
    echo "icon not installed: $file" >&2
    exit 1
  fi
done
echo "desktop data of $id valid"
