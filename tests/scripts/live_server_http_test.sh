#!/usr/bin/env bash
# korvane-sim --serve over plain HTTP (curl): what it refuses and what it does with what it
# takes. A foreign Host (DNS rebinding), a state change from another site, without an Origin,
# or not as JSON is refused and changes nothing; other methods and paths are not served; a
# bit the program writes points at force; 40 clients polling hard and SIGINT in the middle
# end the server with 0.
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
source "$(dirname "$0")/lib.sh"
sim="$(dirname "$binary")/korvane-sim"
if ! command -v curl >/dev/null; then
  echo "skipped: curl is not installed (tools/install-deps.sh test installs it)"
  exit 77
fi
cp "$source_dir/examples/seal_in.ld" .

"$sim" --serve seal_in.ld >out.txt 2>err.txt &
server=$!
trap 'kill -9 $server 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 50); do [[ -s out.txt ]] && break; sleep 0.1; done
address=$(head -1 out.txt)
host=${address#http://}
host=${host%/}
check "the first line is the loopback address ($address)" \
  grep -Eq '^http://127\.0\.0\.1:[0-9]+/$' out.txt

# status METHOD PATH [CURL ARGS...]: the HTTP status of the answer.
status() { curl -s -o body.txt -w '%{http_code}' -X "$1" "${@:3}" "$address${2#/}"; }
post() { status POST "$1" -H "Content-Type: application/json" "${@:2}"; }
xstart() { curl -s "${address}api/state" | grep -o '"Xstart":[01]'; }

check "GET /api/state answers 200" test "$(status GET /api/state)" = 200
# A browser asks for brotli and gzip; a local page is sent as it is (compressing a large
# program's page took minutes).
curl -s -D headers.txt -o page.html -H 'Accept-Encoding: br, gzip' "$address"
check "the page is sent uncompressed to a browser that takes brotli" \
  eval '! grep -qi "^content-encoding" headers.txt && grep -q "</html>" page.html'
check "a foreign Host is refused with 403" test "$(status GET /api/state -H 'Host: evil.example:80')" = 403
check "a foreign Host gets no page either" test "$(status GET / -H "Host: rebind.example:${host#*:}")" = 403
check "localhost with the port is served" test "$(status GET /api/state -H "Host: localhost:${host#*:}")" = 200
body='{"name":"Xstart","value":1}'
got=$(post /api/set -H "Origin: http://evil.example" -d "$body")
check "a state change from another site is refused with 403 ($got)" test "$got" = 403
got=$(post /api/set -d "$body")
check "a state change without an Origin is refused with 403 ($got)" test "$got" = 403
got=$(post /api/set -H "Origin: http://$host" -H "Sec-Fetch-Site: cross-site" -d "$body")
check "a request the browser marks cross-site is refused with 403 ($got)" test "$got" = 403
got=$(status POST /api/set -H "Origin: http://$host" -H "Content-Type: text/plain" -d '{"name":"Xstart","value":1}')
check "a state change that is not JSON is refused with 415 ($got)" test "$got" = 415
sleep 0.1
check "none of them set the input" test "$(xstart)" = '"Xstart":0'
check "PUT is not served (405)" test "$(status PUT /api/set -H "Origin: http://$host")" = 405
check "a path outside the page and the API is not served (404)" test "$(status GET /etc/passwd)" = 404
got=$(post /api/set -H "Origin: http://$host" -d '{"name":"Ymotor","value":1}')
check "setting a bit the program writes is refused with 409 ($got)" test "$got" = 409
check "... and the answer points at force" grep -q 'force it instead' body.txt
got=$(post /api/set -H "Origin: http://$host" -d '{"name":"Xstrat","value":1}')
check "an unknown name is 404 with a hint ($got)" grep -q 'did you mean \\"Xstart\\"' body.txt
got=$(post /api/set -H "Origin: http://$host" -d "{\"name\":\"Xstart\",\"value\":1,\"pad\":\"$(head -c 5000 /dev/zero | tr '\0' x)\"}")
check "a body over 4 KiB is refused with 413 ($got)" test "$got" = 413
check "a JSON state change from the page is taken" test "$(post /api/set -H "Origin: http://$host" -d '{"name":"Xstart","value":1}')" = 200
sleep 0.1
check "... and the input is set" test "$(xstart)" = '"Xstart":1'

# Heavy traffic, then SIGINT in the middle of it.
for _ in $(seq 40); do
  ( while curl -s -o /dev/null "${address}api/state"; do :; done ) &
done
( curl -s -N "${address}api/events" >/dev/null ) &
sleep 2
started=$(date +%s%N)
kill -INT $server
wait $server
rc=$?
elapsed=$((($(date +%s%N) - started) / 1000000))
check "SIGINT under heavy traffic ends the server with 0 ($rc)" test $rc -eq 0
# A bound that only a hang passes; how quickly it ends is measured by make bench.
check "... without hanging ($elapsed ms)" test $elapsed -lt 5000
check "... saying nothing on standard error" test ! -s err.txt
wait 2>/dev/null
finish
