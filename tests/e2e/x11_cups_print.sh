#!/usr/bin/env bash
# Prints a document from the real program through a real print server: starts a private CUPS
# daemon with a PDF printer writing to a file, chooses File > Print on a private X server,
# confirms the print dialog, waits for the job and reads the PDF back: every line in order,
# exactly once, across pages; the document's path as the title; a fixed-pitch font.
# Usage: x11_cups_print.sh /path/to/tarvik      (exit 77: skipped)
set -u

tarvik=${1:?usage: $0 /path/to/tarvik}
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/e2e/lib.sh
. "$here/lib.sh" || exit 1
e2e_need Xvfb xdotool pdftotext pdfinfo pdffonts
e2e_program

# The print server is too heavy for every machine: installed here only when that is possible.
if ! command -v cupsd >/dev/null 2>&1 || ! command -v lpadmin >/dev/null 2>&1 ||
    ! command -v lpstat >/dev/null 2>&1; then
    if [ "$(id -u)" -ne 0 ] || ! command -v apt-get >/dev/null 2>&1; then
        echo "SKIP: CUPS is not installed (apt-get install cups, as root)"
        exit 77
    fi
    echo "installing cups with apt-get"
    export DEBIAN_FRONTEND=noninteractive
    if ! apt-get install -y -q --no-install-recommends cups >/dev/null 2>&1; then
        apt-get update -q >/dev/null 2>&1
        if ! apt-get install -y -q --no-install-recommends cups >/dev/null 2>&1; then
            echo "SKIP: CUPS is not installed and apt-get could not install it"
            exit 77
        fi
    fi
    if ! command -v cupsd >/dev/null 2>&1; then
        echo "SKIP: cupsd is still not found after installing cups"
        exit 77
    fi
fi
ppd=/usr/share/ppd/cupsfilters/Generic-PDF_Printer-PDF.ppd
if [ ! -f "$ppd" ]; then
    echo "SKIP: no PDF printer driver: $ppd (package cups-filters) is missing"
    exit 77
fi

work=$(mktemp -d)
trap e2e_cleanup EXIT
# Filters run as the print server's user (lp when started as root): they read files in here.
chmod 755 "$work"
cups="$work/cups"
docs="$work/docs"
mkdir -p "$cups/etc" "$cups/spool/tmp" "$cups/cache" "$cups/state" "$cups/log" "$cups/out" "$docs"
cupsd_pid=

e2e_on_exit() {
    if [ -n "$cupsd_pid" ]; then
        kill "$cupsd_pid" 2>/dev/null
        wait "$cupsd_pid" 2>/dev/null
    fi
}

cups_log() {
    echo "--- print server log (errors and warnings):"
    grep -E '^[EW] ' "$cups/log/error_log" 2>/dev/null | tail -n 20 | sed 's/^/  /'
}

skip_server() {
    echo "SKIP: the print server could not be set up: $*"
    cups_log
    exit 77
}

# --- a private print server on a socket in the temp folder ------------------------------
cat >"$cups/etc/cupsd.conf" <<EOF
Listen $cups/cups.sock
Browsing Off
BrowseLocalProtocols none
WebInterface No
LogLevel info
MaxLogSize 0
<Policy default>
  <Limit All>
    Order allow,deny
    Allow all
  </Limit>
</Policy>
EOF
{
    echo "ServerRoot $cups/etc"
    echo "RequestRoot $cups/spool"
    echo "TempDir $cups/spool/tmp"
    echo "CacheDir $cups/cache"
    echo "StateDir $cups/state"
    echo "ErrorLog $cups/log/error_log"
    echo "AccessLog $cups/log/access_log"
    echo "PageLog $cups/log/page_log"
    echo "Printcap $cups/printcap"
    echo "FileDevice Yes"
    if [ "$(id -u)" -ne 0 ]; then
        echo "User $(id -un)"
        echo "Group $(id -gn)"
        echo "SystemGroup $(id -gn)"
    fi
} >"$cups/etc/cups-files.conf"
export CUPS_SERVER="$cups/cups.sock"
cupsd -f -c "$cups/etc/cupsd.conf" -s "$cups/etc/cups-files.conf" >>"$cups/log/error_log" 2>&1 &
cupsd_pid=$!
deadline=$((SECONDS + e2e_patience))
until lpstat -r 2>/dev/null | grep -q "is running"; do
    kill -0 "$cupsd_pid" 2>/dev/null || skip_server "cupsd ended"
    [ "$SECONDS" -lt "$deadline" ] || skip_server "cupsd did not answer within $e2e_patience s"
    sleep 0.1
