#!/usr/bin/env bash
# Proves that the README's two commands work on a fresh Debian 12 as a newcomer finds it: makes a
# new root (debootstrap --variant=minbase bookworm, from this machine's own apt source) with only
# git, ca-certificates and sudo added, adds an ordinary user "newbie" who may use sudo without a
# password, clones this repository's current commit (HEAD; changes not yet committed are not in
# it) into that user's home, and runs there, as that user,
#   ./run.sh
#   CI=true ./test.sh
# each in a login shell under a terminal of its own (a pseudo-terminal whose input never ends, so
# that a question would wait for an answer), in a private IPC, mount and PID namespace entered by
# pivot_root (not chroot: a chrooted user may not make a user namespace, a user on a real machine
# may), with /proc, /sys, /dev, its own /dev/pts, /dev/shm and /tmp (so that JACK servers and
# shared memory meet nothing of this machine's, and every process a command leaves behind ends
# with it), and a /dev/fuse that anyone may open, as udev makes it on a Debian machine. A step fails, and the summary says why, when its command fails, when the set-up asks
# a question (a process waits reading the terminal with no output for a minute: the command is
# stopped), when the compiler, the linker or CMake warns, and for ./test.sh when a test of either
# pass fails or is skipped. A first step proves that the user may make a user namespace there;
# a last one fails when the commands left files that git does not ignore in the clone, or wrote
# into the user's home outside the clone and the app's own folders (~/.local/share/tessaro,
# ~/.cache/tessaro, ~/.config/tessaro; and the mark sudo leaves at its first use). Prints each
# step's time and result, and ends with a summary that names the user; exit status 0 when every
# step passed.
#
# Usage: scripts/fresh-check.sh [options]
#   --root DIR      where the new root goes (default: a new folder under /var/tmp). It must not
#                   exist yet, unless --reuse is given.
#   --reuse         use the root at DIR as it stands when it exists (no debootstrap: for a rerun
#                   while working on the set-up; what the earlier run installed is still there,
#                   so it proves nothing about a fresh machine). The clone is made anew.
#   --keep          keep the root afterwards (default: removed when the check ends); each
#                   command's whole output stays in its /var/log/fresh-check.
#   --only STEP     run only "run" (./run.sh) or only "test" (CI=true ./test.sh).
#   --quick         TESSARO_QUICK=1 for ./test.sh: the gcc pass only (also taken from the
#                   environment: TESSARO_QUICK=1 scripts/fresh-check.sh).
#   --mirror URL    the Debian mirror (default: the one this machine's apt sources name for
#                   bookworm).
#   --as-root       run the commands as root (in /root/tessaro) instead of the ordinary user.
# Needs root, debootstrap, unshare, pivot_root, mount, chroot and git on this machine.
set -euo pipefail

