#!/usr/bin/env bash
# Synthesises the game's short sound effects with sox into assets/Sounds/ (mono, 44.1 kHz,
# 16-bit WAV). Re-run after changing a recipe below and commit the script with its output.
set -euo pipefail
out=${1:-$(cd "$(dirname "$0")/.." && pwd)/assets/Sounds}
mkdir -p "$out"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fmt=(-r 44100 -b 16 -c 1)

# A soft marimba-like note: a plucked string with its attack smoothed and a short tail.
note() {  # file seconds frequency volume
  sox -n "${fmt[@]}" "$1" synth "$2" pluck "$3" fade q 0.004 "$2" "$(echo "$2 * 0.7" | bc -l)" \
    vol "$4"
}
# A bell: a sine with a quieter fifth above, fast attack, long exponential-ish fade.
bell() {  # file seconds frequency volume
  sox -n "${fmt[@]}" "$tmp/bell_a.wav" synth "$2" sine "$3" fade q 0.003 "$2" "$2"
  sox -n "${fmt[@]}" "$tmp/bell_b.wav" synth "$2" sine "$(echo "$3 * 1.5" | bc -l)" \
    fade q 0.003 "$2" "$2" vol 0.35
  sox -m -v 0.7 "$tmp/bell_a.wav" -v 0.7 "$tmp/bell_b.wav" "$1" vol "$(echo "$4 * 1.4" | bc -l)"
}

# Button tap: a very short high click with a soft body.
sox -n "${fmt[@]}" "$out/tap.wav" synth 0.07 sine 1400-900 fade q 0.002 0.07 0.06 vol 0.55

# An object lands in the holder: a short rising "pop".
sox -n "${fmt[@]}" "$out/object_added.wav" synth 0.14 sine 520-880 fade q 0.003 0.14 0.1 vol 0.6

# An object is thrown out: a quick falling whoosh of filtered noise.
sox -n "${fmt[@]}" "$tmp/whoosh.wav" synth 0.3 pinknoise fade q 0.05 0.3 0.22
sox "$tmp/whoosh.wav" "$out/object_thrown.wav" bandpass 900 1.2q vol 3.5

# Level complete: a rising major arpeggio that ends on a held chord.
note "$tmp/c1.wav" 0.12 523.25 0.6
note "$tmp/c2.wav" 0.12 659.25 0.6
note "$tmp/c3.wav" 0.12 783.99 0.6
bell "$tmp/c4.wav" 0.7 1046.5 0.6
sox "$tmp/c1.wav" "$tmp/c2.wav" "$tmp/c3.wav" "$tmp/c4.wav" "$out/level_complete.wav"

# Combo steps 1..5: chimes climbing a major pentatonic scale.
freqs=(659.25 739.99 830.61 987.77 1108.73)
for i in 0 1 2 3 4; do
  bell "$out/combo_$((i + 1)).wav" 0.32 "${freqs[$i]}" 0.55
done

# A triple is collected: two quick bright notes.
note "$tmp/k1.wav" 0.08 880 0.55
note "$tmp/k2.wav" 0.16 1318.5 0.55
sox "$tmp/k1.wav" "$tmp/k2.wav" "$out/collect.wav"

# Coins counted: a metallic tick.
bell "$out/coin.wav" 0.18 1975.5 0.45

# The level is lost: a falling pair of low notes.
note "$tmp/l1.wav" 0.2 392 0.6
note "$tmp/l2.wav" 0.4 261.63 0.6
sox "$tmp/l1.wav" "$tmp/l2.wav" "$out/level_failed.wav"

for f in "$out"/*.wav; do
  printf '%-22s %s s\n' "$(basename "$f")" "$(soxi -D "$f")"
done
