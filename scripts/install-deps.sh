#!/usr/bin/env bash
# Installs the Debian packages Quarvo needs that are not installed yet. Safe to
# run again: it only installs what is missing.
#
#   scripts/install-deps.sh            what building, packaging and running the program needs
#   scripts/install-deps.sh --tests    that and what the tests and benchmarks need
#   scripts/install-deps.sh --print [--tests]   names the packages of the list(s), one a line
#
# The run command (scripts/run.sh) and the package build (scripts/package.sh)
# install the first list, the test command (scripts/test.sh) both. What the
# program itself needs at run time are the package's dependencies (README.md).
set -euo pipefail

PROGRAM_PACKAGES=(
  # build
  cmake ninja-build g++ pkg-config
  qt6-base-dev libqt6sql6-sqlite libqt6sql6-ibase libqt6sql6-odbc
  # Qt's own texts (file dialog, calendar) in German
  qt6-translations-l10n
  libsqlite3-dev libjpeg-dev libx11-dev libxtst-dev libfontconfig-dev
  # database engines: SQLite is linked; the Firebird 3 client and its embedded engine
  libfbclient2 firebird3.0-server-core firebird-dev
  # desktop integration used at run time
  xdg-utils shared-mime-info cups-client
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
  # sending mail to an SMTP server
  libcurl4-openssl-dev
  # Outlook message files (compound files)
  libgsf-1-dev
  # scanners (the library is loaded at run time)
  libsane-dev libsane1
  # the Debian package (scripts/package.sh): CPack finds the programs and libraries
  # among its files and dpkg-shlibdeps works out the packages they need
  dpkg-dev file
)

TEST_PACKAGES=(
  # quicker rebuilds and links of the few hundred test programs
  ccache lld
  # database tools and the servers the tests start: Firebird 3 and PostgreSQL (reached over ODBC)
  sqlite3 firebird3.0-server postgresql odbc-postgresql unixodbc
  # desktop entries of the test desktops checked as the desktop checks them; the
  # installed desktop entry and metainfo validated
  desktop-file-utils libglib2.0-bin appstream
  # the Debian package checked
  lintian
  # the icon's PNG sizes compared with its SVG rendered (desktop/icons/render.sh)
  librsvg2-bin
  # the loopback SMTP server of the mail tests
  python3-aiosmtpd
  # the scanner's test device driven by scanimage in the benchmark
  sane-utils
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

print=""
PACKAGES=("${PROGRAM_PACKAGES[@]}")
for arg in "$@"; do
  case "$arg" in
    --tests) PACKAGES+=("${TEST_PACKAGES[@]}") ;;
    --print) print=1 ;;
    *) echo "install-deps.sh: unknown option $arg" >&2; exit 2 ;;
  esac
done
if [ -n "$print" ]; then
  printf '%s\n' "${PACKAGES[@]}"
  exit 0
fi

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
