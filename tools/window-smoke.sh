#!/usr/bin/env bash
# Smoke check of the window app: it opens under a virtual X server and quits cleanly after a few
# frames, it says clearly that it needs a display when there is none, and it refuses a bad size.
#
#   tools/window-smoke.sh [BINARY] [--shot FILE.png] [--tests TEST_BINARY]
#
# BINARY defaults to build/release/frettle. --shot also saves a picture of the virtual screen
# while the window is open (needs xwd from x11-apps and xwdtopnm/pnmtopng from netpbm).
# --tests runs the window host's tests on the virtual display too (they skip without one).
set -euo pipefail
cd "$(dirname "$0")/.."

bin=build/release/frettle
shot=""
tests=""
while [ $# -gt 0 ]; do
  case "$1" in
    --shot) shot=${2:?--shot needs a file}; shift 2 ;;
    --tests) tests=${2:?--tests needs the test binary}; shift 2 ;;
    *) bin=$1; shift ;;
  esac
done
[ -x "$bin" ] || { echo "window-smoke: no binary at $bin (build first)" >&2; exit 2; }
command -v xvfb-run >/dev/null || { echo "window-smoke: xvfb-run is missing (package xvfb)" >&2; exit 2; }

# Tall enough for a 750x1334 window; -noreset keeps the server from restarting (and refusing
# clients meanwhile) each time the last client leaves, which the tests do many times.
screen="-screen 0 1280x1440x24 -noreset"
failed=0
pass() { echo "ok   $*"; }
fail() { echo "FAIL $*"; failed=1; }
err=$(mktemp)
trap 'rm -f "$err"' EXIT

# 1. A window, 30 frames, exit status 0. The debug log carries the host's present timings.
if FRETTLE_LOG=debug xvfb-run -a -s "$screen" "$bin" --frames 30 2>"$err"; then
  pass "window opened and closed after 30 frames"
else
  fail "window run exited with $?"; cat "$err"
fi
grep -h "SdlHost:" "$err" | sed 's/^/     /' || true

# 2. No display: one clear line on stderr and exit status 1.
set +e
env -u DISPLAY -u WAYLAND_DISPLAY "$bin" >/dev/null 2>"$err"
status=$?
set -e
if [ "$status" -eq 1 ] && [ "$(wc -l <"$err")" -eq 1 ] &&
   grep -q "^Frettle needs a display to open its window (no display found: .*)$" "$err"; then
  pass "no display: $(cat "$err")"
else
  fail "no display: exit $status, stderr:"; cat "$err"
fi

# 3. A bad size is a usage error with a message that names the input.
set +e
"$bin" --size 10x10 >/dev/null 2>"$err"
status=$?
set -e
if [ "$status" -eq 2 ] && grep -q "10x10" "$err"; then
  pass "bad --size refused: $(head -1 "$err")"
else
  fail "bad --size: exit $status, stderr:"; cat "$err"
fi

# 4. Optionally, a picture of the open window.
if [ -n "$shot" ]; then
  for tool in xwd xwdtopnm pnmtopng; do
    command -v "$tool" >/dev/null || { fail "--shot needs $tool (packages x11-apps, netpbm)"; exit 1; }
  done
  # The app runs two seconds; the picture is taken while it is open.
  if xvfb-run -a -s "$screen" bash -c '
      "$1" --frames 120 & app=$!
      sleep 1
      xwd -root -silent | xwdtopnm 2>/dev/null | pnmtopng >"$2"
      wait "$app"' _ "$bin" "$shot"; then
    pass "screenshot in $shot"
  else
    fail "screenshot run failed"
  fi
fi

# 5. Optionally, the host's tests on a real (virtual) display.
if [ -n "$tests" ]; then
  if xvfb-run -a -s "$screen" "$tests" --gtest_filter='*SdlHost*:*SdlInput*:WindowSize*' >"$err" 2>&1; then
    pass "host tests on the display: $(grep -E '^\[  PASSED  \]' "$err")"
  else
    fail "host tests on the display:"; tail -40 "$err"
  fi
fi

exit "$failed"
