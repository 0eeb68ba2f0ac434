#!/usr/bin/env bash
# Benchmarks `searcher --words` on the generated list of bench/run.sh (5M
# lines, 8-bit and Unicode), whole processes with the page cache warm, every
# command of one list timed in one hyperfine run so that the ratios compare
# like with like, and checks the goals:
#   - `report 2014` within 1.2x of the searcher's `report`;
#   - `*.pdf` within 1.3x of `.pdf`;
#   - `pdf|docx` within 1.3x of the slower of `pdf` and `docx`;
#   - `report \Users\` within 1.3x of `report`;
#   - `!e` within 1.5x of the output floor of its answer (reading the list
#     as cat does and writing the answer's bytes to a file, as bench/run.sh
#     counts it; writing the bytes alone is shown too).
# The references are the searcher without the option, the literal rule.
# Prints a markdown table and saves it to bench/results/words.md.
#
# Usage: bench/words.sh
# Environment (defaults in brackets): LINES [5000000], SEED [1], RUNS [10],
#   BUILD_DIR [build/bench], DATA_DIR [$BUILD_DIR/data], SKIP_BUILD [0],
#   RESULTS [bench/results/words.md]
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
cd "$repo"
lines=${LINES:-5000000}
seed=${SEED:-1}
runs=${RUNS:-10}
build_dir=$(realpath -m "${BUILD_DIR:-build/bench}")
data_dir=$(realpath -m "${DATA_DIR:-$build_dir/data}")
results=$(realpath -m "${RESULTS:-bench/results/words.md}")
command -v hyperfine >/dev/null || { echo "missing: hyperfine (run scripts/install-deps.sh bench)" >&2; exit 2; }

if [ "${SKIP_BUILD:-0}" != 1 ]; then
  [ -f "$build_dir/CMakeCache.txt" ] || cmake --preset default -B "$build_dir" >/dev/null
  cmake --build "$build_dir" -j2 --target arranger searcher make_path_list
fi
arranger=$build_dir/arranger/arranger
searcher=$build_dir/searcher/searcher
generator=$build_dir/bench/make_path_list
checkout="commit $(git rev-parse --short HEAD)"
git diff --quiet HEAD -- searcher toolkit engine || checkout+=" with local changes"

# shellcheck source=list_support.sh
source "$(dirname "${BASH_SOURCE[0]}")/list_support.sh"

# `e` (the literal rule, every line walked as for `!e`) is shown beside `!e`;
# `!e` stays last, its answer the output floor's.
labels=(report report-2014 .pdf '*.pdf' pdf docx 'pdf|docx' 'report-\Users\' e '!e')
queries=(report 'report 2014' .pdf '*.pdf' pdf docx 'pdf|docx' 'report \Users\' e '!e')
options=('' --words '' --words '' '' --words --words '' --words)

# bench_list KIND DIR: times every query on the list in DIR, each in its
# own folder holding a link to the list and its own query file.
bench_list() {
  local kind=$1 dir=$2 args=()
  for i in "${!queries[@]}"; do
    local work=$dir/q$i
    mkdir -p "$work"
    ln -f "$dir/file_arranged.txt" "$work/file_arranged.txt"
    printf '%s\n' "${queries[$i]}" >"$work/searchquery.txt"
    (cd "$work" && "$searcher" ${options[$i]} >/dev/null)
    printf '%s\t%s\t%s\n' "$kind" "${labels[$i]}" "$(wc -l <"$work/results.txt")" >>"$data_dir/words-counts.tsv"
    args+=(--command-name "${labels[$i]}" "cd $(sh_quote "$work") && $(sh_quote "$searcher") ${options[$i]} > /dev/null")
  done
  local last=$dir/q$((${#queries[@]} - 1))
  cp "$last/results.txt" "$dir/expected.txt"
  args+=(--command-name "output floor" "cat $(sh_quote "$dir/file_arranged.txt") > /dev/null; cat $(sh_quote "$dir/expected.txt") > $(sh_quote "$dir/copy.txt")")
  args+=(--command-name "write floor" "cat $(sh_quote "$dir/expected.txt") > $(sh_quote "$dir/copy.txt")")
  hyperfine --style basic --warmup 1 --runs "$runs" --export-json "$dir/words.json" "${args[@]}"
}

rm -f "$data_dir/words-counts.tsv"
make_list bytes "$data_dir/search"
make_list unicode "$data_dir/unicode"
bench_list bytes "$data_dir/search"
bench_list unicode "$data_dir/unicode"

# The table: fastest seconds of each command, and each goal's ratio.
python3 - "$data_dir" "$results" "$checkout" "$lines" <<'PY'
import json, sys
data_dir, results, checkout, lines = sys.argv[1:5]
counts = {}
for row in open(f"{data_dir}/words-counts.tsv"):
    kind, label, n = row.rstrip("\n").split("\t")
    counts[(kind, label)] = n
goals = [("report 2014", "report-2014", ["report"], 1.2),
         ("*.pdf", "*.pdf", [".pdf"], 1.3),
         ("pdf|docx", "pdf|docx", ["pdf", "docx"], 1.3),
         ("report \\Users\\", "report-\\Users\\", ["report"], 1.3),
         ("!e", "!e", ["output floor"], 1.5)]
out = [f"# searcher --words on {lines} lines ({checkout})", "",
       "Fastest of the runs, whole processes, page cache warm; every command of a list in one hyperfine run (`bench/words.sh`).",
       "References are the searcher without the option; the output floor reads the list as cat does and writes the answer of `!e` to a file.",
       "A goal is met by the wall-clock ratio; the CPU ratio (user + system, mean) is less swayed by other load on the machine.", ""]
for kind, folder, key in (("8-bit", "search", "bytes"), ("Unicode", "unicode", "unicode")):
    results_of = json.load(open(f"{data_dir}/{folder}/words.json"))["results"]
    runs = {r["command"]: min(r["times"]) for r in results_of}
    cpu = {r["command"]: r["user"] + r["system"] for r in results_of}
    out += [f"## {kind} list", "", "| command | seconds (fastest) | CPU seconds (mean) | paths found |", "|---|---|---|---|"]
    out += [f"| `{name}` | {seconds:.3f} | {cpu[name]:.3f} | {counts.get((key, name), '')} |" for name, seconds in runs.items()]
    out += ["", "| goal | words | reference | ratio | CPU ratio | limit | met |", "|---|---|---|---|---|---|---|"]
    for query, label, refs, limit in goals:
        ref = max(runs[r] for r in refs)
        ratio = runs[label] / ref
        cpu_ratio = cpu[label] / max(cpu[r] for r in refs)
        out.append(f"| `{query}` | {runs[label]:.3f} | {ref:.3f} ({' / '.join(refs)}) | {ratio:.2f}x | {cpu_ratio:.2f}x | {limit}x | {'yes' if ratio <= limit else 'NO'} |")
    out.append("")
    out.append(f"`!e` against writing its answer alone: {runs['!e'] / runs['write floor']:.1f}x ({runs['write floor']:.3f} s). "
               f"The literal rule's `e`, which walks every line the same way: {runs['e']:.3f} s for {counts.get((key, 'e'), '?')} paths.")
    out.append("")
text = "\n".join(out)
open(results, "w").write(text + "\n")
print(text)
PY