done
echo "ok: a private cupsd ($cupsd_pid) answers on $CUPS_SERVER"

pdf="$cups/out/printed.pdf"
lpadmin -p TarvikPDF -E -v "file://$pdf" -P "$ppd" 2>/dev/null || skip_server "lpadmin could not add the PDF printer"
lpadmin -d TarvikPDF 2>/dev/null || skip_server "lpadmin could not make TarvikPDF the default"
lpstat -d 2>/dev/null | grep -q ': TarvikPDF$' || skip_server "TarvikPDF is not the default: $(lpstat -d 2>&1)"
echo "ok: default printer TarvikPDF (Generic PDF Printer) writes to $pdf"

# --- the document: Windows-1252 bytes, and long enough for several pages -----------------
doc="$docs/letter.asp"
{
    printf '<%% Response.Write("Hello") %%>\r\n'
    printf 'Caf\xe9 costs 5 \x80\r\n'
    for i in $(seq -w 1 150); do
        printf 'Line %s of the letter\r\n' "$i"
    done
    printf '    indented last line\r\n'
} >"$doc"
{
    echo '<% Response.Write("Hello") %>'
    echo 'Café costs 5 €'
    for i in $(seq -w 1 150); do
        echo "Line $i of the letter"
    done
    echo 'indented last line'
} >"$work/expected.txt"

# --- File > Print under X ---------------------------------------------------------------
e2e_start_x
cd "$work" || exit 1
e2e_start_tarvik "$docs" "$doc"
e2e_keys "$frame" alt+f p
e2e_wait_dialog '^Print'
dialog=$found
e2e_ok "File > Print showed the print dialog"
e2e_keys "$dialog" Return
e2e_wait_gone "$dialog" '^Print'
e2e_ok "Enter confirmed the print dialog"

# Done: a completed job, none still waiting, and the printer not stopped on an error.
job_done() {
    if lpstat -p TarvikPDF 2>/dev/null | grep -q disabled; then
        cups_log
        e2e_fail "the printer stopped: $(lpstat -p TarvikPDF 2>&1)"
    fi
    done_jobs=$(lpstat -W completed -o TarvikPDF 2>/dev/null)
    [ -n "$done_jobs" ] && [ -z "$(lpstat -o TarvikPDF 2>/dev/null)" ]
}
jobs_now() {
    echo "jobs: $(lpstat -W all -o 2>&1)"
    cups_log
}
e2e_explain=jobs_now e2e_until "the print job to complete" job_done
[ "$(echo "$done_jobs" | wc -l)" -eq 1 ] || e2e_fail "expected one job, completed: $done_jobs"
e2e_ok "one job completed: $(echo "$done_jobs" | awk '{print $1}')"
[ -s "$pdf" ] || e2e_fail "the printer wrote no PDF at $pdf"

# --- the PDF ------------------------------------------------------------------------------
pdftotext -layout "$pdf" - | tr -d '\f' | sed 's/^[[:space:]]*//; s/[[:space:]]*$//' | grep -v '^$' >"$work/printed.txt"
if ! cmp -s "$work/printed.txt" "$work/expected.txt"; then
    echo "--- lines expected (-) and printed (+):"
    diff -u "$work/expected.txt" "$work/printed.txt" | head -n 40
    e2e_fail "the PDF's text is not every line of the document once, in order"
fi
pages=$(pdfinfo "$pdf" | sed -n 's/^Pages: *//p')
[ "${pages:-0}" -ge 2 ] || e2e_fail "the document should take several pages, the PDF has ${pages:-no} pages"
e2e_ok "pdftotext shows all $(wc -l <"$work/printed.txt") lines once and in order over $pages pages"
title=$(pdfinfo "$pdf" | sed -n 's/^Title: *//p')
[ "$title" = "$doc" ] || e2e_fail "the PDF's title is \"$title\", not the document's path \"$doc\""
e2e_ok "the PDF's title is the document's path $doc"
fonts=$(pdffonts "$pdf" | tail -n +3 | awk '{print $1}' | paste -sd ' ')
[ -n "$fonts" ] || e2e_fail "the PDF lists no font"
if echo "$fonts" | tr ' ' '\n' | grep -v '^$' | grep -qviE 'mono|courier'; then
    e2e_fail "a font that is not fixed-pitch was used: $fonts"
fi
e2e_ok "every font in the PDF is fixed-pitch: $fonts"

e2e_focus "$frame"
e2e_keys "$frame" alt+f x
e2e_wait_exit "File > Exit"
e2e_ok "File > Exit ended the program"
echo "PASS: File > Print went through a real print server into a PDF with the document's text"
