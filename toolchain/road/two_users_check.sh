#!/bin/sh
# The two-user fixture after a run that ended before its cleanup: the next
# run's fixture, from any build folder, removes that run's accounts with what
# they left in /tmp, and leaves those of a run still going.
#   two_users_check.sh <two_users.sh> <scratch folder>
set -u
script="$1"; work="$2"
[ "$(id -u)" = 0 ] || { echo "not root: nothing to check"; exit 77; }
rm -rf "$work" && mkdir -p "$work" || exit 1
# Each run stands in as a shell named ctest, as the fixture finds its run.
ln -s "$(command -v sh)" "$work/ctest"
mkfifo "$work/made" "$work/go"
over="briso$$ brisq$$"; going="brisg$$ brish$$"; next="brisn$$ brism$$"
left="/tmp/bris-two-users-check-$$"
runner=""
cleanup() {
  [ -n "$runner" ] && { echo go > "$work/go"; wait "$runner"; }
  sh "$script" remove $over $going $next
  rm -rf "$work" "$left"
}
trap cleanup EXIT

# A run that is over: it made its users, one of them left a file in /tmp, and its cleanup never came.
"$work/ctest" -c "sh '$script' make $over && touch '$left' && chown ${over%% *} '$left'" ||
  { echo "the run that is over could not make its users"; exit 1; }
# A run still going: its users are made, and it waits.
"$work/ctest" -c "sh '$script' make $going; echo made > '$work/made'; read go < '$work/go'" &
runner=$!
read made < "$work/made"
# The next run.
sh "$script" make $next || { echo "the next run could not make its users"; exit 1; }

failed=0
for name in $over; do
  getent passwd "$name" >/dev/null && { echo "the user $name of a run that is over is still there"; failed=1; }
  getent group "$name" >/dev/null && { echo "the group $name of a run that is over is still there"; failed=1; }
done
[ -e "$left" ] && { echo "what a user of a run that is over left in /tmp is still there"; failed=1; }
for name in $going $next; do
  getent passwd "$name" >/dev/null || { echo "the user $name of a run still going was removed"; failed=1; }
done
exit "$failed"
