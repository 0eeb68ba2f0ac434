#!/usr/bin/env bash
# Benchmarks filters in `searcher --words` on the generated list of
# bench/run.sh (5M lines, 8-bit and Unicode) with made-up details beside it
# (bench/make_details), whole processes with the page cache warm, every
# command of one list timed in one hyperfine run, and checks the goal: each
# query with a filter within 1.3x of the same query without it. A filter
# alone is held against the empty query, which lists every entry.
# Prints a markdown table and saves it to bench/results/filters.md.
#
# Usage: bench/filters.sh
# Environment (defaults in brackets): LINES [5000000], SEED [1], RUNS [10],
#   BUILD_DIR [build/bench], DATA_DIR [$BUILD_DIR/data], SKIP_BUILD [0],
#   RESULTS [bench/results/filters.md]
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
cd "$repo"
lines=${LINES:-5000000}
seed=${SEED:-1}
runs=${RUNS:-10}
build_dir=$(realpath -m "${BUILD_DIR:-build/bench}")
data_dir=$(realpath -m "${DATA_DIR:-$build_dir/data}")
results=$(realpath -m "${RESULTS:-bench/results/filters.md}")
command -v hyperfine >/dev/null || { echo "missing: hyperfine (run scripts/install-deps.sh bench)" >&2; exit 2; }

if [ "${SKIP_BUILD:-0}" != 1 ]; then
  [ -f "$build_dir/CMakeCache.txt" ] || cmake --preset default -B "$build_dir" >/dev/null
  cmake --build "$build_dir" -j2 --target arranger searcher make_path_list make_details
fi
arranger=$build_dir/arranger/arranger
searcher=$build_dir/searcher/searcher
generator=$build_dir/bench/make_path_list
details=$build_dir/bench/make_details
checkout="commit $(git rev-parse --short HEAD)"
git diff --quiet HEAD -- searcher toolkit engine || checkout+=" with local changes"

# shellcheck source=list_support.sh
source "$(dirname "${BASH_SOURCE[0]}")/list_support.sh"

# make_list_with_details KIND DIR: make_list, and the list's details, made once.
make_list_with_details() {
  make_list "$1" "$2"
  [ "$2/file_arranged.details" -nt "$2/file_arranged.txt" ] || "$details" "$2/file_arranged.txt" "$seed"
}

# Each query with a filter follows the same query without it.
labels=(report report+date 'report 2014' 'report 2014+size' '*.pdf' '*.pdf+size' 'pdf|docx' 'pdf|docx+date' '!e' '!e+file' empty 'size alone')
queries=(report 'report date:week' 'report 2014' 'report 2014 size:>1mb' '*.pdf' '*.pdf size:<1mb' 'pdf|docx' 'pdf|docx date:>=2025' '!e' '!e file:' '' 'size:>1mb')

# bench_list KIND DIR: times every query on the list in DIR, each in its
# own folder holding links to the list and its details and its own query.
bench_list() {
  local kind=$1 dir=$2 args=()
  for i in "${!queries[@]}"; do
    local work=$dir/f$i
    mkdir -p "$work"
    ln -f "$dir/file_arranged.txt" "$work/file_arranged.txt"
    ln -f "$dir/file_arranged.details" "$work/file_arranged.details"
    printf '%s\n' "${queries[$i]}" >"$work/searchquery.txt"
    (cd "$work" && "$searcher" --words >/dev/null)
    printf '%s\t%s\t%s\n' "$kind" "${labels[$i]}" "$(wc -l <"$work/results.txt")" >>"$data_dir/filters-counts.tsv"
    args+=(--command-name "${labels[$i]}" "cd $(sh_quote "$work") && $(sh_quote "$searcher") --words > /dev/null")
  done
  hyperfine --style basic --warmup 1 --runs "$runs" --export-json "$dir/filters.json" "${args[@]}"
}

rm -f "$data_dir/filters-counts.tsv"
make_list_with_details bytes "$data_dir/search"
make_list_with_details unicode "$data_dir/unicode"
bench_list bytes "$data_dir/search"
bench_list unicode "$data_dir/unicode"

# The table: fastest seconds of each command, and each goal's ratio.
python3 - "$data_dir" "$results" "$checkout" "$lines" <<'PY'
import json, sys
data_dir, results, checkout, lines = sys.argv[1:5]
counts = {}
for row in open(f"{data_dir}/filters-counts.tsv"):
    kind, label, n = row.rstrip("\n").split("\t")
    counts[(kind, label)] = n
goals = [("report date:week", "report+date", "report"),
         ("report 2014 size:>1mb", "report 2014+size", "report 2014"),
         ("*.pdf size:<1mb", "*.pdf+size", "*.pdf"),
         ("pdf|docx date:>=2025", "pdf|docx+date", "pdf|docx"),
         ("!e file:", "!e+file", "!e"),
         ("size:>1mb", "size alone", "empty")]
limit = 1.3
out = [f"# searcher --words with filters on {lines} lines ({checkout})", "",
       "Fastest of the runs, whole processes, page cache warm; every command of a list in one hyperfine run (`bench/filters.sh`).",
       "Each query with a filter against the same query without it; a filter alone against the empty query. Details made up by bench/make_details.",
       "A goal is met by the wall-clock ratio; the CPU ratio (user + system, mean) is less swayed by other load on the machine.", ""]
for kind, folder, key in (("8-bit", "search", "bytes"), ("Unicode", "unicode", "unicode")):
    results_of = json.load(open(f"{data_dir}/{folder}/filters.json"))["results"]
    runs = {r["command"]: min(r["times"]) for r in results_of}
    cpu = {r["command"]: r["user"] + r["system"] for r in results_of}
    out += [f"## {kind} list", "", "| command | seconds (fastest) | CPU seconds (mean) | paths found |", "|---|---|---|---|"]
    out += [f"| `{name}` | {seconds:.3f} | {cpu[name]:.3f} | {counts.get((key, name), '')} |" for name, seconds in runs.items()]
    out += ["", "| goal | with filter | without | ratio | CPU ratio | limit | met |", "|---|---|---|---|---|---|---|"]
    for query, label, ref in goals:
        ratio = runs[label] / runs[ref]
        cpu_ratio = cpu[label] / cpu[ref]
        out.append(f"| `{query}` | {runs[label]:.3f} | {runs[ref]:.3f} (`{ref}`) | {ratio:.2f}x | {cpu_ratio:.2f}x | {limit}x | {'yes' if ratio <= limit else 'NO'} |")
    out.append("")
text = "\n".join(out)
open(results, "w").write(text + "\n")
print(text)
PY
