#!/usr/bin/env bash
# Installs every Debian package that building, running and testing Quarvo needs
# and that is not installed yet. Safe to run again: it only installs what is missing.
set -euo pipefail

PACKAGES=(
  # build
  cmake ninja-build g++ ccache pkg-config lld
  qt6-base-dev libqt6sql6-sqlite libqt6sql6-ibase libqt6sql6-odbc
  # Qt's own texts (file dialog, calendar) in German
  qt6-translations-l10n
  libsqlite3-dev libjpeg-dev libx11-dev libxtst-dev
  # database engines: SQLite is linked; Firebird 3 embedded and client
  firebird3.0-server-core libfbclient2 firebird-dev sqlite3
  # database servers the tests start: Firebird 3 and PostgreSQL (reached over ODBC)
  firebird3.0-server postgresql odbc-postgresql unixodbc
  # desktop integration used at run time
  xdg-utils shared-mime-info cups-client
  # desktop entries of the test desktops checked as the desktop checks them
  desktop-file-utils libglib2.0-bin
  # the commands' pictures where the desktop's icon theme has none (freedesktop names, PNG)
  tango-icon-theme
  # the icon themes' caches, which the commands' pictures are looked up in first
  gtk-update-icon-cache
  # other programs' text fields (a web browser's address line) over the accessibility bus
  libatspi2.0-dev at-spi2-core dbus
  # text of document files for the full-text index
  poppler-utils antiword catdoc
  # the preview's PDF pages (loaded by the program on first use)
  libpoppler-qt6-dev
  # sending mail to an SMTP server, and the loopback server the mail tests start
  libcurl4-openssl-dev python3-aiosmtpd
  # Outlook message files (compound files)
  libgsf-1-dev
  # scanners (the library is loaded at run time; its test device serves the tests, scanimage the benchmark)
  libsane-dev libsane1 sane-utils
  # tests (time: each test's CPU time, scripts/testtimes.sh)
  time libgtest-dev googletest fonts-liberation fontconfig clang libclang-rt-14-dev
  # independent picture encoders for the decoder corpus test
  imagemagick gifsicle netpbm libjpeg-turbo-progs
  # the clipboard read and written by a second program
  xclip
  # independent readers of the grid exports
  python3 python3-xlrd python3-olefile libxml2-utils xsltproc
  # the title blocks read back as drawings
  python3-ezdxf
  # independent readers and writers of the text editor's RTF
  unrtf libreoffice-writer-nogui
  # the program driven end to end: a real X server, a window manager, keys and clicks
  xvfb xauth x11-xkb-utils openbox xdotool
  # folder watching: a FUSE mount that the watcher polls, and inotify's own tool to compare with
  bindfs fuse3 inotify-tools
  # the synchronisation copy's benchmark compares with rsync
  rsync
  # a copy onto a stick's file system: a vfat image on a loop device
  dosfstools
)

# One query for all of them: a query per package took seconds on every run.
declare -A installed=()
while read -r name state; do
  if [ "$state" = "install ok installed" ]; then
    installed[$name]=1
  fi
done < <(dpkg-query -W -f='${Package} ${Status}\n' "${PACKAGES[@]}" 2>/dev/null || true)
missing=()
for p in "${PACKAGES[@]}"; do
  if [ -z "${installed[$p]:-}" ]; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
