#!/usr/bin/env bash
# Proves that the README's two commands work on a fresh Debian 12 as a new user finds it: makes a
# new root (debootstrap --variant=minbase bookworm, from this machine's own apt source) with only
# git and ca-certificates added, clones this repository's current commit (HEAD; changes not yet
# committed are not in it) into /root/tessaro there, and runs, as root in that root,
#   ./run.sh
#   CI=true ./test.sh
# each in a chroot with /proc, /sys and /dev, in a private IPC, mount and PID namespace with its
# own /dev/shm (so that JACK servers and shared memory meet nothing of this machine's, and every
# process a command leaves behind ends with it). Prints each step's time and result, and ends
# with a summary of them; exit status 0 when every step passed.
#
# Usage: scripts/fresh-check.sh [options]
#   --root DIR      where the new root goes (default: a new folder under /var/tmp). It must not
#                   exist yet, unless --reuse is given.
#   --reuse         use the root at DIR as it stands when it exists (no debootstrap: for a rerun
#                   while working on the set-up; what the earlier run installed is still there,
#                   so it proves nothing about a fresh machine). The clone is made anew.
#   --keep          keep the root afterwards (default: removed when the check ends).
#   --only STEP     run only "run" (./run.sh) or only "test" (CI=true ./test.sh).
#   --quick         TESSARO_QUICK=1 for ./test.sh: the gcc pass only (also taken from the
#                   environment: TESSARO_QUICK=1 scripts/fresh-check.sh).
#   --mirror URL    the Debian mirror (default: the one this machine's apt sources name for
#                   bookworm).
# Needs root, debootstrap, unshare and chroot (util-linux, coreutils) and git on this machine.
set -euo pipefail

# The part that runs inside the namespaces: mounts, runs one command in the chroot, unmounts.
if [ "${1:-}" = "--inside" ]; then
  root=$2
  shift 2
  mount -t proc proc "$root/proc"
  mount --rbind /sys "$root/sys"
  mount --rbind /dev "$root/dev"
  mount -t tmpfs -o mode=1777 tmpfs "$root/dev/shm"
  status=0
  chroot "$root" /usr/bin/env -i HOME=/root TERM=dumb \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin "$@" || status=$?
  umount "$root/dev/shm"
  umount -R "$root/dev" "$root/sys" "$root/proc" 2>/dev/null || umount -lR "$root/dev" "$root/sys" "$root/proc"
  exit $status
fi

repo=$(cd "$(dirname "$0")/.." && pwd)
root=""
reuse=0
keep=0
only=""
quick=${TESSARO_QUICK:-0}
mirror=""
while [ $# -gt 0 ]; do
  case $1 in
    --root) root=${2:?--root needs a folder}; shift 2 ;;
    --reuse) reuse=1; shift ;;
    --keep) keep=1; shift ;;
    --only) only=${2:?--only needs run or test}; shift 2
            case $only in run | test) ;; *) echo "--only takes run or test, not $only" >&2; exit 2 ;; esac ;;
    --quick) quick=1; shift ;;
    --mirror) mirror=${2:?--mirror needs a URL}; shift 2 ;;
    -h | --help) sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//'; exit 0 ;;
    *) echo "unknown option: $1 (see --help)" >&2; exit 2 ;;
  esac
done

[ "$(id -u)" = 0 ] || { echo "fresh-check: needs root (debootstrap, chroot and mounts)" >&2; exit 1; }
for tool in debootstrap unshare chroot git; do
  command -v "$tool" >/dev/null || { echo "fresh-check: $tool is missing here" >&2; exit 1; }
done

# The mirror of this machine's apt sources that serves bookworm: deb822 files first, then the
# one-line format.
apt_mirror() {
  local f
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    awk 'BEGIN { RS = ""; FS = "\n" }
      {
        types = ""; uris = ""; suites = ""; enabled = "yes"
        for (i = 1; i <= NF; i++) {
          line = $i
          if (line ~ /^Types:/) types = " " substr(line, 7) " "
          else if (line ~ /^URIs:/) uris = substr(line, 6)
          else if (line ~ /^Suites:/) suites = " " substr(line, 8) " "
          else if (line ~ /^Enabled:/) enabled = substr(line, 9)
        }
        gsub(/[ \t]+/, " ", types); gsub(/[ \t]+/, " ", suites); gsub(/[ \t]/, "", enabled)
        if (enabled != "no" && index(types, " deb ") && index(suites, " bookworm ")) {
          split(uris, u, " "); print u[1]; exit
        }
      }' "$f"
  done
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    sed -n 's/^deb[[:space:]]\+\(\[[^]]*\][[:space:]]\+\)\{0,1\}\([^[:space:]]\+\)[[:space:]]\+bookworm[[:space:]].*/\2/p' "$f"
  done
}
if [ -z "$mirror" ]; then
  mirror=$(apt_mirror || true)
  mirror=${mirror%%$'\n'*}
  [ -n "$mirror" ] || { echo "fresh-check: no bookworm source in /etc/apt/sources.list*; give --mirror URL" >&2; exit 1; }
