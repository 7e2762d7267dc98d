#!/usr/bin/env bash
# Installs the Debian packages of the named groups, and only those that are
# missing; running it again changes nothing.
#
#   scripts/install-deps.sh [GROUP...]    (no group: all of them)
#
# Groups:
#   build      compilers and libraries for the library, the tool (its HTTP
#              service too) and its data
#   test       the test suite, sanitizers, fuzzing, benchmarks, format checks
#   database   the PostgreSQL server and its extension headers
#   cluster    Dask distributed with pandas and numpy for /usr/bin/python3
#   packaging  building and checking the Debian packages
#   web        the browser with its driver for the page's tests
set -euo pipefail

declare -A groups=(
  [build]="cmake ninja-build g++ pkgconf libcli11-dev libtomlplusplus-dev
           libcpp-httplib-dev nlohmann-json3-dev"
  [test]="clang lld libclang-rt-14-dev clang-format clang-tidy
          libgtest-dev libgmock-dev libbenchmark-dev
          python3 binutils time pkgconf file groff-base python3-numpy python3-pandas"
  [database]="postgresql-15 postgresql-server-dev-15"
  [cluster]="python3-dask python3-distributed python3-pandas python3-numpy"
  [packaging]="dpkg-dev fakeroot lintian file man-db groff-base binutils"
  [web]="chromium chromium-driver python3-selenium"
)
all_groups=(build test database cluster packaging web)

if [ $# -eq 0 ]; then set -- "${all_groups[@]}"; fi

packages=()
for group in "$@"; do
  if [ -z "${groups[$group]+set}" ]; then
    echo "install-deps.sh: unknown group \"$group\" (groups: ${all_groups[*]})" >&2
    exit 2
  fi
  # The group's list is split on blanks and line breaks on purpose.
  # shellcheck disable=SC2206
  packages+=(${groups[$group]})
done

missing=()
for pkg in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q '^install ok installed$'; then
    case " ${missing[*]} " in
    *" $pkg "*) ;;
    *) missing+=("$pkg") ;;
    esac
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "installing: ${missing[*]}" >&2
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
# Another install running at the same time holds dpkg's lock: wait for it.
wait_for_lock=(-o DPkg::Lock::Timeout=600)
$sudo apt-get "${wait_for_lock[@]}" update -qq
$sudo apt-get "${wait_for_lock[@]}" install -y -qq --no-install-recommends "${missing[@]}"
