#!/usr/bin/env bash
# Fails when a source file outside the platform backends includes a POSIX,
# Linux or GTK/WebKit header: the rest of the program reaches the system only
# through the headers in src/os/ and the window shell's interface.
set -euo pipefail
cd "$(dirname "$0")/../.."

# Where the system is called directly.
backends='^src/(os/posix/|host/gtk/|pty/posix_|lib/workspace/posix_)'

system_headers='^[[:space:]]*#[[:space:]]*include[[:space:]]*<(unistd|fcntl|dirent|signal|spawn|poll|pwd|grp|termios|pty|utmp|malloc|glib|glib-unix|gio/[^>]*|gtk/[^>]*|gdk/[^>]*|webkit2/[^>]*|sys/[^>]*|linux/[^>]*|netinet/[^>]*|arpa/[^>]*|net/[^>]*)(\.h)?>'

found=$(grep -rnE "$system_headers" src --include='*.cpp' --include='*.h' \
  | grep -vE "$backends" || true)
if [ -n "$found" ]; then
  echo "system headers outside the platform backends (use a header in src/os/):"
  echo "$found"
  exit 1
fi
echo "platform includes: only the backends include system headers"
