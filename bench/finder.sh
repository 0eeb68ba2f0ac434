#!/usr/bin/env bash
# Benchmarks the finder on a generated list, with the page cache warm:
#   - per keystroke of a scripted session (typing a query letter by letter,
#     Backspace, typing again, a one-letter query, a query without a match):
#     the time to the first screenful and to the full count, on the search
#     session directly (finder_bench) and end to end through a pseudo-terminal
#     of its own (finder_pty_bench), drawing included;
#   - 100 KB of prose (ordinary words, many repeated) pasted into the empty
#     query: on the session to its full count, and through the pseudo-terminal
#     pasted with Enter, to the finder's end with its answer written;
#   - loading against `cat` of the list, and the time to the first screen;
#   - the finder's own memory per line, beside the list's bytes (which it reads
#     into memory of its own and which are counted apart);
#   - with a details file beside the list: loading against without, memory
#     with every order made, switching the order of the whole list, and each
#     keystroke with an order on (finder_bench);
#   - the peer row: fzf doing the same job on the name field, side by side.
# Prints a markdown table and saves it to bench/results/finder.md.
#
# Usage: bench/finder.sh
# Environment (defaults in brackets):
#   LINES [5000000]   lines of the generated source list
#   SEED [1]          generator seed
#   FZF_QUERIES ["contract e zqxj"]  queries of the fzf row
#   BUILD_DIR [build/bench], DATA_DIR [$BUILD_DIR/data-finder-$LINES],
#   RESULTS [bench/results/finder.md]
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
cd "$repo"
lines=${LINES:-5000000}
seed=${SEED:-1}
build_dir=$(realpath -m "${BUILD_DIR:-build/bench}")
data_dir=$(realpath -m "${DATA_DIR:-$build_dir/data-finder-$lines}")
results=$(realpath -m "${RESULTS:-bench/results/finder.md}")
read -r -a fzf_queries <<<"${FZF_QUERIES:-contract e zqxj}"

command -v fzf >/dev/null || { echo "missing: fzf (run scripts/install-deps.sh bench)" >&2; exit 2; }

cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTOOLKIT_BUILD_TESTS=OFF >/dev/null
cmake --build "$build_dir" --target make_path_list make_details arranger finder finder_bench finder_pty_bench >/dev/null

mkdir -p "$data_dir"
list=$data_dir/file_arranged.txt
if [ ! -s "$list" ]; then
  echo "Making a list of $lines paths in $data_dir"
  "$build_dir/bench/make_path_list" "$lines" "$seed" >"$data_dir/file.txt"
  (cd "$data_dir" && "$build_dir/arranger/arranger" </dev/null >/dev/null)
  rm -f "$data_dir/file.txt"
fi
list_lines=$(wc -l <"$list")
list_mb=$(($(stat -c %s "$list") / 1000000))

# best_ms <command...>: the fastest of five runs, in milliseconds.
best_ms() {
  local best=999999999 start end i
  for i in 1 2 3 4 5; do
    start=$(date +%s%N)
    "$@" >/dev/null
    end=$(date +%s%N)
    (((end - start) / 1000000 < best)) && best=$(((end - start) / 1000000))
  done
  echo "$best"
}
cat "$list" >/dev/null  # warm
cat_ms=$(best_ms cat "$list")

details=$data_dir/file_arranged.details
rm -f "$details"
echo "The session directly:"
session=$("$build_dir/bench/finder_bench" "$list" 40 | tee /dev/stderr)
# Sizes and dates: loading with a details file beside the list, the orders.
"$build_dir/bench/make_details" "$list" "$seed" >/dev/null
load_ms() { "$build_dir/bench/finder_bench" "$list" 40 load | awk '$1 == "loaded" { print $2 }'; }
with_details_load=$(load_ms)
echo "With details:"
with_details=$("$build_dir/bench/finder_bench" "$list" 40 | grep -v '^key ' | tee /dev/stderr)
rm -f "$details"
without_details_load=$(load_ms)
echo "End to end through a pseudo-terminal:"
e2e=$("$build_dir/bench/finder_pty_bench" "$build_dir/finder/finder" "$data_dir" | tee /dev/stderr)
value() { awk -v name="$1" '$1 == name { print $2 }' <<<"$2"; }

