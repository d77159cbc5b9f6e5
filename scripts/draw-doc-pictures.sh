#!/usr/bin/env bash
# Regenerates the documentation's pictures in docs/ with build/native's
# scenario_tool and the test steps that take them:
#   lorvena-route.svg      `draw` of the compiled LORVENA texts (commands.md);
#   preview-lorvena.png    the browser step's first view of LORVENA's preview
#                          page, before any hover, so no tooltip and no path
#                          of this machine is in it (README);
#   preview-starter.png    the browser step's first view of `new`'s scenario
#                          at 0.5 and 0.6 m/s² (authoring.md);
#   preview-against.png    the browser step's page of a copy with fourteen
#                          changes against the carried scenario (authoring.md);
#   nvim-diagnostics.png   the editors step's Neovim in a terminal, relative
#                          names only (authoring.md);
#   builder-window.png     the Windows step's packed COLLEVERDE window, cut
#                          out of its screen (authoring.md).
# The Windows step needs the whole build/native and takes minutes, so it is
# not run here: its picture is taken from artifacts/ as the last
# scripts/test-all.sh (or scripts/test-step-20-windows.sh) left it. A
# picture that no step left is named, and the script fails after copying
# the others.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/ensure-deps.sh build tools
if [[ ! -x build/native/scenario_tool ]]; then
  cmake -S . -B build/native -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build build/native -j"$(nproc)" --target scenario_tool
tool=build/native/scenario_tool

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$tool" export-carried "$work/src" >/dev/null
"$tool" compile "$work/src/LORVENA_linea.txt" "$work/src/LORVENA_KQ3390-.txt" \
  --scenario LORVENA --train KQ3390 --out "$work/out"
mkdir -p docs
"$tool" draw "$work/out" -o docs/lorvena-route.svg

scripts/test-step-40-browser.sh
scripts/test-step-50-editors.sh

missing=()
take() {  # take ARTIFACT PICTURE STEP
  if [[ -f "artifacts/$1" ]]; then
    cp "artifacts/$1" "docs/$2"
  else
    missing+=("docs/$2 (artifacts/$1, from $3)")
  fi
}
take preview-lorvena.png preview-lorvena.png test-step-40-browser.sh
take preview-starter.png preview-starter.png test-step-40-browser.sh
take preview-against.png preview-against.png test-step-40-browser.sh
take nvim-diagnostics.png nvim-diagnostics.png test-step-50-editors.sh

# The screen is black around the window: a black border added first makes
# -trim cut exactly the window, wherever the step placed it.
if [[ -f artifacts/windows-packed-colleverde.png ]]; then
  command -v convert >/dev/null || scripts/ensure-deps.sh windows
  convert artifacts/windows-packed-colleverde.png -bordercolor black -border 1 \
    -trim +repage docs/builder-window.png
else
  missing+=("docs/builder-window.png (artifacts/windows-packed-colleverde.png, from test-step-20-windows.sh)")
fi

if ((${#missing[@]})); then
  printf 'draw-doc-pictures: not made, run its step first: %s\n' "${missing[@]}" >&2
  exit 1
fi
