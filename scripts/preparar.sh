#!/usr/bin/env bash
# Installs what the build, the tests and the program need, and lays the fonts into assets/fonts/.
# Idempotent: when everything is present it only checks and returns.
set -euo pipefail
raiz="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

paquetes=(
  cmake ninja-build g++ ccache pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev qt6-pdf-dev qt6-speech-dev qt6-declarative-dev
  qt6-websockets-dev qt6-httpserver-dev qt6-translations-l10n libgl-dev
  libboost-json1.81-dev qcoro-qt6-dev qtkeychain-qt6-dev
  fonts-manrope clang-format-14
  # The static checks of scripts/analisis.sh (clang-query is in clang-tools-14).
  clang-tidy-14 clang-tools-14
  # The packages CPack makes: dpkg-shlibdeps names the .deb's library dependencies.
  dpkg-dev file
  # Checking updates (libcrypto) and the tests' signing keys.
  libssl-dev openssl
  # Reading aloud: Qt's speech-dispatcher backend and a Spanish voice (flite has none).
  qt6-speech-speechd-plugin speech-dispatcher speech-dispatcher-espeak-ng
)

faltan=()
for p in "${paquetes[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    faltan+=("$p")
  fi
done

sudo_si_hace_falta() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }

if [ "${#faltan[@]}" -gt 0 ]; then
  echo "preparar: instalando ${faltan[*]}"
  sudo_si_hace_falta apt-get update -qq
  sudo_si_hace_falta env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${faltan[@]}"
fi

fuentes="$raiz/assets/fonts"
mkdir -p "$fuentes"

# Manrope from Debian; its OFL text is the licence block of the package's copyright file.
for f in /usr/share/fonts/truetype/manrope/Manrope-{Regular,Medium,SemiBold,Bold,ExtraBold}.ttf; do
  [ -f "$fuentes/$(basename "$f")" ] || cp "$f" "$fuentes/"
done
if [ ! -s "$fuentes/OFL-Manrope.txt" ]; then
  zcat -f /usr/share/doc/fonts-manrope/copyright \
    | awk '/^Copyright:/{c=1} c&&/^License: OFL-1.1/{print "Copyright 2018-2020 Mikhail Sharanda, 2018 The Manrope Project Authors\n"; l=1; next} l&&/^[^ ]/{exit} l{sub(/^ /,""); if($0==".") $0=""; print}' \
    > "$fuentes/OFL-Manrope.txt"
fi

# Space Mono from the npm registry; its OFL text is the package's LICENSE_FONT.
if [ ! -f "$fuentes/SpaceMono-Regular.ttf" ] || [ ! -f "$fuentes/SpaceMono-Bold.ttf" ] || [ ! -s "$fuentes/OFL-SpaceMono.txt" ]; then
  if ! command -v npm >/dev/null 2>&1; then
    sudo_si_hace_falta apt-get update -qq
    sudo_si_hace_falta env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq npm
  fi
  tmp="$(mktemp -d)"
  (cd "$tmp" && npm pack --silent @expo-google-fonts/space-mono@0.4.2 >/dev/null && tar xzf ./*.tgz)
  cp "$tmp/package/400Regular/SpaceMono_400Regular.ttf" "$fuentes/SpaceMono-Regular.ttf"
  cp "$tmp/package/700Bold/SpaceMono_700Bold.ttf" "$fuentes/SpaceMono-Bold.ttf"
  cp "$tmp/package/LICENSE_FONT" "$fuentes/OFL-SpaceMono.txt"
  rm -rf "$tmp"
fi
