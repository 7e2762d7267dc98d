#!/usr/bin/env bash
# The bash completion the build wrote completes commands, subcommands and
# options of each command. Run with the completion file as argument.
set -uo pipefail
# shellcheck source=/dev/null
source "$1"
failures=0
# check "WORDS TYPED" "EXPECTED COMPLETIONS"
check() {
  read -r -a COMP_WORDS <<<"selvaran $1"
  [[ $1 == *" " ]] && COMP_WORDS+=("")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  _selvaran
  local got="${COMPREPLY[*]}"
  if [ "$got" != "$2" ]; then
    echo "selvaran $1<TAB>: \"$got\", expected \"$2\"" >&2
    failures=$((failures + 1))
  fi
}
check "con" "convert"
check "data b" "build"
check "data check --he" "--help"
check "batch --deli" "--delimiter"
check "convert 100 DEM EUR --da" "--date --data"
check "rates --date 20240101 --da" "--date --data"
exit $((failures > 0))
