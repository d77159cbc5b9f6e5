#!/usr/bin/env bash
# Fuzzes the compile stage under AddressSanitizer and UndefinedBehaviorSanitizer
# with two targets on the same inputs: scenario_compile_fuzz (the compile
# alone) and scenario_fuzz (the compile, then check of the same texts). Each
# runs every seed once, then a bounded run from a copy of the corpus in a
# temporary directory (nothing is written into the repository). Fails on any
# crash, leak, timeout or broken property; the temporary directory with the
# crashing input is then kept and named.
# COMPILE_FUZZ_SECONDS and FUZZ_SECONDS set the lengths of the two bounded
# runs (default 30 each).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

scripts/ensure-deps.sh fuzz tools
CC=clang-14 CXX=clang++-14 cmake -S . -B build/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DSCENARIO_FUZZ=ON -DSCENARIO_TESTS=OFF -DSCENARIO_TOOLS=ON >/dev/null
cmake --build build/fuzz -j"$(nproc)" --target scenario_compile_fuzz scenario_fuzz

work=$(mktemp -d)
keep=0
trap '[[ $keep -eq 1 ]] || rm -rf "$work"' EXIT

# One target: every seed once, then the bounded run.
# Usage: fuzz_target NAME SECONDS MAX_LEN
fuzz_target() {
  local name=$1 seconds=$2 max_len=$3
  local fuzzer=$root/build/fuzz/$name
  echo "-- $name: every seed once"
  # A seed named code-NNN-... must end with code NNN, fatal-NNNN-... with that
  # fatal code: a seed that drifted away from its case no longer covers it.
  local status=0 seed name_of out outcome expected
  for seed in "$root"/fuzz/corpus/*; do
    name_of=$(basename "$seed")
    if ! out=$(cd "$work" && SCENARIO_FUZZ_REPORT=1 "$fuzzer" -timeout=20 "$seed" 2>&1); then
      echo "$out" >&2
      echo "FAIL: $name: $name_of crashed" >&2
      status=1
      continue
    fi
    outcome=$(grep -m1 '^outcome:' <<<"$out" || true)
    expected=""
    case "$name_of" in
      code-*) expected="code $((10#$(cut -d- -f2 <<<"$name_of"))) position -?[0-9]+ fatal -" ;;
      fatal-*) expected="code -?[0-9]+ position -?[0-9]+ fatal $(cut -d- -f2 <<<"$name_of")" ;;
    esac
    if [[ -n "$expected" ]] && ! grep -Eq "^outcome: $expected\$" <<<"$outcome"; then
      echo "FAIL: $name: $name_of ended with '$outcome'" >&2
      status=1
    fi
  done
  [[ $status -eq 0 ]] || exit 1

  echo "-- $name: bounded run of ${seconds}s, inputs up to $max_len bytes"
  mkdir "$work/$name-corpus" "$work/$name-artifacts"
  cp "$root"/fuzz/corpus/* "$work/$name-corpus/"
  if ! (cd "$work" && "$fuzzer" -max_total_time="$seconds" -max_len="$max_len" -timeout=20 \
          -rss_limit_mb=2048 -dict="$root/fuzz/dictionary.txt" \
          -artifact_prefix="$work/$name-artifacts/" -print_final_stats=1 "$name-corpus" \
          2>"$name.log"); then
    keep=1
    tail -n 60 "$work/$name.log" >&2
    echo "FAIL: crashing input and log kept in $work/$name-artifacts and $work/$name.log" >&2
    exit 1
  fi
  grep -E '^stat::(number_of_executed_units|average_exec_per_sec|peak_rss_mb)' "$work/$name.log" || true
  echo "$name: no crash"
}

# The compile alone is cheap per byte: inputs as long as the builder's own
# texts (1000 lines each) fit. check costs far more per byte; its inputs
# stay near the longest seed, the carried scenario (9.5 KB).
fuzz_target scenario_compile_fuzz "${COMPILE_FUZZ_SECONDS:-30}" 32768
fuzz_target scenario_fuzz "${FUZZ_SECONDS:-30}" 12288

# --- The payload reader (the end of the builder's own file) -----------------
# Seeds named valid-* must be read as a scenario, no-footer-* as no payload,
# every other one as damaged. PAYLOAD_FUZZ_SECONDS sets its bounded run
# (default 30).
echo "-- payload reader: every seed once"
cmake --build build/fuzz -j"$(nproc)" --target scenario_payload_fuzz
payload_fuzzer=$root/build/fuzz/scenario_payload_fuzz
for seed in "$root"/fuzz/payload-corpus/*; do
  name=$(basename "$seed")
  if ! out=$(cd "$work" && SCENARIO_FUZZ_REPORT=1 "$payload_fuzzer" "$seed" 2>&1); then
    echo "$out" >&2
    echo "FAIL: payload seed $name crashed" >&2
    exit 1
  fi
  case "$name" in
    valid-*) expected="valid" ;;
    no-footer*) expected="none" ;;
    *) expected="damaged" ;;
  esac
  if ! grep -Eq "^outcome: $expected(:|\$)" <<<"$out"; then
    echo "FAIL: payload seed $name: $(grep -m1 '^outcome:' <<<"$out" || echo 'no outcome')" >&2
    exit 1
  fi
done
echo "-- payload reader: bounded run of ${PAYLOAD_FUZZ_SECONDS:-30}s"
mkdir "$work/payload-corpus" "$work/payload-artifacts"
cp "$root"/fuzz/payload-corpus/* "$work/payload-corpus/"
if ! (cd "$work" && "$payload_fuzzer" -max_total_time="${PAYLOAD_FUZZ_SECONDS:-30}" -timeout=10 \
        -rss_limit_mb=2048 -artifact_prefix="$work/payload-artifacts/" -print_final_stats=1 \
        payload-corpus 2>payload-fuzz.log); then
  keep=1
  tail -n 60 "$work/payload-fuzz.log" >&2
  echo "FAIL: crashing input and log kept in $work/payload-artifacts and $work/payload-fuzz.log" >&2
  exit 1
fi
grep -E '^stat::(number_of_executed_units|peak_rss_mb)' "$work/payload-fuzz.log" || true
echo "payload fuzz: no crash"

# --- The formatter (layout keeps what the builder reads) --------------------
# Every seed once, then a bounded run; FORMAT_FUZZ_SECONDS sets its length
# (default 30). Each input compiles twice, so inputs stay near the longest
# seed as check's do.
echo "-- formatter: every seed once"
cmake --build build/fuzz -j"$(nproc)" --target scenario_format_fuzz
format_fuzzer=$root/build/fuzz/scenario_format_fuzz
if ! (cd "$work" && "$format_fuzzer" -timeout=20 "$root"/fuzz/corpus/* >format-seeds.log 2>&1); then
  keep=1
  tail -n 60 "$work/format-seeds.log" >&2
  echo "FAIL: formatter seed; log kept in $work/format-seeds.log" >&2
  exit 1
fi
echo "-- formatter: bounded run of ${FORMAT_FUZZ_SECONDS:-30}s"
mkdir "$work/format-corpus" "$work/format-artifacts"
cp "$root"/fuzz/corpus/* "$work/format-corpus/"
if ! (cd "$work" && "$format_fuzzer" -max_total_time="${FORMAT_FUZZ_SECONDS:-30}" -max_len=12288 \
        -timeout=20 -rss_limit_mb=2048 -dict="$root/fuzz/dictionary.txt" \
        -artifact_prefix="$work/format-artifacts/" -print_final_stats=1 format-corpus \
        2>format-fuzz.log); then
  keep=1
  tail -n 60 "$work/format-fuzz.log" >&2
  echo "FAIL: crashing input and log kept in $work/format-artifacts and $work/format-fuzz.log" >&2
  exit 1
fi
grep -E '^stat::(number_of_executed_units|average_exec_per_sec|peak_rss_mb)' "$work/format-fuzz.log" || true
echo "format fuzz: no crash"

# --- The language server (a client's byte stream) ----------------------------
# Every seed once, then a bounded run; LSP_FUZZ_SECONDS sets its length
# (default 30). Inputs up to 64 KiB: a recorded session with both carried
# texts opened is some 11 KB.
echo "-- language server: every seed once"
cmake --build build/fuzz -j"$(nproc)" --target scenario_lsp_fuzz
lsp_fuzzer=$root/build/fuzz/scenario_lsp_fuzz
if ! (cd "$work" && "$lsp_fuzzer" -timeout=20 "$root"/fuzz/lsp-corpus/* >lsp-seeds.log 2>&1); then
  keep=1
  tail -n 60 "$work/lsp-seeds.log" >&2
  echo "FAIL: language server seed; log kept in $work/lsp-seeds.log" >&2
  exit 1
fi
echo "-- language server: bounded run of ${LSP_FUZZ_SECONDS:-30}s"
mkdir "$work/lsp-corpus" "$work/lsp-artifacts"
cp "$root"/fuzz/lsp-corpus/* "$work/lsp-corpus/"
if ! (cd "$work" && "$lsp_fuzzer" -max_total_time="${LSP_FUZZ_SECONDS:-30}" -max_len=65536 \
        -timeout=20 -rss_limit_mb=2048 -dict="$root/fuzz/lsp-dictionary.txt" \
        -artifact_prefix="$work/lsp-artifacts/" -print_final_stats=1 lsp-corpus \
        2>lsp-fuzz.log); then
  keep=1
  tail -n 60 "$work/lsp-fuzz.log" >&2
  echo "FAIL: crashing input and log kept in $work/lsp-artifacts and $work/lsp-fuzz.log" >&2
  exit 1
fi
grep -E '^stat::(number_of_executed_units|average_exec_per_sec|peak_rss_mb)' "$work/lsp-fuzz.log" || true
echo "lsp fuzz: no crash"
