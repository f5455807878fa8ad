#!/usr/bin/env bash
# A first load test: the real server on a free loopback port, wrk against
# "/_version" with kept-alive connections and then with a new connection per
# request. Prints wrk's figures. Usage: bench/load_test.sh [seconds] [connections]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-10}"
connections="${2:-50}"
command -v wrk >/dev/null || { echo "wrk is needed: apt-get install wrk" >&2; exit 1; }
[ -x build/bin/quaverly ] || scripts/build.sh

dir=$(mktemp -d)
trap 'kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; rm -rf "$dir"' EXIT
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
cp build/bin/quaverly "$dir/"
printf '[config]\r\nPort=%s\r\n' "$port" > "$dir/zo3dodaer.ini"
"$dir/quaverly" > "$dir/out.txt" 2>&1 < /dev/null &
pid=$!
for _ in $(seq 50); do curl -s -o /dev/null "http://127.0.0.1:$port/_version" && break; sleep 0.1; done

echo "== keep-alive, $connections connections, ${seconds}s"
wrk -t2 -c"$connections" -d"${seconds}s" -H "Connection: Keep-Alive" "http://127.0.0.1:$port/_version"
echo "== new connection per request, $connections connections, ${seconds}s"
wrk -t2 -c"$connections" -d"${seconds}s" -H "Connection: close" "http://127.0.0.1:$port/_version"
echo "== server memory"
grep -E 'VmRSS|VmHWM' "/proc/$pid/status"
