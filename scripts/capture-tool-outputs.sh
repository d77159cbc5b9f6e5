#!/usr/bin/env bash
# Records what every scenario_tool command prints and writes on fixed inputs,
# so that a refactoring can be shown to change nothing:
#
#   scripts/capture-tool-outputs.sh build/before before
#   scripts/capture-tool-outputs.sh build/dev after
#   diff -r before after
#
# Only the built programs are called (BUILD_DIR/scenario_tool and
# BUILD_DIR/scenario_builder), never the tree's sources, so any build can be
# captured, older or newer than this script. A command or option the build
# lacks is recorded as its usage error like any other output. The inputs
# other than the tool's own (the fuzz corpus) come from the tree this script
# is in: capture both builds with the same script. Some 20 to 40 seconds.
#
# Per command NAME: NAME.out, NAME.err and NAME.status (the command line and
# its exit status). Files a command writes are listed with size and SHA-256;
# a preview page is split into its data (NAME.data.json: parsed, keys sorted,
# laid out for line diffs) and the rest (NAME.static.html). Outputs above 4 MiB
# are kept as size, lines, SHA-256, head and tail.
#
# What would differ between two runs of the same build is made neutral: the
# temporary folder, BUILD_DIR and the tree's path become WORK, BUILD and
# ROOT; the live server's port becomes PORT, its compile time "N ms", and its
# data's "version" counter is dropped. IGNORE_PAGE_KEYS=a,b drops more keys
# from every page's data, for a change that adds them on purpose.
set -euo pipefail