fi

commit=$(git -C "$repo" rev-parse HEAD)
if [ -n "$(git -C "$repo" status --porcelain --untracked-files=no)" ]; then
  echo "fresh-check: note: the work tree has changes not committed; the check runs commit ${commit:0:12} without them"
fi

if [ -z "$root" ]; then
  root=$(mktemp -d /var/tmp/tessaro-fresh-root.XXXXXX)
  rmdir "$root"
fi
root=$(realpath -m "$root")
case $root in / | /usr* | /etc* | /dev* | /proc* | /sys* | /boot* | /root | /home | /var | /tmp)
  echo "fresh-check: $root cannot be the new root" >&2; exit 1 ;;
esac
if [ -e "$root" ] && { [ $reuse = 0 ] || [ ! -x "$root/usr/bin/apt-get" ]; }; then
  echo "fresh-check: $root exists already (give a new folder, or --reuse for a root made earlier)" >&2
  exit 1
fi

steps=()  # "what: time, result" for the summary
elapsed() { local s=$(($(date +%s) - $1)); printf '%d min %02d s' $((s / 60)) $((s % 60)); }
step() {  # step NAME COMMAND...: runs it, says its time and result, notes them for the summary
  local name=$1 start status=0
  shift
  echo "== fresh-check: $name"
  start=$(date +%s)
  "$@" || status=$?
  local result="passed"
  [ $status = 0 ] || result="FAILED (exit status $status)"
  steps+=("$name: $(elapsed "$start"), $result")
  echo "== fresh-check: $name: $(elapsed "$start"), $result"
  return $status
}
summary() {
  echo "== fresh-check summary: commit ${commit:0:12} on Debian 12 (bookworm, minbase) from $mirror, root $root"
  local s
  for s in "${steps[@]}"; do echo "  $s"; done
}

mounted_under() { awk -v r="$root" '$2 == r || index($2, r "/") == 1' /proc/mounts; }
cleanup() {
  local status=$?
  if [ $keep = 0 ] && [ -d "$root" ]; then
    if [ -n "$(mounted_under)" ]; then
      echo "fresh-check: something is still mounted under $root; it is kept:"
      mounted_under
    else
      rm -rf --one-file-system "$root"
      echo "fresh-check: removed $root"
    fi
  fi
  exit $status
}
trap cleanup EXIT

make_root() {
  debootstrap --variant=minbase --include=git,ca-certificates bookworm "$root" "$mirror"
}
clone() {
  rm -rf "$root/root/tessaro"
  git clone --quiet --no-hardlinks --no-checkout "$repo" "$root/root/tessaro"
  git -C "$root/root/tessaro" checkout --quiet --detach "$commit"
  git -C "$root/root/tessaro" log -1 --format='%h %s'
}
in_root() {  # in_root COMMAND...: one command in the root, in namespaces of its own
  cp -L /etc/resolv.conf "$root/etc/resolv.conf"
  unshare --ipc --mount --pid --fork --kill-child --propagation private \
    "$repo/scripts/fresh-check.sh" --inside "$root" "$@"
}

overall=0
if [ -e "$root" ]; then
  echo "== fresh-check: reusing the root $root (not a fresh machine: what earlier runs installed is there)"
  steps+=("root: reused $root (no debootstrap)")
else
  step "debootstrap --variant=minbase bookworm, with git and ca-certificates" make_root || { summary; exit 1; }
fi
step "clone of $repo at ${commit:0:12}" clone || { summary; exit 1; }
if [ "$only" != test ]; then
  step "./run.sh" in_root bash -c 'cd /root/tessaro && ./run.sh' || overall=1
fi
if [ "$only" != run ] && [ $overall = 0 ]; then
  if [ "$quick" = 1 ]; then
    step "CI=true TESSARO_QUICK=1 ./test.sh" in_root bash -c 'cd /root/tessaro && CI=true TESSARO_QUICK=1 ./test.sh' || overall=1
  else
    step "CI=true ./test.sh" in_root bash -c 'cd /root/tessaro && CI=true ./test.sh' || overall=1
  fi
fi
summary
if [ $overall = 0 ]; then echo "fresh-check: passed"; else echo "fresh-check: FAILED"; fi
exit $overall
