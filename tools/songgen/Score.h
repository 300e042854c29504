// What the composer writes and the synthesiser, the charter and the preview cut all read: the
// song's sections and its notes, placed in beats (swing already applied), so every part of the
// generator agrees on exactly when each drum hit and melody note sounds.
#pragma once

#include <string>
#include <vector>

namespace rb::songgen {

enum class Instrument {
  Kick,
  Snare,
  Clap,
  HatClosed,
  HatOpen,
  Shaker,
  Rim,
  Crash,
  Bass,
  Lead,
  Pad,
  Chord,
  Arp,
  Piano,
  Tom,
  Bell,
};

enum class SectionKind { Intro, Verse, Chorus, Bridge, Outro };

struct Note {
  double beat = 0;       // onset, in beats from the start of the song
  double length = 0;     // held length in beats
  int pitch = 0;         // MIDI note number (drums ignore it)
  float velocity = 1.f;  // 0..1
  Instrument instrument = Instrument::Kick;
  bool phraseEnd = false;  // a held melody note that closes a phrase (long-press material)
  double grace = 0;        // beats this note sounds after the beat it decorates (a strum's later strings)
};

struct Section {
  SectionKind kind = SectionKind::Verse;
  int startBar = 0;
  int bars = 0;
};

struct Score {
  double bpm = 120;
  std::vector<Section> sections;
  std::vector<Note> notes;
  double finalBeat = 0;    // the closing hit of the song; the level ends shortly after it
  double lengthBeats = 0;  // audio length including the ring-out

  double secondsPerBeat() const { return 60.0 / bpm; }
  double seconds(double beat) const { return beat * 60.0 / bpm; }
  double lengthSeconds() const { return seconds(lengthBeats); }
  const Section* sectionAt(double beat) const {
    for (const Section& s : sections) {
      if (beat >= s.startBar * 4.0 && beat < (s.startBar + s.bars) * 4.0) return &s;
    }
    return nullptr;
  }
};

const char* sectionName(SectionKind k);
const char* instrumentName(Instrument i);

}  // namespace rb::songgen
