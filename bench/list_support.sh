# What the searcher's benchmark scripts share, sourced by each after it has
# set $generator, $arranger, $lines and $seed.

sh_quote() { printf "'%s'" "${1//\'/\'\\\'\'}"; }

# make_list KIND DIR: the arranged list of make_path_list [--unicode], made
# once per size and seed (the same stamp as bench/run.sh keeps).
make_list() {
  local kind=$1 dir=$2
  mkdir -p "$dir"
  local stamp=$dir/.generated want="$lines $seed $(stat -c %s "$generator")"
  if [ "$(cat "$stamp" 2>/dev/null)" != "$want" ]; then
    echo "== generating the $kind list ($lines lines)"
    if [ "$kind" = unicode ]; then "$generator" --unicode "$lines" "$seed" "$dir/file.txt"
    else "$generator" "$lines" "$seed" "$dir/file.txt"; fi
    echo "$want" >"$stamp"
  fi
  [ "$dir/file_arranged.txt" -nt "$dir/file.txt" ] || (cd "$dir" && "$arranger")
}
