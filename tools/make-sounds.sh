#!/usr/bin/env bash
# Synthesises Frettle's sound effects into assets/sounds/ with sox, then checks every file's
# length and peak level. The committed files are what the app loads; this script only makes them
# again after a change to a recipe.
#
#   tools/make-sounds.sh [OUTPUT_DIR]      (default: assets/sounds)
#
# Needs sox with Ogg Vorbis and MP3 support (Debian: sox libsox-fmt-base libsox-fmt-mp3).
# Noise is drawn in sox's repeatable mode, so the same recipe gives the same sound.
set -euo pipefail
cd "$(dirname "$0")/.."

out=${1:-assets/sounds}
for need in sox soxi; do
  command -v "$need" >/dev/null || { echo "make-sounds: $need is missing (apt-get install sox libsox-fmt-base libsox-fmt-mp3)" >&2; exit 1; }
done
for fmt in vorbis mp3; do
  sox -h | grep -q "AUDIO FILE FORMATS:.* $fmt" ||
    { echo "make-sounds: sox cannot write $fmt (install libsox-fmt-base and libsox-fmt-mp3)" >&2; exit 1; }
done

mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

RATE=44100
# sox in repeatable mode, quiet, mono at one rate.
s() { sox -R -V1 "$@"; }
# tone NAME LENGTH SYNTH-ARGS... EFFECTS...: a raw layer in the work folder.
layer() { local name=$1; shift; s -n -r $RATE -c 1 -b 16 "$work/$name.wav" "$@"; }
# A short burst of band-limited noise with a fast, paper-like flutter.
crinkle() { # name length lowHz highHz flutterHz fadeIn fadeOut gainDb
  layer "$1" synth "$2" pinknoise sinc "$3-$4" tremolo "$5" 85 tremolo "$(( $5 * 7 / 3 ))" 60 \
    fade q "$6" "$2" "$7" gain "$8"
}
# Sparse clicks of stiff paper: band-limited noise through an expander that lets only its peaks
# through (a knee nearer 0 dB gives fewer clicks).
crackle() { # name length lowHz highHz kneeDb fadeIn fadeOut gainDb
  layer "$1" synth "$2" whitenoise sinc "$3-$4" \
    compand 0,0 -90,-90,"$5",-60,"$(( $5 + 2 ))","$(( $5 - 4 ))",0,-3 \
    fade q "$6" "$2" "$7" gain "$8"
}
paths() { for n in "$@"; do printf '%s ' "$work/$n.wav"; done; }
# Joins layers one after another.
join() { local target=$1; shift; s $(paths "$@") "$work/$target.wav"; }
# Mixes layers on top of one another.
mixed() { local target=$1; shift; s -m $(paths "$@") "$work/$target.wav"; }
# Final level and encoding: Ogg Vorbis, mono.
finish() { # layer peakDb file
  s "$work/$1.wav" -C 3 "$out/$3" norm "$2"
}

# --- UI clicks -------------------------------------------------------------------------------
# A soft tap: a dull wooden knock with a tiny bright edge.
layer tapTone synth 0.07 sine 1150 fade l 0 0.07 0.065
layer tapBody synth 0.07 sine 520 fade l 0 0.07 0.06 gain -6
layer tapEdge synth 0.012 whitenoise sinc 2000-6000 fade l 0 0.012 0.011 gain -10
mixed tap tapTone tapBody tapEdge
finish tap -9 ButtonTapSound.ogg

# The time picker ticks every time a wheel passes an item: very short and light.
layer tickTone synth 0.03 sine 2400 fade l 0 0.03 0.028
layer tickEdge synth 0.008 whitenoise sinc 3000-8000 fade l 0 0.008 0.007 gain -8
mixed tick tickTone tickEdge
finish tick -12 SetTimeClickSound.ogg

# --- paper -----------------------------------------------------------------------------------
# Folding up: three rustles that close in, then the sheet settles with a soft pat.
crinkle foldA 0.22 1500 6500 23 0.03 0.08 -2
crinkle foldB 0.18 1200 5000 29 0.02 0.07 0
crinkle foldC 0.26 900 4200 19 0.03 0.14 -3
layer foldPat synth 0.09 sine 150/80 fade l 0.002 0.09 0.08 gain -4
join foldRustle foldA foldB foldC foldPat
crackle foldClicks 0.75 1500 7000 -5 0.02 0.3 -4
mixed fold foldRustle foldClicks
finish fold -8 IntroPaperFoldingUpSound.ogg

# Unfolding: the sheet opens out, the rustle getting brighter and airier.
crinkle unfoldA 0.20 700 3500 17 0.05 0.06 -4
crinkle unfoldB 0.24 1100 5500 23 0.03 0.07 -1
crinkle unfoldC 0.36 1800 8000 13 0.04 0.25 0
join unfoldRustle unfoldA unfoldB unfoldC
crackle unfoldClicks 0.8 2000 8000 -5 0.1 0.35 -5
mixed unfold unfoldRustle unfoldClicks
finish unfold -8 IntroPaperUnfoldingSound.ogg