if [[ $# -ne 2 ]]; then
  echo "usage: $0 BUILD_DIR OUT_DIR" >&2
  exit 64
fi
build=$(realpath "$1")
out=$(realpath -m "$2")
root=$(cd "$(dirname "$0")/.." && pwd -P)
tool=$build/scenario_tool
builder=$build/scenario_builder
for program in "$tool" "$builder"; do
  [[ -x $program ]] || { echo "$0: no $program" >&2; exit 66; }
done
# A file left from an earlier capture would pass for this one's.
if [[ -e $out ]] && [[ -n $(ls -A "$out") ]]; then
  echo "$0: $out is not empty" >&2
  exit 73
fi
for need in python3 curl sha256sum timeout; do
  command -v "$need" >/dev/null || { echo "$0: $need is needed" >&2; exit 69; }
done
mkdir -p "$out"

# Sorting, and anything of the tools that might follow the locale or the zone.
export LC_ALL=C TZ=UTC
unset http_proxy https_proxy HTTP_PROXY HTTPS_PROXY all_proxy ALL_PROXY

work=$(realpath "$(mktemp -d)")
server_pid="" first_pages_pid="" pages_pid=""
cleanup() {
  local pid
  for pid in $server_pid $first_pages_pid $pages_pid; do
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

die() {
  echo "$0: $*" >&2
  exit 1
}

sed_literal() { printf '%s' "$1" | sed 's/[][\.*^$#&/]/\\&/g'; }
# BUILD_DIR may lie inside the tree (build/dev): it is replaced first.
neutral_sed="s#$(sed_literal "$work")#WORK#g; s#$(sed_literal "$build")#BUILD#g; s#$(sed_literal "$root")#ROOT#g"

# FILE...: paths made neutral, then an output too large to review kept as its
# digest, head and tail.
neutral() {
  local f size
  for f in "$@"; do
    sed -i "$neutral_sed" "$f"
    size=$(stat -c %s "$f")
    if ((size > 4 * 1024 * 1024)); then
      {
        echo "(large output: $size bytes, $(wc -l <"$f") lines, sha256 $(sha256sum <"$f" | cut -d' ' -f1))"
        echo "--- first 40 lines"
        head -n 40 "$f"
        echo "--- last 10 lines"
        tail -n 10 "$f"
      } >"$f.digest"
      mv "$f.digest" "$f"
    fi
  done
}

# NAME ARGS...: scenario_tool ARGS run in the work folder (inputs are named
# relative to it), stdout, stderr and exit status recorded.
record() {
  local name=$1 s=0
  shift
  [[ ! -e $out/$name.status ]] || die "two records named $name"
  (cd "$work" && exec timeout -k 5 300 "$tool" "$@") </dev/null >"$out/$name.out" 2>"$out/$name.err" || s=$?
  local line=scenario_tool
  (($# == 0)) || line+=$(printf ' %q' "$@")
  printf '$ %s\nexit %s\n' "$line" "$s" >"$out/$name.status"
  sed -i "$neutral_sed" "$out/$name.status"
  neutral "$out/$name.out" "$out/$name.err"
}

# DIR NAME [SKIP]: size and SHA-256 of every file under DIR (but SKIP).
hashes() {
  local dir=$1 name=$2 skip=${3:-}
  if [[ ! -d $dir ]]; then
    echo "(no folder)" >"$out/$name.files"
    return
  fi
  (cd "$dir" && find . -type f -printf '%P\n' | sort | while IFS= read -r f; do
    [[ $f != "$skip" ]] || continue
    printf '%s %s %s\n' "$(stat -c %s "$f")" "$(sha256sum <"$f" | cut -d' ' -f1)" "$f"
  done) >"$out/$name.files"
}

cat >"$work/capture.py" <<'EOF'
import hashlib, json, math, os, re, socket, sys
from json.encoder import encode_basestring

IGNORED = [k for k in os.environ.get('IGNORE_PAGE_KEYS', '').split(',') if k] + ['version']

def layout(v):
    """JSON laid out for line diffs: a value whose one-line form is short on
    one line, long arrays of numbers or strings ten to a line, everything else
    one member a line. Keys sorted."""
    flat = {}  # id of a container -> its one-line form, made once

    def scalar(x):  # json.dumps, without its cost per call
        if isinstance(x, str):
            return encode_basestring(x)
        if type(x) is int:
            return int.__repr__(x)
        if type(x) is float and math.isfinite(x):
            return float.__repr__(x)
        return json.dumps(x)

    def one_line(x):
        if isinstance(x, dict):
            s = '{' + ', '.join(encode_basestring(k) + ': ' + one_line(x[k])
                                for k in sorted(x)) + '}'
        elif isinstance(x, list):
            s = '[' + ', '.join(one_line(e) for e in x) + ']'
        else:
            return scalar(x)
        flat[id(x)] = s
        return s

    def laid(x, indent):
        if not isinstance(x, (dict, list)):
            return scalar(x)
        if len(flat[id(x)]) <= 100:
            return flat[id(x)]
        pad = ' ' * (indent + 1)
        if isinstance(x, dict):
            rows = [pad + encode_basestring(k) + ': ' + laid(x[k], indent + 1)
                    for k in sorted(x)]
            return '{\n' + ',\n'.join(rows) + '\n' + ' ' * indent + '}'
        if all(not isinstance(e, (dict, list)) for e in x):
            items = [scalar(e) for e in x]
            rows = [pad + ', '.join(items[i:i + 10]) for i in range(0, len(items), 10)]
        else:
            rows = [pad + laid(e, indent + 1) for e in x]
        return '[\n' + ',\n'.join(rows) + '\n' + ' ' * indent + ']'

    one_line(v)
    return laid(v, 0)

def data_text(text):
    try:
        data = json.loads(text)
    except ValueError as e:
        return '(not JSON: %s)\n%s\n' % (e, text)
    if isinstance(data, dict):
        for k in IGNORED:
            data.pop(k, None)
    return layout(data) + '\n'

def page(path, prefix, static_as_hash):
    text = open(path, encoding='utf-8', errors='surrogateescape').read()
    m = re.search(r'(<script[^>]* id="route-data"[^>]*>)(.*?)(</script>)', text, re.S)
    if m:
        data, static = data_text(m.group(2)), text[:m.start(2)] + text[m.end(2):]
    else:
        data, static = '(no embedded data)\n', text
    write(prefix + '.data.json', data)
    if static_as_hash:
        digest = hashlib.sha256(static.encode('utf-8', 'surrogateescape')).hexdigest()
        write(prefix + '.static.sha256', digest + '\n')
    else:
        write(prefix + '.static.html', static)

def write(path, text):
    with open(path, 'w', encoding='utf-8', errors='surrogateescape', newline='') as f:
        f.write(text)

def corpus(src, dst):
    # As the compile fuzzer reads a seed: a flag byte ('0' no line plan, '-'
    # no line text at all), the line text, then from a line "=====" (at the
    # very start, or after a line end the line text keeps) the train text
    # after that line's end; without the line there is no train text at all.
    for name in sorted(os.listdir(src)):
        data = open(os.path.join(src, name), 'rb').read()
        seed = os.path.join(dst, os.path.splitext(name)[0])
        os.makedirs(seed)
        if not 1 <= len(data) <= 64 * 1024:
            write(os.path.join(seed, 'skipped'), 'the fuzzer refuses %d bytes\n' % len(data))
            continue
        flag, text = data[0:1], data[1:]
        line, train = text, None
        sep = 0 if text.startswith(b'=====') else text.find(b'\n=====')
        if sep >= 0:
            if text[sep:sep + 1] == b'\n':
                sep += 1
            line = text[:sep]
            after = text.find(b'\n', sep)
            train = b'' if after < 0 else text[after + 1:]
        if flag != b'-':
            open(os.path.join(seed, 'LORVENA_linea.txt'), 'wb').write(line)
        if train is not None:
            open(os.path.join(seed, 'LORVENA_KQ3390-.txt'), 'wb').write(train)
        write(os.path.join(seed, 'plan'), 'no' if flag == b'0' else 'yes')

def free_port():
    with socket.socket() as s:
        s.bind(('127.0.0.1', 0))
        print(s.getsockname()[1])

mode = sys.argv[1]
if mode == 'pages':  # a list of "PAGE<tab>PREFIX<tab>hash or whole" lines
    for row in open(sys.argv[2], encoding='utf-8'):
        path, prefix, static = row.rstrip('\n').split('\t')
        page(path, prefix, static == 'hash')
elif mode == 'json':
    write(sys.argv[3], data_text(open(sys.argv[2], encoding='utf-8', errors='surrogateescape').read()))
elif mode == 'corpus':
    corpus(sys.argv[2], sys.argv[3])
elif mode == 'free-port':
    free_port()
EOF

# PAGE NAME [hash]: queues the page to be split into its data and the rest
# (or only the rest's hash); split_pages splits the queue, one Python for all.
page_parts() {
  if [[ -f $1 ]]; then
    sed -i "$neutral_sed" "$1"
    printf '%s\t%s\t%s\n' "$1" "$out/$2" "${3:-whole}" >>"$work/pages.list"
  else
    echo "(no page)" >"$out/$2.data.json"
  fi
}
split_pages() {
  pages_pid=
  [[ -f $work/pages.list ]] || return 0
  mv "$work/pages.list" "$work/pages-$1.list"
  python3 "$work/capture.py" pages "$work/pages-$1.list" &
  pages_pid=$!
}

# ---------------------------------------------------------------- inputs
record export-carried export-carried carried
record example example ex
record synthesize synthesize long --length 1000000
# Without these nothing below would mean anything; example's folder only
# feeds pack, whose answers are recorded whatever they are.
for f in carried/LORVENA_linea.txt carried/LORVENA_KQ3390-.txt long/line.txt long/train.txt; do
  [[ -f $work/$f ]] || die "the build wrote no $f: the inputs cannot be made"
done
hashes "$work/carried" export-carried
hashes "$work/ex" example
hashes "$work/long" synthesize

# Two planted problems: a sand supply that is not a whole number (an error,
# code 25) and a misspelt key (a warning).
plant() {
  sed 's/^sabbia,\( *\)300\(\r\{0,1\}\)$/sabbia,\1300.5\2/; s/^numero vetture,/numero vetturre,/' "$1" >"$2"
  [[ $(grep -c -e '^sabbia, *300\.5' -e '^numero vetturre,' "$2") == 2 ]] ||
    die "the carried train text no longer has the rows the problems are planted in"
}
mkdir "$work/bad"
cp "$work/carried/LORVENA_linea.txt" "$work/bad/"
plant "$work/carried/LORVENA_KQ3390-.txt" "$work/bad/LORVENA_KQ3390-.txt"

python3 "$work/capture.py" corpus "$root/fuzz/corpus" "$work/corpus"

# ---------------------------------------------------- the three scenarios
sets=("carried carried/LORVENA_linea.txt carried/LORVENA_KQ3390-.txt LORVENA KQ3390"
      "long long/line.txt long/train.txt SINTESI T1"
      "bad bad/LORVENA_linea.txt bad/LORVENA_KQ3390-.txt LORVENA KQ3390")
for s in "${sets[@]}"; do
  read -r n l t sc tr <<<"$s"
  record "$n.check" check "$l" "$t"
  record "$n.check-json" check --format json "$l" "$t"
  record "$n.check-sarif" check --format sarif "$l" "$t"
  record "$n.check-werror" check --werror "$l" "$t"
  record "$n.check-named" check "$l" "$t" --scenario "$sc" --train "$tr"
  record "$n.check-rates" check "$l" "$t" --accel 0.5 --brake 0.6 --dwell 30
  record "$n.times" times "$l" "$t"
  record "$n.times-json" times --format json "$l" "$t"
  record "$n.times-rates" times "$l" "$t" --accel 0.5 --brake 0.6 --dwell 30
  for mode in "" --json --no-plan --strict; do
    record "$n.compile$mode" compile "$l" "$t" --scenario "$sc" --train "$tr" --out "out-$n$mode" $mode
    hashes "$work/out-$n$mode" "$n.compile$mode"
  done
  # Into a folder of earlier files: what compile removes, and --strict's
  # empty folder after a recorded code.
  if [[ -d $work/out-$n ]]; then
    cp -r "$work/out-$n" "$work/out-$n-again"
    record "$n.compile-strict-again" compile "$l" "$t" --scenario "$sc" --train "$tr" --out "out-$n-again" --strict
    hashes "$work/out-$n-again" "$n.compile-strict-again"
    for f in "$work/out-$n"/*; do
      b=$(basename "$f")
      record "$n.inspect-$b" inspect "out-$n/$b"
      record "$n.inspect-$b-json" inspect --json "out-$n/$b"
      record "$n.inspect-$b-csv" inspect --csv "out-$n/$b"
    done
  fi
  record "$n.draw" draw "out-$n" -o "$n.svg"
  if [[ -f $work/$n.svg ]]; then cp "$work/$n.svg" "$out/$n.svg"; else echo "(not written)" >"$out/$n.svg"; fi
  record "$n.draw-stdout" draw "out-$n" -o -
  record "$n.draw-no-plan" draw "out-$n--no-plan" -o -
  record "$n.preview" preview "$l" "$t" --scenario "$sc" --train "$tr" -o "$n.html"
  page_parts "$work/$n.html" "$n.preview.page"
  record "$n.preview-file-names" preview "$l" "$t" -o "$n-file-names.html"
  page_parts "$work/$n-file-names.html" "$n.preview-file-names.page"
done

# The page on standard output, split as the file is.
record carried.preview-stdout preview carried/LORVENA_linea.txt carried/LORVENA_KQ3390-.txt -o -
mv "$out/carried.preview-stdout.out" "$work/stdout.html"
page_parts "$work/stdout.html" carried.preview-stdout.page

# ------------------------------------------------------ the fuzz corpus
# The static part of every page is the same program text: its hash is
# enough here, the three scenarios above keep it whole.
for d in "$work"/corpus/*/; do
  seed=$(basename "$d")
  n=corpus-$seed
  rel=corpus/$seed
  if [[ -f $d/skipped ]]; then
    cp "$d/skipped" "$out/$n.skipped"
    continue
  fi
  plan=()
  [[ $(cat "$d/plan") == yes ]] || plan=(--no-plan)
  record "$n.check-json" check --format json "$rel/LORVENA_linea.txt" "$rel/LORVENA_KQ3390-.txt"
  record "$n.times-json" times --format json "$rel/LORVENA_linea.txt" "$rel/LORVENA_KQ3390-.txt"
  record "$n.compile-json" compile --json "$rel/LORVENA_linea.txt" "$rel/LORVENA_KQ3390-.txt" \
    --scenario LORVENA --train KQ3390 --out "out-$n" "${plan[@]}"
  hashes "$work/out-$n" "$n.compile-json"
  record "$n.preview" preview "$rel/LORVENA_linea.txt" "$rel/LORVENA_KQ3390-.txt" -o "$n.html"
  page_parts "$work/$n.html" "$n.preview.page" hash
done

# The pages so far are split while the rest runs.
split_pages 1
first_pages_pid=$pages_pid

# ----------------------------------------------- command line, reference
record help --help
record version --version
record no-command
record typo-command chek
record typo-option --verison
record typo-sub-option check --formt json carried/LORVENA_linea.txt carried/LORVENA_KQ3390-.txt
record compile-missing-option compile carried/LORVENA_linea.txt carried/LORVENA_KQ3390-.txt --scenario LORVENA --train KQ3390
record check-unreadable check nothing-here.txt carried/LORVENA_KQ3390-.txt
record check-bad-format check --format xml carried/LORVENA_linea.txt carried/LORVENA_KQ3390-.txt
record times-bad-rate times --accel 0 carried/LORVENA_linea.txt carried/LORVENA_KQ3390-.txt
record inspect-json-and-csv inspect --json --csv out-carried/LORVENA_KQ3390.sim
record inspect-a-text inspect carried/LORVENA_linea.txt
if [[ -f $work/out-carried/LORVENA_KQ3390.sim ]]; then
  head -c 100 "$work/out-carried/LORVENA_KQ3390.sim" >"$work/cut.sim"
fi
record inspect-cut inspect cut.sim
# The player's documents of each set's train text, into a folder of their own.
for s in "${sets[@]}"; do
  read -r n l t _ <<<"$s"
  record "$n.documents" documents "$l" "$t" --out "docs-$n" --number 2317 --category IR
  hashes "$work/docs-$n" "$n.documents"
done
record help-documents documents --help
record synthesize-odd-length synthesize odd --length 1500
for c in check times compile inspect draw synthesize explain preview pack unpack example export-carried; do
  record "help-$c" "$c" --help
done
record explain explain
record explain-markdown explain --markdown
for w in stazione stazoine curvas4 curvad2 segnal segnale "[stazioni]" "[fure]" "[generale]" \
  "lunghezza percorso" "lunghezza percorsso" "indicatori vmax" Stazione sta xyz ripetizione; do
  record "explain-${w//[^A-Za-z0-9]/_}" explain "$w"
done

# ------------------------------------------- pack, unpack, the builders
record example-again example ex
record example-force example ex --force
hashes "$work/ex" example-force
# The starter scenario, and new's refusal to write over it.
record new new starter
hashes "$work/starter" new
record new-again new starter
record help-new new --help
record pack pack ex --scenario LORVENA --train KQ3390 -o packed --template "$builder"
# The packed builder is the template's bytes and the scenario after them:
# only the part after them is this build's behaviour.
if [[ -f $work/packed ]]; then
  size=$(stat -c %s "$builder")
  {
    cmp -s -n "$size" "$builder" "$work/packed" && echo "starts with the template: yes" ||
      echo "starts with the template: no"
    echo "appended: $(($(stat -c %s "$work/packed") - size)) bytes," \
      "sha256 $(tail -c +$((size + 1)) "$work/packed" | sha256sum | cut -d' ' -f1)"
    [[ -x $work/packed ]] && echo "executable: yes" || echo "executable: no"
  } >"$out/pack.packed"
  mkdir "$work/run-packed"
  cp "$work/packed" "$work/run-packed/packed-builder"
  s=0
  (cd "$work/run-packed" && exec timeout -k 5 120 ./packed-builder) </dev/null \
    >"$out/packed-builder.out" 2>"$out/packed-builder.err" || s=$?
  echo "exit $s" >"$out/packed-builder.status"
  hashes "$work/run-packed" packed-builder-files packed-builder
fi
record pack-default-template pack ex --scenario LORVENA --train KQ3390 -o packed-default
if [[ -f $work/packed-default ]]; then
  if cmp -s "$work/packed" "$work/packed-default"; then same=yes; else same=no; fi
  echo "the same bytes as with --template: $same" >"$out/pack-default-template.packed"
fi
mkdir "$work/bad-pack"
if [[ -f $work/ex/train.txt ]]; then
  cp "$work"/ex/*.txt "$work/bad-pack/"
  plant "$work/ex/train.txt" "$work/bad-pack/train.txt"
fi
record pack-refused pack bad-pack --scenario LORVENA --train KQ3390 -o refused --template "$builder"
record pack-bad-name pack ex --scenario 'LOR VENA' --train KQ3390 -o refused --template "$builder"
record pack-not-a-builder pack ex --scenario LORVENA --train KQ3390 -o refused --template ex/line.txt
record unpack unpack packed unpacked
hashes "$work/unpacked" unpack
record unpack-again unpack packed unpacked
record unpack-plain-builder unpack "$builder" plain
record unpack-not-a-builder unpack ex/line.txt elsewhere

# ------------------------------------------------- what changed: diff, objects
# ex2: the carried scenario with a signal moved, the clock later and a line
# of the notes changed; exr: ex with its columns realigned and LF ends, which
# is no change.
if [[ -d $work/ex ]]; then
  cp -r "$work/ex" "$work/ex2"
  sed -i 's/^segnale,   30300,/segnale,   30500,/; s/^orologio,    18              19 /orologio,    18              29 /' "$work/ex2/train.txt"
  sed -i '3s/\r$/ (rivisto)\r/' "$work/ex2/notes.txt"
  [[ $(grep -c -e '^segnale,   30500,' -e '^orologio,    18              29 ' "$work/ex2/train.txt") == 2 ]] ||
    die "the carried train text no longer has the rows ex2 edits"
  cp -r "$work/ex" "$work/exr"
  sed -i -e 's/\r$//' -e 's/,[[:blank:]]*/, /g' "$work/exr/line.txt" "$work/exr/train.txt"
fi
record diff diff ex ex2
record diff-json diff --format json ex ex2
record diff-document-lines diff --document-lines ex ex2
record diff-compiled diff --compiled ex ex2
record diff-compiled-json diff --compiled --format json ex ex2
record diff-itself diff ex ex
record diff-realigned diff ex exr
record diff-pairs diff ex/line.txt ex/train.txt ex2/line.txt ex2/train.txt
record diff-single diff ex/train.txt ex2/train.txt
record diff-within-0 diff --within 0 ex ex2
record diff-packed diff packed ex2
record diff-plain-builder diff "$builder" ex
record diff-problems diff --as train carried/LORVENA_KQ3390-.txt bad/LORVENA_KQ3390-.txt
record diff-roles diff ex/line.txt ex2/train.txt
record diff-one-path diff ex
record objects-line objects ex/line.txt
record objects-train objects ex/train.txt
record objects-realigned objects exr/train.txt
record objects-as objects --as train carried/LORVENA_KQ3390-.txt
record objects-no-role objects ex/notes.txt
record help-diff diff --help
record help-objects objects --help

mkdir "$work/run"
cp "$builder" "$work/run/"
s=0
(cd "$work/run" && exec timeout -k 5 120 ./scenario_builder) </dev/null >"$out/builder.out" 2>"$out/builder.err" || s=$?
echo "exit $s" >"$out/builder.status"
hashes "$work/run" builder-files scenario_builder

# The page of ex2 against ex: its data holds the changes and ex's profiles.
record preview-against preview ex2 --against ex -o against.html
page_parts "$work/against.html" preview-against.page

# ------------------------------------------------------ preview --serve
# SERVE_LOG FILE: the log without its port and times.
serve_log() { sed -E 's#127\.0\.0\.1:[0-9]+#127.0.0.1:PORT#g; s/ in [0-9]+ ms/ in N ms/' "$1"; }

# PORT: starts the server; 0 once it serves (server_pid, port set), 1 when it
# ended first (its status in server_status).
start_server() {
  : >"$work/serve.out"
  (cd "$work" && exec "$tool" preview carried/LORVENA_linea.txt carried/LORVENA_KQ3390-.txt \
    --serve --port "$1") </dev/null >"$work/serve.out" 2>"$work/serve.err" &
  server_pid=$!
  local i
  for ((i = 0; i < 600; i++)); do
    port=$(sed -n 's#^serving http://127\.0\.0\.1:\([0-9][0-9]*\)/.*#\1#p' "$work/serve.out")
    [[ -z $port ]] || return 0
    if ! kill -0 "$server_pid" 2>/dev/null; then
      server_status=0
      wait "$server_pid" || server_status=$?
      server_pid=
      return 1
    fi
    sleep 0.05
  done
  die "preview --serve printed no \"serving\" line within 30 s"
}

stop_server() {
  kill -TERM "$server_pid" 2>/dev/null || true
  local i
  for ((i = 0; i < 100; i++)); do
    kill -0 "$server_pid" 2>/dev/null || break
    sleep 0.05
  done
  kill -KILL "$server_pid" 2>/dev/null || true
  server_status=0
  wait "$server_pid" || server_status=$?
  server_pid=
}

# A build that takes port 0 binds a free port and prints it; an older one
# refuses it, which is recorded, and is given a port picked here.
port=
if start_server 0; then
  printf 'serving\n' >"$out/serve-port-0.status"
  : >"$out/serve-port-0.err"
else
  printf 'exit %s\n' "$server_status" >"$out/serve-port-0.status"
  serve_log "$work/serve.err" >"$out/serve-port-0.err"
  [[ ! -s $work/serve.out ]] || serve_log "$work/serve.out" >"$out/serve-port-0.out"
  for _ in 1 2 3 4 5; do
    start_server "$(python3 "$work/capture.py" free-port)" && break
    grep -q 'cannot listen' "$work/serve.err" || break
  done
  [[ -n $server_pid ]] || die "preview --serve did not start: $(cat "$work/serve.err")"
fi

# NAME CURL_ARGS...: status, type and body of one answer.
ask() {
  local name=$1 code
  shift
  code=$(curl -sS --max-time 20 -o "$work/answer" -w '%{http_code} %{content_type}' "$@") ||
    code="curl failed: $code"
  printf '%s: %s\n' "$name" "$code"
  serve_log "$work/answer" | sed 's/^/  /'
}
base=http://127.0.0.1:$port
curl -sS --max-time 20 -o "$work/data.json" "$base/data" || echo "(no answer)" >"$work/data.json"
python3 "$work/capture.py" json "$work/data.json" "$out/serve.data.json"
curl -sS --max-time 20 -o "$work/live.html" "$base/" || echo "(no answer)" >"$work/live.html"
page_parts "$work/live.html" serve.page
{
  ask "HEAD /" -I "$base/"
  ask "GET /nothing" "$base/nothing"
  ask "GET /data/" "$base/data/"
  ask "POST /" -X POST -d x "$base/"
  ask "DELETE /data" -X DELETE "$base/data"
  ask "GET / for another host" -H 'Host: example.com' "$base/"
  ask "GET / for the port's host but another port" -H "Host: 127.0.0.1:1" "$base/"
} >"$out/serve.answers"
stop_server
echo "exit $server_status" >"$out/serve.status"
serve_log "$work/serve.out" >"$out/serve.out"
serve_log "$work/serve.err" >"$out/serve.err"

split_pages 2
for pid in $first_pages_pid $pages_pid; do
  wait "$pid" || die "the pages could not be split"
done
first_pages_pid="" pages_pid=""

echo "captured $(find "$out" -type f | wc -l) files into $out"
