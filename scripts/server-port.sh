# Sourced by the bench scripts: server_port LOG waits (up to 10 s) for the tonk-server writing LOG
# to say where it listens and prints its port; it stops the script if the server never does.
server_port() {
  local port=
  for _ in $(seq 100); do
    port=$(grep -o 'listening on http://[^:]*:[0-9]*' "$1" | grep -o '[0-9]*$' || true)
    [ -n "$port" ] && break
    sleep 0.1
  done
  [ -n "$port" ] || { echo "tonk-server did not start: $(cat "$1")" >&2; exit 1; }
  echo "$port"
}
