# Sourced: starts a virtual X display when there is none and exports DISPLAY.
# The display is stopped when the sourcing shell exits. A script that sets an
# EXIT trap of its own replaces this one, so it calls zentrel_stop_display in
# its trap.
zentrel_stop_display() {
  if [ -n "${_zentrel_xvfb:-}" ]; then
    kill "$_zentrel_xvfb" 2>/dev/null || true
    wait "$_zentrel_xvfb" 2>/dev/null || true
    _zentrel_xvfb=
  fi
}
if [ -z "${DISPLAY:-}" ]; then
  _zentrel_fd=$(mktemp)
  Xvfb -displayfd 4 -screen 0 1280x1024x24 -nolisten tcp 4>"$_zentrel_fd" 2>/dev/null &
  _zentrel_xvfb=$!
  for _ in $(seq 1 100); do [ -s "$_zentrel_fd" ] && break; sleep 0.1; done
  export DISPLAY=":$(head -n1 "$_zentrel_fd")"
  rm -f "$_zentrel_fd"
  trap zentrel_stop_display EXIT
  ZENTREL_VIRTUAL_DISPLAY=1
fi
