#!/usr/bin/env bash
# End-to-end: the real executable in a real X server (Xvfb with openbox), driven by xdotool as a
# user would: start, sign in against the stand-in server, overview, search, double click to the
# detail screen, edit and save a field there, create a QR code (its symbol on the screen is read
# back with zbarimg),
# tick it and print its certificate (the PDF handed to the default action is checked with qpdf,
# pdftotext and zbarimg), back to the overview, Escape.
#
# Usage: end_to_end.sh APP_BINARY STANDIN_SERVER_BINARY SOURCE_DIR
# The screen is 1600 x 1000 and the window maximised; the points clicked below are in window
# coordinates of that layout. Each step waits for the lines the application prints. On failure
# the screenshots of the steps so far (X window dumps, .xwd) and the printed lines stay in the
# folder named in the message.
set -euo pipefail
app=$(realpath "$1")
server=$(realpath "$2")
source_dir=$(realpath "$3")
[ -x "$app" ] && [ -x "$server" ] || { echo "e2e: $app oder $server fehlt" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/velmora-e2e-XXXXXX")
pids=()
passed=0
cleanup() {
  local i
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null || true; done
  wait 2>/dev/null || true
  if [ "$passed" -eq 1 ]; then rm -rf "$work"; else echo "e2e: Bildschirmfotos und Ausgaben in $work" >&2; fi
}
trap cleanup EXIT

fail() {
  echo "e2e: $*" >&2
  shot failure
  echo "--- Ausgabe der Anwendung:" >&2
  cat "$work/app.log" >&2 || true
  exit 1
}

shot() {
  [ -n "${DISPLAY:-}" ] && xwd -root -silent >"$work/$1.xwd" 2>/dev/null || true
}

# Waits up to $2 seconds (default 20) until the application has printed the line $1 at least
# $3 times (default 1).
wait_line() {
  local line=$1 limit=${2:-20} times=${3:-1} waited=0
  while [ "$(grep -cxF -- "$line" "$work/app.log" 2>/dev/null)" -lt "$times" ]; do
    sleep 0.1
    waited=$((waited + 1))
    [ "$waited" -lt $((limit * 10)) ] || fail "keine Zeile \"$line\" (${times}x)"
  done
}

# --- Stand-in server and working directory.
# The log exists before the server starts: its redirection happens in the background child,
# which may not have run yet when the loop below first reads the file.
: >"$work/server.log"
"$server" --port 0 --user e2e --password geheim-e2e >"$work/server.log" 2>&1 &
pids+=($!)
port=""
for _ in $(seq 1 100); do
  port=$(sed -n 's/^listening on 127\.0\.0\.1:\([0-9]*\)$/\1/p' "$work/server.log")
  [ -n "$port" ] && break
  sleep 0.05
done
[ -n "$port" ] || fail "Stand-in-Server startet nicht"

mkdir "$work/run"
ln -s "$source_dir/res" "$work/run/res"
cat >"$work/run/config.ini" <<INI
[API]
url = http://127.0.0.1:$port

[PROXY]
http =
https =

[DATABASE]
path_database = personen.csv
path_qrcodes = qrcodes.csv

[USER]
remember = False
username =

[WINDOW]
size_set = True
width = 1280
height = 800
INI
printf '%s\r\n' \
  'UUID;Anrede;Vorname;Nachname;Strasse;Hausnummer;Ort;Postleitzahl' \
  '3f1c2a9e-8b7d-4c1e-9a2f-5d6e7f8a9b01;Frau;Anna;Müller;Lindenstraße;12;Wendmar;12345' \
  '7a2b3c4d-5e6f-4a1b-8c9d-0e1f2a3b4c02;Herr;Jürgen;Schäfer;Am Markt;3a;Wendmar;12345' \
  'b1c2d3e4-f5a6-4b7c-9d8e-1f2a3b4c5d04;Herr;Karl-Heinz;Weber;"Weg ""Am Bach""";5;Südstadt;34567' \
  >"$work/run/personen.csv"
printf '%s\r\n' 'UUID;Besitzer;Erstellt;UseDate;Status' >"$work/run/qrcodes.csv"

# --- X server on a free display number, and a window manager (maximising needs one).
Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
for _ in $(seq 1 400); do
  [ -s "$work/display" ] && break
  sleep 0.05
done
[ -s "$work/display" ] || fail "Xvfb startet nicht"
export DISPLAY=":$(head -n 1 "$work/display")"
unset QT_QPA_PLATFORM WAYLAND_DISPLAY
openbox --startup "touch $work/wm-ready" >"$work/openbox.log" 2>&1 &
pids+=($!)
for _ in $(seq 1 400); do
  [ -e "$work/wm-ready" ] && break
  sleep 0.05
done
[ -e "$work/wm-ready" ] || fail "openbox startet nicht"

# The default action (xdg-open) only notes what it was asked to open; the temporary directory,
# where certificates are written, is our own.
mkdir "$work/bin" "$work/tmp"
printf '#!/bin/sh\necho "$*" >>"%s/opened"\n' "$work" >"$work/bin/xdg-open"
chmod +x "$work/bin/xdg-open"

# --- Start: the sign-in screen in a maximised window. The log exists before the child opens it,
# so wait_line never counts lines of a file that is not there yet.
: >"$work/app.log"
(cd "$work/run" && PATH="$work/bin:$PATH" TMPDIR="$work/tmp" exec "$app") >"$work/app.log" 2>&1 &
app_pid=$!
pids+=("$app_pid")
wait_line "Verfügbare IDs in root: {}" 60
window=$(xdotool search --sync --onlyvisible --name '^Dashboard Velmora$' | head -n 1)
[ -n "$window" ] || fail "kein Fenster \"Dashboard Velmora\""
for _ in $(seq 1 50); do
  eval "$(xdotool getwindowgeometry --shell "$window")"
  [ "$WIDTH" -ge 1500 ] && break
  sleep 0.1
done
[ "$WIDTH" -ge 1500 ] || fail "Fenster nicht maximiert (${WIDTH} x ${HEIGHT})"
xdotool windowactivate --sync "$window" >/dev/null 2>&1 || true
shot 1-anmeldung

# --- Sign in with the keyboard: the user-name field has the focus at start.
xdotool type --delay 20 e2e
xdotool key Tab
xdotool type --delay 20 geheim-e2e
xdotool key Return
wait_line "Entering MainScreen"
wait_line "Thread gestartet."
grep -q "geheim-e2e" "$work/app.log" && fail "das Passwort steht in der Ausgabe"
sleep 0.6  # the slide to the overview
shot 2-uebersicht

# --- Search: "weber" in "Suche Nachname..." leaves the third record alone, in the first row.
xdotool mousemove --window "$window" 600 53 click 1
xdotool type --delay 20 weber
sleep 0.3
shot 3-suche

# --- Double click on the first row: the detail screen gets the record found under the lock.
xdotool mousemove --window "$window" 600 103 click --repeat 2 --delay 60 1
wait_line "Doppelklick erkannt, öffne DatensatzScreen."
wait_line "Datensatz: {'UUID': 'b1c2d3e4-f5a6-4b7c-9d8e-1f2a3b4c5d04', 'Anrede': 'Herr', 'Vorname': 'Karl-Heinz', 'Nachname': 'Weber', 'Strasse': 'Weg \"Am Bach\"', 'Hausnummer': '5', 'Ort': 'Südstadt', 'Postleitzahl': '34567'}"
wait_line "Aktueller Bildschirm nach dem Wechsel: datensatz_screen"
wait_line "Entering DatensatzScreen"
sleep 0.6
shot 4-details

# --- "Datensatz bearbeiten": Ort becomes "Nordhafen"; "Speichern" rewrites that cell alone.
xdotool mousemove --window "$window" 281 29 click 1
wait_line "Datensatz bearbeiten wurde gedrückt"
sleep 0.3
xdotool mousemove --window "$window" 357 424 click 1
xdotool key ctrl+a
xdotool type --delay 20 Nordhafen
shot 5-bearbeiten
xdotool mousemove --window "$window" 357 542 click 1
wait_line "Details erfolgreich gespeichert."
expected_persons=$(printf '%s\r\n' \
  'UUID;Anrede;Vorname;Nachname;Strasse;Hausnummer;Ort;Postleitzahl' \
  '3f1c2a9e-8b7d-4c1e-9a2f-5d6e7f8a9b01;Frau;Anna;Müller;Lindenstraße;12;Wendmar;12345' \
  '7a2b3c4d-5e6f-4a1b-8c9d-0e1f2a3b4c02;Herr;Jürgen;Schäfer;Am Markt;3a;Wendmar;12345' \
  'b1c2d3e4-f5a6-4b7c-9d8e-1f2a3b4c5d04;Herr;Karl-Heinz;Weber;"Weg ""Am Bach""";5;Nordhafen;34567')
[ "$(cat "$work/run/personen.csv")" = "$expected_persons" ] || fail "personen.csv nach dem Speichern: $(cat "$work/run/personen.csv")"

# --- "QR-Code erstellen": the server's new code is appended for this owner and shown in the list
# with its symbol, which must read back as the code's UUID.
owner=b1c2d3e4-f5a6-4b7c-9d8e-1f2a3b4c5d04
xdotool mousemove --window "$window" 1269 29 click 1
code=""
for _ in $(seq 1 100); do
  code=$(sed -n "s/^\([0-9a-f-]\{36\}\);$owner;.*;kein Aktualisierungsdatum;gültig\r\$/\1/p" "$work/run/qrcodes.csv")
  [ -n "$code" ] && break
  sleep 0.1
done
[ -n "$code" ] || fail "kein neuer QR-Code in qrcodes.csv: $(cat "$work/run/qrcodes.csv")"
[ "$(wc -l <"$work/run/qrcodes.csv")" -eq 2 ] || fail "qrcodes.csv: $(cat "$work/run/qrcodes.csv")"
decoded=""
for _ in $(seq 1 30); do
  shot 6-qr-code
  decoded=$(zbarimg -q --raw "$work/6-qr-code.xwd" 2>/dev/null || true)
  [ "$decoded" = "$code" ] && break
  sleep 0.2
done
[ "$decoded" = "$code" ] || fail "das Symbol auf dem Bildschirm liest sich als \"$decoded\", nicht als $code"

# --- Tick the code, "PDF erstellen", "Drucken": the certificate of this person and code is
# written to the temporary directory and handed to the default action.
xdotool mousemove --window "$window" 492 132 click 1
sleep 0.3
xdotool mousemove --window "$window" 1084 29 click 1
sleep 0.8  # the card of "PDF Optionen"
shot 7-pdf-optionen
xdotool mousemove --window "$window" 578 426 click 1
pdf="$work/tmp/velmora-$(id -u)/bescheinigung.pdf"
for _ in $(seq 1 100); do
  grep -qxF "file://$pdf" "$work/opened" 2>/dev/null && break
  sleep 0.1
done
grep -qxF "file://$pdf" "$work/opened" 2>/dev/null || fail "keine Bescheinigung an die Standardaktion übergeben"
qpdf --check "$pdf" >/dev/null || fail "qpdf --check: $pdf"
text=$(pdftotext "$pdf" -)
grep -qxF "Karl-Heinz Weber" <<<"$text" || fail "die Bescheinigung nennt Karl-Heinz Weber nicht: $text"
grep -qxF "34567 Nordhafen" <<<"$text" || fail "die Bescheinigung nennt den gespeicherten Ort nicht: $text"
grep -qF "Code-Nummer: $code" <<<"$text" || fail "die Bescheinigung nennt den Code nicht: $text"
pdftoppm -r 150 -png -f 1 -l 1 "$pdf" "$work/bescheinigung"
[ "$(zbarimg -q --raw "$work"/bescheinigung-1.png 2>/dev/null)" = "$code" ] || fail "das Symbol der Bescheinigung ist nicht $code"
# The dialog stays open for another delivery; "Abbrechen" closes it.
xdotool mousemove --window "$window" 1043 609 click 1
sleep 0.5

# --- "zur Übersicht": back to the overview, which loads the records again.
xdotool mousemove --window "$window" 84 29 click 1
wait_line "Entering MainScreen" 20 2
wait_line "Update-Thread läuft bereits, kein Neustart erforderlich."
sleep 0.6
shot 8-zurueck

# --- End: Escape ends the application with status 0.
xdotool key Escape
for _ in $(seq 1 100); do
  kill -0 "$app_pid" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$app_pid" 2>/dev/null && fail "die Anwendung endet nicht mit Escape"
set +e
wait "$app_pid"
status=$?
set -e
[ "$status" -eq 0 ] || fail "Exit-Status $status"
passed=1
echo "e2e: Anmeldung, Übersicht, Suche, Doppelklick, Bearbeiten, QR-Code, Bescheinigung, zurück und Ende bestanden"
