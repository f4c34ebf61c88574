#!/bin/sh
# The two local users of the two-user test, made before its cases and removed
# after them with everything they own, whether the cases passed or not.
#   two_users.sh make <victim> <planter>
#   two_users.sh remove <victim> <planter>
#   two_users.sh sweep
# Each account names the run that made it (the ctest above the script, else
# the script's caller) by its pid and start time. A run ended before its
# cleanup (Ctrl+C, a closed terminal) leaves its accounts; `make` and `sweep`
# remove the accounts of every run that is over, from whatever build folder.
# As any other user it does nothing: the cases then skip.
set -u
action="$1"; shift
[ "$(id -u)" = 0 ] || exit 0
PATH="/usr/sbin:/sbin:$PATH"
mark="BrisStudio2 two-user test, run"

# Field <n> of /proc/<pid>/stat, counted after the name in parentheses (3: state,
# 4: parent, 22: start time); empty when the process is gone.
stat_field() {
  stat="$(cat "/proc/$1/stat" 2>/dev/null)" || return 0
  printf '%s\n' "${stat##*) }" | cut -d' ' -f"$(($2 - 2))"
}

# The run: the nearest ctest above this script, else its caller; as "<pid> <start time>".
this_run() {
  pid=$PPID
  while [ "$pid" -gt 1 ] && [ "$(cat "/proc/$pid/comm" 2>/dev/null)" != ctest ]; do
    pid="$(stat_field "$pid" 4)"
    [ -n "$pid" ] || pid=1
  done
  [ "$pid" -gt 1 ] || pid=$PPID
  echo "$pid $(stat_field "$pid" 22)"
}

# Removes user <name>, with what it left where any user may write, and its group.
remove_user() {
  uid="$(getent passwd "$1" | cut -d: -f3)"
  [ -n "$uid" ] || return 0
  for place in /tmp /var/tmp /dev/shm; do
    [ -d "$place" ] && find "$place" -xdev -uid "$uid" -prune -exec rm -rf {} + 2>/dev/null
  done
  userdel --force "$1" || return 1
  if getent group "$1" >/dev/null; then groupdel "$1" || return 1; fi
}

# Removes the accounts of every run that is over (another sweep may take one first).
sweep() {
  accounts="$(getent passwd)"
  while IFS=: read -r name _ _ _ comment _; do
    case "$comment" in "$mark "*) ;; *) continue ;; esac
    set -- ${comment#"$mark "}
    [ $# = 2 ] || continue
    [ "$(stat_field "$1" 22)" = "$2" ] && continue
    remove_user "$name" 2>/dev/null
  done <<ACCOUNTS
$accounts
ACCOUNTS
}

case "$action" in
  make)
    sweep
    run="$(this_run)"
    for name in "$@"; do
      getent passwd "$name" >/dev/null && continue
      # Another build folder's fixture may hold /etc/passwd for a moment (status 10).
      tries=0
      until useradd --system --no-create-home --user-group --shell /usr/sbin/nologin \
                    --comment "$mark $run" "$name"; do
        status=$?
        tries=$((tries + 1))
        if [ "$status" != 10 ] || [ "$tries" -ge 50 ]; then
          echo "useradd $name failed with status $status" >&2
          exit 1
        fi
      done
    done
    ;;
  remove)
    failed=0
    for name in "$@"; do
      remove_user "$name" || failed=1
    done
    exit "$failed"
    ;;
  sweep)
    sweep
    ;;
  *)
    echo "usage: two_users.sh make|remove <victim> <planter> | sweep" >&2
    exit 2
    ;;
esac