fzf_rows=""
for query in "${fzf_queries[@]}"; do
  start=$(date +%s%N)
  found=$(fzf --filter "$query" -e -i -d '\|' -n 1 <"$list" | wc -l)
  end=$(date +%s%N)
  fzf_rows+="| fzf --filter '$query' -e -i -d '\\|' -n 1 (one query, read and split included) | $(((end - start) / 1000000)) ms | $found matches |"$'\n'
done

loaded=$(value loaded "$session")
{
  echo "# Finder benchmark"
  echo
  echo "$list_lines lines, $list_mb MB; $(nproc) cores; $(date -u +%Y-%m-%d)."
  echo
  echo "| Measure | Figure | Goal |"
  echo "|---|---|---|"
  echo "| keystroke to first screenful, session, p50 / p99 | $(value screen_p50 "$session") / $(value screen_p99 "$session") ms | p99 ≤ 16 ms |"
  echo "| keystroke to full count, session, p50 / p99 | $(value count_p50 "$session") / $(value count_p99 "$session") ms | p99 ≤ 50 ms |"
  echo "| keystroke to first screenful drawn, pty, p50 / p99 | $(value e2e_screen_p50 "$e2e") / $(value e2e_screen_p99 "$e2e") ms | p99 ≤ 16 ms |"
  echo "| keystroke to last frame of the answer, pty, p50 / p99 | $(value e2e_answer_p50 "$e2e") / $(value e2e_answer_p99 "$e2e") ms | p99 ≤ 50 ms |"
  echo "| 100 KB of prose pasted, session to full count / pty with Enter to the answer written | $(value paste_count "$session") / $(value e2e_paste_answer "$e2e") ms | ≤ 1000 ms |"
  echo "| loading, session | $loaded ms = $(awk -v a="$loaded" -v b="$cat_ms" 'BEGIN { printf "%.1f", a / (b > 0 ? b : 1) }')x cat ($cat_ms ms) | ≤ 3x cat |"
  echo "| first screen after the start, session / pty | $(value first_screen "$session") / $(value e2e_first_screen "$e2e") ms | ≤ 50 ms |"
  echo "| own memory beside the list's bytes, loaded / peak | $(value own_memory_loaded "$session") / $(value own_memory_peak "$session") bytes per line | ≤ 40 |"
  echo "| loading with a details file / without | $with_details_load / $without_details_load ms = $(awk -v a="$with_details_load" -v b="$without_details_load" 'BEGIN { printf "%.2f", a / (b > 0 ? b : 1) }')x | ≤ 1.3x |"
  echo "| own memory with details, every order made / without details | $(value own_memory_sorted "$with_details") / $(value own_memory_loaded "$session") bytes per entry | ≤ +32 per line |"
  echo "| order switched on the whole list, first screen: order being made / made | $(value switch_first_screen_max "$with_details") / $(value switch_made_screen_max "$with_details") ms | ≤ 100 ms |"
  echo "| every entry put in order, once per order: size / date / name | $(value order_made_size "$with_details") / $(value order_made_date "$with_details") / $(value order_made_name "$with_details") ms | |"
  echo "| keystroke with an order on, to the first screenful in order, p99: size / name | $(value sorted_size_screen_p99 "$with_details") / $(value sorted_name_screen_p99 "$with_details") ms | ≤ 50 ms |"
  echo "| keystroke with an order on, to the answer whole in order, p99: size / name | $(value sorted_size_whole_p99 "$with_details") / $(value sorted_name_whole_p99 "$with_details") ms | ≤ 100 ms |"
  printf '%s' "$fzf_rows"
} | tee "$results"
echo "Saved to $results"
