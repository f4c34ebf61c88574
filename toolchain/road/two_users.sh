#!/bin/sh
# The two local users of the two-user test, made before its cases and removed
# after them with everything they own, whether the cases passed or not.
#   two_users.sh make <victim> <planter>
#   two_users.sh remove <victim> <planter>
# As any other user it does nothing: the cases then skip.
set -u
action="$1"; shift
[ "$(id -u)" = 0 ] || exit 0
PATH="/usr/sbin:/sbin:$PATH"

case "$action" in
  make)
    for name in "$@"; do
      getent passwd "$name" >/dev/null && continue
      # Another build folder's fixture may hold /etc/passwd for a moment (status 10).
      tries=0
      until useradd --system --no-create-home --user-group --shell /usr/sbin/nologin \
                    --comment "BrisStudio2 two-user test" "$name"; do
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
      uid="$(getent passwd "$name" | cut -d: -f3)"
      [ -n "$uid" ] || continue
      # What the cases left where any user may write; their own folders go with each case.
      for place in /tmp /var/tmp /dev/shm; do
        [ -d "$place" ] && find "$place" -xdev -uid "$uid" -prune -exec rm -rf {} + 2>/dev/null
      done
      userdel --force "$name" || failed=1
      getent group "$name" >/dev/null && { groupdel "$name" || failed=1; }
    done
    exit "$failed"
    ;;
  *)
    echo "usage: two_users.sh make|remove <victim> <planter>" >&2
    exit 2
    ;;
esac
