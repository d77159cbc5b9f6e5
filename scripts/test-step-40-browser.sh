#!/usr/bin/env bash
# Loads the preview pages in headless Chromium: the carried scenario, the
# generated 1000 km route and a text with a problem from files, the carried
# scenario's fastest run at 0.5 and 0.6 m/s² (preview-lorvena-fastest.png),
# and the carried scenario once more from `preview --serve`, through a save
# and a save by renaming, and the carried scenario with fourteen edits
# against itself as it was (preview-against.png, preview-against-hover.png).
# Writes screenshots and the measured figures
# (preview-figures.json) into artifacts/; preview-lorvena.png, the first view
# before any hover, is the README's picture (scripts/draw-doc-pictures.sh).
# Then opens the HTML documentation from file://: the release's own, unpacked
# from artifacts/ when step 20 left the zip there (its docs/ must be
# build/native/site byte for byte), or else build/native/site; screenshots
# of the start page and the author's guide (docs-*.png), and
# preview-starter.png, the guide's picture of the starter scenario's page.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

scripts/ensure-deps.sh build tools docs
# Node may come from another source than Debian: ask for Debian's packages
# only for what is missing, so that they never replace a working install.
command -v chromium >/dev/null || scripts/ensure-deps.sh chromium
if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
  scripts/ensure-deps.sh node
fi

tool=$root/build/native/scenario_tool
# Configured each time (quick on a configured tree): a tree configured
# before mkdocs was installed gains the docs_site target only then.
cmake -S . -B build/native -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/native -j"$(nproc)" --target scenario_tool docs_site

# The driver library, exactly as locked; never a browser download.
export PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1
(cd tests/browser && npm ci --no-audit --no-fund --silent)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p artifacts
SCENARIO_TOOL=$tool WORK=$work/pages ARTIFACTS=$root/artifacts CHROMIUM=/usr/bin/chromium \
  node tests/browser/preview.test.mjs

# The documentation as the release carries it, or the native site alone.
site=$root/build/native/site
entry=""
shopt -s nullglob
zips=(artifacts/scenario-builder-*-win64.zip)
shopt -u nullglob
if [[ ${#zips[@]} -gt 1 ]]; then
  echo "test-step-40-browser: more than one release zip in artifacts/: ${zips[*]}" >&2
  exit 1
elif [[ ${#zips[@]} -eq 1 ]]; then
  python3 -c 'import sys, zipfile; zipfile.ZipFile(sys.argv[1]).extractall(sys.argv[2])' \
    "${zips[0]}" "$work/release"
  top=$work/release/$(basename "${zips[0]}" .zip)
  if ! diff -r "$top/docs" "$site" >/dev/null; then
    echo "test-step-40-browser: the release's docs/ differ from build/native/site: run step 20 again" >&2
    exit 1
  fi
  site=$top/docs
  entry=$top/Documentation.html
  echo "-- the documentation of ${zips[0]}"
else
  echo "-- no release zip in artifacts/ (step 20 leaves it there): the documentation of build/native/site"
fi
SITE=$site ENTRY=$entry SOURCE=$root SCENARIO_TOOL=$tool WORK=$work/site-pages \
  ARTIFACTS=$root/artifacts CHROMIUM=/usr/bin/chromium node tests/browser/site.test.mjs