# The menu and My Worries panels: one soft paper swoosh.
crinkle menuRustle 0.34 800 4500 11 0.12 0.18 0
crackle menuClicks 0.34 1500 6000 -4 0.1 0.2 -9
mixed menuSwish menuRustle menuClicks
finish menuSwish -10 MenuUnfoldSound.ogg

# Swiping between worries: a lighter, brighter brush.
crinkle swipe 0.26 2500 9000 9 0.09 0.15 0
finish swipe -12 SwipeWorrySound.ogg

# Opening a worry: a quick crinkle, then the page falls open with an airy breath.
crinkle openFlick 0.12 1400 6000 31 0.01 0.05 0
crinkle openAir 0.30 600 3000 7 0.06 0.22 -2
join openRustle openFlick openAir
crackle openClicks 0.42 1500 7000 -5 0.005 0.3 -5
mixed open openRustle openClicks
finish open -9 WorryOpenSound.ogg

# --- hand drums ------------------------------------------------------------------------------
# Scrunching: a low, soft hand drum with a hint of skin.
layer drum1Tone synth 0.38 sine 170/78 fade l 0.002 0.38 0.36
layer drum1Skin synth 0.03 pinknoise sinc 300-2500 fade l 0.001 0.03 0.028 gain -12
mixed drum1 drum1Tone drum1Skin
finish drum1 -6 HandDrum1Sound.ogg

# Flicking a worry away: a higher, brighter slap that rings a little longer.
layer drum2Tone synth 0.46 sine 290/140 fade l 0.002 0.46 0.44
layer drum2Ring synth 0.46 sine 580/280 fade l 0.002 0.46 0.40 gain -12
layer drum2Skin synth 0.025 pinknoise sinc 600-4000 fade l 0.001 0.025 0.023 gain -10
mixed drum2 drum2Tone drum2Ring drum2Skin
finish drum2 -6 HandDrum2Sound.ogg

# --- chimes ----------------------------------------------------------------------------------
# Help and a finished review: a bright two-note chime (E6 then B6), each with a soft overtone.
layer chimeLow synth 0.9 sine 1318.5 fade l 0.004 0.9 0.88
layer chimeLowOver synth 0.9 sine 2637 fade l 0.004 0.6 0.58 gain -14
layer chimeHigh synth 0.78 sine 1975.5 fade l 0.004 0.78 0.76 pad 0.12 0 gain -3
mixed chime chimeLow chimeLowOver chimeHigh
finish chime -9 HelpSound.ogg

# The period is still locked: a gentle falling "not yet", two muted plucks (A5 then E5).
layer notYetA synth 0.3 pluck A5 fade l 0.002 0.3 0.28 lowpass 3000
layer notYetB synth 0.32 pluck E5 fade l 0.002 0.32 0.3 lowpass 3000 pad 0.13 0
mixed notYet notYetA notYetB
finish notYet -8 WorryOpenOptionSound.ogg

# The reminder: three rising chime notes (C6, E6, G6) that ring out together.
layer remindC synth 2.4 sine 1046.5 fade l 0.005 2.4 2.38
layer remindE synth 2.2 sine 1318.5 fade l 0.005 2.2 2.18 pad 0.2 0
layer remindG synth 2.0 sine 1568 fade l 0.005 2.0 1.98 pad 0.4 0
layer remindOver synth 2.0 sine 3136 fade l 0.005 1.0 0.98 pad 0.4 0 gain -16
mixed remind remindC remindE remindG remindOver
s "$work/remind.wav" -C 64 "$out/notification.mp3" norm -6
# The freedesktop sound players read Ogg Vorbis and WAV, not MP3: the desktop reminder plays this
# twin of the same sound.
s "$work/remind.wav" -C 3 "$out/notification.ogg" norm -6

# --- checks ----------------------------------------------------------------------------------
status=0
printf '%-32s %8s %9s %9s %7s\n' file seconds peak-dB rms-dB bytes
for f in "$out"/*.ogg "$out"/*.mp3; do
  name=$(basename "$f")
  limit=1.0
  case "$name" in notification.*) limit=3.0 ;; esac
  seconds=$(soxi -D "$f")
  read -r peak rms < <(sox "$f" -n stats 2>&1 |
    awk '/^Pk lev dB/ {p=$4} /^RMS lev dB/ {r=$4} END {print p, r}')
  printf '%-32s %8.3f %9s %9s %7d\n' "$name" "$seconds" "$peak" "$rms" "$(stat -c %s "$f")"
  if awk -v s="$seconds" -v l="$limit" 'BEGIN {exit !(s >= l)}'; then
    echo "make-sounds: $name lasts ${seconds}s, longer than ${limit}s" >&2; status=1
  fi
  # Soft: no louder than -3 dBFS at the peak, and not so quiet that it is lost.
  if awk -v p="$peak" 'BEGIN {exit !(p > -3 || p < -24)}'; then
    echo "make-sounds: $name peaks at ${peak} dBFS, outside -24 … -3" >&2; status=1
  fi
done
exit $status
