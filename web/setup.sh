#!/usr/bin/env bash
# The source entries apt needs to fetch the libraries' Debian sources for the
# browser edition (its packages are in scripts/setup). The entries go in a
# file of their own, copied from the binary entries apt already uses (release
# suites only), so no mirror is named here. Idempotent.
set -euo pipefail

SRC_LIST=/etc/apt/sources.list.d/tidelet-web-sources.sources

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive

has_deb_src() {
  grep -rqsE '^(deb-src |Types:.*deb-src)' /etc/apt/sources.list /etc/apt/sources.list.d/ 2>/dev/null
}

if ! has_deb_src; then
  # Every "Types: deb" stanza (and every one-line "deb" entry) again as deb-src.
  entries="$(/usr/bin/python3 - <<'PY'
import glob, re
out = []
for path in sorted(glob.glob('/etc/apt/sources.list.d/*.sources')):
    for stanza in re.split(r'\n\s*\n', open(path).read()):
        lines = [l for l in stanza.splitlines() if l.strip() and not l.lstrip().startswith('#')]
        fields = dict(l.split(':', 1) for l in lines if ':' in l and not l[0].isspace())
        if 'deb' not in fields.get('Types', '').split() or fields.get('Enabled', 'yes').strip() == 'no':
            continue
        # The library sources come from the release suites; security updates
        # of their sources are not always published where the binaries are.
        if any(s.endswith('-security') for s in fields.get('Suites', '').split()):
            continue
        out.append('\n'.join('Types: deb-src' if l.startswith('Types:') else l for l in lines))
for path in ['/etc/apt/sources.list'] + sorted(glob.glob('/etc/apt/sources.list.d/*.list')):
    try:
        text = open(path).read()
    except OSError:
        continue
    for l in text.splitlines():
        parts = l.split()
        if len(parts) >= 3 and parts[0] == 'deb' and not any(p.endswith('-security') for p in parts):
            opts = [p for p in parts[1:] if p.startswith('[')]
            rest = [p for p in parts[1:] if not p.startswith('[')]
            out.append('Types: deb-src\nURIs: %s\nSuites: %s\nComponents: %s' % (rest[0], rest[1], ' '.join(rest[2:]) or 'main'))
print('\n\n'.join(out))
PY
)"
  if [ -z "$entries" ]; then
    echo "web setup: no apt entries to copy as deb-src" >&2
    exit 1
  fi
  echo "web setup: adding deb-src entries in $SRC_LIST" >&2
  printf '%s\n' "$entries" | $SUDO tee "$SRC_LIST" >/dev/null
  $SUDO apt-get update -qq
fi

