#!/usr/bin/env bash
# git with scenario_tool as its textconv and difftool, set up as the manual
# says, in a scratch repository: a moved signal is one changed line in
# `git diff` and `git log -p`, realigned columns are no change, and the
# difftool tells the move in words.
#
#   tests/tools/objects/git_textconv_test.sh TOOL
#
# Exit 77 (skipped) without git.
set -euo pipefail

tool=$(realpath "$1")
command -v git >/dev/null || { echo "SKIPPED: git is not installed"; exit 77; }

repo=$(mktemp -d)
trap 'rm -rf "$repo"' EXIT
cd "$repo"

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

git init -q .
git config user.name tester
git config user.email tester@example.invalid
git config core.autocrlf false
cat >.gitattributes <<'EOF'
line.txt      diff=scenario-line
*_linea.txt   diff=scenario-line
train.txt     diff=scenario-train
*-.txt        diff=scenario-train
EOF
# textconv runs through the shell: the tool's path is quoted for it.
git config diff.scenario-line.textconv "'$tool' objects --as line"
git config diff.scenario-line.cachetextconv true
git config diff.scenario-train.textconv "'$tool' objects --as train"
git config diff.scenario-train.cachetextconv true
git config difftool.scenario.cmd "'$tool' diff --name-from \"\$MERGED\" \"\$LOCAL\" \"\$REMOTE\""

"$tool" example s >/dev/null
git add -A
git commit -q -m "the carried scenario"

# The changed lines of a diff, its ---/+++ headers left out.
changed_lines() { grep -E '^[-+]' | grep -vE '^(---|\+\+\+) ' || true; }

# 1. A signal moved 30300 -> 30500: one line out, one in, alike after the place.
sed -i 's/^segnale,   30300,/segnale,   30500,/' s/train.txt
grep -q '^segnale,   30500,' s/train.txt || fail "the fixture has no signal at 30300"
lines=$(git diff --no-color s/train.txt | changed_lines)
[[ $(grep -c . <<<"$lines") -eq 2 ]] || fail "git diff of the moved signal: $lines"
old=$(grep '^-' <<<"$lines")
new=$(grep '^+' <<<"$lines")
[[ $old == "-segnale km 30.300:"* && $new == "+segnale km 30.500:"* ]] ||
  fail "not the signal's lines: $lines"
[[ ${old#*:} == "${new#*:}" ]] || fail "values differ after the place: $lines"

# 2. The same two lines in the history.
git commit -q -am "signal moved"
logged=$(git log -p -1 --no-color | changed_lines)
[[ $logged == "$lines" ]] || fail "git log -p shows: $logged"

# 3. Columns realigned in both texts, line ends LF: no change through the
#    textconv, while the raw bytes differ.
for text in s/line.txt s/train.txt; do
  sed -i -e 's/\r$//' -e 's/,[[:blank:]]*/, /g' -e 's/[[:blank:]]\+/ /g' -e 's/ $//' "$text"
done
[[ -z $(git diff --no-color) ]] || fail "realigned texts show: $(git diff --no-color | head)"
[[ -n $(git diff --no-textconv --shortstat) ]] || fail "the realignment changed no byte"
git checkout -q -- s

# 4. The difftool tells a move in words, with the name git's copy stands for.
sed -i 's/^segnale,   30500,/segnale,   30800,/' s/train.txt
told=$(git difftool -y -t scenario s/train.txt)
grep -qF "km 30.500 → 30.800" <<<"$told" || fail "difftool says: $told"

echo "git: a moved signal is one changed line; realignment is none; difftool tells the move"
