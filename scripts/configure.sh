# Sourced by build.sh and test.sh. gate_configure SOURCE DIR CMAKE-ARGS...
# configures the build in DIR with exactly these arguments: at once when DIR
# has no build yet, again from a fresh cache when the arguments differ from
# those of its last configuration (kept in DIR/gate-cmake-args), so that an
# argument taken away is taken away from the cache too; otherwise not at all.
gate_configure() {
  local source="$1" dir="$2"
  shift 2
  local stamp="$dir/gate-cmake-args"
  local want
  want="$(printf '%s\n' "$@")"
  if [ -f "$dir/Makefile" ] && [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$want" ]; then
    return 0
  fi
  local fresh=()
  if [ -f "$dir/CMakeCache.txt" ]; then
    echo "configure: $dir with new arguments"
    fresh=(--fresh)
  fi
  rm -f "$stamp"
  cmake "${fresh[@]}" -S "$source" -B "$dir" "$@" >/dev/null || return 1
  printf '%s\n' "$want" >"$stamp"
}
