#!/usr/bin/env bash
# The editors: the VS Code extension's node tests (its grammars against the
# carried texts, a generated 1000 km route and every key word `explain`
# lists; extension.js against stand-ins), then Debian's Neovim, headless, with
# the runtime folder and its own LSP client against `scenario_tool lsp`, once
# talking UTF-16 and once UTF-8 (tests/editors/nvim_lsp_test.lua; one line
# per assertion in artifacts/nvim-lsp.txt), and last the same setup in a
# terminal for the picture artifacts/nvim-diagnostics.png (the author's guide's,
# scripts/draw-doc-pictures.sh copies it).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

scripts/ensure-deps.sh build tools editors
command -v chromium >/dev/null || scripts/ensure-deps.sh chromium
# Node may come from another source than Debian: ask for Debian's packages
# only for what is missing, so that they never replace a working install.
if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
  scripts/ensure-deps.sh node
fi

tool=$root/build/native/scenario_tool
if [[ ! -x $tool ]]; then
  cmake -S . -B build/native -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build build/native -j"$(nproc)" --target scenario_tool

work=$(mktemp -d)
tmux_socket=scenario-editors-$$
cleanup() {
  tmux -L "$tmux_socket" kill-server 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -p artifacts

echo "-- VS Code extension: grammars and extension.js"
# On a copy: npm ci must not write into the sources. The versions are the
# lock's; no install scripts are needed to test.
cp -r editors "$work/editors"
(cd "$work/editors/vscode" && npm ci --no-audit --no-fund --silent --ignore-scripts)
(cd "$work/editors/vscode" && SCENARIO_TOOL=$tool node --test test/)

# The server's assertions run once the tool has the command.
if "$tool" lsp --help >/dev/null 2>&1; then lsp=1; else lsp=0; fi
[[ $lsp == 1 ]] || echo "test-step-50-editors: scenario_tool has no lsp command: only the editor's own part of the Neovim test runs" >&2

echo "-- Neovim $(nvim --version | head -n 1): the LSP client end to end"
rm -f artifacts/nvim-lsp.txt
status=0
# Neovim's cache (its LSP log) in the work folder, not the home folder; a
# script error ends Neovim with status 2 rather than leaving it waiting.
for encoding in utf-16 utf-8; do
  XDG_CACHE_HOME=$work/cache XDG_STATE_HOME=$work/state \
  SCENARIO_TOOL=$tool WORK=$work/nvim-$encoding ARTIFACTS=$root/artifacts ENCODING=$encoding LSP=$lsp \
    timeout 180 nvim --headless -u NONE -i NONE --cmd "set rtp^=$root/editors/neovim" \
      --cmd 'filetype on' --cmd 'syntax on' \
      -c "lua local ok, err = pcall(dofile, '$root/tests/editors/nvim_lsp_test.lua'); if not ok then io.stderr:write(tostring(err), '\\n'); vim.cmd('cquit 2') end" \
      </dev/null || status=$?
done
cat artifacts/nvim-lsp.txt 2>/dev/null || true
if [[ $status -ne 0 ]] || grep -q '^not ok' artifacts/nvim-lsp.txt; then
  echo "test-step-50-editors: the Neovim test failed (status $status)" >&2
  exit 1
fi

echo "-- the picture: Neovim in a terminal, with the server's diagnostics"
shot=$work/shot
"$tool" example "$shot" >/dev/null
# Problems on the first screen: a misspelt key word, a decimal, a speed the
# builder stores otherwise.
sed -i 's/^sabbia,/sabbai,/; s/^velocita,   0,    30/velocita,   0,  12.5/; s/^velocita,  20750,    95/velocita,  20750,    92/' \
  "$shot/train.txt"
cat > "$work/init.lua" <<LUA
vim.cmd('set rtp^=$root/editors/neovim')
vim.cmd('filetype on')
vim.cmd('syntax on')
vim.o.termguicolors = false
vim.o.number = true
vim.cmd('highlight StatusLine ctermfg=white ctermbg=darkgrey cterm=NONE')
vim.cmd('highlight SignColumn ctermbg=NONE')
vim.diagnostic.config({ virtual_text = true, signs = true, underline = true })
if $lsp == 1 then
  require('scenario_tool').setup({ cmd = { '$tool', 'lsp' } })
end
LUA
tmux -L "$tmux_socket" -f /dev/null new-session -d -x 120 -y 40 -c "$shot" \
  "TERM=xterm-256color XDG_CACHE_HOME=$work/cache XDG_STATE_HOME=$work/state nvim -u $work/init.lua -i NONE +4 train.txt"
# Wait for the virtual text (the diagnostics) or, without a server, a moment.
for _ in $(seq 1 100); do
  sleep 0.1
  if tmux -L "$tmux_socket" capture-pane -p | grep -q 'unknown key word'; then break; fi
done
sleep 0.5
tmux -L "$tmux_socket" capture-pane -e -p > "$work/screen.ansi"
aha --black --title "nvim" < "$work/screen.ansi" > "$work/screen.html"
sed -i 's|<pre>|<pre style="font: 15px/1.25 monospace; margin: 8px">|' "$work/screen.html"
chromium --headless --no-sandbox --disable-gpu --hide-scrollbars --window-size=1120,790 \
  --screenshot="$root/artifacts/nvim-diagnostics.png" "file://$work/screen.html" >/dev/null 2>&1
[[ -s artifacts/nvim-diagnostics.png ]] || { echo "test-step-50-editors: no screenshot" >&2; exit 1; }
echo "-- artifacts/nvim-diagnostics.png"
