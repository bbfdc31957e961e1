#!/usr/bin/env bash
# Lays the sample hub out as a complete `sprout pack` source tree in DEST: the files of this
# folder and the three launch tracks, generated here as short WAV tunes so that no binary sound
# file has to live in the repository. (The binding's Lua-side library is not copied in:
# `sprout pack` adds it to every hub.)
#
#   samples/hub/stage.sh DEST
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
dest=${1:?usage: stage.sh DEST}

rm -rf "$dest"
mkdir -p "$dest"
# Everything but the tooling around the content (the SDK answers, the recorded blocks session).
(cd "$here" && tar --exclude=./stage.sh --exclude=./answers.json --exclude=./blocks-session.jsonl -cf - .) | (cd "$dest" && tar -xf -)

# bgmN.wav: 16-bit mono PCM, 16 kHz, a few notes each (the tracks differ by their tune).
wav() {
  perl -e '
    use strict; use warnings;
    my ($file, @notes) = @ARGV;
    my $rate = 16000; my $note_len = int($rate * 0.15);
    my $pcm = "";
    for my $hz (@notes) {
      for my $i (0 .. $note_len - 1) {
        my $fade = 1 - $i / $note_len;   # each note dies away, so notes do not click
        $pcm .= pack("s<", int(9000 * $fade * sin(2 * 3.14159265358979 * $hz * $i / $rate)));
      }
    }
    open(my $fh, ">:raw", $file) or die "$file: $!";
    print $fh "RIFF", pack("V", 36 + length $pcm), "WAVE",
              "fmt ", pack("VvvVVvv", 16, 1, 1, $rate, $rate * 2, 2, 16),
              "data", pack("V", length $pcm), $pcm;
    close $fh or die "$file: $!";
  ' "$@"
}
wav "$dest/mainapp/bundles/mainapp_bgm1/bgm1.wav" 523 659 784 659
wav "$dest/mainapp/bundles/mainapp_bgm2/bgm2.wav" 392 494 587 784
wav "$dest/mainapp/bundles/mainapp_bgm3/bgm3.wav" 440 554 659 880
