# Sourced by the set-up scripts: gate_install_packages NAME PACKAGE... installs
# from Debian's packages those of PACKAGE... that are missing (with sudo when
# not root) and returns at once when every one is installed. NAME prefixes
# what it prints.
gate_install_packages() {
  local name="$1"
  shift
  local missing=() p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  if [ ${#missing[@]} -eq 0 ]; then
    return 0
  fi
  echo "$name: installing ${missing[*]}"
  local start sudo=""
  start=$(date +%s)
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  # wine32 comes from the i386 architecture.
  if printf '%s\n' "${missing[@]}" | grep -q ':i386$' && ! dpkg --print-foreign-architectures | grep -qx i386; then
    $sudo dpkg --add-architecture i386
  fi
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -q
  $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
  echo "$name: installed in $(($(date +%s) - start)) s"
}
