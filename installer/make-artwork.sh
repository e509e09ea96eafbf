#!/usr/bin/env bash
# Renders the installer's artwork from the project's icon (src/resources/Orvanel.svg):
# the welcome and finish pages' side picture (164 x 314) and the pages' header picture
# (150 x 57), as the 24-bit bitmaps NSIS takes.
# Usage: make-artwork.sh <icon.svg> <welcome.bmp> <header.bmp>
set -euo pipefail
svg=${1:?usage: make-artwork.sh <icon.svg> <welcome.bmp> <header.bmp>}
welcome=${2:?} header=${3:?}
command -v rsvg-convert >/dev/null && command -v convert >/dev/null || {
  echo "make-artwork.sh: needs rsvg-convert (librsvg2-bin) and convert (imagemagick)" >&2
  exit 1
}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
rsvg-convert -w 112 -h 112 "$svg" -o "$work/large.png"
rsvg-convert -w 44 -h 44 "$svg" -o "$work/small.png"
# The icon's own blues, light at the top of the side picture.
convert -size 164x314 gradient:'#eaf2fb-#2f7fd0' "$work/large.png" -gravity north \
  -geometry +0+36 -composite -alpha off -type TrueColor "BMP3:$work/welcome.bmp"
convert -size 150x57 xc:white "$work/small.png" -gravity east -geometry +6+0 -composite \
  -alpha off -type TrueColor "BMP3:$work/header.bmp"
mv "$work/welcome.bmp" "$welcome"
mv "$work/header.bmp" "$header"