# The part that runs inside the namespaces: mounts what a running system has, makes the new root
# the root by pivot_root and lets go of the old one, then runs one command as the user in a login
# shell: under a terminal (mode "terminal") or with no input at all (mode "plain").
if [ "${1:-}" = "--inside" ]; then
  root=$2 user=$3 mode=$4 command=$5
  mount --bind "$root" "$root"
  mount -t proc -o nosuid,nodev,noexec proc "$root/proc"
  mount --rbind /sys "$root/sys"
  mount --rbind /dev "$root/dev"
  # Terminals of its own: a new devpts whose multiplexer anyone may open, as on any system.
  mount -t devpts -o newinstance,ptmxmode=0666,mode=0620,gid=5 devpts "$root/dev/pts"
  mount --bind "$root/dev/pts/ptmx" "$root/dev/ptmx"
  mount -t tmpfs -o mode=1777,nosuid,nodev tmpfs "$root/dev/shm"
  # FUSE as udev sets it up on a Debian machine: anyone may open /dev/fuse (the tests mount a
  # FUSE file system of their own through it). A container's is often root's alone: the new
  # root gets a node of its own over it, made on a small file system let go at once.
  if [ -c /dev/fuse ] && [ "$(stat -c %a /dev/fuse)" != 666 ]; then
    fuse_node=$(mktemp -d)
    mount -t tmpfs -o size=4k,mode=0755 tmpfs "$fuse_node"
    mknod -m 0666 "$fuse_node/fuse" c $((16#$(stat -c %t /dev/fuse))) $((16#$(stat -c %T /dev/fuse)))
    mount --bind "$fuse_node/fuse" "$root/dev/fuse"
    umount -l "$fuse_node"
    rmdir "$fuse_node"
  fi
  mount -t tmpfs -o mode=1777,nosuid,nodev tmpfs "$root/tmp"
  cd "$root"
  pivot_root . mnt
  cd /
  umount -l /mnt
  path=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin
  status=0
  if [ "$mode" = terminal ]; then
    # script(1) gives the command a pseudo-terminal as its input and output. Its own input is a
    # pipe that stays open and silent, so a question waits on the terminal instead of reading an
    # end of file.
    env -i TERM=xterm-256color PATH=$path \
      runuser -l "$user" -c "script -qefc $(printf %q "$command") /dev/null" \
      < <(exec sleep infinity) || status=$?
  else
    env -i TERM=dumb PATH=$path runuser -l "$user" -c "$command" < /dev/null || status=$?
  fi
  exit $status
fi

self=$(realpath "$0")
repo=$(cd "$(dirname "$0")/.." && pwd)
root=""
reuse=0
keep=0
only=""
quick=${TESSARO_QUICK:-0}
mirror=""
user=newbie
while [ $# -gt 0 ]; do
  case $1 in
    --root) root=${2:?--root needs a folder}; shift 2 ;;
    --reuse) reuse=1; shift ;;
    --keep) keep=1; shift ;;
    --only) only=${2:?--only needs run or test}; shift 2
            case $only in run | test) ;; *) echo "--only takes run or test, not $only" >&2; exit 2 ;; esac ;;
    --quick) quick=1; shift ;;
    --mirror) mirror=${2:?--mirror needs a URL}; shift 2 ;;
    --as-root) user=root; shift ;;
    -h | --help) sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//'; exit 0 ;;
    *) echo "unknown option: $1 (see --help)" >&2; exit 2 ;;
  esac
done

[ "$(id -u)" = 0 ] || { echo "fresh-check: needs root (debootstrap, namespaces and mounts)" >&2; exit 1; }
for tool in debootstrap unshare pivot_root mount chroot git; do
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
if [ -e "$root" ] && [ "$user" != root ] && [ ! -x "$root/usr/bin/sudo" ]; then
  echo "fresh-check: the root $root has no sudo (an older check made it): give a new folder, or --as-root" >&2
  exit 1
fi

if [ "$user" = root ]; then home=/root; else home=/home/$user; fi
clone_dir=$home/tessaro        # as the commands see it
logs=$root/var/log/fresh-check  # each command's whole output

