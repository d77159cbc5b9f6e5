#!/usr/bin/env bash
# Makes every generated page and block of docs/ again from the code's
# tables, with the tool built from this tree:
#
#   scripts/update-docs.sh            (the tool of build/native)
#   BUILD_DIR=build/dev scripts/update-docs.sh
#
# The tool is built first, so that a page never comes from an older tool
# than the tree. Afterwards `git diff docs` shows what changed; the tests
# fail until what is committed is what this writes.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd -P)
cd "$root"
build=${BUILD_DIR:-build/native}
if [[ ! -f $build/CMakeCache.txt ]]; then
  echo "$0: $build is not a configured build; configure it, or give BUILD_DIR" >&2
  exit 66
fi
cmake --build "$build" --target scenario_tool >/dev/null
tool=$build/scenario_tool

# A page is written whole or not at all: a tool that fails halfway leaves
# the committed one.
write_page() {
  local page=$1 target=$2 tmp
  tmp=$(mktemp "$target.XXXXXX")
  if ! "$tool" reference "$page" >"$tmp"; then
    rm -f "$tmp"
    exit 1
  fi
  mv "$tmp" "$target"
}
write_page format docs/description-format.md
write_page check-rules docs/check-rules.md
write_page codes docs/codes.md

pages=()
for page in docs/commands.md docs/authoring.md; do
  [[ -f $page ]] && pages+=("$page")
done
if [[ ${#pages[@]} -gt 0 ]]; then
  "$tool" reference --update "${pages[@]}"
fi
# The editors' blocks come from the files under editors/, read by a script
# of their own.
if [[ -f editors/reference.mjs && -f docs/editors.md ]]; then
  command -v node >/dev/null || { echo "$0: node is needed for docs/editors.md" >&2; exit 69; }
  node editors/reference.mjs --update docs/editors.md
fi
git -C "$root" status --short -- docs