steps=()     # "what: time, result" for the summary
problems=()  # what made the step that runs fail, filled by its command
elapsed() { local s=$(($(date +%s) - $1)); printf '%d min %02d s' $((s / 60)) $((s % 60)); }
step() {  # step NAME COMMAND...: runs it, says its time and result, notes them for the summary
  local name=$1 start status=0
  shift
  echo "== fresh-check: $name"
  start=$(date +%s)
  problems=()
  "$@" || status=$?
  [ $status = 0 ] || [ ${#problems[@]} -gt 0 ] || problems=("exit status $status")
  local result="passed"
  if [ ${#problems[@]} -gt 0 ]; then
    result=$(printf '%s; ' "${problems[@]}")
    result="FAILED (${result%; })"
    status=1
  fi
  steps+=("$name: $(elapsed "$start"), $result")
  echo "== fresh-check: $name: $(elapsed "$start"), $result"
  return $status
}
summary() {
  local who="root"
  [ "$user" = root ] || who="the ordinary user $user (passwordless sudo)"
  echo "== fresh-check summary: commit ${commit:0:12} on Debian 12 (bookworm, minbase) from $mirror, root $root; the commands ran as $who"
  local s
  for s in "${steps[@]}"; do echo "  $s"; done
}

command_pid=""
mounted_under() { awk -v r="$root" '$2 == r || index($2, r "/") == 1' /proc/mounts; }
cleanup() {
  local status=$?
  [ -z "$command_pid" ] || kill -KILL "$command_pid" 2>/dev/null || true
  if [ $keep = 0 ] && [ -d "$root" ]; then
    if [ -n "$(mounted_under)" ]; then
      echo "fresh-check: something is still mounted under $root; it is kept:"
      mounted_under
    else
      rm -rf --one-file-system "$root"
      echo "fresh-check: removed $root"
    fi
  elif [ -d "$logs" ]; then
    echo "fresh-check: the root is kept; each command's output is in $logs"
  fi
  exit $status
}
trap cleanup EXIT

make_root() {
  debootstrap --variant=minbase --include=git,ca-certificates,sudo bookworm "$root" "$mirror"
}
# What the Debian installer writes and debootstrap does not: the host names (sudo looks its own
# up, and "localhost" resolves through this file alone).
complete_root() {
  [ -f "$root/etc/hosts" ] && return 0
  local name
  name=$(cat "$root/etc/hostname" 2>/dev/null || hostname)
  printf '127.0.0.1\tlocalhost\n127.0.1.1\t%s\n\n::1\tlocalhost ip6-localhost ip6-loopback\n' "$name" > "$root/etc/hosts"
}
# The user, made once per root: a home, a login shell, the sudo group and a sudoers rule that asks
# no password (the account has none: it cannot log in otherwise, and no secret is made or kept).
add_user() {
  if ! chroot "$root" id -u "$user" >/dev/null 2>&1; then
    chroot "$root" useradd --create-home --shell /bin/bash --groups sudo "$user" || return
  fi
  printf '%s ALL=(ALL:ALL) NOPASSWD: ALL\n' "$user" > "$root/etc/sudoers.d/$user" || return
  chmod 0440 "$root/etc/sudoers.d/$user" || return
  chroot "$root" id "$user"
}
clone() {
  local owner
  owner=$(chroot "$root" id -u "$user"):$(chroot "$root" id -g "$user") || return
  rm -rf "$root$clone_dir" || return
  git clone --quiet --no-hardlinks --no-checkout "$repo" "$root$clone_dir" || return
  git -C "$root$clone_dir" checkout --quiet --detach "$commit" || return
  git -C "$root$clone_dir" log -1 --format='%h %s' || return
  chown -R "$owner" "$root$clone_dir"
}

# in_root MODE COMMAND: one command as the user in the root, in namespaces of its own (the
# "--inside" part above).
in_root() {
  cp -L /etc/resolv.conf "$root/etc/resolv.conf"
  unshare --ipc --mount --pid --fork --kill-child --propagation private \
    "$self" --inside "$root" "$user" "$@"
}

# The processes of the namespace under the unshare process $1 that wait reading a terminal:
# "pid: command line", one a line. Read from their system call (read(2) on a file descriptor that is
# a terminal), as root from outside.
read_syscall=""
case $(uname -m) in x86_64) read_syscall=0 ;; aarch64 | riscv64) read_syscall=63 ;; esac
terminal_readers() {
  local inner proc nr fd rest target
  [ -n "$read_syscall" ] || return 0
  inner=$(cat "/proc/$1/task/$1/children" 2>/dev/null) || return 0
  inner=${inner%% *}
  [ -n "$inner" ] || return 0
  for proc in "/proc/$inner/root/proc/"[0-9]*; do
    read -r nr fd rest 2>/dev/null < "$proc/syscall" || continue
    [ "$nr" = "$read_syscall" ] || continue
    target=$(readlink "$proc/fd/$((fd))" 2>/dev/null) || continue
    case $target in
      /dev/pts/[0-9]* | /dev/tty | /dev/console)
        echo "${proc##*/}: $(tr '\0' ' ' < "$proc/cmdline" 2>/dev/null | cut -c 1-120)" ;;
    esac
  done
}

# on_terminal NAME COMMAND: runs COMMAND as the user under a terminal, shows its output as it comes
# and keeps it in $logs/NAME.log. Stops it when a process waits reading the terminal and no output
# came for $question_after seconds (a question nobody answers), or when nothing at all came for
# $silence_limit seconds.
question_after=60
silence_limit=2700
on_terminal() {
  local log=$logs/$1.log command=$2 status=0 size last=-1 quiet_since now readers
  mkdir -p "$logs"
  : > "$log"
  in_root terminal "$command" > "$log" 2>&1 < /dev/null &
  command_pid=$!
  tail -n +1 -s 1 -f --pid="$command_pid" "$log" &
  local tail_pid=$!
  quiet_since=$(date +%s)
  while kill -0 "$command_pid" 2>/dev/null; do
    sleep 5
    size=$(stat -c %s "$log")
    now=$(date +%s)
    if [ "$size" != "$last" ]; then
      last=$size
      quiet_since=$now
      continue
    fi
    if [ $((now - quiet_since)) -ge $question_after ]; then
      readers=$(terminal_readers "$command_pid")
      if [ -n "$readers" ]; then
        echo
        echo "-- waiting on the terminal with no output for $((now - quiet_since)) s:"
        echo "$readers"
        problems+=("the set-up asked a question: '$(echo "$readers" | head -n 1 | cut -d: -f 2- | sed 's/^ //; s/ $//')' waited $((now - quiet_since)) s reading the terminal with no output")
        kill -KILL "$command_pid" 2>/dev/null || true
        break
      fi
    fi
    if [ $((now - quiet_since)) -ge $silence_limit ]; then
      problems+=("no output for $((silence_limit / 60)) min: stopped")
      kill -KILL "$command_pid" 2>/dev/null || true
      break
    fi
  done
  wait "$command_pid" 2>/dev/null || status=$?
  command_pid=""
  wait "$tail_pid" || true
  echo
  [ $status = 0 ] || [ ${#problems[@]} -gt 0 ] || problems+=("exit status $status")
  local warnings
  warnings=$(build_warnings "$log")
  if [ -n "$warnings" ]; then
    echo "-- the build warned:"
    echo "$warnings" | head -n 40
    problems+=("$(echo "$warnings" | wc -l) warnings from the build")
  fi
  [ ${#problems[@]} = 0 ]
}

# A log as text: no carriage returns (a terminal ends lines with them), no colours and no links
# (the compiler adds both on a terminal).
plain_text() {
  tr -d '\0' < "$1" |
    sed 's/\r$//; s/\r/\n/g; s/\x1b\[[0-9;?]*[A-Za-z]//g; s/\x1b\][^\x07\x1b]*\(\x07\|\x1b\\\)//g'
}
# The compiler's, the linker's and CMake's warnings in a log, one a line.
build_warnings() {
  plain_text "$1" | grep -a -E \
    -e '^[^[:space:]]+:[0-9]+(:[0-9]+)?: warning: ' \
    -e '^([^[:space:]]*/)?(cc1|cc1plus|cc|gcc|g\+\+|c\+\+|clang|clang\+\+|ld|ld\.[a-z]+|collect2|lto-wrapper|lto1)(-[0-9]+)?: warning: ' \
    -e '^<command-line>: warning: ' \
    -e '^CMake Warning' || true
}

# The closing line of one pass's test report in the clone ("tests: N passed, N failed, N
# skipped"): a problem unless every test ran and passed.
check_report() {  # check_report WHICH REPORT
  local which=$1 report=$root$clone_dir/$2 line
  if [ ! -f "$report" ]; then
    problems+=("the $which pass left no test report ($2)")
    return
  fi
  line=$(grep -E '^tests: [0-9]+ passed, [0-9]+ failed, [0-9]+ skipped' "$report" | tail -n 1)
  echo "-- the $which pass: ${line:-no closing line in $2}"
  if [[ $line =~ ^tests:\ ([0-9]+)\ passed,\ ([0-9]+)\ failed,\ ([0-9]+)\ skipped ]]; then
    local passed=${BASH_REMATCH[1]} failed=${BASH_REMATCH[2]} skipped=${BASH_REMATCH[3]}
    # Tests skipped for want of what the set-up installs count as failed under CI=true: the
    # report's lists name them all.
    if [ "$failed" != 0 ] || [ "$skipped" != 0 ] || grep -q '^skipped tests' "$report"; then
      sed -n '/^failed tests/,$p' "$report" | grep -v '^tests: ' | head -n 30
      sed -n '/^skipped tests/,$p' "$report" | grep -v '^tests: ' | head -n 30
      local skips
      skips=$(sed -n 's/^skipped tests (\([0-9]*\)):$/\1/p' "$report")
      problems+=("the $which pass: $line${skips:+ ($skips skipped in all)}")
    elif [ "$passed" = 0 ]; then
      problems+=("the $which pass ran no test")
    fi
  else
    problems+=("the $which pass's report has no closing line")
  fi
}

run_app() { on_terminal run "cd ~/tessaro && ./run.sh"; }
run_tests() {
  local quick_env=""
  [ "$quick" != 1 ] || quick_env="TESSARO_QUICK=1 "
  on_terminal test "cd ~/tessaro && CI=true ${quick_env}./test.sh" || true
  check_report gcc build/test-report.txt
  [ "$quick" = 1 ] || check_report sanitizer build-san/test-report.txt
  [ ${#problems[@]} = 0 ]
}

# What the user's home holds, but the clone: folders as "path/", files as "path size mtime".
home_listing() {
  find "$root$home" -path "$root$clone_dir" -prune -o -type d -printf '%P/\n' -o -printf '%P\t%s\t%T@\n' |
    LC_ALL=C sort
}
# The app's own folders in the home (documented in the README), the folders that hold them, and
# the mark that sudo leaves at its first use.
app_folder() {
  case $1 in
    .local/ | .local/share/ | .cache/ | .config/ | .sudo_as_admin_successful) return 0 ;;
    .local/share/tessaro/* | .cache/tessaro/* | .config/tessaro/*) return 0 ;;
  esac
  return 1
}
what_was_left() {
  local untracked written=() entry
  untracked=$(in_root plain "git -C ~/tessaro status --porcelain") || {
    problems+=("git status in the clone failed")
    return 1
  }
  if [ -n "$untracked" ]; then
    echo "-- files in the clone that git does not ignore:"
    echo "$untracked" | head -n 40
    problems+=("$(echo "$untracked" | wc -l) files in the clone that git does not ignore")
  fi
  # A new folder is named, not everything in it.
  local path parent new_folders=" "
  while IFS= read -r entry; do
    path=${entry%%$'\t'*}
    app_folder "$path" && continue
    parent=${path%/}
    if [[ $parent == */* ]]; then parent=${parent%/*}/; else parent=""; fi
    [ -n "$parent" ] && [[ $new_folders == *" $parent "* ]] || written+=("$path")
    [ "${path: -1}" != / ] || new_folders+="$path "
  done < <(LC_ALL=C comm -13 "$logs/home-before.txt" <(home_listing))
  if [ ${#written[@]} -gt 0 ]; then
    echo "-- written into $home outside the clone and the app's folders:"
    printf '  %s\n' "${written[@]}" | head -n 40
    problems+=("${#written[@]} files or folders written into $home outside the clone and the app's folders")
  fi
  [ ${#problems[@]} = 0 ]
}

overall=0
if [ -e "$root" ]; then
  echo "== fresh-check: reusing the root $root (not a fresh machine: what earlier runs installed is there)"
  steps+=("root: reused $root (no debootstrap)")
else
  step "debootstrap --variant=minbase bookworm, with git, ca-certificates and sudo" make_root || { summary; exit 1; }
fi
# One check at a time in a root: a second would remove the first one's clone, or the root itself.
exec 9< "$root"
flock -n 9 || { keep=1; echo "fresh-check: another check is using $root" >&2; exit 1; }
complete_root
if [ "$user" != root ]; then
  step "the user $user, with passwordless sudo" add_user || { summary; exit 1; }
fi
step "clone of $repo at ${commit:0:12} into $clone_dir" clone || { summary; exit 1; }
mkdir -p "$logs"
home_listing > "$logs/home-before.txt"
if [ "$user" != root ]; then
  # The tests that need a full disk make a small file system of their own in a user namespace.
  step "a user namespace as $user (unshare -Ur true)" in_root plain "unshare -Ur true" || overall=1
fi
if [ "$only" != test ] && [ $overall = 0 ]; then
  step "./run.sh as $user" run_app || overall=1
fi
if [ "$only" != run ] && [ $overall = 0 ]; then
  if [ "$quick" = 1 ]; then
    step "CI=true TESSARO_QUICK=1 ./test.sh as $user" run_tests || overall=1
  else
    step "CI=true ./test.sh as $user" run_tests || overall=1
  fi
fi
step "what the commands left: git status in the clone, writes into $home" what_was_left || overall=1
summary
if [ $overall = 0 ]; then echo "fresh-check: passed"; else echo "fresh-check: FAILED"; fi
exit $overall
